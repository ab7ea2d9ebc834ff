#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"

class btRigidBody;
class btCompoundShape;
class btVector3;

namespace platform {

class PhysicsWorld;
class Collider;
struct BodyLink;

enum class ForceMode {
    Force,          // N, over the step, scaled by the inverse mass
    Acceleration,   // m/s², over the step, whatever the mass
    Impulse,        // N s, at once, scaled by the inverse mass
    VelocityChange  // m/s, at once, whatever the mass
};

// Axes a body may not move or turn along (bits, combinable).
namespace RigidbodyConstraints {
enum : uint32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
}

// A simulated body. Its shape is made of the colliders on its object and on child objects without
// a body of their own. A dynamic body writes its transform after each step; moving the transform
// in code teleports the body. A kinematic body follows its transform and pushes dynamic bodies.
// Velocities are in world space, angular ones in rad/s.
class Rigidbody : public Component {
  public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void setMass(float kg);
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    // Linear and angular drag per second (0: none).
    float drag() const { return drag_; }
    void setDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);
    // Kinetic energy per kilogram below which the body may fall asleep.
    float sleepThreshold() const { return sleepThreshold_; }
    void setSleepThreshold(float energyPerKg);
    // A body that never sleeps (a vehicle that must answer its throttle).
    bool neverSleeps() const { return neverSleep_; }
    void setNeverSleeps(bool on);
    uint32_t constraints() const { return constraints_; }
    void setConstraints(uint32_t freezeBits);

    // Centre of mass in the object's local space: by default the volume-weighted centre of the
    // colliders; once set, it stays until reset.
    glm::vec3 centerOfMass() const;
    void setCenterOfMass(const glm::vec3& local);
    void resetCenterOfMass();
    glm::vec3 worldCenterOfMass() const;

    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);
    glm::vec3 getPointVelocity(const glm::vec3& worldPoint) const;

    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const glm::vec3& localTorque, ForceMode mode = ForceMode::Force);

    void wakeUp();
    void sleep();
    bool isSleeping() const;

    // The colliders that make up the body (triggers included), in the order they joined.
    const std::vector<Collider*>& attachedColliders() const { return colliders_; }
    PhysicsWorld* world() const { return world_; }
    bool inWorld() const { return world_ != nullptr; }

    // The Bullet body, for engine code that drives Bullet directly (the vehicle). It exists from
    // the first time the body enters a world until the component is destroyed; it is in the
    // dynamics world only while inWorld().
    btRigidBody* bulletBody() const { return body_.get(); }

    void onEnable() override;
    void onDisable() override;

  private:
    friend class PhysicsWorld;
    friend class Joint;
    void applyProperties();
    btVector3 localInertia(float mass) const;

    float mass_ = 1;
    bool kinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    float sleepThreshold_ = 0.005f;
    bool neverSleep_ = false;
    uint32_t constraints_ = RigidbodyConstraints::None;
    bool comSet_ = false;
    glm::vec3 com_{0};
    glm::vec3 pendingVelocity_{0};
    glm::vec3 pendingAngular_{0};

    // Kept by the world while the body is in it.
    PhysicsWorld* world_ = nullptr;
    uint32_t id_ = 0;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<BodyLink> link_;
    std::vector<Collider*> colliders_;
    std::vector<Collider*> solids_;  // compound children by index
    glm::vec3 builtCom_{0};          // the centre of mass the compound was built around (local)
    glm::vec3 preStepVelocity_{0};
    glm::vec3 preStepAngular_{0};
    uint64_t stamp_ = 0;
    bool bodyInWorld_ = false;
    bool dirty_ = true;
};

}  // namespace platform
