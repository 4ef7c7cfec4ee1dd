// PNG images of 24-bit RGB pixels: a small encoder (screenshots of our windows) and a decoder for
// the same kind of image (so tests can look at the pixels of a screenshot).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vk {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows top to bottom, 3 bytes (R, G, B) a pixel, no padding
    // The pixel at (x, y) as 0xRRGGBB.
    std::uint32_t At(int x, int y) const;
};

// The PNG file image of `height` rows of `width` RGB pixels, rows `stride` bytes apart. Empty when
// the size is not positive.
std::vector<std::uint8_t> EncodePng(const std::uint8_t* rgb, int width, int height, std::size_t stride);
[[nodiscard]] bool WritePng(const std::string& path, const RgbImage& image);
// Decodes an 8-bit RGB or RGBA, non-interlaced PNG (alpha dropped). False when it is not one or is damaged.
[[nodiscard]] bool DecodePng(const std::vector<std::uint8_t>& file, RgbImage& image);
[[nodiscard]] bool ReadPng(const std::string& path, RgbImage& image);

}  // namespace vk
