#include "platform/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/BulletMath.h"

namespace platform {

void BoxCollider::setSize(const glm::vec3& s) {
    size_ = glm::abs(s);
    shapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::buildShape(const glm::vec3& scale, bool) {
    const glm::vec3 half = glm::max(size_ * scale * 0.5f, glm::vec3(1e-4f));
    auto box = std::make_unique<btBoxShape>(bt::vec(half));
    // Keep the margin inside small boxes, or they collide as larger ones.
    box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
    return box;
}

}  // namespace platform
