#pragma once

#include <functional>
#include <limits>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace platform {

class PhysicsWorld;
class Rigidbody;

// A link between the Rigidbody on this object and a connected body (or the world when none is
// set). The anchor and axis are in this object's local space; with autoConfigureConnectedAnchor
// the connected side is taken from where the anchor is when the joint first links. A joint whose
// connected body is destroyed holds nothing until it is given another. A joint that breaks calls
// onBreak with the force that broke it and is then destroyed.
class Joint : public Component {
  public:
    static constexpr float Unbreakable = std::numeric_limits<float>::infinity();

    Joint();
    ~Joint() override;

    Rigidbody* connectedBody() const { return connected_.get(); }
    void setConnectedBody(Rigidbody* body);
    const glm::vec3& anchor() const { return anchor_; }
    void setAnchor(const glm::vec3& local);
    const glm::vec3& axis() const { return axis_; }
    void setAxis(const glm::vec3& local);
    // In the connected body's local space, or in world space when there is no connected body.
    const glm::vec3& connectedAnchor() const { return connectedAnchor_; }
    void setConnectedAnchor(const glm::vec3& p);
    bool autoConfigureConnectedAnchor() const { return autoConnected_; }
    void setAutoConfigureConnectedAnchor(bool on);
    // Whether the two linked bodies still collide with each other.
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool on);

    // Force (N) above which the joint breaks.
    float breakForce = Unbreakable;
    std::function<void(Joint&, float force)> onBreak;

    // True while the joint holds its bodies together in the world.
    bool linked() const { return linked_; }
    bool broken() const { return broken_; }

    void onEnable() override;
    void onDisable() override;

  protected:
    // The Bullet constraint between the bodies; frames are in the bodies' centre-of-mass frames,
    // and b is Bullet's fixed body when linked to the world. Null for joints that work by force.
    virtual std::unique_ptr<btTypedConstraint> createConstraint(btRigidBody& a, btRigidBody& b,
                                                                const btTransform& frameA,
                                                                const btTransform& frameB) = 0;
    // Called before and after each step while linked.
    virtual void beforeStep(float /*dt*/) {}
    virtual void afterStep(float /*dt*/) {}
    // Breaks the joint now (force joints call this from afterStep).
    void breakWith(float force);
    btTypedConstraint* constraint() const { return constraint_.get(); }
    Rigidbody* body() const { return body_; }
    // World positions of the anchor and of the connected anchor as the joint holds them.
    glm::vec3 worldAnchor() const;
    glm::vec3 worldConnectedAnchor() const;
    // A setting changed: link again with the new values.
    void relink();

  private:
    friend class PhysicsWorld;
    bool involves(const Rigidbody& rb) const;
    bool tryLink();
    void destroyConstraint();
    void stepDone(float dt);

    Ref<Rigidbody> connected_;
    bool connectionSet_ = false;
    glm::vec3 anchor_{0};
    glm::vec3 axis_{1, 0, 0};
    glm::vec3 connectedAnchor_{0};
    bool autoConnected_ = true;
    bool enableCollision_ = false;

    PhysicsWorld* world_ = nullptr;
    Rigidbody* body_ = nullptr;
    Rigidbody* linkedTo_ = nullptr;
    std::unique_ptr<btTypedConstraint> constraint_;
    bool constraintInWorld_ = false;
    bool linked_ = false;
    bool broken_ = false;
    // The joint frame in each body's frame (metres along its axes from its object's origin),
    // fixed at the first link so that rebuilding a body keeps the joint's rest pose.
    bool framesKnown_ = false;
    glm::vec3 framePosA_{0}, framePosB_{0};
    glm::quat frameRotA_{1, 0, 0, 0}, frameRotB_{1, 0, 0, 0};
};

}  // namespace platform
