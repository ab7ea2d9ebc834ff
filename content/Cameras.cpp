#include "content/Cameras.h"

#include "content/ContentNames.h"
#include "content/GameContent.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Camera.h"
#include "platform/math/Angles.h"
#include "platform/vehicle/VehicleCameraRig.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::content {

using namespace platform;

namespace {

Camera& addCamera(GameObject& o) {
    o.tag = tags::MainCamera;
    auto& cam = o.addComponent<Camera>();
    cam.farClip = Cameras::kFarClip;
    cam.nearClip = 0.3f;
    // The night background (the day and night rule switches to it from the sky).
    cam.backgroundColour = {0.03f, 0.04f, 0.08f, 1};
    o.addComponent<AudioListener>();
    return cam;
}

}  // namespace

Camera& Cameras::buildMenuCamera(Scene& scene, GameContent& content, Transform* parent) {
    GameObject& o = scene.create(names::MenuCamera, parent);
    const SpawnPoint& depot = content.map().spawnPoints().front();
    // Up on the hillside, looking over the depot yard where the truck waits.
    const glm::vec3 look = depot.position + glm::vec3(0, 2, 0);
    const glm::vec3 back = -forwardFromYaw(depot.yawDegrees + 35);
    glm::vec3 eye = look + back * 26.0f;
    eye.y = std::max(eye.y, content.map().groundHeight(eye.x, eye.z)) + 9.0f;
    // Aim left of and above the truck, so it stands in the lower right, clear of the menu's buttons.
    const glm::vec3 dir = glm::normalize(look - eye);
    const glm::vec3 right = glm::normalize(glm::vec3(dir.z, 0, -dir.x));
    const glm::vec3 aim = look - right * 9.0f + glm::vec3(0, 3.5f, 0);
    o.transform().setPositionAndRotation(eye, angles::lookRotation(glm::normalize(aim - eye)));
    Camera& cam = addCamera(o);
    cam.fieldOfView = 50;
    o.setActive(false);
    return cam;
}

Camera& Cameras::buildGameCamera(Scene& scene, VehicleController& car, Transform* parent) {
    GameObject& o = scene.create(names::GameCamera, parent);
    Camera& cam = addCamera(o);
    cam.fieldOfView = 60;
    auto& rig = o.addComponent<VehicleCameraRig>();
    rig.target = &car.gameObject();
    // Views from the car's origin, which sits at the bottom of its wheels: behind and above the
    // trailer, far and high over the whole rig (the way ahead), and from the bonnet, just ahead of
    // the cab's glass.
    rig.views = {VehicleCameraRig::View{{1.2f, 7, -19}, {0, 2.5f, 8}, 60},
                 VehicleCameraRig::View{{0, 14, -30}, {0, 1.5f, 14}, 55},
                 VehicleCameraRig::View{{0, 2.85f, 3.7f}, {0, 2.4f, 25}, 70, true}};
    rig.obstacleLayers = layers::bit(layers::Ground) | layers::bit(layers::Trees) |
                         layers::bit(layers::Buildings) | layers::bit(layers::Crowns);
    rig.pivotHeight = 3;
    rig.followRate = 5;
    car.cameraRig = &rig;
    return cam;
}

VehicleCameraRig::View Cameras::craneView() {
    return VehicleCameraRig::View{{0, 5.5f, 2}, {0, -1.5f, -9.5f}, 65};
}

}  // namespace loghaul::content
