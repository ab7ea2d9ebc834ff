#pragma once

#include <glm/vec2.hpp>

namespace platform {

class RectTransform;

// Which way a slider's or scrollbar's value grows on screen.
enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

inline int slideAxis(SlideDirection d) {
    return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft ? 0 : 1;
}
inline bool slideReversed(SlideDirection d) {
    return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom;
}

// A press on the handle grabs it where it was pressed: `offset` becomes the point's distance from
// the handle's centre in the track's space, and the value does not jump. False (offset zero) for a
// press elsewhere, where the value follows the pointer.
bool grabSlideHandle(RectTransform* handle, RectTransform* track, glm::vec2 screenPoint, glm::vec2& offset);

}  // namespace platform
