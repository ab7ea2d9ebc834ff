/*
 * Lays out UTF-8 text as glyph quads inside a rectangle. The string is decoded into code points
 * that remember their byte offsets, these are cut into spans of indices for the lines, and a span
 * then becomes a baseline, a piece of the source and a run of quads. With shrinkToFit the same
 * decoded text is laid out again at smaller sizes until the largest fitting one is found.
 * Wrapping, trimming and pen movement share one advance function, so a span's width agrees with
 * where its glyphs land.
 */
#include "render/TextLayout.h"

#include <cmath>

namespace render {

namespace {

struct Char {
    uint32_t cp;
    size_t byte;  // offset into the source
};

std::vector<Char> decode(const std::string& s) {
    std::vector<Char> out;
    for (size_t i = 0; i < s.size();) {
        size_t at = i;
        uint32_t cp = decodeUtf8(s, i);
        // Without the carriage return, "\r\n" ends a line just as "\n" does. decodeUtf8 has
        // already moved i on.
        if (cp == '\r') continue;
        if (cp == '\t') cp = ' ';
        out.push_back({cp, at});
    }
    return out;
}

// Splits into lines of [begin, end) char indices within maxWidth (maxWidth <= 0: no wrapping).
struct Span {
    size_t begin, end;
    float width;
};

float advanceOf(Font& font, const Font::Atlas& a, const std::vector<Char>& cs, size_t i) {
    float adv = a.glyph(cs[i].cp).advance;
    // Kerning with the next character is folded into this one's advance, so widths can be added up
    // and taken back one character at a time.
    if (i + 1 < cs.size() && cs[i + 1].cp != '\n') adv += font.kerning(cs[i].cp, cs[i + 1].cp, a.pixelSize);
    return adv;
}

std::vector<Span> breakLines(Font& font, const Font::Atlas& a, const std::vector<Char>& cs, float maxWidth) {
    std::vector<Span> lines;
    size_t start = 0;
    // The <= lets an empty text through once, which gives it one empty line.
    while (start <= cs.size()) {
        float width = 0;
        size_t i = start;
        size_t lastSpace = SIZE_MAX;
        float widthAtSpace = 0;
        bool broke = false;
        for (; i < cs.size(); ++i) {
            if (cs[i].cp == '\n') break;
            float adv = advanceOf(font, a, cs, i);
            // A space does not start a wrap, even past the edge; it records where the line may be
            // cut and the width before it.
            if (cs[i].cp == ' ') {
                lastSpace = i;
                widthAtSpace = width;
            } else if (maxWidth > 0 && width + adv > maxWidth + 0.01f && i > start) {
                // With advances of 10 and maxWidth 50, "abc defg" overflows at 'e' (60): the line
                // becomes "abc", width 30, and the next starts at 'd'.
                if (lastSpace != SIZE_MAX && lastSpace > start) {
                    size_t end = lastSpace;
                    float w = widthAtSpace;
                    while (end > start && cs[end - 1].cp == ' ') {
                        --end;
                        w -= advanceOf(font, a, cs, end);
                    }
                    lines.push_back({start, end, std::max(0.0f, w)});
                    start = lastSpace + 1;
                } else {
                    // No space to cut at, so the word itself is split before character i. The i >
                    // start test above leaves at least one character on the line, so the loop
                    // moves forward even when a single glyph is too wide.
                    lines.push_back({start, i, width});
                    start = i;
                }
                // Spaces at the start of a wrapped line are dropped.
                while (start < cs.size() && cs[start].cp == ' ') ++start;
                broke = true;
                break;
            }
            width += adv;
        }
        if (broke) continue;
        // Trailing spaces do not count towards the width used for alignment.
        size_t end = i;
        float w = width;
        while (end > start && cs[end - 1].cp == ' ') {
            --end;
            w -= advanceOf(font, a, cs, end);
        }
        lines.push_back({start, end, std::max(0.0f, w)});
        if (i >= cs.size()) break;
        start = i + 1;  // past '\n'
        // A final '\n' opens one more empty line: "a\n" is two lines high.
        if (start == cs.size()) {
            lines.push_back({start, start, 0});
            break;
        }
    }
    return lines;
}

TextLayout layoutAt(Font& font, const std::vector<Char>& cs, const std::string& src, const Rect& rect,
                    const TextStyle& style, float size) {
    TextLayout out;
    const Font::Atlas& a = font.atlas(size);
    out.pixelSize = a.pixelSize;
    float lineHeight = a.lineHeight * style.lineSpacing;
    std::vector<Span> spans = breakLines(font, a, cs, style.wrap ? rect.w : 0);
    out.height = spans.empty() ? 0 : lineHeight * (spans.size() - 1) + a.ascent + a.descent;
    float top = rect.y;
    if (style.valign == VAlign::Middle) top = rect.y + (rect.h - out.height) * 0.5f;
    if (style.valign == VAlign::Bottom) top = rect.y + rect.h - out.height;
    for (size_t l = 0; l < spans.size(); ++l) {
        const Span& sp = spans[l];
        TextLayout::Line line;
        line.width = sp.width;
        // Rounded from the exact position, so rounding errors do not add up down the lines.
        line.baseline = std::round(top + a.ascent + lineHeight * l);
        // Back from character indices to byte offsets; an index past the last character stands for
        // the end of the source. The piece keeps its original bytes, so a tab stays a tab here.
        size_t b0 = sp.begin < cs.size() ? cs[sp.begin].byte : src.size();
        size_t b1 = sp.end < cs.size() ? cs[sp.end].byte : src.size();
        line.text = src.substr(b0, b1 - b0);
        float x = rect.x;
        if (style.align == HAlign::Centre) x = rect.x + (rect.w - sp.width) * 0.5f;
        if (style.align == HAlign::Right) x = rect.x + rect.w - sp.width;
        x = std::round(x);
        line.firstQuad = out.quads.size();
        for (size_t i = sp.begin; i < sp.end; ++i) {
            const Font::Glyph& g = a.glyph(cs[i].cp);
            // Spaces and glyphs without width give no quad but still move the pen, so quadCount
            // can be below the number of characters.
            if (cs[i].cp != ' ' && g.x1 > g.x0) {
                out.quads.push_back(
                    {x + g.x0, line.baseline + g.y0, x + g.x1, line.baseline + g.y1, g.u0, g.v0, g.u1, g.v1});
            }
            x += advanceOf(font, a, cs, i);
        }
        line.quadCount = out.quads.size() - line.firstQuad;
        out.width = std::max(out.width, sp.width);
        out.lines.push_back(std::move(line));
    }
    out.fits = out.height <= rect.h + 0.5f && (!style.wrap || out.width <= rect.w + 0.5f);
    return out;
}

}  // namespace

TextLayout TextLayout::build(Font& font, const std::string& utf8, const Rect& rect, const TextStyle& style) {
    std::vector<Char> cs = decode(utf8);
    TextLayout out = layoutAt(font, cs, utf8, rect, style, style.size);
    if (!style.shrinkToFit) return out;
    if (out.fits) return out;
    // Largest whole size that fits, by bisection: each size tried costs an atlas.
    int lo = static_cast<int>(std::ceil(style.minSize)), hi = static_cast<int>(style.size) - 1;
    // The smallest size goes first: if it overflows it is returned with fits false, otherwise it
    // is the fallback the bisection improves on.
    TextLayout best = layoutAt(font, cs, utf8, rect, style, static_cast<float>(lo));
    if (!best.fits) return best;
    while (lo < hi) {
        // Rounded up so that the range shrinks: with lo 8 and hi 9, rounding down would try 8
        // again and again.
        int mid = (lo + hi + 1) / 2;
        TextLayout l = layoutAt(font, cs, utf8, rect, style, static_cast<float>(mid));
        if (l.fits) {
            lo = mid;
            best = std::move(l);
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

// Sums the layout's own advances, but trailing spaces count here, unlike in a line's width.
float TextLayout::measure(Font& font, const std::string& utf8, float size) {
    std::vector<Char> cs = decode(utf8);
    const Font::Atlas& a = font.atlas(size);
    float w = 0;
    for (size_t i = 0; i < cs.size(); ++i) w += advanceOf(font, a, cs, i);
    return w;
}

}  // namespace render
