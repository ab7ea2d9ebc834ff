#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A sphere of `radius` (local space, scaled by the largest axis of the object's scale).
class SphereCollider : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float r);

  protected:
    std::unique_ptr<btCollisionShape> buildShape(const glm::vec3& scale, bool forBody) override;

  private:
    float radius_ = 0.5f;
};

}  // namespace platform
