#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/graphics/GraphicsTypes.h"
#include "platform/math/Ray.h"

namespace platform {

class Scene;

// A perspective camera looking along its object's forward (+Z). Every active camera is drawn,
// lowest depth first; the main camera is the one on an object tagged "MainCamera".
// Screen points are in pixels with the origin at the bottom-left corner, as touches report them.
class Camera : public Component {
  public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    CameraBackground background = CameraBackground::Sky;
    glm::vec4 backgroundColour{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0;

    // The first active, enabled camera on an active object tagged "MainCamera"; null if none.
    static Camera* main(const Scene& scene);

    // The drawing surface's size in pixels; the renderer keeps it current (1280 x 720 until then).
    void setScreenSize(int width, int height);
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }

    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;
    // From the near plane through the screen point.
    Ray screenPointToRay(const glm::vec2& screenPoint) const;
    // x, y in pixels (bottom-left origin), z the distance in front of the camera (negative behind).
    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 screenToWorldPoint(const glm::vec3& screenPoint) const;

  private:
    int width_ = 1280;
    int height_ = 720;
};

}  // namespace platform
