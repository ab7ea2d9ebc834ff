/*
 * Runs the scene pass and then the canvas pass at one shared size, so the interface lands on top,
 * and leaves capture and presentation to the window.
 */
#include "render/Renderer.h"

#include "render/Screenshot.h"
#include "render/Window.h"

namespace render {

void Renderer::drawFrame(platform::Scene& scene) {
    window_.beginFrame();
    int w = window_.width(), h = window_.height();
    scene_.render(scene, w, h);
    canvas_.render(scene, w, h);
}

Bitmap Renderer::capture() const {
    return Screenshot::capture(window_);
}

bool Renderer::screenshot(const std::string& pngPath) const {
    return Screenshot::save(window_, pngPath);
}

void Renderer::present() {
    window_.present();
}

}  // namespace render
