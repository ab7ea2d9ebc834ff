#pragma once

namespace render {

class Renderer;

// A software rasteriser (llvmpipe) compiles a shader's machine code for each combination of GL
// state at the first draw that uses it, which makes a game's first frame several times slower
// than its second. This draws one throwaway item of each kind a frame draws, in the states the
// frame draws them in, so those compiles happen now: before the scene exists, while the game
// builds it on another thread. It leaves the target cleared.
void warmUpShaders(Renderer& renderer);

}  // namespace render
