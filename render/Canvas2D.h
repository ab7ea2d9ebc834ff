#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "render/Shader.h"
#include "render/TextLayout.h"
#include "render/Texture.h"

namespace render {

// Immediate 2D drawing in pixels (origin top-left, y down) over whatever is in the framebuffer:
// filled and rounded rectangles, images, text. Calls between begin() and end() are batched; a
// change of picture, of glyph atlas or of clip starts a new batch.
class Canvas2D {
  public:
    Canvas2D();
    ~Canvas2D();
    Canvas2D(const Canvas2D&) = delete;
    Canvas2D& operator=(const Canvas2D&) = delete;

    bool valid() const { return shader_->valid(); }

    void begin(int screenWidth, int screenHeight);
    void end();

    void fillRect(const Rect& r, const glm::vec4& colour, float cornerRadius = 0);
    // `uv` = (u0, v0, u1, v1); rotation in degrees, clockwise on screen, about `pivot` (0..1 in r).
    void image(const Texture& texture, const Rect& r, const glm::vec4& tint = glm::vec4(1),
               const glm::vec4& uv = glm::vec4(0, 0, 1, 1), float rotationDegrees = 0,
               const glm::vec2& pivot = glm::vec2(0.5f), float cornerRadius = 0);
    // Arbitrary triangles (three points each), textured when `texture` is given; uv per point.
    void triangles(const Texture* texture, const std::vector<glm::vec2>& points,
                   const std::vector<glm::vec2>& uvs, const glm::vec4& colour);
    // Returns the layout used (its size, lines, whether it fit).
    TextLayout text(Font& font, const std::string& utf8, const Rect& r, const TextStyle& style);
    void drawLayout(Font& font, const TextLayout& layout, const glm::vec4& colour,
                    const glm::vec2& offset = glm::vec2(0));

    // Clips later drawing to r (intersected with the current clip) until popClip().
    void pushClip(const Rect& r);
    void popClip();

    int drawCalls() const { return drawCalls_; }
    const Texture& whiteTexture() const { return *white_; }
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

  private:
    struct Vertex {
        glm::vec2 pos;
        glm::vec2 uv;
        glm::vec4 colour;
        glm::vec4 rect;
        glm::vec2 shape;
    };
    // Binds a picture or an atlas for the open batch; a batch holds one of each.
    void use(const Texture& texture);
    void quad(const glm::vec2 corners[4], const glm::vec4& uv, const glm::vec4& colour, const glm::vec2& half,
              float radius, float mode);
    void flush();
    void applyClip();
    const Texture& atlasTexture(Font& font, int pixelSize);

    std::unique_ptr<Shader> shader_;
    std::unique_ptr<Texture> white_, noAtlas_;
    unsigned vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
    unsigned picture_ = 0, atlas_ = 0;
    bool pictureUsed_ = false, atlasUsed_ = false;
    std::vector<Rect> clips_;
    std::map<std::pair<uint64_t, int>, std::unique_ptr<Texture>> atlases_;
    int width_ = 0, height_ = 0;
    int drawCalls_ = 0;
    bool inFrame_ = false;
};

}  // namespace render
