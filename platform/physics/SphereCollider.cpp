/*
 * Builds a Bullet sphere from the absolute radius times the largest scale axis, with 1e-4 as the
 * smallest size so the shape never degenerates.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

namespace platform {

void SphereCollider::setRadius(float r) {
    radius_ = std::abs(r);
    shapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::buildShape(const glm::vec3& scale, bool) {
    const float s = std::max({scale.x, scale.y, scale.z});
    return std::make_unique<btSphereShape>(std::max(radius_ * s, 1e-4f));
}

}  // namespace platform
