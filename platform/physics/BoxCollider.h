#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A box of `size` (full edge lengths, local space) around the centre.
class BoxCollider : public Collider {
  public:
    const glm::vec3& size() const { return size_; }
    void setSize(const glm::vec3& s);

  protected:
    std::unique_ptr<btCollisionShape> buildShape(const glm::vec3& scale, bool forBody) override;

  private:
    glm::vec3 size_{1, 1, 1};
};

}  // namespace platform
