#pragma once

// A picture in memory: 8-bit RGBA, rows from top to bottom, no padding. Decoded from PNG, JPEG,
// BMP, GIF (first frame), TGA and the other formats stb_image reads.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

    bool empty() const { return width == 0 || height == 0; }
    // The pixel at (x, y) as 0xRRGGBBAA; (0, 0) is the top-left corner.
    std::uint32_t at(int x, int y) const;
};

// Decodes an encoded picture. Undecodable data, or a picture of more than `maxPixels` pixels (a
// guard against tiny files that claim huge sizes), gives nullopt and the reason in `error`.
std::optional<RgbaImage> decodeImage(std::span<const std::uint8_t> encoded, std::string* error = nullptr,
                                     std::int64_t maxPixels = 4096 * 4096);

}  // namespace platform
