#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/SlideDirection.h"

namespace platform {

class RectTransform;

// A value between minValue and maxValue set by pressing and dragging along the slider. Pressing
// the handle keeps the value until the pointer moves; pressing elsewhere on the track jumps to the
// pointer. The fill and handle rects (children of the track) are laid out from the value.
class Slider : public Selectable, public DragHandler {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;  // values rounded to whole numbers, halves to even
    SlideDirection direction = SlideDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    // Raised with the new value when it changes (not by setValueWithoutNotify).
    Event<float> onValueChanged;

    float value() const;
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float n);

    // Lays out the fill and the handle for the current value.
    void updateVisuals();

    void onEnable() override;
    void onPointerDown(const PointerEventData& e) override;
    void onDrag(const PointerEventData& e) override;
    bool dragsWithoutThreshold() const override { return true; }

  private:
    float clampValue(float v) const;
    void set(float v, bool notify);
    RectTransform* track();
    void follow(glm::vec2 screenPoint);
    float value_ = 0;
    glm::vec2 offset_{0};
};

}  // namespace platform
