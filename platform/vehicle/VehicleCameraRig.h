#pragma once

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {

// Follows a vehicle from one of a few views. Sits on the camera's object; each late frame it
// places its own transform at the current view behind `target` and looks at the view's point.
// The player may turn the view around the target (or, for a seat view, around the eye); left
// alone, it eases back. A sphere cast from the target to the eye pulls the eye in front of what
// it would sit in.
class VehicleCameraRig : public Component {
  public:
    struct View {
        glm::vec3 offset{0, 4, -12};   // eye, in the target's space (yaw only: the rig stays level)
        glm::vec3 lookAt{0, 1.5f, 2};  // point looked at, in the same space
        float fieldOfView = 60;
        // A seat view turns its gaze about the eye; the others swing the eye around the target.
        bool turnsAtEye = false;
    };

    Ref<GameObject> target;
    std::vector<View> views{View{}, View{{0, 8, -20}, {0, 1, 4}, 55},
                            View{{0.6f, 2.3f, 1.2f}, {0.6f, 2, 20}, 70, true}};
    int defaultView = 0;
    int currentView = 0;
    // How fast the view's heading catches up with the target's (per second); 0 snaps.
    float followRate = 6;
    // How fast the point followed catches up with the target (per second); 0 snaps.
    float positionRate = 12;

    // The player's turn: limits of the pitch (degrees; up is positive: the eye rises), how long a
    // turn is kept once the input stops, and how fast it eases back afterwards (per second).
    float minPitch = -20;
    float maxPitch = 40;
    float returnDelay = 1.5f;
    float returnRate = 2.5f;

    // What the eye keeps out of (a layer mask; 0: nothing) and the radius it keeps.
    unsigned obstacleLayers = 0;
    float clearance = 0.45f;
    // Height above the target's origin the obstacle cast starts from (for seat views: the eye).
    float pivotHeight = 2.5f;

    void ResetToDefaultView();
    void NextView();
    // The view in use: the focus view while one is set, else the current one.
    const View& view() const;
    // Jumps to the view's place at once (after a spawn or a reset).
    void snap();

    // A view of its own framed by another object's heading (a crane's turning base), until cleared.
    void setFocus(const View& v, GameObject& frame);
    void clearFocus();
    bool hasFocus() const { return focus_.has_value(); }

    // Turns the view by the player's input (degrees; positive yaw looks right, positive pitch raises
    // the eye).
    void turn(float yawDegrees, float pitchDegrees);
    // While on, the view looks back; switched off, it eases back behind the target.
    void setLookBack(bool on);
    bool lookingBack() const { return lookBack_; }
    float turnYaw() const { return yaw_; }
    float turnPitch() const { return pitch_; }
    // Where the view would put the eye with nothing in the way, and whether something pulled it in.
    const glm::vec3& freeEye() const { return freeEye_; }
    bool pulledIn() const { return pulledIn_; }

    void onStart() override;
    void onLateFrame() override;

  private:
    void place(float dt, bool snapNow);
    void easeBack(float dt);
    glm::vec3 keepClear(const glm::vec3& from, const glm::vec3& eye);

    std::optional<View> focus_;
    Ref<GameObject> focusFrame_;
    float yaw_ = 0, pitch_ = 0;
    float idle_ = 0;
    bool lookBack_ = false;
    bool placed_ = false;
    float heading_ = 0;
    glm::vec3 followed_{0};
    glm::vec3 freeEye_{0};
    bool pulledIn_ = false;
};

}  // namespace platform
