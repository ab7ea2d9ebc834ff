#pragma once

#include <vector>

namespace platform {
class GameObject;
class Scene;
class Transform;
}  // namespace platform

namespace loghaul::content {

class GameContent;
struct MudPatch;

// The ground of the map: the terrain drawn in chunks on one heightfield collider, a plain of
// forest floor beyond the map's rim for the horizon, and the soft mud patches the wheels press.
class TerrainBuilder {
  public:
    // "Terrain": the drawn chunks and the collider; returns it.
    static platform::GameObject& build(platform::Scene& scene, GameContent& content,
                                       platform::Transform* parent = nullptr);
    // "Mud": one "MudPatchN" per patch, each a pressable mesh with its mesh collider and a
    // "MudZone" trigger volume over it.
    static platform::GameObject& buildMud(platform::Scene& scene, GameContent& content,
                                          platform::Transform* parent = nullptr);
    // Cells per metre of the mud meshes.
    static constexpr float kMudCell = 0.5f;
};

}  // namespace loghaul::content
