/*
 * Writes and reads 8-bit true-colour PNG images, with zlib doing the compression and the
 * checksums. Encoding filters the rows, compresses them in one piece and wraps the result in
 * chunks. Decoding walks the chunks, joins the compressed parts, inflates them and undoes the
 * filters from the top row down, since a row may depend on the one above. The decoder takes more
 * than the encoder produces: alpha and all five row filters, against plain RGB with filters 0 and
 * 2. The file functions are thin wrappers around these two.
 */
#include "runtime/png.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vk {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Most significant byte first, the order PNG uses for its numbers whatever the machine's own order
// is.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// The caller must make sure that four bytes can be read at p.
std::uint32_t Get32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The length field counts the data alone, but the CRC covers type and data, so `start` is taken
// after the length is written. Empty data still gives a chunk of 12 bytes.
void Chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    Put32(out, static_cast<std::uint32_t>(crc));
}

// Picks whichever of left (a), above (b) and above-left (c) is nearest to a + b - c. With a = 10,
// b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and the result is 20. Ties must
// go to a, then b, as the PNG format lays down, or rows decode wrongly.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

std::uint32_t RgbImage::At(int x, int y) const {
    // Outside the image the answer is 0, which cannot be told from a black pixel.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Widened before multiplying so that large images do not overflow int. In an image 10 wide,
    // pixel (2, 1) starts at (1 * 10 + 2) * 3 = 36.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return (std::uint32_t{pixels[i]} << 16) | (std::uint32_t{pixels[i + 1]} << 8) | pixels[i + 2];
}

std::vector<std::uint8_t> EncodePng(const std::uint8_t* rgb, int width, int height, std::size_t stride) {
    std::vector<std::uint8_t> out;
    if (width <= 0 || height <= 0 || rgb == nullptr) return out;
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    // Each row filtered with "Up" (difference to the row above): window pictures are mostly flat
    // areas and vertical edges, which this turns into long runs of zeros.
    std::vector<std::uint8_t> raw;
    // One byte more per row for the filter type that precedes its pixels.
    raw.reserve((row + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* cur = rgb + static_cast<std::size_t>(y) * stride;
        const std::uint8_t* prev = y > 0 ? cur - stride : nullptr;
        // The first row has no row above it and is stored as it is (filter 0); the others use
        // filter 2, "Up".
        raw.push_back(prev != nullptr ? 2 : 0);
        for (std::size_t i = 0; i < row; ++i) {
            // The difference wraps modulo 256: 5 below 250 is stored as 11, and decoding adds 250
            // + 11 = 261, which is 5 again in eight bits.
            raw.push_back(prev != nullptr ? static_cast<std::uint8_t>(cur[i] - prev[i]) : cur[i]);
        }
    }
    // The worst-case size; compress2 replaces it with the size really used, to which the buffer is
    // then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return out;
    packed.resize(packedSize);

    out.assign(std::begin(kSignature), std::end(kSignature));
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::string& path, const RgbImage& image) {
    const std::vector<std::uint8_t> file =
        EncodePng(image.pixels.data(), image.width, image.height, static_cast<std::size_t>(image.width) * 3);
    // Checked before the file is opened, so an image that cannot be encoded does not truncate an
    // existing file.
    if (file.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the returned
    // state.
    out.close();
    return static_cast<bool>(out);
}

bool DecodePng(const std::vector<std::uint8_t>& file, RgbImage& image) {
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return false;
    std::size_t pos = 8;
    std::uint32_t width = 0, height = 0;
    int channels = 0;
    bool seenHeader = false, seenEnd = false;
    std::vector<std::uint8_t> packed;
    // 12 bytes are the least a chunk takes: length, type and CRC. This also keeps the subtraction
    // in the length check from going below zero.
    while (pos + 12 <= file.size() && !seenEnd) {
        const std::uint32_t length = Get32(&file[pos]);
        // Compared with what is left rather than by adding to pos, which a huge length could
        // overflow.
        if (length > file.size() - pos - 12) return false;
        const std::uint8_t* type = &file[pos + 4];
        const std::uint8_t* data = type + 4;
        const uLong crc = crc32(0L, type, static_cast<uInt>(length + 4));
        if (crc != Get32(data + length)) return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13) return false;
            width = Get32(data);
            height = Get32(data + 4);
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[10] != 0 || data[11] != 0 ||
                data[12] != 0) {
                return false;
            }
            channels = data[9] == 2 ? 3 : 4;
            seenHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The compressed stream may be split over several IDAT chunks at any byte, so it is
            // joined before inflating.
            packed.insert(packed.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            seenEnd = true;
        }
        // Chunks of other types are skipped, though their CRC had to match too.
        pos += 12 + length;
    }
    // Checked before the buffers are sized from width and height.
    if (!seenHeader || !seenEnd || width == 0 || height == 0 || width > 32768 || height > 32768) return false;
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> raw((row + 1) * height);
    // Goes in as the room available and comes back as the bytes produced; a stream that fills less
    // than the exact size is rejected as well.
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != raw.size()) {
        return false;
    }
    // The row above the first counts as all zeros.
    std::vector<std::uint8_t> cur(row), prev(row, 0);
    // Failures before this point leave `image` untouched; an unknown filter type further down
    // returns false with it partly filled.
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.assign(static_cast<std::size_t>(width) * height * 3, 0);
    const std::size_t bpp = static_cast<std::size_t>(channels);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* line = &raw[y * (row + 1)];
        const std::uint8_t filter = line[0];
        for (std::size_t i = 0; i < row; ++i) {
            // Neighbours are one whole pixel back, so that red is predicted from red; left of the
            // first pixel they count as 0.
            const int a = i >= bpp ? cur[i - bpp] : 0;
            const int b = prev[i];
            const int c = i >= bpp ? prev[i - bpp] : 0;
            int v = line[1 + i];
            switch (filter) {
                case 0:
                    break;
                case 1:
                    v += a;
                    break;
                case 2:
                    v += b;
                    break;
                case 3:
                    // The sum is formed in int, not in eight bits: 200 and 100 average to 150.
                    v += (a + b) / 2;
                    break;
                case 4:
                    v += Paeth(a, b, c);
                    break;
                default:
                    return false;
            }
            cur[i] = static_cast<std::uint8_t>(v);
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            // Copies R, G and B only. Alpha stays in `cur`, because the next row's filters refer
            // to it.
            std::memcpy(&image.pixels[(static_cast<std::size_t>(y) * width + x) * 3], &cur[x * bpp], 3);
        }
        // The finished row becomes the row above; the old one is overwritten in the next round.
        std::swap(cur, prev);
    }
    return true;
}

bool ReadPng(const std::string& path, RgbImage& image) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(file, image);
}

}  // namespace vk
