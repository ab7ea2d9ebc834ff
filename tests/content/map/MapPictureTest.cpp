#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

#include "content/map/MapLayout.h"
#include "content/map/MapPicture.h"

using namespace loghaul::content;

namespace {

// Writes a label with stb_easy_font's quads, doubled in size, black on a white backing.
void label(MapPicture& pic, glm::ivec2 at, const std::string& text) {
    static char buffer[20000];
    std::string copy = text;
    unsigned char colour[4] = {0, 0, 0, 255};
    const int quads = stb_easy_font_print(0, 0, copy.data(), colour, buffer, sizeof buffer);
    const int w = stb_easy_font_width(copy.data()) * 2, h = 7 * 2;
    for (int y = -1; y <= h; ++y)
        for (int x = -1; x <= w; ++x) pic.set(at.x + x, at.y + y, {1.0f, 1.0f, 1.0f});
    for (int q = 0; q < quads; ++q) {
        const float* v = reinterpret_cast<const float*>(buffer + q * 4 * 16);
        const int x0 = int(v[0] * 2), y0 = int(v[1] * 2), x1 = int(v[8] * 2), y1 = int(v[9] * 2);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) pic.set(at.x + x, at.y + y, {0.0f, 0.0f, 0.0f});
    }
}

}  // namespace

// Draws the map top-down with numbered spawn points ("S1"...) and checkpoint inds, writes it to
// LOGHAUL_MAP_PNG (default /tmp/map.png) for a look by eye, and checks what was written.
TEST(MapPicture, WritesATopDownPngOfTheMap) {
    const MapLayout map;
    MapPicture pic(map, 1024);
    for (const SpawnPoint& s : map.spawnPoints())
        label(pic, pic.toPixel(s.position) + glm::ivec2(8, -18),
              std::string("S").append(std::to_string(s.number)));
    for (const CheckPointSpot& c : map.checkPoints())
        label(pic, pic.toPixel(c.position) + glm::ivec2(6, 4), std::to_string(c.ind));
    for (const Place& p : map.roads().places())
        if (p.kind != PlaceKind::Junction)
            label(pic, pic.toPixel({p.centre.x, 0.0f, p.centre.y}) + glm::ivec2(-20, int(p.padRadius) + 4),
                  p.name);

    const char* env = std::getenv("LOGHAUL_MAP_PNG");
    const std::string path = env && *env ? env : "/tmp/map.png";
    ASSERT_NE(0, stbi_write_png(path.c_str(), pic.size(), pic.size(), 3, pic.rgb().data(), pic.size() * 3));

    int w = 0, h = 0, n = 0;
    unsigned char* back = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 1024);
    EXPECT_EQ(0, std::memcmp(back, pic.rgb().data(), pic.rgb().size()));
    stbi_image_free(back);

    // Without markers: a road pixel is brown, a meadow far from roads is green.
    const MapPicture plain(map, 512, false);
    const Road& road = map.roads().roads()[0];
    const glm::vec3 onRoad =
        plain.pixel(plain.toPixel(road.pointAt(0.4f)).x, plain.toPixel(road.pointAt(0.4f)).y);
    EXPECT_GT(onRoad.r, onRoad.g);
    int green = 0;
    for (int y = 0; y < plain.size(); y += 8)
        for (int x = 0; x < plain.size(); x += 8) green += plain.pixel(x, y).g > plain.pixel(x, y).r;
    EXPECT_GT(green, (plain.size() / 8) * (plain.size() / 8) / 2);
    // North is up: the north logging site is drawn above the depot.
    const glm::vec2 north = map.roads().places()[5].centre, depot = map.roads().places()[0].centre;
    EXPECT_LT(plain.toPixel({north.x, 0, north.y}).y, plain.toPixel({depot.x, 0, depot.y}).y);
}
