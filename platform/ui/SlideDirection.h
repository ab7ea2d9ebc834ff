#pragma once

namespace platform {

// Which way a slider's or scrollbar's value grows on screen.
enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

inline int slideAxis(SlideDirection d) {
    return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft ? 0 : 1;
}
inline bool slideReversed(SlideDirection d) {
    return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom;
}

}  // namespace platform
