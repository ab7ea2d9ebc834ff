#pragma once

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

}  // namespace render::shaders
