/*
 * Paints the older flow's pictures pixel by pixel into RGBA buffers and hands them out as shared,
 * read-only sprites. A painter starts from a transparent canvas and colours the pixels whose
 * centres fall inside its shape, so the rest stays see-through. Nothing is cached: a further call
 * paints a new picture.
 */
#include "legacy/LegacySprites.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace loghaul::legacy_sprites {

namespace {

using Colour = std::array<std::uint8_t, 4>;

// Zero in all four bytes is a fully transparent pixel.
platform::RgbaImage blank(int w, int h) {
    platform::RgbaImage img;
    img.width = w;
    img.height = h;
    img.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    return img;
}

// There is no bounds check: x and y must lie inside the picture.
void put(platform::RgbaImage& img, int x, int y, Colour c) {
    auto* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
    for (int k = 0; k < 4; ++k) p[k] = c[k];
}

// A five-pointed star centred at (cx, cy), point up (y grows downwards): the ten corners
// alternate between the outer and the inner radius; even-odd crossing test.
bool inStar(double x, double y, double cx, double cy, double outer) {
    const double pi = std::acos(-1.0);
    std::array<double, 10> px{}, py{};
    for (int k = 0; k < 10; ++k) {
        const double r = k % 2 == 0 ? outer : outer * 0.42;
        const double a = k * pi / 5;
        px[k] = cx + r * std::sin(a);
        py[k] = cy - r * std::cos(a);
    }
    bool inside = false;
    // An edge counts only when its ends lie on different sides of y, so their heights differ and
    // the division is never by zero.
    for (int i = 0, j = 9; i < 10; j = i++)
        if ((py[i] > y) != (py[j] > y) && x < px[i] + (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]))
            inside = !inside;
    return inside;
}

}  // namespace

Sprite stars(int count) {
    constexpr int kSize = 64;
    auto img = blank(3 * kSize, kSize);
    const Colour gold{255, 196, 40, 255}, empty{70, 70, 78, 255};
    // stars(2) paints tiles 0 and 1 gold and tile 2 grey; a count below 0 gives three grey stars,
    // one above 3 three gold.
    for (int s = 0; s < 3; ++s)
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (inStar(x + 0.5, y + 0.5, kSize / 2.0, kSize / 2.0 + 2, kSize * 0.46))
                    put(img, s * kSize + x, y, s < count ? gold : empty);
    return std::make_shared<const platform::RgbaImage>(std::move(img));
}

std::vector<Sprite> starRow() {
    return {stars(0), stars(1), stars(2), stars(3)};
}

Sprite lockedMark() {
    constexpr int kSize = 64;
    auto img = blank(kSize, kSize);
    const Colour metal{180, 180, 190, 255};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool body = x >= 14 && x < 50 && y >= 28 && y < 58;
            // The ring is centred on the middle of the body's top edge; keeping only y below 28
            // leaves the upper half as the shackle.
            const double r = std::hypot(x + 0.5 - 32, y + 0.5 - 28);
            const bool shackle = y < 28 && r >= 11 && r <= 17;
            if (body || shackle) put(img, x, y, metal);
        }
    return std::make_shared<const platform::RgbaImage>(std::move(img));
}

Sprite lockedButton() {
    auto img = blank(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) put(img, x, y, {60, 60, 66, 255});
    return std::make_shared<const platform::RgbaImage>(std::move(img));
}

}  // namespace loghaul::legacy_sprites
