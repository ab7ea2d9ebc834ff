#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerHandlers.h"

namespace platform {
class Scrollbar;
}

namespace loghaul {

// A press-and-hold crane slider: sits beside a scrollbar widget (value 0 to 1) and copies its value
// while the pointer holds it; on release the widget snaps back to the centre.
class ManipulatorScrollbar : public platform::Component,
                             public platform::PointerDownHandler,
                             public platform::PointerUpHandler {
  public:
    bool pressed = false;
    // The widget's value as last copied while pressed; 0.5 is the centre.
    float value = 0.5f;
    // The widget; the scrollbar on this object when not configured.
    platform::Ref<platform::Scrollbar> scrollbar;

    // The slider as a control axis: 0 unless held, else which side of the centre it is held on
    // (-1..1; only the side counts).
    float axis() const { return pressed ? 2 * (value - 0.5f) : 0.0f; }

    void onAwake() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onPointerDown(const platform::PointerEventData& eventData) override;
    void onPointerUp(const platform::PointerEventData& eventData) override;

  private:
    void recentre();
    platform::Scrollbar* widget(bool warn = true);
    bool warned_ = false;
};

}  // namespace loghaul
