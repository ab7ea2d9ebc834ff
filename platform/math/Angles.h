#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

// Axes: Y up, Z forward, X right (left-handed). Angles in degrees.
// Euler angles apply roll (z) first, then pitch (x), then yaw (y). Read back, each angle lies in
// [0, 360) and the pitch within 90 degrees of 0 (mod 360): a pitch past 90 reads back mirrored
// (180 - pitch) with yaw and roll shifted by 180.
namespace platform::angles {

glm::quat fromEuler(const glm::vec3& degrees);
glm::vec3 toEuler(const glm::quat& q);

// Rotation whose forward (+Z) points along `forward` and whose up is as close to `up` as possible.
glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
glm::quat angleAxis(float degrees, const glm::vec3& axis);

// Angle in [0, 360).
float wrap360(float degrees);
// Signed shortest difference b - a in (-180, 180].
float deltaAngle(float a, float b);
// Angle between two directions, degrees in [0, 180].
float angleBetween(const glm::vec3& a, const glm::vec3& b);
float angleBetween(const glm::quat& a, const glm::quat& b);

inline constexpr glm::vec3 kForward{0, 0, 1};
inline constexpr glm::vec3 kUp{0, 1, 0};
inline constexpr glm::vec3 kRight{1, 0, 0};

}  // namespace platform::angles
