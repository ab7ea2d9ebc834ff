/*
 * Creates, fills and binds OpenGL 2D textures, owning the texture name until destruction.
 * Construction makes the name and its sampling state first, then uploads: RGBA through update,
 * one-channel data directly as GL_R8. A GL context must be current throughout.
 */
#include "render/Texture.h"

#include <epoxy/gl.h>

namespace render {

namespace {

unsigned makeTexture(bool smooth) {
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // No mipmaps are uploaded, and GL's default minifying filter would need them for the texture
    // to be complete.
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

}  // namespace

Texture::Texture(const Bitmap& rgba, bool smooth) : id_(makeTexture(smooth)) {
    update(rgba);
}

Texture::Texture(Format format, int width, int height, const uint8_t* pixels, bool smooth)
    : id_(makeTexture(smooth)), format_(format) {
    if (format == Format::Rgba) {
        update(width, height, pixels);
        return;
    }
    width_ = width;
    height_ = height;
    // Rows are tightly packed: at GL's default alignment of 4, a row of 5 one-byte texels would be
    // read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
}

Texture::~Texture() {
    if (id_) glDeleteTextures(1, &id_);
}

void Texture::update(const Bitmap& rgba) {
    update(rgba.width, rgba.height, rgba.pixels.data());
}

void Texture::update(int width, int height, const uint8_t* rgba) {
    width_ = width;
    height_ = height;
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (width <= 0 || height <= 0 || !rgba) {
        // Without pixels the texture becomes one opaque white texel, and its reported size 1 by 1.
        const uint8_t white[4] = {255, 255, 255, 255};
        width_ = height_ = 1;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        return;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void Texture::bind(int unit) const {
    // The unit stays active afterwards, so later texture binds land on it.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, id_);
}

}  // namespace render
