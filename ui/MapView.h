#pragma once

#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class RectTransform;
}

namespace loghaul {

// The full-screen map: the picture pans and zooms (drag, wheel, arrow keys, +/-, the pad's left
// stick and shoulders) and the truck's marker stands at its place on it, turned to its heading.
class MapView : public platform::Component {
  public:
    platform::Ref<platform::RectTransform> picture;  // the map picture, pivot at its centre
    platform::Ref<platform::RectTransform> truckMarker;
    // The world square (x, z) the picture covers, north (+z) up.
    glm::vec2 worldMin{0};
    float worldSize = 1;
    float baseSize = 700;  // the picture's side at zoom 1, reference units
    float minZoom = 1, maxZoom = 6;
    float panSpeed = 500;  // reference units a second, keys and pad
    std::function<void()> close;

    float zoom() const { return zoom_; }
    glm::vec2 pan() const { return pan_; }
    void zoomBy(float factor);
    void panBy(glm::vec2 delta);
    // Where a world position lies on the picture, in reference units from its centre at zoom 1.
    glm::vec2 toMap(const glm::vec3& world) const;

    void onEnable() override;
    void onFrame() override;
    void onLateFrame() override;

  private:
    void layout();
    float zoom_ = 1;
    glm::vec2 pan_{0};
};

}  // namespace loghaul
