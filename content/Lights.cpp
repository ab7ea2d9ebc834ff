/*
 * Builds the level's lighting in three independent steps that share no state beyond the scene. The
 * environment step fills in the render settings and the sun, then hands both to Daylight together
 * with the day colours. The lamp step walks the map's lamps once and gathers the visible posts
 * into one mesh, while each lamp gets its own collider and its own light. The light objects sit in
 * a separate group from the posts, so the lights can be switched as one while posts and colliders
 * stay.
 */
#include "content/Lights.h"

#include <string>

#include "content/ContentNames.h"
#include "content/Daylight.h"
#include "content/GameContent.h"
#include "content/MeshBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/LensFlare.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/RenderSettings.h"
#include "platform/physics/CylinderCollider.h"

namespace loghaul::content {

using namespace platform;

GameObject& Lights::buildEnvironment(Scene& scene, Transform* parent) {
    GameObject& env = scene.create("Environment", parent);
    auto& rs = env.addComponent<RenderSettings>();
    rs.ambient = {0.42f, 0.45f, 0.50f};
    rs.sky.zenith = {0.24f, 0.45f, 0.80f};
    rs.sky.horizon = {0.70f, 0.80f, 0.88f};
    rs.sky.ground = {0.30f, 0.34f, 0.30f};
    rs.fog.mode = FogMode::Linear;
    rs.fog.colour = {0.68f, 0.77f, 0.84f};
    // Linear fog between these two distances: none up to 140, half at 520, full from 900 on.
    rs.fog.start = 140;
    rs.fog.end = 900;

    GameObject& sun = scene.create(names::Sun, &env.transform());
    // Late morning light from the south-east, high enough to light the valleys.
    sun.transform().setEulerAngles({48, -35, 0});
    auto& light = sun.addComponent<Light>(LightType::Directional);
    light.colour = {1.0f, 0.95f, 0.85f};
    light.intensity = kSunIntensity;

    auto& daylight = env.addComponent<Daylight>();
    daylight.sun = light;
    daylight.settings = rs;
    // Read from rs, so these lines must follow the settings above: they give Daylight the very
    // colours the scene starts with.
    daylight.dayAmbient = rs.ambient;
    daylight.dayFog = rs.fog.colour;
    daylight.daySky = rs.sky;
    daylight.nightSky = {{0.02f, 0.03f, 0.07f}, {0.05f, 0.06f, 0.10f}, {0.03f, 0.03f, 0.04f}};
    return env;
}

GameObject& Lights::buildNightLamps(Scene& scene, GameContent& content, Transform* parent) {
    const MapLayout& map = content.map();
    GameObject& posts = scene.create("LampPosts", parent);
    GameObject& group = scene.create(names::NightLights, parent);
    MeshBuilder b;
    const glm::vec4 steel(0.30f, 0.31f, 0.33f, 1), glass(1.0f, 0.92f, 0.70f, 1);
    int n = 0;
    for (const Lamp& lamp : map.lamps()) {
        const glm::vec3 dir = forwardFromYaw(lamp.yawDegrees);
        // The lamp head hangs 1.4 out from the post along its yaw. For a lamp of height 6 it is 6
        // up, while the pole is drawn to 6.2, a little past the arm.
        const glm::vec3 head = lamp.position + glm::vec3(0, lamp.height, 0) + dir * 1.4f;
        const glm::mat4 at = MeshBuilder::place(lamp.position, glm::vec3(0, lamp.yawDegrees, 0));
        b.cylinder(at, 0.09f, lamp.height + 0.2f, 6, steel);
        // The arm is 1.5 long and centred 0.7 out, so it runs from 0.05 behind the post's axis to
        // 1.45, just past the head's centre.
        b.box(MeshBuilder::place(lamp.position + glm::vec3(0, lamp.height, 0) + dir * 0.7f,
                                 glm::vec3(0, lamp.yawDegrees, 0)),
              {0.1f, 0.1f, 1.5f}, steel);
        b.box(MeshBuilder::place(head - glm::vec3(0, 0.1f, 0), glm::vec3(0, lamp.yawDegrees, 0)),
              {0.35f, 0.12f, 0.5f}, glass);

        // A post the truck hits rather than drives through.
        GameObject& post = scene.create("LampPost" + std::to_string(++n), &posts.transform());
        post.layer = layers::Buildings;
        post.transform().setPosition(lamp.position);
        auto& col = post.addComponent<CylinderCollider>();
        col.setRadius(0.15f);
        col.setHeight(lamp.height);
        // The centre is raised by half the height so that the collider stands on the lamp's foot:
        // height 6 gives a centre at 3 and a span from 0 to 6.
        col.setCenter({0, lamp.height / 2, 0});

        // Takes the number its post was just given, so "Lamp3" belongs to "LampPost3".
        GameObject& l = scene.create("Lamp" + std::to_string(n), &group.transform());
        l.transform().setPosition(head - glm::vec3(0, 0.3f, 0));
        l.transform().setEulerAngles({90, 0, 0});
        auto& light = l.addComponent<Light>(LightType::Point);
        light.colour = {1.0f, 0.78f, 0.45f};
        light.intensity = 2.2f;
        light.range = 22;
    }
    posts.addComponent<MeshRenderer>(b.build("LampPosts"));
    group.setActive(false);
    return group;
}

std::vector<Ref<Light>> Lights::buildHeadlights(Scene& scene, Transform& car, float frontZ, float height,
                                                float halfWidth) {
    std::vector<Ref<Light>> out;
    for (int side = 0; side < 2; ++side) {
        GameObject& o = scene.create(side == 0 ? "HeadlightLeft" : "HeadlightRight", &car);
        // Side 0 is the left lamp at negative x: a halfWidth of 0.8 puts the pair at -0.8 and 0.8.
        // The returned list keeps this order, left first.
        o.transform().setLocalPosition({side == 0 ? -halfWidth : halfWidth, height, frontZ});
        // Aimed a little down the road.
        o.transform().setLocalEulerAngles({6, 0, 0});
        auto& light = o.addComponent<Light>(LightType::Spot);
        light.colour = {1.0f, 0.96f, 0.86f};
        light.range = 30;
        light.intensity = 3;
        light.spotAngle = 60;
        light.setEnabled(false);
        auto& flare = o.addComponent<LensFlare>();
        flare.brightness = 0.4f;
        // The flare is switched apart from its light and is not in the returned list, but it sits
        // on the same object as the light.
        flare.setEnabled(false);
        out.emplace_back(light);
    }
    return out;
}

}  // namespace loghaul::content
