#pragma once

#include <vector>

#include "platform/core/Object.h"

namespace platform {
class GameObject;
class Light;
class Scene;
class Transform;
}  // namespace platform

namespace loghaul::content {

class GameContent;

// The scene's light: the sun with the sky and fog settings, the night lamps along the roads, and
// the truck's headlights.
class Lights {
  public:
    // "Environment": the render settings (ambient, sky, fog) and the "Sun".
    static platform::GameObject& buildEnvironment(platform::Scene& scene,
                                                  platform::Transform* parent = nullptr);
    // "LampPosts" (always drawn) and the group "NightLights" with a warm light on each post,
    // hidden: the day and night rule shows it at night. Returns the group.
    static platform::GameObject& buildNightLamps(platform::Scene& scene, GameContent& content,
                                                 platform::Transform* parent = nullptr);
    // Two spot lights with lens flares at the front of the cab, off until the headlight control
    // turns them on. `frontZ` and `height` place them in the car's space.
    static std::vector<platform::Ref<platform::Light>> buildHeadlights(platform::Scene& scene,
                                                                       platform::Transform& car, float frontZ,
                                                                       float height, float halfWidth);
    // The sun's intensity by day (the day and night rule dims it at night).
    static constexpr float kSunIntensity = 1.0f;
};

}  // namespace loghaul::content
