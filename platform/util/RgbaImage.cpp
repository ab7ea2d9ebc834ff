/*
 * Decodes pictures with stb_image in two passes: the first reads only the size, which is checked
 * against the limit, and the second decodes the pixels. The result is copied into the image's own
 * vector, and the library's buffer is freed.
 */
#include "platform/util/RgbaImage.h"

#include <climits>
#include <cstring>
#include <stb_image.h>

namespace platform {

std::uint32_t RgbaImage::at(int x, int y) const {
    // x and y must lie inside the picture, as nothing checks them here. In a picture 10 wide, (3,
    // 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::optional<RgbaImage> decodeImage(std::span<const std::uint8_t> encoded, std::string* error,
                                     std::int64_t maxPixels) {
    auto fail = [&](std::string why) -> std::optional<RgbaImage> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (encoded.empty()) return fail("cannot decode the picture: no data");
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (encoded.size() > static_cast<size_t>(INT_MAX))
        return fail("cannot decode the picture: too many bytes");
    const int len = static_cast<int>(encoded.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(encoded.data(), len, &w, &h, &channels))
        return fail(std::string("cannot decode the picture: ") + stbi_failure_reason());
    // The product is taken in 64 bits, where two ints cannot overflow it.
    if (w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > maxPixels)
        return fail("the picture is too large: " + std::to_string(w) + " x " + std::to_string(h));
    // The final 4 asks for RGBA whatever the file holds; channels still receives the file's own
    // count.
    stbi_uc* data = stbi_load_from_memory(encoded.data(), len, &w, &h, &channels, 4);
    if (!data) return fail(std::string("cannot decode the picture: ") + stbi_failure_reason());
    RgbaImage image;
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return image;
}

}  // namespace platform
