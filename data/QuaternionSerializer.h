/*
 * Copies a glm quaternion into four plain floats and back. A default one is all zeros, not the
 * identity, whose w is 1.
 */
#pragma once

#include <glm/gtc/quaternion.hpp>

namespace loghaul {

// A rotation as the profile file records it.
struct QuaternionSerializer {
    float x = 0, y = 0, z = 0, w = 0;

    QuaternionSerializer() = default;
    QuaternionSerializer(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    explicit QuaternionSerializer(const glm::quat& q) { Fill(q); }
    void Fill(const glm::quat& q) {
        x = q.x;
        y = q.y;
        z = q.z;
        w = q.w;
    }
    // glm's constructor takes w first, while the fields here keep it last.
    glm::quat Q() const { return glm::quat(w, x, y, z); }

    bool operator==(const QuaternionSerializer&) const = default;
};

}  // namespace loghaul
