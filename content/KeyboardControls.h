#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Input;
class VehicleController;
}  // namespace platform

namespace loghaul {
class Manipulator;
class ManipulatorScrollbar;
}  // namespace loghaul

namespace loghaul::content {

// The bound keys and gamepad controls (installed into platform::Input by the settings panel) drive
// the truck, press the HUD's buttons and work the crane while a level is played. They only write
// while a bound control is held, so the touch controls keep working alongside.
class KeyboardControls : public platform::Component {
  public:
    platform::Ref<platform::VehicleController> car;
    platform::Ref<Manipulator> crane;

    KeyboardControls& setTargets(platform::VehicleController& vehicle, Manipulator* manipulator);

    void onStart() override;
    void onFrame() override;
    void onDestroy() override;

  private:
    bool playing() const;
    void pressButtons(platform::Input& input);
    void feedCrane(platform::Input& input);
    void feedSlider(platform::Input& input, const char* axis, ManipulatorScrollbar* slider, bool& held);

    bool hooked_ = false;
    bool boom1Held_ = false, boom2Held_ = false, grappleHeld_ = false;
    bool warnedInput_ = false;
};

}  // namespace loghaul::content
