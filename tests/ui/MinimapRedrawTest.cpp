#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "data/FogMap.h"
#include "platform/ui/Image.h"
#include "platform/util/RgbaImage.h"
#include "tests/support/ShippedGame.h"
#include "ui/FogExplorer.h"

namespace loghaul {
namespace {

// The minimap repaints only the cells explored since its last redraw; what it shows must be what
// composing the whole picture from the fog gives, pixel for pixel.
TEST(MinimapRedraw, AfterDrivingThePartlyRepaintedPictureEqualsAFullCompose) {
    test::ShippedGame g;
    g.startCareer(0, 1.0f);
    auto* explorer = g.scene().findComponent<FogExplorer>();
    ASSERT_NE(explorer, nullptr);
    ASSERT_NE(platform::FogMap::active, nullptr);
    const auto first = explorer->picture();
    ASSERT_TRUE(first && !first->empty());
    const uint64_t version = explorer->minimap->pictureVersion();

    g.truck->engineStartDelay = 0;
    if (!g.truck->engineRunning) g.truck->KillOrStartEngine();
    g.drive(1, 0, 0.3f);
    g.run(10);
    g.drive(1, 0, -0.4f);
    g.run(6);

    EXPECT_EQ(explorer->picture(), first) << "the picture is repainted where it is, not made anew";
    EXPECT_GT(explorer->minimap->pictureVersion(), version + 10)
        << "the minimap was not redrawn while driving";
    // No clearing left unpainted.
    explorer->redraw();
    const platform::RgbaImage full =
        FogExplorer::compose(explorer->mapRgb, explorer->mapSize, *platform::FogMap::active);
    ASSERT_EQ(full.width, explorer->picture()->width);
    ASSERT_EQ(full.height, explorer->picture()->height);
    EXPECT_TRUE(full.pixels == explorer->picture()->pixels)
        << "the repainted picture differs from a full compose";
    EXPECT_EQ(explorer->minimap->picture(), explorer->fullMap->picture());
}

// Pictures larger, smaller and not a multiple of the fog: repainting the cells a clearing changed
// leaves the picture a full compose of the new fog would give.
TEST(MinimapRedraw, RepaintingTheChangedCellsEqualsAFullComposeAtAnyPictureSize) {
    const struct { int resolution, size; } cases[] = {{64, 64}, {64, 128}, {64, 150}, {64, 40}, {50, 333}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.resolution) + " cells, " + std::to_string(c.size) + " pixels");
        std::mt19937 rnd(7);
        std::vector<std::uint8_t> rgb(static_cast<size_t>(c.size) * c.size * 3);
        for (auto& v : rgb) v = static_cast<std::uint8_t>(rnd());
        platform::FogMap fog(c.resolution);
        fog.worldMin = {0, 0};
        fog.worldSize = static_cast<float>(c.resolution);  // a metre a cell
        fog.SetFogValues(nullptr);
        platform::RgbaImage picture = FogExplorer::compose(rgb, c.size, fog);
        for (int i = 0; i < 6; ++i) {
            const glm::vec3 at(rnd() % c.resolution, 0, rnd() % c.resolution);
            const float radius = 1.0f + static_cast<float>(rnd() % 9);
            fog.Reveal(at, radius);
            const float r = radius + 1;
            FogExplorer::CellRect cells{std::max(0, static_cast<int>(at.x - r)),
                                        std::max(0, static_cast<int>(at.z - r)),
                                        std::min(c.resolution - 1, static_cast<int>(at.x + r)),
                                        std::min(c.resolution - 1, static_cast<int>(at.z + r))};
            FogExplorer::composeCells(picture, rgb, c.size, fog, cells);
            ASSERT_TRUE(picture.pixels == FogExplorer::compose(rgb, c.size, fog).pixels)
                << "after clearing " << i;
        }
    }
}

}  // namespace
}  // namespace loghaul
