#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Widget.h"
#include "platform/util/RgbaImage.h"

namespace platform {

enum class ImageFill { None, Horizontal, Vertical, Radial360 };

// A filled rectangle, or a picture stretched over the rectangle and tinted by the colour.
class Image : public Widget {
  public:
    // A picture the renderer knows by name (one it makes in code); empty for none.
    std::string sprite;
    ImageFill fill = ImageFill::None;
    float fillAmount = 1;  // 0..1 of the fill
    // Horizontal: from the right; vertical: from the top; radial: anticlockwise. Radial fills start
    // at the top.
    bool fillFromEnd = false;
    bool preserveAspect = false;
    float cornerRadius = 0;  // in canvas units

    // Pixels in memory (a downloaded picture); version() grows with each change so a renderer
    // knows when to upload again.
    void setPicture(std::shared_ptr<const RgbaImage> picture);
    const std::shared_ptr<const RgbaImage>& picture() const { return picture_; }
    uint64_t pictureVersion() const { return pictureVersion_; }
    bool hasPicture() const { return picture_ && !picture_->empty(); }

  private:
    std::shared_ptr<const RgbaImage> picture_;
    uint64_t pictureVersion_ = 0;
};

}  // namespace platform
