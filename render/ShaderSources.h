#pragma once

#include <string>
#include <string_view>

namespace render::shaders {

inline constexpr int kMaxLights = 8;

extern const char* const litVertex;
extern const char* const litFragment;
extern const char* const skyVertex;
extern const char* const skyFragment;
extern const char* const unlitVertex;
extern const char* const unlitFragment;
extern const char* const canvasVertex;
extern const char* const canvasFragment;

// The source with FOG_MODE defined after its #version line: the lit and unlit fragment shaders
// then compile that fog mode's formula only.
std::string withFogMode(std::string_view source, int mode);
// The source with `defines` (whole #define lines) after its #version line.
std::string withDefines(std::string_view source, std::string_view defines);
// The lit fragment shader for one style: a software renderer runs every side of a branch on every
// pixel, so colour use, lighting, wetness and the local light loop are chosen when it is built.
std::string litVariant(int fogMode, int colourUse, bool lit, bool wet, int localLights);
// Its vertex shader: with no glint and no local lights the colour, the sun and the fog are taken
// at the vertices.
std::string litVertexVariant(int fogMode, int colourUse, bool lit, bool wet, int localLights);
// Whether a style is drawn by the per-vertex program (unlit meshes too): one program per fog mode,
// built as litVariant(fog, 0, true, false, 0), that takes the colour use and lighting as uniforms.
bool litPerVertex(bool lit, bool wet, int localLights);

}  // namespace render::shaders
