#pragma once

#include <glm/vec3.hpp>

namespace loghaul {

// A position as the profile file records it.
struct Vector3Serializer {
    float x = 0, y = 0, z = 0;

    Vector3Serializer() = default;
    Vector3Serializer(float x, float y, float z) : x(x), y(y), z(z) {}
    explicit Vector3Serializer(const glm::vec3& v) { Fill(v); }
    void Fill(const glm::vec3& v) {
        x = v.x;
        y = v.y;
        z = v.z;
    }
    glm::vec3 V3() const { return {x, y, z}; }

    bool operator==(const Vector3Serializer&) const = default;
};

}  // namespace loghaul
