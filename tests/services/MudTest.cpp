#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/ShippedGame.h"
#include "tests/services/MudReference.h"
#include "platform/core/Log.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/math/Angles.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "services/Deformable.h"
#include "services/Deformer.h"
#include "services/DirtTrigger.h"

using namespace loghaul;
using platform::GameObject;

namespace {

// The rules scene with the truck held still (kinematic), mud patches placed near it and wheels
// (Deformers) on objects of their own, so every distance is known exactly.
struct MudWorld {
    test::ShippedGame game{test::withLevels({test::ShippedLevel{}})};
    float dt = test::kShippedStep;

    MudWorld() {
        Deformable::_deformers.clear();
        game.run(0.5f);
        game.truckBody().setKinematic(true);
        // The truck's own wheels press mud too: off, so only the test's wheels count.
        for (auto& model : game.parts->truck.wheelModels) {
            model->getComponent<Deformer>()->setEnabled(false);
            ownWheels.push_back(model->getComponent<Deformer>());
        }
    }
    std::vector<Deformer*> ownWheels;
    ~MudWorld() { Deformable::_deformers.clear(); }
    platform::Scene& scene() { return game.scene(); }
    glm::vec3 car() { return game.truckGO->transform().position(); }
    // Whole-metre coordinates near the truck, so local and world positions convert exactly.
    glm::vec3 near(float dx = 0, float dz = 3) {
        const glm::vec3 c = glm::round(car());
        return {c.x + dx, c.y, c.z + dz};
    }

    // A whole-metre point about `metres` to the truck's right, on the first whole metre at least one
    // metre above the map's ground there (a patch lower than that would lie under the ground).
    glm::vec3 beside(float metres) {
        const platform::Transform& t = game.truckGO->transform();
        const glm::vec3 p = glm::round(t.position() + t.right() * metres);
        return {p.x, std::ceil(game.groundAt(p.x, p.z) + 1), p.z};
    }

    Deformer& wheel(const glm::vec3& world, float spacing = 0, bool listed = true) {
        GameObject& o = scene().create("Wheel");
        o.transform().setPosition(world);
        auto& d = o.addComponent<Deformer>();
        d.setSpacing(spacing);
        if (listed) Deformable::_deformers.emplace_back(&d);
        return d;
    }
    // A patch of the given local vertices (normals up, or none), one triangle per three vertices.
    Deformable& patch(const glm::vec3& at, const std::vector<glm::vec3>& verts, bool normals = true,
                      bool collider = false, std::vector<uint32_t> tris = {}) {
        auto mesh = std::make_shared<platform::Mesh>("Mud");
        mesh->setVertices(verts);
        if (normals) mesh->setNormals(std::vector<glm::vec3>(verts.size(), glm::vec3(0, 1, 0)));
        if (tris.empty())
            for (uint32_t k = 0; k + 2 < verts.size(); k += 3) tris.insert(tris.end(), {k, k + 1, k + 2});
        mesh->setTriangles(tris);
        GameObject& o = scene().create("MudPatch");
        o.transform().setPosition(at);
        o.addComponent<platform::MeshRenderer>(mesh);
        if (collider) o.addComponent<platform::MeshCollider>().setMesh(mesh);
        auto& d = o.addComponent<Deformable>();
        return d;
    }
    platform::Mesh& mesh(Deformable& d) { return *d._meshFilter->mesh; }
    void setAlpha(Deformable& d, float a) {
        for (glm::vec4& c : mesh(d).editColours()) c.a = a;
        mesh(d).markChanged();
    }
};

// A flat square grid of n x n vertices, `step` apart, centred on the origin, normals up.
// What the plain rule needs of a patch and of the deformers it sees this frame.
std::vector<test::MudWheel> wheelsOf(const Deformable& d) {
    std::vector<test::MudWheel> ws;
    for (size_t k = 0; k < Deformable::_deformers.size(); ++k) {
        const Deformer& def = *Deformable::_deformers[k];
        ws.push_back({d._localDeformerPosition[k], def.Spacing(), def.Transformed() && def.enabled()});
    }
    return ws;
}

test::MudParams paramsOf(const Deformable& d) {
    test::MudParams p;
    p.restore = d._restore;
    p.fixedNormalDir = d._fixedNormalDir;
    p.deformMagnifier = d._deformMagnifier;
    return p;
}

std::vector<glm::vec3> grid(int n, float step) {
    std::vector<glm::vec3> v;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            v.push_back({(c - (n - 1) / 2.0f) * step, 0, (r - (n - 1) / 2.0f) * step});
    return v;
}
std::vector<uint32_t> gridTriangles(int n) {
    std::vector<uint32_t> t;
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            const uint32_t a = r * n + c, b = a + 1, d = a + n, e = d + 1;
            t.insert(t.end(), {a, d, b, b, d, e});
        }
    return t;
}

}  // namespace

TEST(MudTest, OneFramePressesAndRecoversByDistance) {
    struct Case {
        float spacing;
        bool restore;
        float distance;  // from the wheel's centre
        float alpha;     // after one 0.02 s frame from 0.5
    };
    const Case cases[] = {
        {0, true, 0, 0.46f},    {0, true, 0.5f, 0.48f}, {0, true, 1, 0.5f},     {0, true, 2.5f, 0.56f},
        {0, true, 4, 0.62f},    {0, true, 4.01f, 0.5f}, {0, true, 6, 0.5f},     {0, false, 0, 0.46f},
        {0, false, 2.5f, 0.5f}, {0, false, 4, 0.5f},    {1, true, 0.5f, 0.44f}, {1, true, 5, 0.62f},
        {1, true, 5.01f, 0.5f}, {1, true, 0, 0.42f},
    };
    for (const Case& c : cases) {
        MudWorld w;
        const glm::vec3 at = w.near();
        w.wheel(at, c.spacing);
        Deformable& d = w.patch(at, {{c.distance, 0, 0}, {c.distance, 0, 0.001f}, {c.distance, 0.001f, 0}});
        d._restore = c.restore;
        w.game.frames(1);  // the first frame makes the working mesh
        w.setAlpha(d, 0.5f);
        for (glm::vec3& v : w.mesh(d).editVertices()) v = {c.distance, 0, 0};
        w.game.frames(1);
        const float a = w.mesh(d).colours()[0].a;
        EXPECT_NEAR(a, c.alpha, 1e-6f) << c.distance << " spacing " << c.spacing << " restore " << c.restore;
        // Pressed along the normal, inward, by the pressed share of the full depth.
        const glm::vec3 expected = glm::vec3(c.distance, 0, 0) + glm::vec3(0, -1, 0) * (1 - a);
        if (c.alpha != 0.5f || c.distance < 4.01f)
            EXPECT_NEAR(glm::distance(w.mesh(d).vertices()[0], expected), 0, 1e-6f) << c.distance;
        else
            EXPECT_EQ(w.mesh(d).vertices()[0], glm::vec3(c.distance, 0, 0)) << "untouched";
    }
}

TEST(MudTest, WorkingMeshStartsUntouchedAndRutsPersist) {
    MudWorld w;
    const glm::vec3 at = w.near();
    Deformer& wheel = w.wheel(at);
    Deformable& d = w.patch(at, grid(9, 0.5f), true, false, gridTriangles(9));
    platform::Mesh* source = d.getComponent<platform::MeshRenderer>()->mesh.get();
    w.game.frames(1);
    ASSERT_NE(d._mesh0.get(), source);
    EXPECT_EQ(d.getComponent<platform::MeshRenderer>()->mesh, d._mesh0);
    EXPECT_EQ(d._bColors.size(), 81u);
    for (const glm::vec4& c : d._bColors) EXPECT_EQ(c, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(d._bTriangles.size(), gridTriangles(9).size());

    // A wheel whose centre is half a unit under the surface presses the vertex below it fully
    // within a second: one unit down.
    wheel.transform().setPosition(at + glm::vec3(0, -0.5f, 0));
    w.game.run(1.2f);
    const int centre = 40;
    EXPECT_EQ(w.mesh(d).colours()[centre].a, 0);
    EXPECT_NEAR(w.mesh(d).vertices()[centre].y, -1, 1e-6f);
    // The wheel 2 units above the surface: the vertex, 3 away, recovers and rises, at
    // (distance - 1) x 2 per second: a += (2 - a) x 0.04 per frame.
    wheel.transform().setPosition(at + glm::vec3(0, 2, 0));
    w.game.frames(5);
    EXPECT_NEAR(w.mesh(d).colours()[centre].a, 0.36925f, 1e-4f);
    // Beyond 4 units every vertex keeps its state.
    wheel.transform().setPosition(at + glm::vec3(0, 20, 0));
    const std::vector<glm::vec4> before = w.mesh(d).colours();
    const uint64_t version = w.mesh(d).version();
    w.game.run(0.5f);
    EXPECT_EQ(w.mesh(d).colours(), before);
    EXPECT_EQ(w.mesh(d).version(), version);  // nothing changed, nothing written
}

TEST(MudTest, MeshBeyondTenMetresOfTheCarIsLeftAlone) {
    struct Case {
        float offset;
        bool pressed;
    };
    for (const Case c : {Case{10.5f, false}, Case{9.5f, true}}) {
        MudWorld w;
        const glm::vec3 at = w.car() + glm::vec3(c.offset, 0, 0);
        w.wheel(at);
        Deformable& d = w.patch(at, {{0, 0, 0}, {0.1f, 0, 0}, {0, 0, 0.1f}});
        w.game.run(0.2f);
        EXPECT_EQ(w.mesh(d).colours()[0].a < 1, c.pressed) << c.offset;
    }
}

TEST(MudTest, WithoutNormalsPushesAwayFromTheNearestWheel) {
    MudWorld w;
    const glm::vec3 at = w.near();
    w.wheel(at + glm::vec3(0, 0, 3));
    w.wheel(at);
    platform::Log::clear();
    Deformable& d = w.patch(at, {{0.3f, 0, 0}, {0, 0, 2.8f}, {3, 0, 3}}, false);
    w.game.run(2);
    EXPECT_EQ(platform::Log::count(Deformable::kMissingNormalsWarning), 1);
    EXPECT_TRUE(d._useDynamicNormal);
    const glm::vec3 v0 = w.mesh(d).vertices()[0];
    // Straight away from the wheel at the origin, until the wheel's distance is 1 (where pressing
    // turns into recovering): never more than the full depth.
    EXPECT_NEAR(v0.y, 0, 1e-6f);
    EXPECT_NEAR(v0.z, 0, 1e-6f);
    EXPECT_NEAR(v0.x, 1.0f, 0.02f);
    EXPECT_LE(v0.x - 0.3f, d._deformMagnifier);
    // The second vertex is nearest the first wheel, at (0, 0, 3): pushed toward -z.
    const glm::vec3 v1 = w.mesh(d).vertices()[1];
    EXPECT_NEAR(v1.x, 0, 1e-6f);
    EXPECT_NEAR(v1.z, 2.0f, 0.02f);
}

TEST(MudTest, GivenDynamicNormalIsAWorldDirection) {
    MudWorld w;
    const glm::vec3 at = w.near();
    w.wheel(at);
    Deformable& d = w.patch(at, {{0.2f, 0, 0}, {0, 0, 0.2f}, {0, 0.2f, 0}});
    d._useDynamicNormal = true;
    d._dynamicNormal = {0, 0, 1};
    d.transform().setRotation(platform::angles::fromEuler({0, 90, 0}));
    w.game.frames(1);
    w.game.frames(1);
    // The patch is turned by 90 degrees: world +z is its local -x.
    const float a = w.mesh(d).colours()[0].a;
    ASSERT_LT(a, 1);
    const glm::vec3 local = w.mesh(d).vertices()[0] - glm::vec3(0.2f, 0, 0);
    EXPECT_NEAR(local.x, -(1 - a), 1e-5f);
    EXPECT_NEAR(local.z, 0, 1e-5f);
    EXPECT_NEAR(d.dynNormal.x, -1, 1e-6f);
}

TEST(MudTest, ColliderFollowsTheRutsOnlyForRealMeshes) {
    MudWorld w;
    const glm::vec3 at = w.beside(6);
    w.wheel(at + glm::vec3(0, 0.2f, 0));
    Deformable& d = w.patch(at, grid(11, 0.4f), true, true, gridTriangles(11));
    w.game.frames(1);
    auto* collider = d.getComponent<platform::MeshCollider>();
    EXPECT_EQ(collider->mesh(), d._mesh0);
    platform::RaycastHit hit;
    ASSERT_TRUE(w.game.physics->raycast(at + glm::vec3(0.1f, 5, 0.1f), {0, -1, 0}, hit, 20));
    const float before = hit.point.y;
    w.game.run(1);
    ASSERT_TRUE(w.game.physics->raycast(at + glm::vec3(0.1f, 5, 0.1f), {0, -1, 0}, hit, 20));
    EXPECT_LT(hit.point.y, before - 0.3f);

    // Three indices: the mesh is deformed all the same.
    const glm::vec3 at2 = w.beside(-6);
    w.wheel(at2);
    Deformable& tiny = w.patch(at2, {{0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}}, true, true);
    w.game.run(0.2f);
    EXPECT_LT(w.mesh(tiny).colours()[0].a, 1);
    EXPECT_EQ(tiny.getComponent<platform::MeshCollider>()->mesh(), tiny._mesh0);
}

// The ruts' collider is refitted, not built again, and answers exactly as a collider built fresh
// from the pressed mesh: rays down onto the ruts hit the same points with the same normals, at the
// pressed height. (A ray exactly on an edge shared by two triangles may name either triangle: the
// refitted tree keeps its first layout, so it may meet the other one first.)
TEST(MudTest, RefittedRutsCollideLikeAFreshBuild) {
    MudWorld w;
    const glm::vec3 at = w.beside(6);
    Deformer& wheel = w.wheel(at + glm::vec3(0.3f, 0.2f, -0.2f));
    // Two far corners, out of the wheel's reach, set the tree's bounds: the ruts stay inside them,
    // so after the first refit only the leaves of the triangles they move are quantised again.
    std::vector<glm::vec3> surface = grid(11, 0.4f);
    surface.front().y = -1.5f;
    surface.back().y = 0.5f;
    Deformable& d = w.patch(at, surface, true, true, gridTriangles(11));
    w.game.frames(2);
    const int built = platform::MeshCollider::treesBuiltOnDemand();
    const int refitted = platform::MeshCollider::treesRefitted();
    const int inPart = platform::MeshCollider::treesRefittedInPart();
    // A wheel rolling across the patch, so the tree's boxes change shape and place.
    for (int k = 0; k < 40; ++k) {
        wheel.transform().setPosition(at + glm::vec3(-1.2f + 0.06f * k, 0.2f - 0.01f * k, 0.5f - 0.02f * k));
        w.game.frames(1);
    }
    EXPECT_EQ(platform::MeshCollider::treesBuiltOnDemand(), built) << "ruts rebuilt the tree";
    EXPECT_GT(platform::MeshCollider::treesRefitted(), refitted + 10);
    EXPECT_GT(platform::MeshCollider::treesRefittedInPart(), inPart + 5);

    // The fresh build: the pressed mesh as it is now, on a layer of its own at the same place.
    constexpr int kFreshLayer = 30;
    auto pressed = std::make_shared<platform::Mesh>(w.mesh(d));
    GameObject& fresh = w.scene().create("FreshRuts");
    fresh.layer = kFreshLayer;
    fresh.transform().setPosition(at);
    fresh.addComponent<platform::MeshCollider>().setMesh(pressed);
    const unsigned patchLayer = 1u << d.gameObject().layer;
    ASSERT_NE(d.gameObject().layer, kFreshLayer);
    int deep = 0;
    // Off the grid lines and the cells' diagonals.
    for (float x = -1.963f; x < 2.0f; x += 0.1f)
        for (float z = -1.929f; z < 2.0f; z += 0.1f) {
            const glm::vec3 from = at + glm::vec3(x, 5, z);
            platform::RaycastHit a, b;
            ASSERT_TRUE(w.game.physics->raycast(from, {0, -1, 0}, a, 20, patchLayer)) << x << " " << z;
            ASSERT_TRUE(w.game.physics->raycast(from, {0, -1, 0}, b, 20, 1u << kFreshLayer)) << x << " " << z;
            EXPECT_EQ(a.point, b.point) << x << " " << z;
            EXPECT_EQ(a.normal, b.normal) << x << " " << z;
            deep += a.point.y < at.y - 0.2f;
        }
    EXPECT_GT(deep, 20) << "the rays should find the pressed ruts";
    // Level rays under the old surface meet only the ruts' walls: boxes left at the old height
    // would let them through.
    int walls = 0;
    for (float z = -1.929f; z < 2.0f; z += 0.1f)
        for (float depth : {0.05f, 0.15f, 0.25f}) {
            const glm::vec3 from = at + glm::vec3(-2.5f, -depth, z);
            platform::RaycastHit a, b;
            const bool hitA = w.game.physics->raycast(from, {1, 0, 0}, a, 5, patchLayer);
            const bool hitB = w.game.physics->raycast(from, {1, 0, 0}, b, 5, 1u << kFreshLayer);
            ASSERT_EQ(hitA, hitB) << z << " " << depth;
            if (!hitA) continue;
            EXPECT_EQ(a.point, b.point) << z << " " << depth;
            EXPECT_EQ(a.normal, b.normal) << z << " " << depth;
            ++walls;
        }
    EXPECT_GT(walls, 5) << "the level rays should meet the ruts' walls";
}

TEST(MudTest, StillWheelPressesNothingWhenOnlyMovingOnesCount) {
    MudWorld w;
    const glm::vec3 at = w.near();
    Deformer& wheel = w.wheel(at);
    wheel._ignoreTransformed = false;
    Deformable& d = w.patch(at, {{0, 0, 0}, {0.1f, 0, 0}, {0, 0, 0.1f}});
    w.game.frames(3);  // the wheel's first frame counts as a move
    w.setAlpha(d, 1);
    w.game.frames(5);
    EXPECT_EQ(w.mesh(d).colours()[0].a, 1);
    EXPECT_FALSE(wheel.Transformed());
    for (int k = 0; k < 5; ++k) {
        wheel.transform().setPosition(at + glm::vec3(0, 0.001f * static_cast<float>(k + 1), 0));
        w.game.frames(1);
    }
    EXPECT_LT(w.mesh(d).colours()[0].a, 0.85f);
    // A disabled wheel never counts.
    wheel._ignoreTransformed = true;
    wheel.setEnabled(false);
    w.setAlpha(d, 1);
    w.game.frames(3);
    EXPECT_EQ(w.mesh(d).colours()[0].a, 1);
}

TEST(MudTest, FirstPatchFillsTheDeformerListFromTheCar) {
    MudWorld w;
    GameObject& truck = *w.game.truckGO;
    auto& a = w.scene().create("WheelA", &truck.transform()).addComponent<Deformer>();
    GameObject& hidden = w.scene().create("WheelHidden", &truck.transform());
    hidden.addComponent<Deformer>();
    hidden.setActive(false);
    auto& b = w.scene().create("WheelB", &truck.transform()).addComponent<Deformer>();
    // The map's patches filled the list when they started; empty again, the test's patch is the
    // first to start.
    Deformable::_deformers.clear();
    w.patch(w.near(), {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    w.game.frames(1);
    // The truck's wheels first (in the order they were made), then the test's, but the hidden one.
    const size_t own = w.ownWheels.size();
    ASSERT_EQ(Deformable::_deformers.size(), own + 2);
    for (size_t k = 0; k < own; ++k) EXPECT_EQ(Deformable::_deformers[k].get(), w.ownWheels[k]);
    EXPECT_EQ(Deformable::_deformers[own].get(), &a);
    EXPECT_EQ(Deformable::_deformers[own + 1].get(), &b);

    // A stale list (its first entry gone) is rebuilt by the next patch's first frame.
    Deformable::_deformers.front() = nullptr;
    w.scene().destroyNow(a.gameObject());
    w.patch(w.near(), {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    w.game.frames(1);
    ASSERT_EQ(Deformable::_deformers.size(), own + 1);
    EXPECT_EQ(Deformable::_deformers[own].get(), &b);
}

TEST(MudTest, WheelSprayFollowsTheRain) {
    MudWorld w;
    Deformer& wheel = w.wheel(w.near(), 0, false);
    auto& dirt = wheel.gameObject().addComponent<platform::ParticleEmitter>();
    wheel.dirt = &dirt;
    w.game.gm->rain = false;
    dirt.play();
    w.game.frames(1);
    EXPECT_FALSE(dirt.isPlaying());
    EXPECT_FALSE(wheel.isParticlePlay);
    w.game.gm->rain = true;
    std::vector<bool> playing;
    for (int k = 0; k < 4; ++k) {
        w.game.frames(1);
        playing.push_back(dirt.isPlaying());
    }
    EXPECT_EQ(playing, (std::vector<bool>{true, false, true, false}));
}

TEST(MudTest, DirtTriggerSetsTheMudFlagAndStartsTheWheelSpray) {
    MudWorld w;
    GameMaster& gm = *w.game.gm;
    // The car's Player-tagged collider carries a Deformer with a spray; the Deformer is switched
    // off so its own per-frame spray rule stays out of the way.
    auto& deformer = w.game.truckGO->addComponent<Deformer>();
    auto& dirt = w.game.truckGO->addComponent<platform::ParticleEmitter>();
    dirt.playOnAwake = false;
    dirt.stop();
    deformer.dirt = &dirt;
    deformer.setEnabled(false);

    GameObject& zone = w.scene().create("MudZone");
    auto& box = zone.addComponent<platform::BoxCollider>();
    box.setSize({12, 6, 14});
    box.setTrigger(true);
    zone.addComponent<DirtTrigger>();
    zone.transform().setPosition(w.car() + glm::vec3(100, 0, 0));
    w.game.frames(2);
    gm.inDirt = false;

    // A log in the zone is not the car.
    GameObject& log = w.game.dropLog(zone.transform().position() + glm::vec3(0, 1, 0));
    w.game.frames(3);
    EXPECT_FALSE(gm.inDirt);
    w.scene().destroy(log);
    w.game.frames(2);

    w.game.truckBody().setKinematic(false);
    zone.transform().setPosition(w.car());
    w.game.frames(1);
    EXPECT_TRUE(gm.inDirt);
    EXPECT_TRUE(dirt.isPlaying());
    gm.inDirt = false;  // staying sets it again
    w.game.frames(1);
    EXPECT_TRUE(gm.inDirt);
    zone.transform().setPosition(w.car() + glm::vec3(100, 0, 0));
    w.game.frames(2);
    EXPECT_FALSE(gm.inDirt);
}

// The game's pass against the plain rule, bit for bit: random patches with 8 wheels (some far,
// some not counting, one negative spacing, two on the same spot), both variants, many frames.
TEST(MudTest, PassMatchesThePlainRuleExactly) {
    MudWorld w;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    const float dt = w.dt;
    for (int round = 0; round < 6; ++round) {
        const bool dynamic = round % 2 == 1;
        Deformable::_deformers.clear();
        std::vector<test::MudWheel> wheels;
        const glm::vec3 at = w.car() + glm::vec3(60, 0, 60);  // out of the car's reach: no own pass
        for (int k = 0; k < 8; ++k) {
            glm::vec3 p = at + glm::vec3(u(rng) * 6, u(rng) * 0.5f, u(rng) * 6);
            if (k == 7) p = w.scene().objects().back()->transform().position();  // ties the previous
            const float spacing = k == 2 ? -0.4f : 0.5f + 0.1f * static_cast<float>(std::min(k, 6));
            Deformer& d = w.wheel(k == 5 ? at + glm::vec3(40, 0, 0) : p, spacing);
            if (k == 3) d._ignoreTransformed = false;  // stands still: does not count
        }
        const int n = 700 + 333 * round;
        std::vector<glm::vec3> verts;
        for (int k = 0; k < n; ++k) verts.push_back({u(rng) * 9, u(rng) * 0.3f, u(rng) * 9});
        Deformable& d = w.patch(at, verts, !dynamic);
        d._restore = round < 4;
        d._fixedNormalDir = round == 2 ? -3.0f : -1.0f;
        d._deformMagnifier = 0.7f;
        d._effectRange = 1.3f;
        if (round == 5) d._dynamicNormal = {0.3f, -1, 0.2f};
        w.game.frames(3);  // first frames; the wheels have stood still since
        d.transform().setRotation(platform::angles::fromEuler({0, 17.0f * round, 0}));

        std::vector<glm::vec3> vA = w.mesh(d).vertices(), vB = vA;
        std::vector<glm::vec4> cA = w.mesh(d).colours(), cB = cA;
        for (glm::vec4& c : cA) c.a = 0.5f + 0.5f * u(rng);
        cB = cA;
        const std::vector<glm::vec3> normals(n, glm::normalize(glm::vec3(0.1f, 1, -0.2f)));
        for (int frame = 0; frame < 12; ++frame) {
            const bool changedA =
                dynamic ? d.DeformByDynamicNormal(vA, cA) : d.DisplaceByMeshNormal(vA, normals, cA);
            const std::vector<test::MudWheel> ws = wheelsOf(d);
            test::MudParams p = paramsOf(d);
            p.effectRange = d._effectRange;
            p.dynamicNormalLocal = d.transform().inverseTransformDirection(d._dynamicNormal);
            p.dynamicNormalZero = d._dynamicNormal == glm::vec3(0);
            const float frameDt = w.scene().engine().time().deltaTime;
            ASSERT_EQ(frameDt, dt);
            const test::MudOutcome ref =
                test::mudReference(vB, dynamic ? nullptr : &normals, cB, d._bVertices, ws, p, frameDt);
            ASSERT_EQ(changedA, ref.modified) << round;
            ASSERT_EQ(std::memcmp(vA.data(), vB.data(), vA.size() * sizeof(glm::vec3)), 0)
                << round << " " << frame;
            ASSERT_EQ(std::memcmp(cA.data(), cB.data(), cA.size() * sizeof(glm::vec4)), 0)
                << round << " " << frame;
            EXPECT_EQ(d.minDist, ref.minDist);
            EXPECT_EQ(d.vtxDist, ref.vtxDist);
            EXPECT_EQ(d.remapDist, ref.remapDist);
            if (dynamic) {
                EXPECT_EQ(d.closestDeformer, ref.closestDeformer);
            }
            // The wheels wander a little between frames.
            for (auto& ref2 : Deformable::_deformers)
                ref2->transform().translate({u(rng) * 0.3f, 0, u(rng) * 0.3f}, true);
        }
        int pressed = 0;
        for (const glm::vec4& c : cA) pressed += c.a < 0.5f;
        EXPECT_GT(pressed, n / 20) << "the wheels reached some vertices";
        w.scene().destroyNow(d.gameObject());
    }
}

// The game's own frames against the plain rule, bit for bit: the pass keeps its lanes from frame
// to frame, so the test also changes the mesh between frames (as a player never sees, but other
// code may) and the rule's settings. Vertices lie exactly at a wheel's reach, under several
// wheels at once (two on one spot), and are pressed to the full depth and recovered to none.
TEST(MudTest, FramesMatchThePlainRuleExactly) {
    for (const bool dynamic : {false, true}) {
        MudWorld w;
        const glm::vec3 at = w.near(0, 4);
        Deformer& w0 = w.wheel(at + glm::vec3(0, -0.5f, 0), 0.5f);
        w.wheel(at + glm::vec3(0, -0.5f, 0), 0.5f);  // the same spot: the earlier wheel wins ties
        w.wheel(at + glm::vec3(2, 0, 0));
        Deformer& w3 = w.wheel(at + glm::vec3(-2, 0, 1), -0.5f);
        std::vector<glm::vec3> verts = grid(23, 0.25f);  // two whole chunks and part of a third
        // At exactly the reach (4 from a wheel of spacing 0, 4.5 from one of 0.5), just beyond it,
        // and a last chunk that only they fill.
        const std::vector<glm::vec3> edge = {{6, 0, 0},     {0, 0, 4.5f}, {6.0001f, 0, 0}, {0, 0, -4.5f},
                                             {-6, 0, 1},    {2, 0, -4},   {2, 4, 0},       {0, -5, 0},
                                             {2, 0, 4.01f}, {-5.5f, 0, 1}};
        verts.insert(verts.end(), edge.begin(), edge.end());
        while (verts.size() % mud::kChunk != 12) verts.push_back({40, 0, 40});
        const std::size_t beyond = verts.size() + 2;
        verts.insert(verts.end(), edge.begin(), edge.end());
        verts.push_back({6, 0, 0});
        verts.push_back({2, 0, -4});
        Deformable& d = w.patch(at, verts, !dynamic);
        d._deformMagnifier = 0.7f;
        w.game.frames(1);  // the first frame makes the working mesh
        ASSERT_EQ(d._useDynamicNormal, dynamic);

        int reachedEdge = 0, fullyPressed = 0, recovered = 0;
        for (int frame = 0; frame < 60; ++frame) {
            platform::Mesh& m = w.mesh(d);
            if (frame == 15) w.setAlpha(d, 0.3f);  // changed by someone else: the pass must see it
            if (frame == 30) d._restore = false;
            if (frame == 40) d._fixedNormalDir = -3;
            if (frame == 45) w0.transform().setPosition(at + glm::vec3(0, 3, 0));  // lifted: recovery
            if (frame % 7 == 3) w3.transform().translate({0, 0, 0.25f}, true);
            std::vector<glm::vec3> refVerts = m.vertices();
            std::vector<glm::vec4> refColours = m.colours();
            const uint64_t version = m.version();
            w.game.frames(1);

            const std::vector<test::MudWheel> ws = wheelsOf(d);
            test::MudParams p = paramsOf(d);
            const test::MudOutcome ref = test::mudReference(refVerts, dynamic ? nullptr : &m.normals(),
                                                            refColours, d._bVertices, ws, p, w.dt);
            ASSERT_EQ(std::memcmp(refVerts.data(), m.vertices().data(), refVerts.size() * sizeof(glm::vec3)),
                      0)
                << dynamic << " " << frame;
            ASSERT_EQ(
                std::memcmp(refColours.data(), m.colours().data(), refColours.size() * sizeof(glm::vec4)), 0)
                << dynamic << " " << frame;
            EXPECT_EQ(m.version() != version, ref.modified) << frame;
            EXPECT_EQ(d.minDist, ref.minDist) << frame;
            EXPECT_EQ(d.vtxDist, ref.vtxDist) << frame;
            EXPECT_EQ(d.remapDist, ref.remapDist) << frame;
            if (dynamic) {
                EXPECT_EQ(d.closestDeformer, ref.closestDeformer) << frame;
            }
            if (frame == 15) {
                // Recovering from the alpha set before the frame: reached exactly at the reach,
                // left alone just beyond it.
                const std::size_t last = verts.size() - 1;
                EXPECT_GT(m.colours()[last - 1].a, 0.3f);
                EXPECT_EQ(m.colours()[beyond].a, 0.3f);
                reachedEdge = 1;
            }
            for (const glm::vec4& c : m.colours()) fullyPressed += c.a == 0, recovered += c.a == 1;
        }
        EXPECT_EQ(reachedEdge, 1);
        EXPECT_GT(fullyPressed, 0) << "the full depth is reached";
        EXPECT_GT(recovered, 0);
    }
}
