/*
 * Stores a cylinder's sizes as absolute values and builds the Bullet cylinder for the chosen axis;
 * each accepted change goes through shapeChanged().
 */
#include "platform/physics/CylinderCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

void CylinderCollider::setRadius(float r) {
    radius_ = std::abs(r);
    shapeChanged();
}
void CylinderCollider::setHeight(float h) {
    height_ = std::abs(h);
    shapeChanged();
}
void CylinderCollider::setDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::error("CylinderCollider on '" + gameObject().name + "': direction must be 0, 1 or 2");
        return;
    }
    direction_ = axis;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> CylinderCollider::buildShape(const glm::vec3& scale, bool) {
    const int a = direction_, b = (direction_ + 1) % 3, c = (direction_ + 2) % 3;
    const float r = std::max(radius_ * std::max(scale[b], scale[c]), 1e-4f);
    btVector3 half(r, r, r);
    // Bullet takes half extents, so only the axis entry is replaced by half the length. Radius
    // 0.5, height 2 and direction 1 at scale 1 give (0.5, 1, 0.5); the floor keeps a zero height
    // from making a flat shape.
    half[a] = std::max(height_ * scale[a] * 0.5f, 1e-4f);
    if (a == 0) return std::make_unique<btCylinderShapeX>(half);
    if (a == 2) return std::make_unique<btCylinderShapeZ>(half);
    return std::make_unique<btCylinderShape>(half);
}

}  // namespace platform
