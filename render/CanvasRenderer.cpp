#include "render/CanvasRenderer.h"

#include "platform/core/Scene.h"

namespace render {

CanvasRenderer::CanvasRenderer() : regular_(Font::regular()), bold_(Font::bold()) {}

void CanvasRenderer::render(platform::Scene& scene, int width, int height) {
    (void)scene;  // widget canvases are walked here when platform/ui lands
    canvas_.begin(width, height);
    for (auto& o : overlays_) o(canvas_, width, height);
    canvas_.end();
}

}  // namespace render
