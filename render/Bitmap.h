#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

// RGBA8 pixels, rows top to bottom.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    Rgba at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void set(int x, int y, Rgba c) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }

    // Decodes PNG, JPEG, BMP, TGA (stb_image). Empty on failure; `error` says why.
    static Bitmap load(const std::string& path, std::string* error = nullptr);
    static Bitmap decode(const uint8_t* data, size_t size, std::string* error = nullptr);
    // Writes a PNG; false (and a log line) on failure.
    bool savePng(const std::string& path) const;
};

}  // namespace render
