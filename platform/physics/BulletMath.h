/*
 * Copies components between glm and Bullet vectors, quaternions and poses, leaving the values
 * unscaled.
 */
#pragma once

// Conversions between the engine's glm types and Bullet's (single precision both).

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace platform::bt {

inline btVector3 vec(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion quat(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat quat(const btQuaternion& q) {
    // glm's constructor takes w first while Bullet's takes it last, so w moves to the front here.
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform pose(const glm::vec3& p, const glm::quat& q) {
    return btTransform(quat(q), vec(p));
}

}  // namespace platform::bt
