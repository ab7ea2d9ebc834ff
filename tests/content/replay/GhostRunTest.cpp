// The ghost of a won level's best run: a see-through truck without collider or body that moves
// along the recorded poses, a checkpoint's time against the best run, and the same run with the
// ghost as without it.

#include <gtest/gtest.h>

#include "content/replay/GhostRun.h"
#include "content/replay/ReplayCapture.h"
#include "content/replay/ReplayStore.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/Collider.h"
#include "tests/support/ShippedGame.h"

namespace loghaul::test {
namespace {

using content::GhostRun;

// Level 1 won by teleporting from target to target, the way a scenario wins it.
void winLevel1(ShippedGame& g) {
    g.startCareer(0);
    g.drive(0.3f);
    for (int i = 0; i < 20 && g.gm->gameState == GameState::Play; ++i) {
        platform::GameObject* t = g.gm->target ? g.gm->target.get() : g.gm->finishPoint();
        ASSERT_NE(t, nullptr);
        g.teleport(t->transform().position() + glm::vec3(0, 0.5f, 0));
        g.run(1);
    }
    ASSERT_EQ(g.gm->gameState, GameState::Win);
    ASSERT_TRUE(std::filesystem::exists(content::ReplayStore::shared().bestOf(0)));
}

GhostRun& ghostOf(ShippedGame& g) {
    return *g.scene().findComponent<GhostRun>(true);
}

TEST(GhostRun, ABestRunDrivesASeeThroughTruckWithoutColliderOrBody) {
    ShippedGame g;
    winLevel1(g);
    g.closeAd();
    g.startCareer(0);
    GhostRun& ghost = ghostOf(g);
    ASSERT_NE(ghost.ghost(), nullptr);
    platform::GameObject& truck = *ghost.ghost();
    EXPECT_TRUE(truck.getComponentsInChildren<platform::Collider>(true).empty());
    EXPECT_TRUE(truck.getComponentsInChildren<platform::Rigidbody>(true).empty());
    const auto parts = truck.getComponentsInChildren<platform::MeshRenderer>();
    EXPECT_GT(parts.size(), 5u);
    for (const platform::MeshRenderer* r : parts) EXPECT_LT(r->tint.a, 1.0f) << r->gameObject().name;

    // The best run teleported to its first checkpoint after a second: so does the ghost.
    const glm::vec3 before = truck.transform().position();
    g.drive(0);
    g.run(1.5f);
    EXPECT_GT(glm::distance(before, truck.transform().position()), 20.0f);
    // Passing that checkpoint late, the player is told how far behind.
    platform::GameObject* first = g.gm->target.get();
    g.teleport(first->transform().position() + glm::vec3(0, 0.5f, 0));
    g.run(0.5f);
    EXPECT_TRUE(g.active("GhostDelta"));
    EXPECT_NE(g.text("GhostDelta").find("behind your best run"), std::string::npos) << g.text("GhostDelta");
}

TEST(GhostRun, TheRunGoesTheSameWithTheGhostAsWithout) {
    std::uint64_t hash[2] = {0, 0};
    for (int off = 0; off < 2; ++off) {
        ShippedGame g;
        winLevel1(g);
        g.closeAd();
        platform::Settings::shared().setInt(GhostRun::kOffSetting, off);
        g.startCareer(0);
        EXPECT_EQ(ghostOf(g).ghost() != nullptr, off == 0);
        for (int f = 0; f < 200; ++f) {
            g.drive(1, 0, f < 100 ? 0.5f : -0.3f);
            g.frames(1);
        }
        hash[off] = content::truckStateHash(*g.gm);
    }
    EXPECT_EQ(hash[0], hash[1]);
}

}  // namespace
}  // namespace loghaul::test
