#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/graphics/Mesh.h"

class btCollisionShape;
class btCollisionObject;

namespace platform {

class PhysicsWorld;
class Rigidbody;
struct BodyLink;

// A collision shape on a scene object. Colliders on the object of a Rigidbody, or on objects
// below it that have no Rigidbody of their own, make up that body's shape; any other collider is
// static. A trigger reports overlaps (onTrigger*) and pushes nothing. The layer is the object's.
// Contact callbacks reach every component of the object (and of its body's object), enabled or
// not, as long as the object is active.
class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return trigger_; }
    void setTrigger(bool on);
    // Shape centre in the object's local space.
    const glm::vec3& center() const { return center_; }
    void setCenter(const glm::vec3& c);

    // Combined with the other collider's by averaging, when a contact starts.
    float friction = 0.6f;
    float bounciness = 0.0f;
    // A cylinder's or capsule's resistance to rolling on the terrain, in metres: the torque that
    // holds it back over the force pressing it down. One of radius r stays put on a slope of up
    // to atan(rollingResistance / r) and rolls down a steeper one.
    float rollingResistance = 0.0f;

    // The body this collider is part of, or none when it is static (or not in a world).
    Rigidbody* attachedRigidbody() const { return attached_; }
    PhysicsWorld* world() const { return world_; }
    bool inWorld() const { return world_ != nullptr; }
    // World-space box around the shape; empty box at the object's position when not in a world.
    Bounds bounds() const;

    void onEnable() override;
    void onDisable() override;

  protected:
    // The Bullet shape for the object's world scale; null (after logging why) when it cannot be made.
    // forBody: the shape goes into a moving body, so it must be convex.
    virtual std::unique_ptr<btCollisionShape> buildShape(const glm::vec3& scale, bool forBody) = 0;
    // Brings the current shape up to date in place, when the source allows it (vertices moved,
    // same triangles, same scale); false when it must be built again.
    virtual bool refitShape(btCollisionShape& /*shape*/, bool /*forBody*/) { return false; }
    // Where the shape's own origin sits in the object's local space (before scale).
    virtual glm::vec3 shapeOrigin() const { return center_; }
    // True when the source data changed since the shape was built (a mesh edited in place).
    virtual bool shapeOutdated() const { return false; }
    // True for colliders whose shapeOutdated() can turn true without a setter being called.
    virtual bool hasSourceData() const { return false; }
    // Subclasses call this when a size changes.
    void shapeChanged();

  private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    bool trigger_ = false;
    glm::vec3 center_{0};

    // Kept by the world while the collider is in it.
    PhysicsWorld* world_ = nullptr;
    uint32_t id_ = 0;
    Rigidbody* attached_ = nullptr;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;  // own object when static or a trigger
    std::unique_ptr<BodyLink> link_;
    glm::vec3 builtScale_{0};
    uint64_t stamp_ = 0;
    int childIndex_ = -1;
    bool objectInWorld_ = false;
    bool dirty_ = true;
};

}  // namespace platform
