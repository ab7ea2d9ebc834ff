#pragma once

// The fog-of-war map: a square array of resolution x resolution bytes over a square of the world,
// 255 fully fogged, 0 explored. Init takes the profile's bytes when it has them (the two then
// share one array) and makes the map the active one.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"

namespace platform {

class FogMap : public Component {
  public:
    using Bytes = std::vector<std::uint8_t>;

    // The initialised map, or null.
    static FogMap* active;

    explicit FogMap(int resolution = 256) : resolution(resolution) {}

    // Configuration: bytes per side, and the world square (x, z) the array covers.
    int resolution = 256;
    glm::vec2 worldMin{-512.0f, -512.0f};
    float worldSize = 1024.0f;

    void Init();
    std::shared_ptr<Bytes> GetFogValues() const { return fog_; }
    // Replaces the array. Null starts from full fog; an array of another square size is scaled to
    // the configured resolution, one of no square size is refused (full fog, logged).
    void SetFogValues(std::shared_ptr<Bytes> values);

    // Clears the fog within `radius` metres of a world position (its x and z).
    void Reveal(const glm::vec3& worldPosition, float radius);
    std::uint8_t valueAt(int x, int y) const;

    void onDestroy() override;

  private:
    std::shared_ptr<Bytes> fitted(std::shared_ptr<Bytes> values) const;

    std::shared_ptr<Bytes> fog_;
};

}  // namespace platform
