#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"

namespace platform {

// A glow drawn where its object is (a headlight's flare). Takes the colour of a Light on the same
// object unless it has none.
class LensFlare : public Component {
  public:
    float brightness = 1.0f;
    glm::vec3 colour{1};
};

}  // namespace platform
