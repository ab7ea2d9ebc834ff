#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/Bitmap.h"
#include "render/Canvas2D.h"
#include "render/Font.h"

namespace platform {
class Scene;
class Button;
class Image;
class Text;
struct RgbaImage;
}  // namespace platform

namespace render {

// Draws the scene's screen-space interface over the 3D view: every drawn widget of platform/ui in
// the widget system's order (images with their fills and pictures, text labels), then any
// overlays the application adds (frame counter, diagnostics).
class CanvasRenderer {
  public:
    using Overlay = std::function<void(Canvas2D&, int width, int height)>;

    CanvasRenderer();

    bool valid() const { return canvas_.valid(); }
    // Keeps the widget system's screen size equal to the drawing surface's.
    void render(platform::Scene& scene, int width, int height);
    void addOverlay(Overlay overlay) { overlays_.push_back(std::move(overlay)); }

    // A picture an Image can name in its `sprite`. "Circle" (a white disc) is built in.
    void registerSprite(const std::string& name, Bitmap picture);
    bool hasSprite(const std::string& name) const { return sprites_.count(name) > 0; }

    Canvas2D& canvas() { return canvas_; }
    Font* font(bool bold = false) const { return (bold ? bold_ : regular_).get(); }
    int widgetsDrawn() const { return widgetsDrawn_; }

  private:
    struct Sprite {
        Bitmap bitmap;
        std::unique_ptr<Texture> texture;
    };
    struct Picture {
        std::shared_ptr<const platform::RgbaImage> source;
        uint64_t version = 0;
        std::unique_ptr<Texture> texture;
        bool used = false;
    };
    void drawImage(platform::Image& image, int screenHeight);
    void drawFocus(platform::Button& button, int screenHeight);
    void drawText(platform::Text& text, int screenHeight);
    const Texture* textureFor(const platform::Image& image, glm::vec2* pixelSize);

    Canvas2D canvas_;
    std::shared_ptr<Font> regular_, bold_;
    std::vector<Overlay> overlays_;
    std::map<std::string, Sprite> sprites_;
    std::unordered_map<const platform::Image*, Picture> pictures_;
    std::set<std::string> missingSprites_;
    int widgetsDrawn_ = 0;
};

}  // namespace render
