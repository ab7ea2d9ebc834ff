#pragma once

#include <vector>

#include <glm/vec3.hpp>

namespace platform {

class Collider;
class Rigidbody;
class GameObject;

// One point of contact, seen from the side that receives the report.
struct ContactPoint {
    glm::vec3 point{0};
    // Points from the other collider towards this one.
    glm::vec3 normal{0};
    // Negative while the two overlap.
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A contact between two colliders, reported to each side about the other. Valid only during the
// callback that receives it.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body, or none when it is static
    // The other's body object when it has a body, else the other collider's own object.
    GameObject* gameObject = nullptr;
    Collider* thisCollider = nullptr;
    int contactCount = 0;
    std::vector<ContactPoint> contacts;
    // Velocity of the other side relative to this one at the first contact, taken before the
    // physics step resolved the contact (so an impact reports the speed it hit with).
    glm::vec3 relativeVelocity{0};
    // Impulse the contact applied to this side during the step (N s).
    glm::vec3 impulse{0};
};

}  // namespace platform
