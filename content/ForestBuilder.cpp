#include "content/ForestBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <tuple>

#include <glm/common.hpp>

#include "content/ContentNames.h"
#include "content/GameContent.h"
#include "content/MeshBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace loghaul::content {

using namespace platform;

namespace {

const glm::vec4 kBark(0.36f, 0.25f, 0.16f, 1), kBirchBark(0.86f, 0.85f, 0.80f, 1);
const glm::vec4 kSpruce(0.13f, 0.30f, 0.15f, 1), kPine(0.20f, 0.36f, 0.16f, 1),
    kBirch(0.42f, 0.58f, 0.22f, 1);

void addTrunk(MeshBuilder& b, const glm::mat4& at, int kind, int sides = 5) {
    const float h = ForestBuilder::treeHeight(kind);
    const float r = ForestBuilder::trunkRadius(kind);
    const float length = kind == 0 ? 0.35f * h : (kind == 1 ? 0.75f * h : 0.7f * h);
    b.frustum(at, r, r * 0.6f, length, sides, kind == 2 ? kBirchBark : kBark, false);
}

void addCrown(MeshBuilder& b, const glm::mat4& at, int kind, float shade) {
    const float h = ForestBuilder::treeHeight(kind);
    const glm::vec4 tone(shade, shade, shade, 1);
    if (kind == 0) {
        // Three stacked cones, narrowing to the tip.
        const float widths[3] = {0.30f, 0.24f, 0.17f};
        const float bases[3] = {0.18f, 0.42f, 0.63f};
        const float heights[3] = {0.42f, 0.36f, 0.37f};
        for (int k = 0; k < 3; ++k)
            b.frustum(at * MeshBuilder::place({0, bases[k] * h, 0}), widths[k] * h, 0, heights[k] * h, 7,
                      kSpruce * tone, false);
    } else if (kind == 1) {
        // A flat umbrella crown high on a bare trunk.
        b.frustum(at * MeshBuilder::place({0, 0.66f * h, 0}), 0.1f * h, 0.21f * h, 0.12f * h, 7,
                  kPine * tone);
        b.frustum(at * MeshBuilder::place({0, 0.78f * h, 0}), 0.21f * h, 0, 0.22f * h, 7,
                  glm::vec4(glm::vec3(kPine) * shade * 1.1f, 1), false);
    } else {
        b.ball(at * MeshBuilder::place({0, 0.62f * h, 0}, glm::vec3(0), {0.22f * h, 0.3f * h, 0.22f * h}), 1,
               kBirch * tone);
    }
}

// The same tree for far views, its cones of `sides` sides: the fog and the distance hide the
// rest. A coarse one keeps only the crown's outline.
void addFarTree(MeshBuilder& b, const glm::mat4& at, int kind, int sides, bool coarse) {
    const float h = ForestBuilder::treeHeight(kind);
    if (kind != 0 || !coarse) addTrunk(b, at, kind, coarse ? 3 : 4);
    if (kind == 0) {
        if (coarse) {
            b.frustum(at * MeshBuilder::place({0, 0.18f * h, 0}), 0.30f * h, 0, 0.82f * h, sides, kSpruce,
                      false);
            return;
        }
        const float widths[3] = {0.30f, 0.24f, 0.17f};
        const float bases[3] = {0.18f, 0.42f, 0.63f};
        const float heights[3] = {0.42f, 0.36f, 0.37f};
        for (int k = 0; k < 3; ++k)
            b.frustum(at * MeshBuilder::place({0, bases[k] * h, 0}), widths[k] * h, 0, heights[k] * h, sides,
                      kSpruce, false);
    } else if (kind == 1) {
        if (!coarse)
            b.frustum(at * MeshBuilder::place({0, 0.66f * h, 0}), 0.1f * h, 0.21f * h, 0.12f * h, sides,
                      kPine, false);
        b.frustum(at * MeshBuilder::place({0, 0.78f * h, 0}), 0.21f * h, 0, 0.22f * h, sides,
                  glm::vec4(glm::vec3(kPine) * 1.1f, 1), false);
    } else {
        b.frustum(at * MeshBuilder::place({0, 0.32f * h, 0}), 0.08f * h, 0.22f * h, 0.3f * h, sides, kBirch,
                  false);
        b.frustum(at * MeshBuilder::place({0, 0.62f * h, 0}), 0.22f * h, 0, 0.3f * h, sides, kBirch, false);
    }
}

// A steady pseudo-random shade per tree, so the batched forest is not one flat green.
float shadeOf(const TreeSpot& t) {
    const float v = std::sin(t.position.x * 12.9898f + t.position.z * 78.233f) * 43758.5453f;
    return 0.85f + 0.3f * (v - std::floor(v));
}

glm::mat4 treePlace(const TreeSpot& t) {
    return MeshBuilder::place(t.position, glm::vec3(0, t.yawDegrees, 0), glm::vec3(t.scale));
}

void addTrunkCollider(GameObject& o, const TreeSpot& t, const glm::vec3& centre) {
    auto& c = o.addComponent<CapsuleCollider>();
    const float r = ForestBuilder::trunkRadius(t.kind) * t.scale;
    const float h = ForestBuilder::treeHeight(t.kind) * t.scale * 0.6f;
    c.setRadius(r);
    c.setHeight(h);
    c.setCenter(centre + glm::vec3(0, h / 2, 0));
}

// The room a crown takes, as a round-capped column at scale 1: its radius, foot and length.
struct CrownRoom {
    float radius, foot, length;
};

CrownRoom crownRoom(int kind) {
    const float h = ForestBuilder::treeHeight(kind);
    if (kind == 0) return {0.24f * h, 0.18f * h, 0.82f * h};
    if (kind == 1) return {0.21f * h, 0.64f * h, 0.36f * h};
    return {0.22f * h, 0.32f * h, 0.6f * h};
}

// A crown's volume on its own object: a trigger on the crown layer, which touches nothing and is
// only there for the camera to keep out of.
void addCrownVolume(GameObject& o, int kind, float scale) {
    o.layer = layers::Crowns;
    const CrownRoom room = crownRoom(kind);
    auto& c = o.addComponent<CapsuleCollider>();
    c.setTrigger(true);
    c.setRadius(room.radius * scale);
    c.setHeight(room.length * scale);
    c.setCenter({0, (room.foot + room.length / 2) * scale, 0});
}

}  // namespace

float ForestBuilder::treeHeight(int kind) {
    return kind == 0 ? 11.0f : (kind == 1 ? 13.0f : 9.0f);
}

float ForestBuilder::trunkRadius(int kind) {
    return kind == 0 ? 0.24f : (kind == 1 ? 0.22f : 0.16f);
}

std::shared_ptr<Mesh> ForestBuilder::trunkMesh(int kind) {
    MeshBuilder b;
    addTrunk(b, glm::mat4(1), kind);
    return b.build("Trunk");
}

std::shared_ptr<Mesh> ForestBuilder::crownMesh(int kind) {
    MeshBuilder b;
    addCrown(b, glm::mat4(1), kind, 1.0f);
    return b.build("Crown");
}

namespace {

// Each position of a model once: a tree's corners land where its copy's vertices do.
std::vector<glm::vec3> distinctPositions(const Mesh& model) {
    std::vector<glm::vec3> v = model.vertices();
    const auto less = [](const glm::vec3& a, const glm::vec3& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    };
    std::sort(v.begin(), v.end(), less);
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// The box around a square's batch, from its trees' placed corners: the same product as
// MeshBuilder::mesh's for each vertex, so exactly the box of the mesh the square makes.
Bounds boxOf(const std::vector<TreeSpot>& trees, const std::array<std::vector<glm::vec3>, 3>& corners) {
    Bounds b;
    bool first = true;
    for (const TreeSpot& t : trees) {
        const glm::mat4 at = treePlace(t);
        for (const glm::vec3& c : corners[std::clamp(t.kind, 0, 2)]) {
            const glm::vec3 p(at * glm::vec4(c, 1));
            if (first) {
                b.min = b.max = p;
                first = false;
            }
            b.min = glm::min(b.min, p);
            b.max = glm::max(b.max, p);
        }
    }
    return b;
}

std::pair<int, int> squareOf(const TreeSpot& t) {
    return {static_cast<int>(std::floor(t.position.x / ForestBuilder::kBatchSquare)),
            static_cast<int>(std::floor(t.position.z / ForestBuilder::kBatchSquare))};
}

// The batched forest: every tree that is not an object of its own, one mesh per square, from
// the tree models of each kind (at scale 1, so each tree is a copy rather than a rebuild).
// Every call lists the same squares in the same order. Only the renderer reads these meshes, so
// each keeps just its bounds until it is drawn and is made again from its square's trees then:
// three versions of the whole forest would otherwise sit in memory beside their GPU copies.
GameContent::Meshes buildBatches(GameContent& content, const std::array<std::shared_ptr<Mesh>, 3>& models,
                                 const std::string& prefix) {
    const MapLayout& map = content.map();
    const std::vector<float>& roadDistance = content.treeRoadDistances();
    std::map<std::pair<int, int>, std::vector<TreeSpot>> squares;
    for (size_t ti = 0; ti < map.trees().size(); ++ti)
        if (roadDistance[ti] > ForestBuilder::kBreakableReach)
            squares[squareOf(map.trees()[ti])].push_back(map.trees()[ti]);
    std::array<std::vector<glm::vec3>, 3> corners;
    for (int k = 0; k < 3; ++k) corners[k] = distinctPositions(*models[k]);
    GameContent::Meshes out;
    for (auto& [key, trees] : squares) {
        const std::string name = prefix + std::to_string(key.first) + "_" + std::to_string(key.second);
        const Bounds box = boxOf(trees, corners);
        Mesh::Remake make = [models, trees = std::move(trees), name] {
            size_t n = 0;
            for (const TreeSpot& t : trees) n += models[std::clamp(t.kind, 0, 2)]->vertexCount();
            MeshBuilder b;
            b.reserve(n);
            for (const TreeSpot& t : trees)
                b.mesh(treePlace(t), *models[std::clamp(t.kind, 0, 2)], glm::vec4(glm::vec3(shadeOf(t)), 1));
            return b.take(name);
        };
        out.push_back(Mesh::madeWhenRead(name, box, std::move(make)));
    }
    return out;
}

std::array<std::shared_ptr<Mesh>, 3> treeModels() {
    std::array<std::shared_ptr<Mesh>, 3> models;
    for (int k = 0; k < 3; ++k) {
        MeshBuilder m;
        addTrunk(m, glm::mat4(1), k);
        addCrown(m, glm::mat4(1), k, 1.0f);
        models[k] = m.build("Tree");
    }
    return models;
}

std::array<std::shared_ptr<Mesh>, 3> farTreeModels(int sides, bool coarse) {
    std::array<std::shared_ptr<Mesh>, 3> models;
    for (int k = 0; k < 3; ++k) {
        MeshBuilder m;
        addFarTree(m, glm::mat4(1), k, sides, coarse);
        models[k] = m.build("FarTree");
    }
    return models;
}

// The batches' far views: from each distance (eye to the square's bounds), trees of fewer sides.
// From 300 m a crown is a three-sided cone: a tree there is a few pixels tall and its outline
// the same to within a pixel.
struct ForestLod {
    const char* key;
    int sides;
    bool coarse;
    float distance;
};
constexpr ForestLod kForestLods[] = {{"ForestBatchesMid", 5, false, 90.0f},
                                     {"ForestBatchesFar", 3, true, 300.0f}};

// The trees deep in the woods (past the rope's reach), one shape-only builder per square: `add`
// puts one tree's `perTree` corners (`perTreeVertices` of them distinct) into its square's
// builder. Reads only the map, so it may run beside the rest of the forest's build.
using DeepSquares = std::map<std::pair<int, int>, MeshBuilder>;
template <class Add>
DeepSquares fillDeepSquares(const MapLayout& map, const std::vector<float>& roadDistance, size_t perTree,
                            size_t perTreeVertices, Add add) {
    std::map<std::pair<int, int>, size_t> counts;
    for (size_t ti = 0; ti < map.trees().size(); ++ti)
        if (roadDistance[ti] > ForestBuilder::kRopeReach) ++counts[squareOf(map.trees()[ti])];
    DeepSquares squares;
    for (const auto& [key, n] : counts) {
        squares[key].shapeOnly();
        squares[key].reserve(n * perTreeVertices, n * perTree);
    }
    for (size_t ti = 0; ti < map.trees().size(); ++ti) {
        const TreeSpot& t = map.trees()[ti];
        if (roadDistance[ti] > ForestBuilder::kRopeReach) add(squares[squareOf(t)], t);
    }
    return squares;
}

// One mesh per square named `name` and the square, in the squares' order.
GameContent::Meshes takeDeepSquares(DeepSquares squares, const std::string& name) {
    GameContent::Meshes out;
    for (auto& [key, b] : squares) {
        // Frozen, so that their colliders read the triangles in place rather than copy them.
        out.push_back(b.take(name + std::to_string(key.first) + "_" + std::to_string(key.second)));
        out.back()->freeze();
    }
    return out;
}

// Six-sided frusta with both caps: 24 triangles, on 16 distinct points (the two rims, their
// seam twice, the caps' centres).
constexpr size_t kDeepTreeCorners = 6 * 4 * 3, kDeepTreeVertices = 2 * 7 + 2;

// The trunks deep in the woods as one static triangle mesh per square: a few thousand trees cost
// the physics a handful of objects.
DeepSquares fillDeepTrunks(const MapLayout& map, const std::vector<float>& roadDistance) {
    return fillDeepSquares(
        map, roadDistance, kDeepTreeCorners, kDeepTreeVertices, [](MeshBuilder& b, const TreeSpot& t) {
            const int kind = std::clamp(t.kind, 0, 2);
            b.frustum(MeshBuilder::place(t.position), ForestBuilder::trunkRadius(kind) * t.scale,
                      ForestBuilder::trunkRadius(kind) * t.scale,
                      ForestBuilder::treeHeight(kind) * t.scale * 0.6f, 6, glm::vec4(1));
        });
}

// The crowns deep in the woods, as rough tapering columns in one mesh per square (for the camera
// only).
DeepSquares fillDeepCrowns(const MapLayout& map, const std::vector<float>& roadDistance) {
    return fillDeepSquares(
        map, roadDistance, kDeepTreeCorners, kDeepTreeVertices, [](MeshBuilder& b, const TreeSpot& t) {
            const CrownRoom room = crownRoom(std::clamp(t.kind, 0, 2));
            b.frustum(MeshBuilder::place(t.position + glm::vec3(0, room.foot * t.scale, 0)),
                      room.radius * t.scale, room.radius * t.scale * 0.4f, room.length * t.scale, 6,
                      glm::vec4(1));
        });
}

}  // namespace

GameObject& ForestBuilder::build(Scene& scene, GameContent& content, Transform* parent) {
    const MapLayout& map = content.map();
    const std::vector<float>& roadDistance = content.treeRoadDistances();
    // The deep crowns' corners are worked out beside the rest of the forest; their meshes are
    // still made after the trunks' colliders, as one after the other would.
    std::future<DeepSquares> crowns;
    if (!content.isCached("DeepCrowns"))
        crowns = std::async(std::launch::async, fillDeepCrowns, std::cref(map), std::cref(roadDistance));
    GameObject& forest = scene.create("Forest", parent);
    GameObject& breakable = scene.create("BreakableTrees", &forest.transform());
    GameObject& rope = scene.create("RopeTrees", &forest.transform());
    GameObject& batches = scene.create("Batches", &forest.transform());

    const GameContent::Meshes& parts = content.cached("TreeParts", [] {
        GameContent::Meshes m;
        for (int k = 0; k < 3; ++k) {
            m.push_back(trunkMesh(k));
            m.push_back(crownMesh(k));
        }
        return m;
    });
    const GameContent::Meshes& full =
        content.cached("ForestBatches", [&] { return buildBatches(content, treeModels(), "Forest"); });
    std::vector<const GameContent::Meshes*> far;
    for (const ForestLod& lod : kForestLods)
        far.push_back(&content.cached(lod.key, [&] {
            return buildBatches(content, farTreeModels(lod.sides, lod.coarse), std::string(lod.key) + "_");
        }));
    for (size_t k = 0; k < full.size(); ++k) {
        GameObject& o = scene.create(full[k]->name(), &batches.transform());
        auto& r = o.addComponent<MeshRenderer>(full[k]);
        r.hiddenPastFog = true;
        r.backFacesHidden = true;
        for (size_t l = 0; l < far.size(); ++l)
            if (k < far[l]->size()) r.lods.push_back({(*far[l])[k], kForestLods[l].distance});
    }

    int breakableCount = 0, ropeCount = 0;
    for (size_t ti = 0; ti < map.trees().size(); ++ti) {
        const TreeSpot& t = map.trees()[ti];
        const float road = roadDistance[ti];
        const int kind = std::clamp(t.kind, 0, 2);
        if (road <= kBreakableReach) {
            GameObject& tree =
                scene.create("Tree" + std::to_string(++breakableCount), &breakable.transform());
            tree.transform().setPosition(t.position);
            tree.transform().setEulerAngles({0, t.yawDegrees, 0});
            tree.transform().setLocalScale(glm::vec3(t.scale));
            GameObject& trunk = scene.create("Trunk", &tree.transform());
            trunk.tag = tags::Tree;
            trunk.layer = layers::Trees;
            trunk.addComponent<MeshRenderer>(parts[2 * kind]);
            auto& c = trunk.addComponent<CapsuleCollider>();
            c.setRadius(trunkRadius(kind));
            c.setHeight(treeHeight(kind) * 0.6f);
            c.setCenter({0, treeHeight(kind) * 0.3f, 0});
            GameObject& crown = scene.create("Crown", &tree.transform());
            crown.addComponent<MeshRenderer>(parts[2 * kind + 1], glm::vec4(glm::vec3(shadeOf(t)), 1));
            addCrownVolume(crown, kind, 1);
        } else if (road <= kRopeReach) {
            GameObject& o = scene.create("RopeTree" + std::to_string(++ropeCount), &rope.transform());
            o.tag = tags::RopeTree;
            o.layer = layers::Trees;
            o.transform().setPosition(t.position);
            addTrunkCollider(o, t, glm::vec3(0));
            addCrownVolume(scene.create("Crown", &o.transform()), kind, t.scale);
        }
    }
    for (const auto& mesh : content.cached(
             "DeepTrunks", [&] { return takeDeepSquares(fillDeepTrunks(map, roadDistance), "Trunks"); })) {
        GameObject& o = scene.create("Deep" + mesh->name(), &forest.transform());
        o.layer = layers::Trees;
        o.addComponent<MeshCollider>().setMesh(mesh);
    }
    for (const auto& mesh : content.cached("DeepCrowns", [&] {
             return takeDeepSquares(crowns.valid() ? crowns.get() : fillDeepCrowns(map, roadDistance),
                                    "Crowns");
         })) {
        GameObject& o = scene.create("Deep" + mesh->name(), &forest.transform());
        o.layer = layers::Crowns;
        auto& c = o.addComponent<MeshCollider>();
        c.setMesh(mesh);
        c.setTrigger(true);
    }
    if (auto* physics = scene.engine().find<PhysicsWorld>())
        for (int layer = 0; layer < 32; ++layer) physics->ignoreLayerCollision(layers::Crowns, layer);
    else
        Log::error("ForestBuilder: no physics world to keep the crowns out of collisions");
    return forest;
}

}  // namespace loghaul::content
