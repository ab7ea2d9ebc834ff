#pragma once

#include "render/Bitmap.h"

namespace render {

// A 2D texture: RGBA8 from a bitmap, or one alpha channel (font atlases).
class Texture {
  public:
    enum class Format { Rgba, Alpha };
    explicit Texture(const Bitmap& rgba, bool smooth = true);
    // `pixels`: width * height texels, 4 bytes each (Rgba) or 1 (Alpha), rows top to bottom.
    Texture(Format format, int width, int height, const uint8_t* pixels, bool smooth = true);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    void update(const Bitmap& rgba);
    void update(int width, int height, const uint8_t* rgba);
    void bind(int unit = 0) const;
    unsigned id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }

  private:
    unsigned id_ = 0;
    int width_ = 0, height_ = 0;
    Format format_ = Format::Rgba;
};

}  // namespace render
