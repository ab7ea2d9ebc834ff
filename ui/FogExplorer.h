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
// picture (the map, darkened where still fogged) up to date. A redraw repaints only the pixels of
// the fog cells that changed since the last one.
class FogExplorer : public platform::Component {
  public:
    float radius = 45;          // metres cleared around the car
    float minStep = 3;          // metres driven before the next clearing
    float redrawEvery = 0.25f;  // seconds between minimap redraws while exploring

    // The map picture, north up, 8-bit RGB, `mapSize` pixels a side, covering the fog's square.
    // Set before the first redraw; after changing it, call recompose().
    std::vector<std::uint8_t> mapRgb;
    int mapSize = 0;
    platform::Ref<platform::Image> minimap;
    // The map screen's picture, drawn from the same fog.
    platform::Ref<platform::Image> fullMap;

    // Fog cells [x0, x1] x [y0, y1], inclusive, in the fog's own rows (south to north).
    struct CellRect {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool empty() const { return x1 < x0 || y1 < y0; }
    };

    // The fog over the map: explored pixels as drawn, fogged ones darkened by their fog value.
    static platform::RgbaImage compose(const std::vector<std::uint8_t>& rgb, int size,
                                       const platform::FogMap& fog);
    // Repaints, in a picture made by compose, the pixels that show the given fog cells.
    static void composeCells(platform::RgbaImage& out, const std::vector<std::uint8_t>& rgb, int size,
                             const platform::FogMap& fog, const CellRect& cells);

    // Clears around `position` now and marks the minimap for a redraw.
    void explore(const glm::vec3& position);
    // Brings the pictures up to date with the fog: only the changed cells.
    void redraw();
    // Composes the whole picture again.
    void recompose();
    // The picture the minimap and the map screen show (null before the first redraw).
    const std::shared_ptr<platform::RgbaImage>& picture() const { return picture_; }

    void onFrame() override;

  private:
    void show();

    bool moved_ = true;
    bool dirty_ = true;
    glm::vec3 last_{0};
    float sinceRedraw_ = 1e9f;
    std::shared_ptr<platform::RgbaImage> picture_;
    // The fog values the picture shows, and the array they were read from.
    std::vector<std::uint8_t> shownFog_;
    const void* shownSource_ = nullptr;
};

}  // namespace loghaul
