// Crashes in the game as it ships: the truck's impacts reach the level rules, and its own trailer,
// its load and its crane do not count.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/TruckParts.h"
#include "platform/math/Angles.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/vehicle/Trailer.h"
#include "tests/support/ShippedGame.h"

using namespace loghaul;
using loghaul::test::ShippedGame;
using loghaul::test::ShippedGameOptions;
using loghaul::test::ShippedLevel;

namespace {

ShippedGameOptions crashLevel(int limit) {
    ShippedLevel l;
    l.enableCrashes = true;
    l.crashCount = limit;
    ShippedGameOptions o;
    o.levels = {l};
    return o;
}

// The start menu comes up on the first frames; then the one career level starts.
void startTheLevel(ShippedGame& g) {
    g.frames(2);
    g.startCareer(0);
}

glm::vec2 depotCentre(ShippedGame& g) {
    const auto& roads = g.map().roads();
    return roads.places().at(static_cast<size_t>(roads.placeIndex("Depot"))).centre;
}

// Stands the truck on the depot's flat pad, `runUp` metres behind the centre, facing the hall; the
// test drives it from there.
void faceDepotHall(ShippedGame& g, float runUp) {
    const glm::vec3 hall = g.object("DepotHall")->transform().position();
    const glm::vec2 centre = depotCentre(g);
    const glm::vec2 dir = glm::normalize(glm::vec2(hall.x, hall.z) - centre);
    const glm::vec2 at = centre - dir * runUp;
    const float yaw = glm::degrees(std::atan2(dir.x, dir.y));
    g.teleport({at.x, g.groundAt(at.x, at.y) + 0.3f, at.y}, platform::angles::fromEuler({0, yaw, 0}));
    g.truck->playerDriven = false;
    g.drive(0, 1);
    g.run(1.5f);
}

// Accelerates to `kmh`, then holds that speed until the next counted crash; the speed just before
// it, or -1 when none came within 15 s.
float driveIntoTheHall(ShippedGame& g, float kmh) {
    const int before = g.gm->crashCounter;
    for (int i = 0; i < 750; ++i) {
        const float speed = g.truck->speed;
        g.drive(speed < kmh ? 1.0f : 0.0f);
        g.frames(1);
        if (g.gm->crashCounter != before) return speed;
    }
    return -1;
}

using ImpactMatch = std::function<bool(const platform::VehicleImpact&)>;

// A freeride log from the game's own template, let go at a pose.
ImpactMatch dropLog(ShippedGame& g, const glm::vec3& at, const glm::quat& rotation) {
    platform::GameObject& log = g.gm->logFreerideTemplate.build(g.scene(), nullptr);
    log.transform().setPositionAndRotation(at, rotation);
    platform::GameObject* l = &log;
    return [l](const platform::VehicleImpact& i) { return i.other == l; };
}

}  // namespace

// The truck driven into the depot hall: a crash on the HUD and in the rules; above the crash speed
// limit the first crash ends the level.
TEST(CrashRules, DrivingIntoABuildingIsACrash) {
    struct Case {
        float kmh;
        GameState after;
    };
    for (const Case c : {Case{30, GameState::Play}, Case{55, GameState::Lose}}) {
        SCOPED_TRACE(c.kmh);
        ShippedGame g(crashLevel(5));
        startTheLevel(g);
        faceDepotHall(g, 30);
        ASSERT_EQ(g.gm->crashCounter, 0);
        const float speed = driveIntoTheHall(g, c.kmh);
        ASSERT_GT(speed, c.kmh - 5) << "no crash at about " << c.kmh << " km/h";
        EXPECT_EQ(g.gm->crashCounter, 1);
        EXPECT_EQ(g.text("CrashCounter"), "1 / 5");
        g.drive(0, 1);
        g.run(1.5f);
        EXPECT_EQ(g.gm->gameState, c.after);
    }
}

TEST(CrashRules, TheLevelIsLostAtTheCrashLimit) {
    ShippedGame g(crashLevel(2));
    startTheLevel(g);
    faceDepotHall(g, 30);
    ASSERT_GT(driveIntoTheHall(g, 30), 25);
    g.drive(0, 1);
    g.run(1.5f);
    EXPECT_EQ(g.text("CrashCounter"), "1 / 2");
    ASSERT_EQ(g.gm->gameState, GameState::Play);

    faceDepotHall(g, 30);
    ASSERT_GT(driveIntoTheHall(g, 30), 25);
    EXPECT_EQ(g.text("CrashCounter"), "2 / 2");
    g.run(1.5f);
    EXPECT_EQ(g.gm->gameState, GameState::Lose);
    EXPECT_TRUE(g.active("LoseScreen"));
}

// A fall ends in a crash that ends the level, whatever the crash count. The height is sampled
// every fifth of a second (11 frames): the fall starts at each point of that interval in turn.
TEST(CrashRules, ALandingFromEightOrSixteenMetresLosesTheLevel) {
    for (float height : {8.0f, 16.0f})
        for (int offset = 0; offset < 11; ++offset) {
            SCOPED_TRACE(testing::Message() << height << " m, " << offset << " frames later");
            ShippedGame g(crashLevel(5));
            startTheLevel(g);
            g.frames(offset);
            const glm::vec2 c = depotCentre(g);
            g.teleport({c.x, g.groundAt(c.x, c.y) + height, c.y});
            g.run(3);
            EXPECT_EQ(g.gm->crashCounter, 1);
            EXPECT_EQ(g.gm->gameState, GameState::Lose);
        }
}

// Each case makes the truck's controller report an impact with something of the truck's own; the
// rules must not count it.
TEST(CrashRules, TheTrucksTrailerLoadAndCraneAreNotCrashes) {
    struct Case {
        std::string what;
        // Sets the contact up; returns whether a reported impact is the one meant.
        std::function<ImpactMatch(ShippedGame&)> make;
    };
    const std::vector<Case> cases = {
        {"its trailer, unhitched and pushed into it",
         [](ShippedGame& g) {
             g.parts->truck.trailerComponent->unhitch();
             g.frames(1);
             g.parts->truck.trailerComponent->rigidbody()->setVelocity(g.truckGO->transform().forward() *
                                                                       6.0f);
             platform::GameObject* trailer = g.trailerGO;
             return ImpactMatch([trailer](const platform::VehicleImpact& i) { return i.other == trailer; });
         }},
        {"a log dropped on its bed",
         [](ShippedGame& g) {
             const platform::Transform& bed = g.loadBed->transform();
             return dropLog(g, bed.position() + glm::vec3(0, 2, 0), bed.rotation());
         }},
        {"a log dropped on its cab, away from the bed",
         [](ShippedGame& g) {
             const platform::Transform& t = g.truckGO->transform();
             return dropLog(g, t.transformPoint({0, 5, 2.5f}), t.rotation());
         }},
        {"its grapple against a beam it drives under",
         [](ShippedGame& g) {
             // A beam too high for the cab, at the height of the grapple hanging behind it.
             const platform::Transform& jaw = g.parts->truck.crane.jawTop->transform();
             const glm::vec3 ahead = g.truckGO->transform().forward();
             platform::GameObject& beam = g.scene().create("Beam");
             beam.transform().setPosition(jaw.position() + ahead * 4.0f - glm::vec3(0, 0.5f, 0));
             beam.transform().setRotation(g.truckGO->transform().rotation());
             beam.addComponent<platform::BoxCollider>().setSize({4, 0.5f, 0.3f});
             g.drive(1);
             platform::GameObject* crane = g.parts->truck.crane.root.get();
             return ImpactMatch([crane](const platform::VehicleImpact& i) {
                 return i.collision && i.collision->thisCollider &&
                        i.collision->thisCollider->transform().isChildOf(crane->transform());
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShippedGame g(crashLevel(1));
        startTheLevel(g);
        faceDepotHall(g, 20);
        g.drive(0, 0);
        const auto isTheContact = c.make(g);
        int reported = 0, others = 0;
        g.truck->onImpact.add(
            [&](const platform::VehicleImpact& i) { (isTheContact(i) ? reported : others)++; }, &reported);
        g.run(3);
        g.truck->onImpact.removeOwner(&reported);
        EXPECT_GT(reported, 0) << "the controller reported no such impact";
        EXPECT_EQ(others, 0) << "the truck met something else too";
        EXPECT_EQ(g.gm->crashCounter, 0);
        EXPECT_EQ(g.gm->gameState, GameState::Play);
    }
}
