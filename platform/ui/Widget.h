#pragma once

#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {

class Canvas;
class RectTransform;

// Base of everything drawn on a canvas. A widget is data: the renderer draws it from these fields
// and its RectTransform; the widget system hit-tests it.
class Widget : public Component {
  public:
    glm::vec4 colour{1};
    // Whether it catches pointers (and so hides what lies below from them).
    bool raycastTarget = true;
    // The state colour a Button, Slider or other control puts on the widget it drives.
    glm::vec4 tint{1};
    // A fade on top of the colour (0 invisible, still catching pointers when raycastTarget).
    float opacity = 1;

    glm::vec4 drawColour() const { return colour * tint * glm::vec4(1, 1, 1, opacity); }
    RectTransform& rectTransform();
    // Active and enabled, below a canvas, and no Canvas on the way up is disabled.
    bool isDrawn() const;
    Canvas* canvas() const;  // the root canvas, or null

    void onAwake() override;

  private:
    Ref<RectTransform> rect_;
};

}  // namespace platform
