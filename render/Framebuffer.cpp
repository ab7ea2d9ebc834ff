/*
 * Manages an offscreen target made of one framebuffer object and two renderbuffers. The
 * constructor and resize() both go through allocate(), and release() frees the GL objects before a
 * new set is made. All of it, destruction included, needs the GL context to be current.
 */
#include "render/Framebuffer.h"

#include <algorithm>
#include <string>

#include <epoxy/gl.h>

#include "platform/core/Log.h"

namespace render {

Framebuffer::Framebuffer(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
    allocate();
}

Framebuffer::~Framebuffer() {
    release();
}

// Sizes are raised to at least 1 before the comparison, so repeated calls with 0 x 0 do not
// reallocate. A real change discards the contents.
void Framebuffer::resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    release();
    width_ = width;
    height_ = height;
    allocate();
}

void Framebuffer::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

// Leaves the new framebuffer bound but does not touch the viewport, so call bind() before drawing.
void Framebuffer::allocate() {
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    complete_ = status == GL_FRAMEBUFFER_COMPLETE;
    if (!complete_) {
        platform::Log::error("render: framebuffer " + std::to_string(width_) + "x" + std::to_string(height_) +
                             " incomplete (status " + std::to_string(status) + ")");
    }
}

void Framebuffer::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    // Zeroed names make a second release() harmless.
    fbo_ = colour_ = depth_ = 0;
    complete_ = false;
}

}  // namespace render
