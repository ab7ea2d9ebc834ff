#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {

// Follows a vehicle from one of a few views. Sits on the camera's object; each late frame it
// moves its own transform toward the current view behind `target` and looks at the target point.
class VehicleCameraRig : public Component {
  public:
    struct View {
        glm::vec3 offset{0, 4, -12};   // eye, in the target's space (yaw only: the rig stays level)
        glm::vec3 lookAt{0, 1.5f, 2};  // point looked at, in the same space
        float fieldOfView = 60;
    };

    Ref<GameObject> target;
    std::vector<View> views{View{}, View{{0, 8, -20}, {0, 1, 4}, 55},
                            View{{0.6f, 2.3f, 1.2f}, {0.6f, 2, 20}, 70}};
    int defaultView = 0;
    int currentView = 0;
    // How fast the eye catches up (per second); 0 snaps.
    float followRate = 6;

    void ResetToDefaultView() { currentView = defaultView; }
    void NextView();
    const View& view() const;
    // Jumps to the view's place at once (after a spawn or a reset).
    void snap();

    void onStart() override;
    void onLateFrame() override;

  private:
    void place(float t);
};

}  // namespace platform
