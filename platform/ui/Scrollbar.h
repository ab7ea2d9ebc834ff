#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/SlideDirection.h"

namespace platform {

class RectTransform;

// A handle that slides along a track; value runs from 0 to 1. The handle covers `size` of the
// track. With numberOfSteps above 1 the value snaps to that many evenly spaced values (halves to
// even). Dragging the handle moves it with the pointer; pressing the track elsewhere brings the
// handle's centre to the pointer.
class Scrollbar : public Selectable, public DragHandler {
  public:
    SlideDirection direction = SlideDirection::LeftToRight;
    float size = 0.2f;
    int numberOfSteps = 0;
    Ref<RectTransform> handleRect;  // a child of the track
    Event<float> onValueChanged;

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);

    void updateVisuals();

    void onEnable() override;
    void onPointerDown(const PointerEventData& e) override;
    void onDrag(const PointerEventData& e) override;
    bool dragsWithoutThreshold() const override { return true; }

  private:
    float snap(float v) const;
    void set(float v, bool notify);
    RectTransform* track();
    void follow(glm::vec2 screenPoint);
    float value_ = 0;
    glm::vec2 offset_{0};
};

}  // namespace platform
