#include "platform/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"

namespace platform {
namespace {

// A triangle-mesh shape that owns the copy of the triangles it was built from.
class OwnedTriangleMeshShape : public btBvhTriangleMeshShape {
  public:
    explicit OwnedTriangleMeshShape(std::unique_ptr<btTriangleMesh> data)
        : btBvhTriangleMeshShape(data.get(), true), data_(std::move(data)) {}

  private:
    std::unique_ptr<btTriangleMesh> data_;
};

}  // namespace

void MeshCollider::setMesh(std::shared_ptr<const Mesh> mesh) {
    mesh_ = std::move(mesh);
    shapeChanged();
}

void MeshCollider::setConvex(bool on) {
    if (convex_ == on) return;
    convex_ = on;
    shapeChanged();
}

bool MeshCollider::shapeOutdated() const {
    return mesh_ && mesh_->version() != builtVersion_;
}

std::unique_ptr<btCollisionShape> MeshCollider::buildShape(const glm::vec3& scale, bool forBody) {
    builtVersion_ = mesh_ ? mesh_->version() : 0;
    const std::string where = "MeshCollider on '" + gameObject().name + "': ";
    if (!mesh_ || mesh_->vertices().empty()) {
        Log::error(where + "no mesh to collide with");
        return nullptr;
    }
    const auto& v = mesh_->vertices();
    if (forBody || convex_) {
        if (forBody && !convex_ && !warnedConcave_) {
            warnedConcave_ = true;
            Log::warning(where + "a moving body collides with the convex hull of its mesh");
        }
        auto hull = std::make_unique<btConvexHullShape>();
        for (const glm::vec3& p : v) hull->addPoint(bt::vec(p * scale), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        return hull;
    }
    const std::string problem = mesh_->validate();
    if (!problem.empty()) {
        Log::error(where + problem);
        return nullptr;
    }
    const auto& tri = mesh_->triangles();
    if (tri.size() < 3) {
        Log::error(where + "the mesh has no triangles");
        return nullptr;
    }
    auto data = std::make_unique<btTriangleMesh>(true, false);
    for (size_t i = 0; i + 2 < tri.size(); i += 3)
        data->addTriangle(bt::vec(v[tri[i]] * scale), bt::vec(v[tri[i + 1]] * scale),
                          bt::vec(v[tri[i + 2]] * scale), false);
    return std::make_unique<OwnedTriangleMeshShape>(std::move(data));
}

}  // namespace platform
