/*
 * Ties a collider's life to the physics world: enabling joins it, disabling or destruction leaves
 * it, and setters report changes to it. While world_ is null a change is only stored.
 */
#include "platform/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

Collider::Collider() = default;

Collider::~Collider() {
    if (world_) world_->removeCollider(*this);
}

void Collider::onEnable() {
    PhysicsWorld* w = engine().find<PhysicsWorld>();
    if (!w) {
        Log::error("Collider on '" + gameObject().name + "' has no physics world to join");
        return;
    }
    w->addCollider(*this);
}

void Collider::onDisable() {
    if (world_) world_->removeCollider(*this);
}

void Collider::setTrigger(bool on) {
    // Setting the same value again returns early, which spares the world a needless change report.
    if (trigger_ == on) return;
    trigger_ = on;
    shapeChanged();
}

void Collider::setCenter(const glm::vec3& c) {
    if (center_ == c) return;
    center_ = c;
    shapeChanged();
}

void Collider::shapeChanged() {
    if (world_) world_->colliderChanged(*this);
}

Bounds Collider::bounds() const {
    const Transform& t = transform();
    if (!shape_) return {t.position(), t.position()};
    btVector3 lo, hi;
    // The pose carries no scale because the shape was built with it; transformPoint() places the
    // shape's origin.
    shape_->getAabb(bt::pose(t.transformPoint(shapeOrigin()), t.rotation()), lo, hi);
    return {bt::vec(lo), bt::vec(hi)};
}

}  // namespace platform
