#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/vehicle/VehicleCameraRig.h"

namespace platform {
class GameObject;
class Input;
}  // namespace platform

namespace loghaul {
class SettingsPanel;
}

namespace loghaul::content {

// The player's hold on the game camera while a level is played: a drag that starts on no widget
// and the look axes (the right stick, outside crane control) turn the view around the truck, the
// look-back control looks behind it, and in crane control the view follows the crane's base.
class CameraControls : public platform::Component {
  public:
    // Degrees of turn per pixel dragged and per second at full stick, at sensitivity 1.
    static constexpr float kDegreesPerPixel = 0.3f;
    static constexpr float kStickDegreesPerSecond = 120;

    platform::Ref<platform::VehicleCameraRig> rig;
    // The crane's turning base, and the view that frames its reach from behind it.
    platform::Ref<platform::GameObject> craneBase;
    platform::VehicleCameraRig::View craneView;
    // Where the player's sensitivity and invert choice are kept (none: 1, not inverted).
    platform::Ref<SettingsPanel> settings;

    void onFrame() override;

  private:
    bool playing() const;
    bool craneControl() const;
    void follow(platform::Input& input, bool crane);

    int dragFinger_ = -1;
    // The crane screen's DRIVE button, found by name once rather than every frame.
    mutable platform::Ref<platform::GameObject> craneClose_;
};

}  // namespace loghaul::content
