#pragma once

#include "platform/vehicle/VehicleCameraRig.h"

namespace platform {
class Camera;
class GameObject;
class Scene;
class Transform;
class VehicleController;
}  // namespace platform

namespace loghaul::content {

class GameContent;

// The two cameras: the menu's slow view over the depot, and the game's, which follows the car on
// the vehicle's camera rig. Both carry the main-camera tag; one is active at a time (the screen
// switcher swaps them), and the game's is the one active when the scene is built.
class Cameras {
  public:
    static platform::Camera& buildMenuCamera(platform::Scene& scene, GameContent& content,
                                             platform::Transform* parent = nullptr);
    static platform::Camera& buildGameCamera(platform::Scene& scene, platform::VehicleController& car,
                                             platform::Transform* parent = nullptr);
    // The crane control's view, in the crane base's space (its reach lies along -Z): from above
    // the cab over the base, down onto where the grapple works and out to what lies beyond.
    static platform::VehicleCameraRig::View craneView();
    static constexpr float kFarClip = 1200.0f;
};

}  // namespace loghaul::content
