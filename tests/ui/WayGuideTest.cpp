// Where to go, on the game as it ships: the direction arrow is seen from the chase camera whatever
// its heading, and the guide arrow points at the nearest log to load or, with a low tank or a
// worn truck in freeride, at the nearest station.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>

#include "content/GameScene.h"
#include "data/PlayerData.h"
#include "gameplay/TargetArrow.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/MeshRenderer.h"
#include "tests/support/ShippedGame.h"
#include "ui/GuideMarker.h"

using namespace loghaul;
using loghaul::test::ShippedGame;

namespace {

// The arrow's outline (tail, wing tips, nose) in its shape's own frame.
constexpr glm::vec3 kOutline[] = {{0, 0, -0.8f}, {-0.47f, 0, 0.1f}, {0.47f, 0, 0.1f}, {0, 0, 0.8f}};

// Pixel extent of the shown arrow from the game camera; zero when hidden or behind the camera.
glm::vec2 seenSize(ShippedGame& g, platform::GameObject& arrow) {
    auto* r = arrow.getComponentInChildren<platform::MeshRenderer>(true);
    if (!r || !r->enabled() || !r->gameObject().activeInHierarchy()) return glm::vec2(0);
    const platform::Transform& shape = r->gameObject().transform();
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const glm::vec3& p : kOutline) {
        const glm::vec3 s = g.gameCamera->worldToScreenPoint(shape.transformPoint(p));
        if (s.z <= 0) return glm::vec2(0);
        lo = glm::min(lo, glm::vec2(s));
        hi = glm::max(hi, glm::vec2(s));
    }
    return hi - lo;
}

platform::GameObject* nearestTo(const glm::vec3& from, const std::vector<platform::GameObject*>& list) {
    platform::GameObject* best = nullptr;
    for (platform::GameObject* o : list)
        if (!best || glm::distance(o->transform().position(), from) <
                         glm::distance(best->transform().position(), from))
            best = o;
    return best;
}

}  // namespace

TEST(WayGuide, TheDirectionArrowIsSeenFromTheChaseCameraWhateverItsHeading) {
    ShippedGame g;
    g.startCareer(0);
    platform::GameObject& arrow = *g.parts->truck.directionArrow;
    platform::GameObject& target = g.scene().create("TestTarget");
    const glm::vec3 truck = g.truckGO->transform().position();
    // Ahead, right, behind, left of the truck, and half-way between.
    for (float yaw : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f}) {
        const float heading = g.truckGO->transform().eulerAngles().y + yaw;
        target.transform().setPosition(truck + content::forwardFromYaw(heading) * 60.0f);
        g.gm->target = target;
        g.run(0.2f);
        const glm::vec2 size = seenSize(g, arrow);
        EXPECT_GT(size.y, 20) << "heading " << yaw;
        EXPECT_GT(size.x, 20) << "heading " << yaw;
    }
}

TEST(WayGuide, OnALoadingLevelTheGuidePointsAtTheNearestLogNotOnTheBed) {
    ShippedGame g;
    g.startCareer(2, 1.5f);
    ASSERT_TRUE(g.gm->loadLogs);
    auto& guide = *g.parts->truck.guideArrow->getComponent<GuideMarker>();
    const glm::vec3 truck = g.truckGO->transform().position();
    platform::GameObject* log = nearestTo(truck, g.cargoObjects());
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(guide.currentTarget(), log);
    EXPECT_GT(seenSize(g, *g.parts->truck.guideArrow).y, 20);
    EXPECT_EQ(seenSize(g, *g.parts->truck.directionArrow), glm::vec2(0));

    // That log on the bed: the guide moves on to the next one.
    log->transform().setPosition(g.loadBed->transform().position() + glm::vec3(0, 0.5f, 0));
    g.frames(2);
    EXPECT_NE(guide.currentTarget(), log);
    EXPECT_NE(guide.currentTarget(), nullptr);
}

TEST(WayGuide, InFreerideTheGuidePointsAtTheNearestStationOnlyWhenLow) {
    ShippedGame g;
    g.startFreeride(1);
    auto& guide = *g.parts->truck.guideArrow->getComponent<GuideMarker>();
    auto list = [](const std::vector<platform::Ref<platform::GameObject>>& refs) {
        std::vector<platform::GameObject*> out;
        for (auto& r : refs) out.push_back(r.get());
        return out;
    };
    PlayerData::setFuel(PlayerData::MaxFuel);
    PlayerData::setDurability(PlayerData::MaxDurability);
    g.frames(2);
    EXPECT_EQ(guide.currentTarget(), nullptr);
    EXPECT_EQ(seenSize(g, *g.parts->truck.guideArrow), glm::vec2(0));

    const glm::vec3 truck = g.truckGO->transform().position();
    PlayerData::setFuel(PlayerData::MaxFuel * 0.2f);
    g.frames(2);
    EXPECT_EQ(guide.currentTarget(), nearestTo(truck, list(g.parts->props.refuelStations)));
    EXPECT_GT(seenSize(g, *g.parts->truck.guideArrow).y, 20);

    PlayerData::setFuel(PlayerData::MaxFuel);
    PlayerData::setDurability(PlayerData::MaxDurability * 0.2f);
    g.frames(2);
    EXPECT_EQ(guide.currentTarget(), nearestTo(truck, list(g.parts->props.repairStations)));
}
