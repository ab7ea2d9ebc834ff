/*
 * Collects 2D shapes as triangles in one vertex list and sends them to OpenGL in as few draw calls
 * as their textures and clips allow. The drawing calls append to the list; flush() uploads and
 * draws it when a bound texture must change, when the clip changes and at end(). Because drawing
 * is deferred, the texture ids and scissor must stay as they were when the vertices were added,
 * and a texture must outlive the flush that draws it. Fills, images and text work only between
 * begin() and end().
 */
#include "render/Canvas2D.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

#include "render/ShaderSources.h"

namespace render {

Canvas2D::Canvas2D() {
    shader_ = std::make_unique<Shader>("canvas", shaders::canvasVertex, shaders::canvasFragment);
    Bitmap white(1, 1);
    white.set(0, 0, {255, 255, 255, 255});
    // Pictures and glyph atlases (one channel) are read from units of their own, each always
    // bound, so that one compiled shader variant draws everything on a software rasteriser.
    // These stand in where a batch has no picture or no text; filtered like the real ones.
    white_ = std::make_unique<Texture>(white, true);
    const uint8_t blank = 0;
    noAtlas_ = std::make_unique<Texture>(Texture::Format::Alpha, 1, 1, &blank);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    // The attribute calls below record the currently bound buffer in the bound vertex array, so
    // both are bound first.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    auto attr = [](int index, int n, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offset));
    };
    attr(0, 2, offsetof(Vertex, pos));
    attr(1, 2, offsetof(Vertex, uv));
    attr(2, 4, offsetof(Vertex, colour));
    attr(3, 4, offsetof(Vertex, rect));
    attr(4, 2, offsetof(Vertex, shape));
    glBindVertexArray(0);
}

Canvas2D::~Canvas2D() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

void Canvas2D::begin(int screenWidth, int screenHeight) {
    width_ = std::max(1, screenWidth);
    height_ = std::max(1, screenHeight);
    vertices_.clear();
    clips_.clear();
    picture_ = white_->id();
    atlas_ = noAtlas_->id();
    pictureUsed_ = atlasUsed_ = false;
    drawCalls_ = 0;
    inFrame_ = true;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Colour mixes by source alpha, while alpha adds up coverage: 0.5 drawn over 0.5 leaves 0.75
    // in the framebuffer.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void Canvas2D::end() {
    if (!inFrame_) return;
    flush();
    inFrame_ = false;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Puts the texture in its slot, chosen by format. The open batch is flushed only if it already
// reads the slot's old texture; otherwise swapping the id changes nothing already queued.
void Canvas2D::use(const Texture& texture) {
    const bool atlas = texture.format() == Texture::Format::Alpha;
    unsigned& bound = atlas ? atlas_ : picture_;
    bool& used = atlas ? atlasUsed_ : pictureUsed_;
    if (texture.id() != bound) {
        if (used) flush();
        bound = texture.id();
    }
    // Set after the flush, which clears both flags.
    used = true;
}

// Queues two triangles for corners given clockwise from the top left. Mode 0 is a solid fill, 1 a
// picture and 2 an alpha atlas.
void Canvas2D::quad(const glm::vec2 c[4], const glm::vec4& uv, const glm::vec4& colour, const glm::vec2& half,
                    float radius, float mode) {
    // Corner offsets from the centre, before any rotation, so rounded corners turn with the quad.
    // The radius is held to half the shorter side: on a 100 x 40 rectangle, 30 becomes 20.
    const glm::vec2 local[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
    const glm::vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {c[i], uvs[i], colour, glm::vec4(local[i], half),
                glm::vec2(std::min(radius, std::min(half.x, half.y)), mode)};
    for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(v[i]);
}

void Canvas2D::fillRect(const Rect& r, const glm::vec4& colour, float cornerRadius) {
    if (!inFrame_ || r.w <= 0 || r.h <= 0 || colour.a <= 0) return;
    // Solid fills read no texture, so they join whatever batch is open.
    const glm::vec2 c[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    quad(c, glm::vec4(0, 0, 1, 1), colour, glm::vec2(r.w, r.h) * 0.5f, cornerRadius, 0);
}

void Canvas2D::image(const Texture& texture, const Rect& r, const glm::vec4& tint, const glm::vec4& uv,
                     float rotationDegrees, const glm::vec2& pivot, float cornerRadius) {
    if (!inFrame_ || r.w <= 0 || r.h <= 0 || tint.a <= 0) return;
    use(texture);
    glm::vec2 c[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    if (rotationDegrees != 0) {
        glm::vec2 p(r.x + r.w * pivot.x, r.y + r.h * pivot.y);
        float a = rotationDegrees * 3.14159265f / 180.0f;
        float cs = std::cos(a), sn = std::sin(a);
        for (auto& q : c) {
            glm::vec2 d = q - p;
            // y points down, so this turns clockwise on screen.
            q = p + glm::vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
        }
    }
    quad(c, uv, tint, glm::vec2(r.w, r.h) * 0.5f, cornerRadius,
         texture.format() == Texture::Format::Alpha ? 2 : 1);
}

void Canvas2D::triangles(const Texture* texture, const std::vector<glm::vec2>& points,
                         const std::vector<glm::vec2>& uvs, const glm::vec4& colour) {
    if (!inFrame_ || colour.a <= 0 || points.size() < 3) return;
    float mode = 0;
    if (texture) {
        use(*texture);
        mode = texture->format() == Texture::Format::Alpha ? 2 : 1;
    }
    // Leftover points that make no full triangle are dropped: 8 points draw 6.
    size_t n = points.size() - points.size() % 3;
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 uv = i < uvs.size() ? uvs[i] : glm::vec2(0);
        // A huge half size and no radius: the rounding test passes everywhere.
        vertices_.push_back({points[i], uv, colour, glm::vec4(0, 0, 1e6f, 1e6f), glm::vec2(0, mode)});
    }
}

// Uploads each font and pixel size pair once and keeps the texture as long as the canvas.
const Texture& Canvas2D::atlasTexture(Font& font, int pixelSize) {
    auto key = std::make_pair(font.id(), pixelSize);
    auto it = atlases_.find(key);
    if (it != atlases_.end()) return *it->second;
    const Font::Atlas& a = font.atlas(static_cast<float>(pixelSize));
    auto tex = std::make_unique<Texture>(Texture::Format::Alpha, a.width, a.height, a.alpha.data());
    // Taken before the move; the texture itself stays at the same address when the map takes over
    // the pointer.
    const Texture& ref = *tex;
    atlases_.emplace(key, std::move(tex));
    return ref;
}

void Canvas2D::drawLayout(Font& font, const TextLayout& layout, const glm::vec4& colour,
                          const glm::vec2& offset) {
    if (!inFrame_ || layout.quads.empty() || colour.a <= 0) return;
    use(atlasTexture(font, layout.pixelSize));
    for (const auto& q : layout.quads) {
        const glm::vec2 c[4] = {glm::vec2(q.x0, q.y0) + offset, glm::vec2(q.x1, q.y0) + offset,
                                glm::vec2(q.x1, q.y1) + offset, glm::vec2(q.x0, q.y1) + offset};
        quad(c, glm::vec4(q.u0, q.v0, q.u1, q.v1), colour, glm::vec2(q.x1 - q.x0, q.y1 - q.y0) * 0.5f, 0, 2);
    }
}

TextLayout Canvas2D::text(Font& font, const std::string& utf8, const Rect& r, const TextStyle& style) {
    TextLayout layout = TextLayout::build(font, utf8, r, style);
    // The shadow goes first so the letters cover it; both passes share one layout.
    if (style.shadowColour.a > 0) drawLayout(font, layout, style.shadowColour, style.shadowOffset);
    drawLayout(font, layout, style.colour);
    return layout;
}

void Canvas2D::pushClip(const Rect& r) {
    // Queued vertices belong to the old clip, so they are drawn before the scissor changes.
    flush();
    Rect c = r;
    if (!clips_.empty()) {
        const Rect& p = clips_.back();
        float x0 = std::max(c.x, p.x), y0 = std::max(c.y, p.y);
        float x1 = std::min(c.x + c.w, p.x + p.w), y1 = std::min(c.y + c.h, p.y + p.h);
        // Clips that do not overlap give a zero size, which hides everything until popClip().
        c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(c);
    applyClip();
}

void Canvas2D::popClip() {
    flush();
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void Canvas2D::applyClip() {
    if (clips_.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& c = clips_.back();
    glEnable(GL_SCISSOR_TEST);
    // Edges round outward so partly covered pixels are kept: 10.4 to 30.6 becomes 10 to 31.
    int x = static_cast<int>(std::floor(c.x));
    int y = static_cast<int>(std::floor(c.y));
    int w = static_cast<int>(std::ceil(c.x + c.w)) - x;
    int h = static_cast<int>(std::ceil(c.y + c.h)) - y;
    // glScissor counts from the bottom: on a 720 high screen, y 100 with height 50 starts at 570.
    glScissor(x, height_ - (y + h), std::max(0, w), std::max(0, h));
}

// Draws the queued vertices with one picture and one atlas bound, then empties the list and frees
// both slots for a new texture; the ids stay until use() replaces them.
void Canvas2D::flush() {
    if (vertices_.empty()) return;
    shader_->use();
    shader_->set("uScreen", glm::vec2(width_, height_));
    shader_->set("uTexture", 0);
    shader_->set("uAtlas", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, vertices_.size() * sizeof(Vertex), vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++drawCalls_;
    vertices_.clear();
    pictureUsed_ = atlasUsed_ = false;
}

}  // namespace render
