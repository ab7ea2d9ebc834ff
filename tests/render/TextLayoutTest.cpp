/*
 * Checks text rendering from raw bytes to placed glyph quads: UTF-8 decoding, glyph atlases baked
 * per pixel size, and the layout that wraps, aligns and shrinks text inside a rectangle. The font
 * and layout tests take their font from one helper and stop at once if it is null. Widths are
 * measured from that same font or bounded loosely, so the checks rest on relations between sizes
 * more than on exact glyph metrics. Layout results are read back as lines, quads, total width,
 * chosen pixel size and the fits flag.
 */
#include <gtest/gtest.h>

#include "render/Font.h"
#include "render/TextLayout.h"

using namespace render;

namespace {

// ADD_FAILURE records the failure but does not leave the function, so a null pointer still reaches
// the caller. Each caller therefore needs its own ASSERT_TRUE before it dereferences the font.
std::shared_ptr<Font> font() {
    auto f = Font::regular();
    if (!f) ADD_FAILURE() << "DejaVu Sans missing: install fonts-dejavu-core";
    return f;
}

}  // namespace

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> expected;
    };
    // A broken sequence costs only its bad lead byte: in E2 28 A1 the E2 becomes U+FFFD, the 28 is
    // then read afresh as '(', and the stray A1 becomes a second U+FFFD. The FF case is split into
    // two literals because a hex escape would otherwise swallow the following 'a' as another
    // digit.
    const Case cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},                     // é
        {"\xE2\x82\xAC", {0x20AC}},               // €
        {"\xF0\x9F\x98\x80", {0x1F600}},          // four bytes
        {"\xC3", {0xFFFD}},                       // cut short
        {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},  // bad continuation
        {"\xFF"
         "a",
         {0xFFFD, 'a'}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> got;
        // The loop has no step of its own: decodeUtf8 moves i past what it consumed, and must do
        // so on malformed input too or the loop would not end.
        for (size_t i = 0; i < c.text.size();) got.push_back(decodeUtf8(c.text, i));
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(Font, BakesAtlasPerSizeWithMetrics) {
    auto f = font();
    ASSERT_TRUE(f);
    // The reference is held while other sizes are requested and its alpha is read afterwards, so
    // baking a new atlas must not move or free an earlier one.
    const auto& a = f->atlas(20);
    EXPECT_EQ(a.pixelSize, 20);
    EXPECT_GT(a.ascent, 10);
    EXPECT_GE(a.lineHeight, 20);
    EXPECT_GT(a.glyph('W').advance, a.glyph('i').advance);
    EXPECT_GT(a.glyph(0x416).advance, 0);  // Cyrillic Zhe
    EXPECT_EQ(&f->atlas(20.2f), &a);       // sizes round to whole pixels
    EXPECT_NE(&f->atlas(40), &a);
    int inked = 0;
    for (uint8_t v : a.alpha) inked += v > 128;
    EXPECT_GT(inked, 1000);
}

TEST(TextLayout, WrapsAtSpacesAndBreaksLongWords) {
    auto f = font();
    ASSERT_TRUE(f);
    TextStyle s;
    s.size = 20;
    float wordW = TextLayout::measure(*f, "logging", 20);
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // Trailing newlines and empty text still yield a line, while the spaces at a wrap point belong
    // to neither line. In the last case one pixel of slack is too little for another letter, so
    // the word is cut after each "logging".
    const Case cases[] = {
        {"logging truck", wordW * 1.2f, {"logging", "truck"}},
        {"logging truck", wordW * 3.0f, {"logging truck"}},
        {"a\nb", 500, {"a", "b"}},
        {"a\n", 500, {"a", ""}},
        {"", 500, {""}},
        {"logging   truck", wordW * 1.2f, {"logging", "truck"}},
        {"loggingloggingx", wordW + 1.0f, {"logging", "logging", "x"}},
    };
    for (const auto& c : cases) {
        TextLayout l = TextLayout::build(*f, c.text, Rect{0, 0, c.width, 1000}, s);
        std::vector<std::string> got;
        for (const auto& line : l.lines) got.push_back(line.text);
        EXPECT_EQ(got, c.lines) << "\"" << c.text << "\" in " << c.width;
        EXPECT_LE(l.width, c.width + 0.5f) << c.text;
    }
}

TEST(TextLayout, NoWrapKeepsOneLineAndReportsOverflow) {
    auto f = font();
    ASSERT_TRUE(f);
    TextStyle s;
    s.wrap = false;
    TextLayout l = TextLayout::build(*f, "a rather long line of text", Rect{0, 0, 40, 100}, s);
    EXPECT_EQ(l.lines.size(), 1u);
    EXPECT_GT(l.width, 40);
}

TEST(TextLayout, AlignsInsideTheRect) {
    auto f = font();
    ASSERT_TRUE(f);
    const Rect r{100, 50, 300, 200};
    struct Case {
        HAlign h;
        VAlign v;
    };
    for (Case c : {Case{HAlign::Left, VAlign::Top}, Case{HAlign::Centre, VAlign::Middle},
                   Case{HAlign::Right, VAlign::Bottom}}) {
        TextStyle s;
        s.size = 24;
        s.align = c.h;
        s.valign = c.v;
        TextLayout l = TextLayout::build(*f, "Gold", r, s);
        ASSERT_FALSE(l.quads.empty());
        // The first and last quads give the horizontal extent because the text is a single line
        // running left to right. Glyph heights differ, so the vertical extent needs a scan over
        // the quads.
        float x0 = l.quads.front().x0, x1 = l.quads.back().x1;
        float y0 = 1e9f, y1 = -1e9f;
        for (auto& q : l.quads) y0 = std::min(y0, q.y0), y1 = std::max(y1, q.y1);
        // Gaps from the text to each side of the rectangle; with this one, right is 400 - x1 and
        // bottom is 250 - y1.
        float left = x0 - r.x, right = r.x + r.w - x1, top = y0 - r.y, bottom = r.y + r.h - y1;
        if (c.h == HAlign::Left) {
            EXPECT_LT(left, 4);
        }
        if (c.h == HAlign::Centre) {
            EXPECT_NEAR(left, right, 4);
        }
        if (c.h == HAlign::Right) {
            EXPECT_LT(right, 4);
        }
        if (c.v == VAlign::Top) {
            EXPECT_LT(top, 10);
        }
        if (c.v == VAlign::Middle) {
            EXPECT_NEAR(top, bottom, 8);
        }
        if (c.v == VAlign::Bottom) {
            EXPECT_LT(bottom, 10);
        }
        EXPECT_TRUE(l.fits);
    }
}

TEST(TextLayout, ShrinksToFit) {
    auto f = font();
    ASSERT_TRUE(f);
    TextStyle s;
    s.size = 40;
    s.shrinkToFit = true;
    s.minSize = 10;
    const Rect r{0, 0, 120, 40};
    TextLayout l = TextLayout::build(*f, "Not enough gold for a repair", r, s);
    EXPECT_LT(l.pixelSize, 40);
    EXPECT_GE(l.pixelSize, 10);
    EXPECT_TRUE(l.fits);
    // The same text at the full size of 40 must fail to fit, which shows that the pass above came
    // from shrinking.
    s.shrinkToFit = false;
    EXPECT_FALSE(TextLayout::build(*f, "Not enough gold for a repair", r, s).fits);
}
