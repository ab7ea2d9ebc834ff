/*
 * Reads and writes image files through stb, with pixels held as four bytes each. Both decoders end
 * in one helper that copies stb's buffer into the Bitmap, and a failed decode comes back as an
 * empty Bitmap.
 */
#include "render/Bitmap.h"

#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/core/Log.h"

namespace render {

namespace {

Bitmap fromStb(unsigned char* data, int w, int h, std::string* error) {
    Bitmap out;
    if (!data) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "unknown image error";
        return out;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    // The pixels were copied above, so stb's buffer is freed here and the Bitmap owns its own.
    stbi_image_free(data);
    return out;
}

}  // namespace

Bitmap Bitmap::load(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    return fromStb(data, w, h, error);
}

Bitmap Bitmap::decode(const uint8_t* data, size_t size, std::string* error) {
    int w = 0, h = 0, n = 0;
    // stb takes the length as an int, so a larger size would change in the cast below.
    if (size > static_cast<size_t>(INT32_MAX)) {
        if (error) *error = "image too large";
        return {};
    }
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    return fromStb(pixels, w, h, error);
}

bool Bitmap::savePng(const std::string& path) const {
    if (empty()) {
        platform::Log::error("render: cannot write an empty image to " + path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4)) {
        platform::Log::error("render: could not write PNG " + path);
        return false;
    }
    return true;
}

}  // namespace render
