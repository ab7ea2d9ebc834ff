#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class FogMap;
class Image;
struct RgbaImage;
}  // namespace platform

namespace loghaul {

// Clears the fog map around the player's car while a level is played, and keeps the minimap's
// picture (the map, darkened where still fogged) up to date.
class FogExplorer : public platform::Component {
  public:
    float radius = 45;          // metres cleared around the car
    float minStep = 3;          // metres driven before the next clearing
    float redrawEvery = 0.25f;  // seconds between minimap redraws while exploring

    // The map picture, north up, 8-bit RGB, `mapSize` pixels a side, covering the fog's square.
    std::vector<std::uint8_t> mapRgb;
    int mapSize = 0;
    platform::Ref<platform::Image> minimap;
    // The map screen's picture, drawn from the same fog.
    platform::Ref<platform::Image> fullMap;

    // The fog over the map: explored pixels as drawn, fogged ones darkened by their fog value.
    static platform::RgbaImage compose(const std::vector<std::uint8_t>& rgb, int size,
                                       const platform::FogMap& fog);

    // Clears around `position` now and marks the minimap for a redraw.
    void explore(const glm::vec3& position);
    void redraw();

    void onFrame() override;

  private:
    bool moved_ = true;
    bool dirty_ = true;
    glm::vec3 last_{0};
    float sinceRedraw_ = 1e9f;
};

}  // namespace loghaul
