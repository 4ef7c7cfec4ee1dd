/*
 * Encodes generated images to PNG and decodes them again, expecting identical pixels, then checks
 * padded rows and the refusal of damaged or empty input.
 */
#include "runtime/png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vk {
namespace {

// The first byte wraps at 256 (x = 7, y = 0 gives 259, stored as 3), the second follows only the
// row and the third mixes both, so swapped channels, rows or columns change the pixels.
RgbImage Pattern(int w, int h) {
    RgbImage img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = static_cast<std::uint8_t>(x * 37 + y);
            p[1] = static_cast<std::uint8_t>(y * 11);
            p[2] = static_cast<std::uint8_t>((x ^ y) * 5);
        }
    }
    return img;
}

TEST(PngTest, EncodedImagesDecodeToTheSamePixels) {
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {17, 9}, {640, 480}}) {
        const RgbImage in = Pattern(w, h);
        const std::vector<std::uint8_t> file =
            EncodePng(in.pixels.data(), w, h, static_cast<std::size_t>(w) * 3);
        ASSERT_GT(file.size(), 8u);
        RgbImage out;
        ASSERT_TRUE(DecodePng(file, out)) << w << "x" << h;
        EXPECT_EQ(out.width, w);
        EXPECT_EQ(out.height, h);
        EXPECT_EQ(out.pixels, in.pixels) << w << "x" << h;
    }
}

TEST(PngTest, RowsAreTakenAtTheirStride) {
    // Two rows of two pixels, each row padded to 8 bytes as a Windows bitmap row is.
    const std::uint8_t rows[16] = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE};
    RgbImage out;
    ASSERT_TRUE(DecodePng(EncodePng(rows, 2, 2, 8), out));
    EXPECT_EQ(out.At(0, 0), 0x010203u);
    EXPECT_EQ(out.At(1, 0), 0x040506u);
    // If the stride were taken as the 6 bytes of pixels, this would read 0xEEEE07, starting in the
    // padding.
    EXPECT_EQ(out.At(0, 1), 0x070809u);
    EXPECT_EQ(out.At(1, 1), 0x0A0B0Cu);
}

TEST(PngTest, DamagedFilesAreRefused) {
    const RgbImage in = Pattern(8, 8);
    const std::vector<std::uint8_t> good = EncodePng(in.pixels.data(), 8, 8, 24);
    RgbImage out;
    std::vector<std::uint8_t> flipped = good;
    // The signature takes 8 bytes and IHDR 25, so byte 40 falls in the type of the next chunk,
    // which the checksum covers along with the data.
    flipped[40] ^= 0x01;  // inside IDAT: the chunk checksum no longer matches
    EXPECT_FALSE(DecodePng(flipped, out));
    // IEND has no data: length, type and checksum make its 12 bytes.
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 12);  // no IEND
    EXPECT_FALSE(DecodePng(cut, out));
    EXPECT_FALSE(DecodePng({}, out));
    EXPECT_TRUE(EncodePng(in.pixels.data(), 0, 8, 24).empty());
}

}  // namespace
}  // namespace vk
