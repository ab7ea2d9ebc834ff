#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace loghaul::content {

class MapLayout;

// A top-down picture of the map (north up) as 8-bit RGB: shaded ground colours, trees, and
// markers for the places the game uses. For a minimap and for checking the layout by eye.
class MapPicture {
  public:
    MapPicture(const MapLayout& map, int size, bool markers = true);

    int size() const { return size_; }
    const std::vector<std::uint8_t>& rgb() const { return rgb_; }
    glm::vec3 pixel(int x, int y) const;
    // Pixel column and row of a world position.
    glm::ivec2 toPixel(glm::vec3 world) const;

    void set(int x, int y, glm::vec3 colour);
    void disc(glm::ivec2 centre, int radius, glm::vec3 colour);
    void ring(glm::ivec2 centre, int radius, glm::vec3 colour);
    void square(glm::ivec2 centre, int half, glm::vec3 colour);

  private:
    int size_;
    float metresPerPixel_;
    glm::vec2 origin_;  // world x, z of the picture's lower-left corner
    std::vector<std::uint8_t> rgb_;
};

}  // namespace loghaul::content
