#pragma once

#include "platform/core/Scene.h"

namespace loghaul::content {

// The load templates: every part of a load is tagged "Cargo" on the cargo layer and is a rigid
// body of its own. Loads are laid out in the load bed's space, whose X runs along the bed.
class Prefabs {
  public:
    static constexpr float kLogLength = 3.8f;
    static constexpr float kLogRadius = 0.18f;
    static constexpr float kLogMass = 220.0f;
    static constexpr float kBarrelRadius = 0.3f;
    static constexpr float kBarrelHeight = 0.9f;
    static constexpr float kBarrelMass = 160.0f;

    // A career log load: logs stacked four, three and two across the bed.
    static platform::Prefab logLoad();
    // A career barrel load: three rows of four barrels standing on the bed.
    static platform::Prefab barrelLoad();
    // One log, as the freeride spawn points lay them out (along its local X).
    static platform::Prefab freerideLog();

    // One log at a local place under `parent` (used by the templates above).
    static platform::GameObject& makeLog(platform::Scene& scene, platform::Transform* parent,
                                         const glm::vec3& at, const std::string& name = "Log");
    static int logsInLoad() { return 9; }
};

}  // namespace loghaul::content
