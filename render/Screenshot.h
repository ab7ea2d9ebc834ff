#pragma once

#include <string>

#include "render/Bitmap.h"

namespace render {

class Window;

// Reads back what has been drawn this frame (call before Window::present()).
class Screenshot {
  public:
    // The window's drawing surface, rows top to bottom, alpha forced opaque.
    static Bitmap capture(const Window& window);
    // The currently bound read framebuffer, a region from the bottom-left corner.
    static Bitmap captureBound(int width, int height);
    static bool save(const Window& window, const std::string& pngPath);
};

}  // namespace render
