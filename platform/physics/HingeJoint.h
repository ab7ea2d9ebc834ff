#pragma once

#include "platform/physics/Joint.h"

namespace platform {

// Lets the body turn only about `axis` through the anchor. Angles in degrees, velocities in
// degrees per second, the motor's force in N m.
class HingeJoint : public Joint {
  public:
    bool useLimits() const { return useLimits_; }
    void setUseLimits(bool on);
    float minAngle() const { return min_; }
    float maxAngle() const { return max_; }
    void setLimits(float minDegrees, float maxDegrees);

    bool useMotor() const { return useMotor_; }
    void setUseMotor(bool on);
    float motorTargetVelocity() const { return motorVelocity_; }
    float motorForce() const { return motorForce_; }
    void setMotor(float targetDegreesPerSecond, float maxForce);

    // The angle about the axis from the placement at the first link, in (-180, 180].
    float angle() const;

  protected:
    std::unique_ptr<btTypedConstraint> createConstraint(btRigidBody& a, btRigidBody& b,
                                                        const btTransform& frameA,
                                                        const btTransform& frameB) override;
    void beforeStep(float dt) override;

  private:
    void applySettings(float dt);
    bool useLimits_ = false;
    float min_ = -180, max_ = 180;
    bool useMotor_ = false;
    float motorVelocity_ = 0, motorForce_ = 0;
};

}  // namespace platform
