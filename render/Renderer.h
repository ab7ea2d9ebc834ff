#pragma once

#include <string>

#include "render/Bitmap.h"
#include "render/CanvasRenderer.h"
#include "render/SceneRenderer.h"

namespace platform {
class Scene;
}

namespace render {

class Window;

// One frame into a window: the scene's cameras, then its interface. Take screenshots between
// drawFrame() and present().
class Renderer {
  public:
    explicit Renderer(Window& window) : window_(window) {}

    bool valid() const { return scene_.valid() && canvas_.valid(); }
    void drawFrame(platform::Scene& scene);
    Bitmap capture() const;
    bool screenshot(const std::string& pngPath) const;
    void present();

    SceneRenderer& sceneRenderer() { return scene_; }
    CanvasRenderer& canvasRenderer() { return canvas_; }
    Window& window() { return window_; }

  private:
    Window& window_;
    SceneRenderer scene_;
    CanvasRenderer canvas_;
};

}  // namespace render
