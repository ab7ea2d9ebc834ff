#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "content/TruckBuilder.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/math/Angles.h"

using namespace loghaul::content;
using namespace platform;

// The crane's geometry on the truck, within the joints' working ranges (first boom -39.7..30,
// second boom -60..123.5 degrees of pitch, from the working rest pose): the grapple reaches logs
// lying on the ground beside the truck and reaches down onto the load bed.
namespace {

struct Rig {
    Engine engine;
    TruckParts truck;
    Rig() {
        EngineServices::install(engine);
        truck = TruckBuilder::build(engine.scene(), {0, 0, 0}, 0);
    }
    // Where the closed grapple's jaw tips meet, in the car's space, for a pose of the joints. The
    // rotator hangs level, as the crane's levelling keeps it.
    glm::vec3 grapple(float baseYaw, float boom1, float boom2) {
        truck.crane.base->transform().setLocalEulerAngles({0, baseYaw, 0});
        truck.crane.boom1->transform().setLocalEulerAngles({boom1, 0, 0});
        truck.crane.boom2->transform().setLocalEulerAngles({boom2, 0, 0});
        truck.crane.rotator->transform().setEulerAngles({0, baseYaw, 0});
        truck.crane.jawTop->transform().setLocalEulerAngles({0, 0, 0});
        truck.crane.jawBottom->transform().setLocalEulerAngles({-4, 0, 0});
        const glm::vec3 a = truck.crane.jawTop->transform().transformPoint({0, -CraneBuilder::kJawLength, 0});
        const glm::vec3 b =
            truck.crane.jawBottom->transform().transformPoint({0, -CraneBuilder::kJawLength, 0});
        return truck.car->transform().inverseTransformPoint((a + b) * 0.5f);
    }
    // Over the working ranges: the pose whose grapple comes nearest to `target`.
    float nearest(float baseYaw, const glm::vec3& target) {
        float best = std::numeric_limits<float>::infinity();
        for (float b1 = -39.7f; b1 <= 30; b1 += 1.5f)
            for (float b2 = -60; b2 <= 123.5f; b2 += 1.5f)
                best = std::min(best, glm::distance(grapple(baseYaw, b1, b2), target));
        return best;
    }
};

}  // namespace

TEST(CraneReach, GrappleReachesTheGroundBesideTheTruck) {
    Rig rig;
    // Logs lie a few metres out from the side, on the ground (the car's origin is at ground level).
    for (float out : {2.5f, 3.3f, 4.1f})
        EXPECT_LT(rig.nearest(90, {-out, 0.35f, 1.1f}), 0.35f) << out << " m out, left";
    for (float out : {2.5f, 4.1f})
        EXPECT_LT(rig.nearest(-90, {out, 0.35f, 1.1f}), 0.35f) << out << " m out, right";
}

// A log is held at its middle, so the grapple must come down over the middle of the bed and behind
// it; near the pillar it cannot (the booms are long, for reach beside the truck), as on a real loader.
TEST(CraneReach, GrappleReachesDownOntoTheBed) {
    Rig rig;
    const float y = TruckBuilder::kBedFloor + 0.5f;
    const float middle = (TruckBuilder::kBedFront + TruckBuilder::kBedBack) / 2;
    for (float z : {middle - 1.5f, middle - 0.75f, middle})
        EXPECT_LT(rig.nearest(0, {0, y, z}), 0.35f) << "bed at z " << z;
}

TEST(CraneReach, RestPoseHangsTheGrappleClearOfTheCabAndBed) {
    Rig rig;
    const glm::vec3 rest = rig.grapple(0, 0, 0);
    EXPECT_GT(rest.y, TruckBuilder::kBedFloor + 1.5f);
    EXPECT_LT(rest.z, TruckBuilder::kBedFront);
}
