#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "render/Canvas2D.h"
#include "render/Font.h"

namespace platform {
class Scene;
}

namespace render {

// Draws the scene's screen-space interface over the 3D view: the widget canvases of platform/ui
// (once they exist, drawn from render(); this is their one entry point), then any overlays added
// by the application (frame counter, diagnostics).
class CanvasRenderer {
  public:
    using Overlay = std::function<void(Canvas2D&, int width, int height)>;

    CanvasRenderer();

    bool valid() const { return canvas_.valid(); }
    void render(platform::Scene& scene, int width, int height);
    void addOverlay(Overlay overlay) { overlays_.push_back(std::move(overlay)); }

    Canvas2D& canvas() { return canvas_; }
    Font* font(bool bold = false) const { return (bold ? bold_ : regular_).get(); }

  private:
    Canvas2D canvas_;
    std::shared_ptr<Font> regular_, bold_;
    std::vector<Overlay> overlays_;
};

}  // namespace render
