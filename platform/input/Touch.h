#pragma once

#include <glm/vec2.hpp>

namespace platform {

// Screen positions are in pixels with the origin at the bottom-left corner and y pointing up, the
// same space as world positions on a screen-space canvas. Pixel (column c, row r counted from the
// top) has its centre at (c + 0.5, height - r - 0.5).

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen (the mouse's left button is finger 0 while it is held).
struct Touch {
    int fingerId = 0;
    glm::vec2 position{0};
    glm::vec2 deltaPosition{0};  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// One change of a pointer, in the order they happened within a frame (the widget event system
// works from these, so a tap that begins and ends within one frame is not lost).
struct PointerEvent {
    enum class Kind { Down, Move, Up, Cancel };
    Kind kind = Kind::Down;
    int pointerId = 0;
    glm::vec2 position{0};
};

}  // namespace platform
