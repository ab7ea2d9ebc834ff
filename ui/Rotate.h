#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"

namespace loghaul {

// Spins its object about the vertical axis at 100 degrees per second, keeping its first tilt.
class Rotate : public platform::Component {
  public:
    glm::vec3 angle{0};

    void onStart() override;
    void onFrame() override;
};

}  // namespace loghaul
