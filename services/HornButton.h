#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerHandlers.h"

namespace platform {
class AudioSource;
class Button;
}  // namespace platform

namespace loghaul {

// The horn button: the horn sounds while the button is held.
class HornButton : public platform::Component,
                   public platform::PointerDownHandler,
                   public platform::PointerUpHandler {
  public:
    platform::Ref<platform::Button> hornBtn;  // configured; not read by the logic
    platform::Ref<platform::AudioSource> hornSound;
    bool playSound = false;

    void OnPointerDown(const platform::PointerEventData& eventData);
    void OnPointerUp(const platform::PointerEventData& eventData);

    void onPointerDown(const platform::PointerEventData& e) override { OnPointerDown(e); }
    void onPointerUp(const platform::PointerEventData& e) override { OnPointerUp(e); }
    void onEnable() override;
    void onFrame() override;
};

}  // namespace loghaul
