/*
 * Stores a capsule's sizes as absolute values and turns them into the Bullet capsule for the
 * chosen axis; each accepted change goes through shapeChanged().
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

void CapsuleCollider::setRadius(float r) {
    radius_ = std::abs(r);
    shapeChanged();
}
void CapsuleCollider::setHeight(float h) {
    height_ = std::abs(h);
    shapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::error("CapsuleCollider on '" + gameObject().name + "': direction must be 0, 1 or 2");
        return;
    }
    direction_ = axis;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::buildShape(const glm::vec3& scale, bool) {
    const int a = direction_, b = (direction_ + 1) % 3, c = (direction_ + 2) % 3;
    const float r = std::max(radius_ * std::max(scale[b], scale[c]), 1e-4f);
    // Bullet wants the distance between the cap centres, not the full length. Height 2 and radius
    // 0.5 at scale 1 give 1; scaling X by 3 with direction 1 gives r = 1.5 and max(2 - 3, 0) = 0,
    // a sphere.
    const float straight = std::max(height_ * scale[a] - 2 * r, 0.0f);
    if (a == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
    if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
    return std::make_unique<btCapsuleShape>(r, straight);
}

}  // namespace platform
