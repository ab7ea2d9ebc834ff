#pragma once

#include <glm/vec2.hpp>

namespace platform {

class GameObject;

// What a pointer handler is told. Positions in screen pixels (origin bottom-left, y up).
struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0};
    glm::vec2 delta{0};             // since the pointer's previous event
    glm::vec2 pressPosition{0};     // where it went down
    GameObject* hovered = nullptr;  // the object under the pointer (the topmost widget's)
    GameObject* pressed = nullptr;  // the object that took the press
    bool dragging = false;
    int clickCount = 0;
};

}  // namespace platform
