#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Input;
class VehicleController;
struct VehicleControls;
}  // namespace platform

namespace loghaul::content {

// The bound keys and gamepad controls (installed into platform::Input by the settings panel) drive
// the truck, tap its drivetrain switches, press the HUD's other buttons and, in crane control,
// work the crane while a level is played. They go into the truck's controls, and only while a
// bound control is held, so the touch controls keep working alongside.
class KeyboardControls : public platform::Component {
  public:
    platform::Ref<platform::VehicleController> car;

    KeyboardControls& setCar(platform::VehicleController& vehicle);

    void onStart() override;
    void onFrame() override;
    void onDestroy() override;

  private:
    bool playing() const;
    void tapDrivetrain(platform::Input& input);
    void pressButtons(platform::Input& input);
    void addKeys(platform::VehicleControls& c) const;
    bool craneControl() const;

    bool hooked_ = false;
    bool warnedInput_ = false;
};

}  // namespace loghaul::content
