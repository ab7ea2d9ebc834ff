#pragma once

#include <glm/vec3.hpp>

namespace platform {

class Collider;
class Rigidbody;

// A hit of a ray or a swept shape.
struct RaycastHit {
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the hit collider's body, or none when it is static
};

// Whether queries report trigger colliders.
enum class QueryTriggers { Collide, Ignore };

// Layer masks for queries: bit n stands for layer n. Layer 2 is "Ignore Raycast".
constexpr unsigned AllLayers = 0xffffffffu;
constexpr int IgnoreRaycastLayer = 2;
constexpr unsigned DefaultRaycastLayers = ~(1u << IgnoreRaycastLayer);

}  // namespace platform
