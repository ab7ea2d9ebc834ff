#pragma once

#include "platform/physics/Joint.h"

namespace platform {

// Pulls the two anchors together with a spring (N/m) and a damper (N s/m) while their distance
// lies outside [minDistance, maxDistance]; inside that range it is slack (a rope of maxDistance
// with minDistance 0). With autoConfigureConnectedAnchor the connected anchor starts on the
// anchor. It works by forces at the anchors; breakForce compares with the spring's pull.
class SpringJoint : public Joint {
  public:
    float spring = 10;
    float damper = 0.2f;
    float minDistance = 0;
    float maxDistance = 0;

    // Distance between the anchors after the last step, and the force the spring pulled with.
    float currentDistance() const { return distance_; }
    float currentForce() const { return force_; }

  protected:
    std::unique_ptr<btTypedConstraint> createConstraint(btRigidBody& a, btRigidBody& b,
                                                        const btTransform& frameA,
                                                        const btTransform& frameB) override;
    void beforeStep(float dt) override;
    void afterStep(float dt) override;

  private:
    float distance_ = 0;
    float force_ = 0;
};

}  // namespace platform
