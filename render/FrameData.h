#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/graphics/GraphicsTypes.h"

namespace render {

// The scene's own vocabulary, so that the scene walk copies values straight across.
using BackgroundMode = platform::CameraBackground;
using FogMode = platform::FogMode;
using LightKind = platform::LightType;
using VertexColourUse = platform::VertexColourUse;
using SkyColours = platform::SkyColours;
using FogSettings = platform::FogSettings;

// Everything about the viewpoint of one frame.
struct ViewSetup {
    glm::mat4 view{1};
    glm::mat4 projection{1};
    glm::vec3 eye{0};
    BackgroundMode background = BackgroundMode::SolidColour;
    glm::vec4 clearColour{0.19f, 0.30f, 0.47f, 1.0f};
    SkyColours sky;
    FogSettings fog;
    glm::vec3 ambient{0.35f, 0.37f, 0.40f};
    float wetness = 0;  // 0 dry, 1 soaked: wettable meshes darken and catch a sheen
};

struct LightData {
    LightKind kind = LightKind::Directional;
    glm::vec3 colour{1};
    float intensity = 1.0f;
    glm::vec3 position{0};
    glm::vec3 direction{0, -1, 0};  // the way the light travels
    float range = 10.0f;
    float spotAngle = 30.0f;  // full cone, degrees
};

struct MeshStyle {
    glm::vec4 tint{1};
    VertexColourUse vertexColours = VertexColourUse::Multiply;
    bool lit = true;
    float rutDarkening = 0.55f;  // how dark a fully pressed rut gets (Ruts mode)
    bool wettable = false;       // the view's wetness shows on it
    bool cullBackFaces = false;  // faces turned from the eye are never seen: not drawn
};

struct Sprite {
    glm::vec3 position{0};
    float size = 1.0f;
    glm::vec4 colour{1};
    // Zero: a round camera-facing sprite. Otherwise a streak this long and this way through the
    // position, `size` wide.
    glm::vec3 stretch{0};
};

// Per-frame counters, for tests and the frame-cost figures.
struct RenderStats {
    int drawCalls = 0;
    int meshes = 0;
    int culled = 0;
    long long triangles = 0;
    int sprites = 0;
    int streaks = 0;  // of the sprites, those drawn stretched
    int lineSegments = 0;
    int meshUploads = 0;
    int skippedMeshes = 0;  // invalid data, logged once per mesh version
};

}  // namespace render
