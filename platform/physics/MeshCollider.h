#pragma once

#include <memory>

#include "platform/physics/Collider.h"

namespace platform {

// A triangle mesh. Static ones collide with the triangles; one on a moving body (or one marked
// convex) collides with the convex hull of its vertices. A mesh edited later (its version grows)
// is taken up again before the next step: when only its vertices moved, the triangle tree is
// refitted in place rather than built again.
//
// The tree of a static mesh is started on a worker thread as soon as the mesh is set, so the
// first step finds it ready instead of building it. A frozen mesh at scale 1 (not one that drops
// its arrays) is read in place, the collider keeping it alive; any other is copied.
class MeshCollider : public Collider {
  public:
    MeshCollider();
    ~MeshCollider() override;

    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<const Mesh> mesh);
    bool convex() const { return convex_; }
    void setConvex(bool on);

    // Counts for the whole process: triangle trees built on the thread that needed them (a step
    // or a query had to wait for the whole build), built ahead on a worker, and refitted (of
    // those, in part: only the boxes of moved triangles, the tree's bounds being the same).
    static int treesBuiltOnDemand();
    static int treesBuiltAhead();
    static int treesRefitted();
    // Triangle shapes made that read their frozen mesh's arrays instead of a copy.
    static int treesReadingMeshInPlace();
    static int treesRefittedInPart();

  protected:
    std::unique_ptr<btCollisionShape> buildShape(const glm::vec3& scale, bool forBody) override;
    bool refitShape(btCollisionShape& shape, bool forBody) override;
    bool shapeOutdated() const override;
    bool hasSourceData() const override { return true; }

  private:
    struct Ahead;
    void startAhead();
    std::unique_ptr<btCollisionShape> triangleShape(const glm::vec3& scale, const std::string& where);

    std::shared_ptr<const Mesh> mesh_;
    uint64_t builtVersion_ = 0;
    bool convex_ = false;
    bool warnedConcave_ = false;
    // The tree being built ahead, for the mesh as it was then.
    std::shared_ptr<Ahead> ahead_;
    // What the current triangle shape was made from; a refit needs the same mesh and triangles.
    const btCollisionShape* treeShape_ = nullptr;
    uint64_t treeMesh_ = 0;
    uint64_t treeTriangles_ = 0;
    glm::vec3 treeScale_{0};
};

}  // namespace platform
