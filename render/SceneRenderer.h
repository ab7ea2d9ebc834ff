#pragma once

#include <vector>

#include "render/WorldRenderer.h"

namespace platform {
class Scene;
class Camera;
}  // namespace platform

namespace render {

// Draws a scene as its cameras see it: every active camera, lowest depth first, each with the
// scene's lights, mesh renderers, line renderers, particle emitters and lens flares.
class SceneRenderer {
  public:
    SceneRenderer() = default;

    bool valid() const { return world_.valid(); }
    // Into the bound framebuffer of width x height pixels. Tells each camera the screen size.
    void render(platform::Scene& scene, int width, int height);
    // One camera only.
    void renderCamera(platform::Scene& scene, platform::Camera& camera, int width, int height);

    // The camera's view of the scene as the world renderer takes it.
    static ViewSetup viewOf(platform::Scene& scene, const platform::Camera& camera);
    static std::vector<LightData> lightsOf(platform::Scene& scene);

    const RenderStats& stats() const { return total_; }
    WorldRenderer& world() { return world_; }

  private:
    WorldRenderer world_;
    RenderStats total_;
    bool warnedNoCamera_ = false;
};

}  // namespace render
