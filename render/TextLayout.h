#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "render/Font.h"

namespace render {

// A rectangle in pixels, origin top-left, y down.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    float size = 16;  // pixels
    glm::vec4 colour{1};
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = true;
    float lineSpacing = 1.0f;
    // Shrinks the size (down to minSize) until the text fits the rect.
    bool shrinkToFit = false;
    float minSize = 8;
    // Drawn first, offset (pixels, y down), when its alpha is above 0: keeps text legible over
    // the 3D view.
    glm::vec4 shadowColour{0};
    glm::vec2 shadowOffset{1.5f, 1.5f};
};

// Text placed in a rect: wrapped at spaces (or inside a word longer than the line), broken at
// '\n', aligned. Pure layout; the canvas draws it.
struct TextLayout {
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };
    struct Line {
        size_t firstQuad = 0, quadCount = 0;
        float width = 0;
        float baseline = 0;
        std::string text;
    };
    std::vector<Quad> quads;
    std::vector<Line> lines;
    float width = 0;   // widest line
    float height = 0;  // all lines
    int pixelSize = 0;
    bool fits = true;  // false when it overflows the rect's height (or a glyph its width)

    static TextLayout build(Font& font, const std::string& utf8, const Rect& rect, const TextStyle& style);
    // Width of one line of text without wrapping.
    static float measure(Font& font, const std::string& utf8, float size);
};

}  // namespace render
