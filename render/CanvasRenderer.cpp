/*
 * Draws a scene's UI widgets through a Canvas2D, in the order the UI system gives, then the focus
 * ring and the overlays on top. For each widget, layout values are turned into top-left pixel
 * space by place(), an image's texture is found or uploaded by textureFor(), and the shape or text
 * is queued on the canvas. Sprite textures are made on first use and kept; textures for pictures
 * set on an Image are kept per widget and dropped after a frame that does not ask for them.
 */
#include "render/CanvasRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace render {

namespace {

Bitmap circle(int size) {
    Bitmap b(size, size);
    float r = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            // Opacity falls over the last pixel of the radius for a smooth edge: at size 128 a
            // distance of 63.5 from the middle gives alpha 127.
            auto a = static_cast<uint8_t>(std::clamp(r - d, 0.0f, 1.0f) * 255.0f);
            b.set(x, y, {255, 255, 255, a});
        }
    }
    return b;
}

// Where a widget lands in top-left drawing space.
struct Placement {
    Rect rect;
    float rotation = 0;  // clockwise on screen
    glm::vec2 pivot{0.5f};
};

Placement place(platform::RectTransform& rt, int screenHeight) {
    platform::UiRect r = rt.screenRect().topLeftOrigin(static_cast<float>(screenHeight));
    Placement p;
    p.rect = {r.x, r.y, r.width, r.height};
    // Screen rotation counts the other way from the drawing space, where y points down, hence the
    // sign.
    p.rotation = -rt.screenRotation();
    glm::vec2 pivot = rt.screenPivot();
    pivot.y = screenHeight - pivot.y;
    if (r.width > 0 && r.height > 0) p.pivot = (pivot - glm::vec2(r.x, r.y)) / glm::vec2(r.width, r.height);
    return p;
}

glm::vec2 rotateAbout(glm::vec2 q, glm::vec2 centre, float clockwiseDegrees) {
    float a = glm::radians(clockwiseDegrees);
    glm::vec2 d = q - centre;
    return centre + glm::vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
}

}  // namespace

CanvasRenderer::CanvasRenderer() : regular_(Font::regular()), bold_(Font::bold()) {
    registerSprite("Circle", circle(128));
}

void CanvasRenderer::registerSprite(const std::string& name, Bitmap picture) {
    Sprite& s = sprites_[name];
    s.bitmap = std::move(picture);
    s.texture.reset();
    missingSprites_.erase(name);
}

const Texture* CanvasRenderer::textureFor(const platform::Image& image, glm::vec2* pixelSize) {
    if (image.hasPicture()) {
        Picture& p = pictures_[&image];
        p.used = true;
        // A different source or a changed version uploads again; otherwise the texture from an
        // earlier frame is reused.
        if (!p.texture || p.source != image.picture() || p.version != image.pictureVersion()) {
            const platform::RgbaImage& src = *image.picture();
            p.source = image.picture();
            p.version = image.pictureVersion();
            if (p.texture)
                p.texture->update(src.width, src.height, src.pixels.data());
            else
                p.texture = std::make_unique<Texture>(Texture::Format::Rgba, src.width, src.height,
                                                      src.pixels.data());
        }
        *pixelSize = glm::vec2(image.picture()->width, image.picture()->height);
        return p.texture.get();
    }
    if (image.sprite.empty()) return nullptr;
    auto it = sprites_.find(image.sprite);
    if (it == sprites_.end()) {
        // insert() reports true only the first time, so a missing name is logged once, until
        // registerSprite() clears it.
        if (missingSprites_.insert(image.sprite).second)
            platform::Log::warning("render: no sprite named \"" + image.sprite + "\" (image on '" +
                                   image.gameObject().name + "'); drawing a plain rectangle");
        return nullptr;
    }
    Sprite& s = it->second;
    if (!s.texture) s.texture = std::make_unique<Texture>(s.bitmap);
    *pixelSize = glm::vec2(s.bitmap.width, s.bitmap.height);
    return s.texture.get();
}

void CanvasRenderer::drawImage(platform::Image& image, int screenHeight) {
    platform::RectTransform& rt = image.rectTransform();
    Placement at = place(rt, screenHeight);
    Rect r = at.rect;
    // Leaving before textureFor() also leaves a picture unmarked, so render() drops its texture
    // this frame.
    if (r.w <= 0 || r.h <= 0) return;
    glm::vec4 colour = image.drawColour();
    glm::vec2 texSize(0);
    const Texture* tex = textureFor(image, &texSize);
    // Fixed in screen pixels before the rectangle is shrunk or cut, so the rotation still turns
    // about the widget's own pivot.
    glm::vec2 pivotAbs(r.x + r.w * at.pivot.x, r.y + r.h * at.pivot.y);
    if (tex && image.preserveAspect && texSize.x > 0 && texSize.y > 0) {
        // The smaller ratio fits the whole picture: 50 x 50 in 200 x 100 scales by 2 and is
        // centred as 100 x 100.
        float s = std::min(r.w / texSize.x, r.h / texSize.y);
        glm::vec2 size = texSize * s;
        r = {r.x + (r.w - size.x) * 0.5f, r.y + (r.h - size.y) * 0.5f, size.x, size.y};
    }
    float radius = image.cornerRadius * std::abs(rt.screenScale().x);
    float amount = std::clamp(image.fillAmount, 0.0f, 1.0f);
    glm::vec4 uv(0, 0, 1, 1);
    using platform::ImageFill;
    if (image.fill == ImageFill::Radial360 && amount < 1.0f) {
        if (amount <= 0) return;
        // A fan from the centre, starting at the top, clockwise (anticlockwise from the end).
        glm::vec2 c(r.x + r.w * 0.5f, r.y + r.h * 0.5f), half(r.w * 0.5f, r.h * 0.5f);
        // About one segment for two degrees: an amount of 0.25 gives 45 steps over 90 degrees.
        int steps = std::max(2, static_cast<int>(std::ceil(amount * 180)));
        float dir = image.fillFromEnd ? -1.0f : 1.0f;
        auto edge = [&](float t) {
            float a = dir * t * amount * 6.2831853f;
            glm::vec2 d(std::sin(a), -std::cos(a));
            // Stretches the direction until it meets the nearer side, so the fan's rim follows the
            // rectangle and not a circle: straight up with a half height of 30 gives k = 30. The
            // large value stands in where a component is near zero and the division would blow up.
            float k = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                               std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
            return c + d * k;
        };
        std::vector<glm::vec2> pts, uvs;
        auto uvOf = [&](glm::vec2 p) { return (p - glm::vec2(r.x, r.y)) / glm::vec2(r.w, r.h); };
        glm::vec2 prev = edge(0);
        for (int i = 1; i <= steps; ++i) {
            glm::vec2 next = edge(static_cast<float>(i) / steps);
            for (glm::vec2 p : {c, prev, next}) {
                // The uv comes from the unrotated point, so the picture turns with the shape.
                uvs.push_back(uvOf(p));
                pts.push_back(at.rotation != 0 ? rotateAbout(p, pivotAbs, at.rotation) : p);
            }
            prev = next;
        }
        canvas_.triangles(tex, pts, uvs, colour);
        return;
    }
    if (image.fill == ImageFill::Horizontal) {
        if (amount <= 0) return;
        // Rectangle and uv are cut alike, so the picture is uncovered and not squeezed. From the
        // end, width 200 at 0.25 keeps the last 50 pixels and uv 0.75 to 1.
        if (image.fillFromEnd) {
            r.x += r.w * (1 - amount);
            uv.x = 1 - amount;
        } else {
            uv.z = amount;
        }
        r.w *= amount;
    } else if (image.fill == ImageFill::Vertical) {
        if (amount <= 0) return;
        // Vertical fill grows from the bottom by default, and from the top when filled from the
        // end.
        if (image.fillFromEnd) {
            uv.w = amount;
        } else {
            r.y += r.h * (1 - amount);
            uv.y = 1 - amount;
        }
        r.h *= amount;
    }
    // The cut moved the rectangle, so the pivot fraction is worked out anew and may fall outside
    // 0..1; the early returns above keep the size from being zero.
    glm::vec2 pivot = (pivotAbs - glm::vec2(r.x, r.y)) / glm::vec2(r.w, r.h);
    // fillRect() cannot rotate, so a turned plain rectangle is drawn as an image of the white
    // texture.
    if (tex)
        canvas_.image(*tex, r, colour, uv, at.rotation, pivot, radius);
    else if (at.rotation == 0)
        canvas_.fillRect(r, colour, radius);
    else
        canvas_.image(canvas_.whiteTexture(), r, colour, uv, at.rotation, pivot, radius);
}

void CanvasRenderer::drawText(platform::Text& text, int screenHeight) {
    if (text.text.empty()) return;
    Font* f = font(text.bold);
    if (!f) return;
    platform::RectTransform& rt = text.rectTransform();
    Placement at = place(rt, screenHeight);
    float scale = std::abs(rt.screenScale().y);
    TextStyle s;
    s.size = text.fontSize * scale;
    s.minSize = text.minFontSize * scale;
    s.colour = text.drawColour();
    s.align = text.horizontal == platform::TextHAlign::Left     ? HAlign::Left
              : text.horizontal == platform::TextHAlign::Centre ? HAlign::Centre
                                                                : HAlign::Right;
    s.valign = text.vertical == platform::TextVAlign::Top      ? VAlign::Top
               : text.vertical == platform::TextVAlign::Middle ? VAlign::Middle
                                                               : VAlign::Bottom;
    s.wrap = text.wrap;
    s.shrinkToFit = text.shrinkToFit;
    s.lineSpacing = text.lineSpacing;
    canvas_.text(*f, text.text, at.rect, s);
}

// A ring around the focused button, a few pixels outside it, in the accent of the menus.
void CanvasRenderer::drawFocus(platform::Button& button, int screenHeight) {
    auto* rt = button.getComponent<platform::RectTransform>();
    if (!rt) return;
    const Rect r = place(*rt, screenHeight).rect;
    if (r.w <= 0 || r.h <= 0) return;
    const float gap = 3, w = 4;
    const glm::vec4 colour{1.0f, 0.86f, 0.30f, 1.0f};
    // Each bar lies outside the button: x0 is 7 pixels left of it, and the right bar spans 3 to 7
    // pixels past it.
    const float x0 = r.x - gap - w, y0 = r.y - gap - w, x1 = r.x + r.w + gap, y1 = r.y + r.h + gap;
    const float width = r.w + 2 * (gap + w), height = r.h + 2 * (gap + w);
    canvas_.fillRect({x0, y0, width, w}, colour);
    canvas_.fillRect({x0, y1, width, w}, colour);
    canvas_.fillRect({x0, y0, w, height}, colour);
    canvas_.fillRect({x1, y0, w, height}, colour);
}

void CanvasRenderer::render(platform::Scene& scene, int width, int height) {
    widgetsDrawn_ = 0;
    canvas_.begin(width, height);
    if (platform::UiSystem* ui = scene.engine().find<platform::UiSystem>()) {
        // The layout must match the size being drawn, so it is refreshed before any widget is
        // placed.
        if (ui->screenSize() != glm::ivec2(width, height)) {
            ui->input().setScreenSize(width, height);
            ui->refreshLayout();
        }
        // Marks start cleared; textureFor() sets them for the pictures this frame uses.
        for (auto& [image, picture] : pictures_) picture.used = false;
        for (platform::Widget* w : ui->drawOrder()) {
            if (auto* image = dynamic_cast<platform::Image*>(w)) {
                drawImage(*image, height);
                ++widgetsDrawn_;
            } else if (auto* text = dynamic_cast<platform::Text*>(w)) {
                drawText(*text, height);
                ++widgetsDrawn_;
            }
        }
        // Pictures of widgets not drawn this frame are let go (their widget may be gone).
        std::erase_if(pictures_, [](const auto& entry) { return !entry.second.used; });
        if (ui->focusVisible()) drawFocus(*ui->focused(), height);
    }
    for (auto& o : overlays_) o(canvas_, width, height);
    canvas_.end();
}

}  // namespace render
