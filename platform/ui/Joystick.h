#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerHandlers.h"

namespace platform {

class RectTransform;
class VirtualInput;

// An on-screen stick feeding two named axes of the input service's VirtualInput. The stick's
// deflection is the pointer's offset from the centre of this object's rect, up to `range` canvas
// units, giving axis values in [-1, 1] (up and right positive). It springs back to 0 when
// released; while disabled it feeds nothing, so its axes read 0.
class Joystick : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
  public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    bool useHorizontal = true;
    bool useVertical = true;
    float range = 100;
    Ref<RectTransform> handle;  // moved with the stick (anchored position = deflection)

    glm::vec2 value() const { return value_; }
    bool held() const { return held_; }

    void onEnable() override;
    void onStart() override;  // the axis names are configured after the component is added
    void onDisable() override;
    void onPointerDown(const PointerEventData& e) override;
    void onDrag(const PointerEventData& e) override;
    void onPointerUp(const PointerEventData& e) override;
    bool dragsWithoutThreshold() const override { return true; }

  private:
    VirtualInput* axes();
    void apply(glm::vec2 deflection);
    void follow(glm::vec2 screenPoint);
    glm::vec2 value_{0};
    bool held_ = false;
    bool warned_ = false;
};

}  // namespace platform
