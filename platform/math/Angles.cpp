/*
 * Converts between Euler angles in degrees, quaternions and directions. toEuler undoes the yaw *
 * pitch * roll product of fromEuler by reading the terms of its matrix, and wrap360 brings the
 * results into one range.
 */
#include "platform/math/Angles.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform::angles {

glm::quat angleAxis(float degrees, const glm::vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

glm::quat fromEuler(const glm::vec3& d) {
    // Roll first, then pitch, then yaw: q = yaw * pitch * roll.
    return angleAxis(d.y, kUp) * angleAxis(d.x, kRight) * angleAxis(d.z, kForward);
}

float wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in float, which must read as 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

glm::vec3 toEuler(const glm::quat& q) {
    // m = Ry * Rx * Rz; m[col][row] in GLM.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) { return m[col][row]; };
    // This element is -sin(pitch). Rounding can push it just past 1, where asin would give NaN.
    const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 z = forward / len;
    glm::vec3 x = glm::cross(up, z);
    // With up parallel to forward the cross product vanishes, so another axis that is not parallel
    // stands in.
    if (glm::length(x) < 1e-6f) x = glm::cross(std::abs(z.y) < 0.9f ? kUp : kRight, z);
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float deltaAngle(float a, float b) {
    // From 10 to 350 the wrapped difference is 340, which becomes -20.
    float d = wrap360(b - a);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float angleBetween(const glm::vec3& a, const glm::vec3& b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-9f || lb < 1e-9f) return 0;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

float angleBetween(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

}  // namespace platform::angles
