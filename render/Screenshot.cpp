/*
 * Copies pixels from a GL framebuffer into a Bitmap and can write them out as a PNG. save calls
 * capture, which binds the window's framebuffer for reading, lets captureBound do the copy and
 * flip, and then puts the earlier read binding back.
 */
#include "render/Screenshot.h"

#include <cstring>

#include <epoxy/gl.h>

#include "render/Window.h"

namespace render {

Bitmap Screenshot::captureBound(int width, int height) {
    Bitmap out(width, height);
    if (out.empty()) return out;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    // GL rows start at the bottom.
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and rows 1 and 3 change
    // places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &out.pixels[y * row];
        uint8_t* b = &out.pixels[(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    return out;
}

Bitmap Screenshot::capture(const Window& window) {
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, window.framebuffer());
    // Framebuffer 0 is the default one, where the frame not yet presented is in the back buffer.
    if (window.framebuffer() == 0) glReadBuffer(GL_BACK);
    Bitmap out = captureBound(window.width(), window.height());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, previous);
    return out;
}

bool Screenshot::save(const Window& window, const std::string& pngPath) {
    return capture(window).savePng(pngPath);
}

}  // namespace render
