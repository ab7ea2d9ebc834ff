#pragma once

#include <glm/vec3.hpp>

namespace platform {

// What a camera draws behind the scene: its plain background colour, or the sky.
enum class CameraBackground { SolidColour, Sky };
enum class LightType { Directional, Point, Spot };
// How a mesh's vertex colours colour it: multiplied with the tint, ignored, or read as ruts (the
// colour's alpha: 1 untouched ground, 0 fully pressed, darkening the tint; rgb unused).
enum class VertexColourUse { Multiply, Ignore, Ruts };
enum class FogMode { None, Linear, Exponential, ExponentialSquared };

struct SkyColours {
    glm::vec3 zenith{0.30f, 0.50f, 0.85f};
    glm::vec3 horizon{0.72f, 0.82f, 0.92f};
    glm::vec3 ground{0.36f, 0.38f, 0.34f};
};

struct FogSettings {
    FogMode mode = FogMode::None;
    glm::vec3 colour{0.7f, 0.78f, 0.85f};
    float start = 50.0f;    // linear: no fog nearer than this (metres)
    float end = 400.0f;     // linear: full fog from here
    float density = 0.01f;  // exponential modes, per metre
};

}  // namespace platform
