/*
 * Swaps the picture and raises its version, even for the same pointer.
 */
#include "platform/ui/Image.h"

namespace platform {

void Image::setPicture(std::shared_ptr<const RgbaImage> picture) {
    picture_ = std::move(picture);
    ++pictureVersion_;
}

}  // namespace platform
