#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/graphics/GraphicsTypes.h"

namespace platform {

// The scene's ambient light, sky colours and fog. The renderer takes the first active one it
// finds; without one it uses these defaults.
class RenderSettings : public Component {
  public:
    glm::vec3 ambient{0.32f, 0.34f, 0.38f};
    SkyColours sky;
    FogSettings fog;
    // How wet the ground looks, 0 to 1 (rain): drawn on the renderers marked wettable.
    float wetness = 0;
};

}  // namespace platform
