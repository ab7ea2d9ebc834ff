#pragma once

#include "platform/core/Component.h"

namespace platform {

// The on-screen steering wheel. While held, the pointer's drag sets its angle; let go, it turns
// back to the centre. Its object's local rotation follows the angle (about the screen's normal).
class SteeringWheel : public Component {
  public:
    float maximumAngle = 450;  // degrees to either side at full lock
    float returnSpeed = 540;   // degrees per second back to the centre
    float angle = 0;           // current angle, positive to the right
    bool pressing = false;

    void press() { pressing = true; }
    void release() { pressing = false; }
    // Turns the wheel by a drag of `degrees` (positive clockwise), within the lock.
    void drag(float degrees);
    // Steering value, -1 full left .. 1 full right.
    float value() const;
    // Centres it at once (the HUD does this when a level ends).
    void centre();

    void onFrame() override;
    void onDisable() override { centre(); }

  private:
    void applyRotation();
};

}  // namespace platform
