// The game camera as the player works it: its views, turning it, keeping it out of the woods and
// the crane's view.

#include <gtest/gtest.h>

#include "content/ContentNames.h"
#include "content/ForestBuilder.h"
#include "equipment/Manipulator.h"
#include "platform/input/Input.h"
#include "platform/vehicle/VehicleCameraRig.h"
#include "support/ShippedGame.h"
#include "ui/SettingsPanel.h"

namespace {

using loghaul::test::ShippedGame;
using platform::VehicleCameraRig;
namespace layers = loghaul::content::layers;

VehicleCameraRig& rigOf(ShippedGame& g) {
    auto* rig = g.gameCamera->getComponent<VehicleCameraRig>();
    if (!rig) throw std::runtime_error("the game camera has no rig");
    return *rig;
}

// The camera's place in the truck's own space.
glm::vec3 eyeInTruck(ShippedGame& g) {
    return g.truckGO->transform().inverseTransformPoint(g.gameCamera->transform().position());
}

// Where the camera would sit in each view, seen from the truck: behind, far and high, on the bonnet.
TEST(GameCamera, NextViewStepsThroughChaseFarAndBonnet) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0);
    VehicleCameraRig& rig = rigOf(g);
    ASSERT_EQ(rig.views.size(), 3u);
    std::vector<glm::vec3> eyes;
    std::vector<float> fovs;
    for (int i = 0; i < 3; ++i) {
        g.frames(3);
        eyes.push_back(eyeInTruck(g));
        fovs.push_back(g.gameCamera->fieldOfView);
        g.press("NextView");
    }
    g.frames(3);
    EXPECT_LT(glm::distance(eyeInTruck(g), eyes[0]), 0.5f) << "the third step comes back to the chase view";
    const glm::vec3 chase = eyes[0], far = eyes[1], cab = eyes[2];
    EXPECT_LT(chase.z, -8) << "behind the rig";
    EXPECT_GT(chase.y, 4);
    EXPECT_LT(far.z, chase.z - 8) << "the far view stands well behind the chase view";
    EXPECT_GT(far.y, chase.y + 4) << "and above it";
    EXPECT_GT(cab.z, 3.5f) << "the bonnet view sits ahead of the cab's glass";
    EXPECT_LT(std::abs(cab.x), 1.2f);
    EXPECT_LT(cab.y, 4);
    EXPECT_NE(fovs[0], fovs[2]) << "the bonnet view is wider";
    // The bonnet view looks ahead along the truck.
    g.press("NextView");
    g.press("NextView");
    g.frames(3);
    EXPECT_GT(glm::dot(g.gameCamera->transform().forward(), g.truckGO->transform().forward()), 0.95f);
}

// A drag that starts on no widget swings the camera around the truck; let go, it eases back.
// The look-back key looks behind while held.
TEST(GameCamera, DragAndLookBackTurnTheViewAndItEasesBack) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0);
    g.frames(5);
    VehicleCameraRig& rig = rigOf(g);
    const glm::vec3 behind = eyeInTruck(g);
    platform::Input& input = *g.engine.find<platform::Input>();
    // A drag on the HUD's gas pedal is the pedal's: the camera stays.
    input.mouseMove({1185, 130});
    input.mouseButton(platform::MouseButton::Left, true);
    for (int i = 1; i <= 10; ++i) {
        input.mouseMove({1185 - 20.0f * i, 130});
        g.frames(1);
    }
    input.mouseButton(platform::MouseButton::Left, false);
    g.frames(2);
    EXPECT_EQ(rig.turnYaw(), 0) << "a drag begun on a widget does not turn the camera";
    // A drag over the open view.
    input.mouseMove({640, 600});
    input.mouseButton(platform::MouseButton::Left, true);
    g.frames(1);
    for (int i = 1; i <= 10; ++i) {
        input.mouseMove({640 + 30.0f * i, 600});
        g.frames(1);
    }
    EXPECT_GT(rig.turnYaw(), 60);
    const glm::vec3 turned = eyeInTruck(g);
    EXPECT_LT(turned.x, behind.x - 5) << "looking right, the eye swings to the truck's left";
    input.mouseButton(platform::MouseButton::Left, false);
    g.run(6);
    EXPECT_NEAR(rig.turnYaw(), 0, 1);
    EXPECT_LT(glm::distance(eyeInTruck(g), behind), 0.5f);

    input.keyEvent(platform::Key::Tab, true);
    g.frames(3);
    EXPECT_GT(eyeInTruck(g).z, 5) << "looking back, the eye stands ahead of the truck";
    EXPECT_LT(glm::dot(g.gameCamera->transform().forward(), g.truckGO->transform().forward()), -0.8f);
    input.keyEvent(platform::Key::Tab, false);
    g.run(6);
    EXPECT_LT(glm::distance(eyeInTruck(g), behind), 0.5f);

    // The right stick turns it while driving.
    input.gamepadConnected(0);
    input.gamepadAxis(0, platform::GamepadAxis::RightX, 1);
    g.run(0.5f);
    EXPECT_GT(rig.turnYaw(), 30);
    input.gamepadAxis(0, platform::GamepadAxis::RightX, 0);
}

// In crane control the right stick is the crane's.
TEST(GameCamera, RightStickWorksTheCraneNotTheCameraInCraneControl) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0);
    g.frames(5);
    g.press("CraneButton");
    g.frames(3);
    VehicleCameraRig& rig = rigOf(g);
    platform::Input& input = *g.engine.find<platform::Input>();
    input.gamepadConnected(0);
    input.gamepadAxis(0, platform::GamepadAxis::RightX, 1);
    g.run(0.5f);
    EXPECT_EQ(rig.turnYaw(), 0);
    input.gamepadAxis(0, platform::GamepadAxis::RightX, 0);
}

// Whether a point lies in the terrain, a trunk or a crown.
bool inside(ShippedGame& g, const glm::vec3& p) {
    auto& physics = g.engine.get<platform::PhysicsWorld>();
    const unsigned solid =
        layers::bit(layers::Trees) | layers::bit(layers::Crowns) | layers::bit(layers::Buildings);
    return p.y < g.groundAt(p.x, p.z) + 0.2f || !physics.overlapSphere(p, 0.25f, solid).empty();
}

// Parked with a roadside tree right where the chase view would put the eye, turned all round: the
// camera is pulled in front of the crown and never sits in the ground.
TEST(GameCamera, ParkedAgainstTreesTheCameraStaysOutOfCrownsAndGround) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0);
    g.frames(5);
    VehicleCameraRig& rig = rigOf(g);
    platform::GameObject* tree = g.object("Forest/BreakableTrees/Tree1");
    ASSERT_TRUE(tree);
    // The chase eye, seen from above, lands on the tree's crown.
    const glm::vec3 treeAt = tree->transform().position();
    const glm::vec3 eyeFlat(rig.views[0].offset.x, 0, rig.views[0].offset.z);
    g.park(treeAt.x - eyeFlat.x, treeAt.z - eyeFlat.z, 0);
    g.run(1);
    rig.snap();
    g.frames(2);
    int pulled = 0;
    for (int step = 0; step < 8; ++step) {
        const glm::vec3 eye = g.gameCamera->transform().position();
        EXPECT_FALSE(inside(g, eye)) << "turned " << rig.turnYaw() << ": eye at " << eye.x << ", " << eye.y
                                     << ", " << eye.z;
        if (inside(g, rig.freeEye())) {
            ++pulled;
            EXPECT_TRUE(rig.pulledIn());
        }
        rig.turn(45, step % 2 ? 15 : -20);
        g.frames(1);
    }
    EXPECT_GE(pulled, 1) << "the test's tree stood where the eye would be";
}

glm::vec3 grapplePoint(ShippedGame& g) {
    return g.parts->truck.manipulator->unit3->transform().position();
}

// In crane control the camera frames the crane's reach from behind its base and turns with it; on
// level 7 the logs behind the spawn come into view when the crane is turned to them.
TEST(GameCamera, CraneViewKeepsTheGrappleInSightAsTheBaseTurns) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(6);
    g.frames(5);
    g.press("CraneButton");
    g.frames(3);
    VehicleCameraRig& rig = rigOf(g);
    EXPECT_TRUE(rig.hasFocus());
    loghaul::Manipulator& crane = *g.parts->truck.manipulator;
    const platform::Camera& cam = *g.gameCamera;
    for (float yaw : {0.0f, 60.0f, 120.0f, 180.0f, 240.0f, 300.0f}) {
        crane.rotTransform->transform().setLocalEulerAngles({0, yaw, 0});
        g.run(2);
        const glm::vec3 s = cam.worldToScreenPoint(grapplePoint(g));
        EXPECT_GT(s.z, 0) << yaw;
        // It looks the way the crane reaches (the base's -Z).
        glm::vec3 look = cam.transform().forward(), reach = -crane.rotTransform->transform().forward();
        look.y = reach.y = 0;
        EXPECT_GT(glm::dot(glm::normalize(look), glm::normalize(reach)), 0.9f) << yaw;
        EXPECT_TRUE(s.x > 0 && s.x < cam.pixelWidth() && s.y > 0 && s.y < cam.pixelHeight())
            << "base at " << yaw << ": the grapple at " << s.x << ", " << s.y;
    }
    // The logs: turn the reach (the base's -Z) to them.
    glm::vec3 logs(0);
    const auto cargo = g.cargoObjects();
    ASSERT_FALSE(cargo.empty());
    for (auto* c : cargo) logs += c->transform().position() / static_cast<float>(cargo.size());
    const glm::vec3 base = crane.rotTransform->transform().position();
    const glm::vec3 toLogs = g.truckGO->transform().inverseTransformDirection(logs - base);
    const float yaw = glm::degrees(std::atan2(-toLogs.x, -toLogs.z));
    crane.rotTransform->transform().setLocalEulerAngles({0, yaw, 0});
    g.run(2);
    const glm::vec3 s = cam.worldToScreenPoint(logs);
    EXPECT_GT(s.z, 0);
    EXPECT_TRUE(s.x > 0 && s.x < cam.pixelWidth() && s.y > 0 && s.y < cam.pixelHeight())
        << "the logs at " << s.x << ", " << s.y;
    // Back to driving, the chase view again.
    g.press("CloseCraneControls");
    g.frames(3);
    EXPECT_FALSE(rig.hasFocus());
    EXPECT_LT(eyeInTruck(g).z, -8);
}

}  // namespace

namespace {

// The same drag turns twice as far the other way at sensitivity 2, inverted; the choice is kept.
TEST(GameCamera, SensitivityAndInvertFromTheSettingsScaleTheTurn) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0);
    g.frames(5);
    VehicleCameraRig& rig = rigOf(g);
    platform::Input& input = *g.engine.find<platform::Input>();
    auto dragYaw = [&] {
        input.mouseMove({640, 600});
        input.mouseButton(platform::MouseButton::Left, true);
        g.frames(1);
        input.mouseMove({690, 600});
        g.frames(1);
        const float yaw = rig.turnYaw();
        input.mouseButton(platform::MouseButton::Left, false);
        g.run(6);
        return yaw;
    };
    const float plain = dragYaw();
    EXPECT_GT(plain, 5);
    g.press("PauseOn");
    g.press("OpenSettings");
    g.press("ToggleCameraInvert");
    for (int i = 0; i < 10; ++i) g.press("CameraSpeedUp");
    platform::GameObject* invert = g.object("ToggleCameraInvert");
    ASSERT_TRUE(invert);
    EXPECT_EQ(invert->getComponentInChildren<platform::Text>(true)->text, "INVERT CAMERA: ON");
    g.press("CloseSettings");
    g.press("PauseOff");
    g.frames(2);
    EXPECT_NEAR(dragYaw(), -2 * plain, 0.5f);
    EXPECT_NEAR(platform::Settings::shared().getFloat(loghaul::SettingsPanel::kCameraSensitivityKey, 0), 2.0f,
                1e-4f);
}

}  // namespace
