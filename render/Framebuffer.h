/*
 * Declares an owner of GL objects that cannot be copied, since two copies would delete the same
 * names.
 */
#pragma once

namespace render {

// A colour + depth/stencil render target (RGBA8, D24S8).
class Framebuffer {
  public:
    Framebuffer(int width, int height);
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    // Check this after construction and after resize(), as a failed allocation is only logged.
    bool complete() const { return complete_; }
    void resize(int width, int height);
    void bind() const;
    // Read again after resize(), which may change it.
    unsigned id() const { return fbo_; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    void allocate();
    void release();
    unsigned fbo_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool complete_ = false;
};

}  // namespace render
