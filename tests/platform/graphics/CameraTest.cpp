/*
 * Checks the mapping between screen pixels and world space against directions worked out by hand,
 * and how the main camera is chosen. Screen coordinates start at the bottom left and depend on the
 * size given to the camera, so the projection tests set that size before they convert anything.
 * Position and rotation come from the object that carries the camera.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/graphics/Camera.h"

using namespace platform;

namespace {

struct CameraFixture : ::testing::Test {
    Engine engine;
    GameObject& object = engine.scene().create("Cam");
    Camera& cam = object.addComponent<Camera>();
};

void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST_F(CameraFixture, CentreRayLooksAlongForward) {
    object.transform().setPosition(glm::vec3(1, 2, 3));
    object.transform().setEulerAngles(glm::vec3(0, 90, 0));  // facing +X
    cam.setScreenSize(800, 600);
    Ray r = cam.screenPointToRay(glm::vec2(400, 300));
    expectNear(r.direction, glm::vec3(1, 0, 0));
    // The ray starts on the near plane, not at the camera. Facing +X, that shifts the origin by
    // nearClip along x.
    expectNear(r.origin, glm::vec3(1 + cam.nearClip, 2, 3));
}

TEST_F(CameraFixture, ScreenEdgesMatchTheFieldOfView) {
    cam.fieldOfView = 90;
    cam.setScreenSize(1000, 500);
    // With a field of view of 90 the top edge has tan 45 = 1. The aspect 1000 / 500 = 2 scales
    // that sideways, so the right edge looks along (2, 0, 1).
    struct Case {
        glm::vec2 screen;
        glm::vec3 direction;
    };
    // Vertical half angle 45 degrees; horizontal tan = aspect 2.
    const Case cases[] = {
        {{500, 500}, glm::normalize(glm::vec3(0, 1, 1))},   // top centre (origin is bottom-left)
        {{500, 0}, glm::normalize(glm::vec3(0, -1, 1))},    // bottom centre
        {{1000, 250}, glm::normalize(glm::vec3(2, 0, 1))},  // right edge
        {{0, 250}, glm::normalize(glm::vec3(-2, 0, 1))},
    };
    for (const auto& c : cases) expectNear(cam.screenPointToRay(c.screen).direction, c.direction);
}

TEST_F(CameraFixture, WorldToScreenRoundTrips) {
    object.transform().setPosition(glm::vec3(5, 3, -10));
    object.transform().setEulerAngles(glm::vec3(20, 30, 10));
    cam.setScreenSize(1280, 720);
    const glm::vec3 points[] = {{5, 3, 0}, {8, 1, 2}, {0, 5, 20}};
    for (const auto& p : points) {
        // The z component carries the depth, which screenToWorldPoint needs to find the same point
        // again; its sign tells front from behind.
        glm::vec3 s = cam.worldToScreenPoint(p);
        EXPECT_GT(s.z, 0) << "in front";
        expectNear(cam.screenToWorldPoint(s), p, 2e-3f);
        Ray r = cam.screenPointToRay(glm::vec2(s));
        // The ray has to pass through the point, so the direction from its origin to the point
        // must match its own.
        glm::vec3 toP = glm::normalize(p - r.origin);
        EXPECT_GT(glm::dot(toP, r.direction), 0.99999f);
    }
    EXPECT_LT(cam.worldToScreenPoint(glm::vec3(5, 3, -20)).z, 0) << "behind";
}

TEST_F(CameraFixture, MainCameraIsFoundByTag) {
    // A camera exists already, but without the tag it does not count.
    EXPECT_EQ(Camera::main(engine.scene()), nullptr);
    GameObject& other = engine.scene().create("Menu camera");
    Camera& menu = other.addComponent<Camera>();
    other.tag = Camera::kMainCameraTag;
    EXPECT_EQ(Camera::main(engine.scene()), &menu);
    // Moving the tag moves the main camera.
    other.tag = "Untagged";
    object.tag = Camera::kMainCameraTag;
    EXPECT_EQ(Camera::main(engine.scene()), &cam);
    object.setActive(false);
    EXPECT_EQ(Camera::main(engine.scene()), nullptr);
    // The object is made active again first, so that the disabled component is the only reason
    // left for finding no camera.
    object.setActive(true);
    cam.setEnabled(false);
    EXPECT_EQ(Camera::main(engine.scene()), nullptr);
}
