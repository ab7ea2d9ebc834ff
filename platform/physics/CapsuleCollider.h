#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A capsule along local axis `direction` (0 X, 1 Y, 2 Z); `height` is the full length, caps
// included (a height below twice the radius gives a sphere).
class CapsuleCollider : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }
    void setDirection(int axis);

  protected:
    std::unique_ptr<btCollisionShape> buildShape(const glm::vec3& scale, bool forBody) override;

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace platform
