#pragma once

#include <memory>

#include "platform/graphics/Mesh.h"

namespace platform {
class GameObject;
class Scene;
class Transform;
}  // namespace platform

namespace loghaul::content {

class GameContent;
struct TreeSpot;

// The forest. Trees beside the roads are scene objects of their own that the truck can knock
// down (a parent "TreeN" holding a "Trunk" whose collider is tagged "Tree" and a "Crown"); all the
// others are drawn from a few batched meshes, one per square of the map. Trees in winching reach
// of a road get a trunk collider tagged "RopeTree" (a winch anchor); those deeper in the woods
// share one collider object per square.
class ForestBuilder {
  public:
    // Horizontal distances from the nearest road's centreline.
    static constexpr float kBreakableReach = 15.0f;
    static constexpr float kRopeReach = 45.0f;
    static constexpr float kBatchSquare = 128.0f;  // metres

    static platform::GameObject& build(platform::Scene& scene, GameContent& content,
                                       platform::Transform* parent = nullptr);

    // Height of a tree of this kind at scale 1, and its trunk's radius.
    static float treeHeight(int kind);
    static float trunkRadius(int kind);
    // The model of a tree of one kind, foot at the origin, in two parts (for the breakable ones).
    static std::shared_ptr<platform::Mesh> trunkMesh(int kind);
    static std::shared_ptr<platform::Mesh> crownMesh(int kind);
};

}  // namespace loghaul::content
