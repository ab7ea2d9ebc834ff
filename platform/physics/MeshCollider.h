#pragma once

#include <memory>

#include "platform/physics/Collider.h"

namespace platform {

// A triangle mesh. Static ones collide with the triangles; one on a moving body (or one marked
// convex) collides with the convex hull of its vertices. A mesh edited later (its version grows)
// is taken up again before the next step.
class MeshCollider : public Collider {
  public:
    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<const Mesh> mesh);
    bool convex() const { return convex_; }
    void setConvex(bool on);

  protected:
    std::unique_ptr<btCollisionShape> buildShape(const glm::vec3& scale, bool forBody) override;
    bool shapeOutdated() const override;
    bool hasSourceData() const override { return true; }

  private:
    std::shared_ptr<const Mesh> mesh_;
    uint64_t builtVersion_ = 0;
    bool convex_ = false;
    bool warnedConcave_ = false;
};

}  // namespace platform
