/*
 * Builds small scenes of colliders in code, sends rays, box and sphere sweeps and overlap tests
 * through them, and compares what comes back with distances worked out by hand from the shapes'
 * faces. Queries here mostly run without a physics step first, so they also rely on the world
 * picking up new colliders, moved transforms and edited meshes by itself. The last test works
 * differently: it simulates balls on the same mesh held in three ways and demands identical
 * results. Scenes are local to a test or helper, so object pointers and hits are good only while
 * that scene lives.
 */
#include <gtest/gtest.h>

#include "tests/platform/physics/PhysicsScene.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/MeshCollider.h"

using namespace physics_test;

namespace {

// Three walls across the X axis at x = 0, 5, 10 on layers 0, 8, 9, and a trigger at x = -3.
struct Walls : PhysicsScene {
    // The scene owns these objects; the pointers are shortcuts for tests that change a wall or
    // compare against it.
    GameObject *a, *b, *c, *zone;
    Walls() {
        // Sizes are full extents, so a wall 1 thick has its near face 0.5 before its centre: the
        // zone at -3.5, a at -0.5, b at 4.5 and c at 9.5. No mass is passed, which leaves the
        // walls without a Rigidbody.
        a = &box("a", {0, 0, 0}, {1, 4, 4});
        b = &box("b", {5, 0, 0}, {1, 4, 4});
        b->layer = 8;
        c = &box("c", {10, 0, 0}, {1, 4, 4});
        c->layer = 9;
        zone = &box("zone", {-3, 0, 0}, {1, 4, 4});
        zone->layer = 8;
        zone->getComponent<BoxCollider>()->setTrigger(true);
    }
};

// One query setup and its expected answer, shared by the ray, the box sweep and the sphere sweep.
// Bit n of the mask admits layer n, and distance is the ray's; the sweeps derive theirs from it.
struct MaskCase {
    const char* name;
    unsigned mask;
    QueryTriggers triggers;
    const char* first;  // name of the first hit, or "" for none
    float distance;     // from x = -10 to its near face
};

class MaskedQueries : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskedQueries, RaysAndSweepsStopAtTheFirstColliderInTheMask) {
    const MaskCase& mc = GetParam();
    Walls w;
    RaycastHit hit;
    const bool rayHit = w.physics.raycast({-10, 0, 0}, {1, 0, 0}, hit, 100, mc.mask, mc.triggers);
    // The checks inside are EXPECT because a failing ASSERT returns void, which a lambda returning
    // bool cannot do. The details are compared only on a hit, as a miss leaves nothing to look at.
    const bool boxHit = [&] {
        RaycastHit h;
        const bool any = w.physics.boxCast({-10, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, h,
                                           glm::quat(1, 0, 0, 0), 100, mc.mask, mc.triggers);
        if (any) {
            EXPECT_EQ(h.collider->gameObject().name, mc.first);
            // The cube has half extents of 0.5, so its front starts at x = -9.5 and travels half a
            // metre less than the ray: 6.0 instead of 6.5 for the zone.
            EXPECT_NEAR(h.distance, mc.distance - 0.5f, 0.02f) << "the box's front face meets the wall";
            EXPECT_NEAR(h.normal.x, -1, 1e-3f);
        }
        return any;
    }();
    const bool sphereHit = [&] {
        RaycastHit h;
        const bool any = w.physics.sphereCast({-10, 0, 0}, 0.5f, {1, 0, 0}, h, 100, mc.mask, mc.triggers);
        if (any) {
            EXPECT_EQ(h.collider->gameObject().name, mc.first);
            EXPECT_NEAR(h.distance, mc.distance - 0.5f, 0.05f) << "the sphere's front meets the wall";
        }
        return any;
    }();
    const bool expected = std::string(mc.first).size() > 0;
    // These stop the test before hit is read below; after a miss its collider would not be usable.
    ASSERT_EQ(rayHit, expected);
    ASSERT_EQ(boxHit, expected);
    ASSERT_EQ(sphereHit, expected);
    if (!expected) return;
    EXPECT_EQ(hit.collider->gameObject().name, mc.first);
    EXPECT_NEAR(hit.distance, mc.distance, 1e-3f);
    EXPECT_NEAR(hit.point.x, -10 + mc.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
    // The walls were built with mass 0 and so have no body to report.
    EXPECT_EQ(hit.rigidbody, nullptr);
}

// Distances run from x = -10 to the near faces: 6.5 to the zone, 9.5 to a, 14.5 to b, 19.5 to c.
// In NotDefault, ~1u clears bit 0 and so drops a, while Ignore drops the zone although its layer 8
// is in the mask, which leaves b. OnlyEight admits both the zone and b, and the nearer trigger
// wins.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskedQueries,
    testing::Values(MaskCase{"Everything", AllLayers, QueryTriggers::Collide, "zone", 6.5f},
                    MaskCase{"IgnoringTriggers", AllLayers, QueryTriggers::Ignore, "a", 9.5f},
                    MaskCase{"NotDefault", ~1u, QueryTriggers::Ignore, "b", 14.5f},
                    MaskCase{"OnlyNine", 1u << 9, QueryTriggers::Collide, "c", 19.5f},
                    MaskCase{"OnlyEight", 1u << 8, QueryTriggers::Collide, "zone", 6.5f},
                    MaskCase{"Nothing", 0u, QueryTriggers::Collide, "", 0},
                    MaskCase{"OtherLayers", 1u << 3, QueryTriggers::Collide, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsQuery, RaycastAllReportsEveryHitNearestFirst) {
    Walls w;
    auto hits = w.physics.raycastAll({-10, 0, 0}, {1, 0, 0}, 100, AllLayers);
    ASSERT_EQ(hits.size(), 4u);
    const char* order[] = {"zone", "a", "b", "c"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hits[i].collider->gameObject().name, order[i]);
    // A reach of 12 ends at x = 2, past the faces at 6.5 and 9.5 but short of b at 14.5.
    EXPECT_EQ(w.physics.raycastAll({-10, 0, 0}, {1, 0, 0}, 12, AllLayers).size(), 2u) << "max distance";
}

TEST(PhysicsQuery, DefaultMaskSkipsTheIgnoreRaycastLayer) {
    Walls w;
    w.a->layer = IgnoreRaycastLayer;
    RaycastHit hit;
    // The ray starts at x = -1, beyond the zone's far face at -2.5, so wall a would be first if
    // its layer counted. The mask is left out on purpose: the default is what is being tested.
    ASSERT_TRUE(w.physics.raycast({-1, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "b");
}

TEST(PhysicsQuery, BoxCastAllReportsOverlapsAtTheStartAtDistanceZero) {
    Walls w;
    // A box of length 0 around wall a: the overlap test of a spawn point.
    auto hits = w.physics.boxCastAll({0, 0, 0}, {1, 1, 1}, {0, 0, 1}, glm::quat(1, 0, 0, 0), 0);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider->gameObject().name, "a");
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_NEAR(hits[0].normal.z, -1, 1e-6f);
    // The single cast skips what it starts in.
    RaycastHit hit;
    ASSERT_TRUE(
        w.physics.boxCast({0, 0, 0}, {1, 1, 1}, {1, 0, 0}, hit, glm::quat(1, 0, 0, 0), 100, AllLayers));
    EXPECT_EQ(hit.collider->gameObject().name, "b");
    // The leading face starts at x = 1 and b's near face is at 4.5, hence 3.5.
    EXPECT_NEAR(hit.distance, 3.5f, 0.02f);
}

TEST(PhysicsQuery, OrientedBoxCastUsesItsRotation) {
    PhysicsScene s;
    s.box("post", {0, 0, 5}, {0.2f, 4, 0.2f});
    // A thin plank 4 m wide across X misses a post 1.5 m to the side; turned 90 degrees it is 4 m
    // long along Z and 0.2 m wide, and misses a post it would hit unturned.
    RaycastHit hit;
    // Half extents again: centred on x = 1.5, the plank reaches from -0.5 to 3.5 and sweeps over
    // the post at -0.1 to 0.1.
    EXPECT_TRUE(s.physics.boxCast({1.5f, 0, 0}, {2, 0.1f, 0.1f}, {0, 0, 1}, hit));
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    // A quarter turn about Y swaps the X and Z extents, so the plank now covers just 1.4 to 1.6 in
    // X and passes beside the post.
    EXPECT_FALSE(s.physics.boxCast({1.5f, 0, 0}, {2, 0.1f, 0.1f}, {0, 0, 1}, hit, turned));
}

TEST(PhysicsQuery, OverlapSphereAndBox) {
    Walls w;
    // The sphere reaches from x = 0.3 to 4.7, cutting 0.2 into a, whose far face is at 0.5, and
    // 0.2 into b at 4.5. With radius 1.5 it spans 1 to 4 and fits between them. The checks below
    // also fix the order of the result, a before b.
    auto near = w.physics.overlapSphere({2.5f, 0, 0}, 2.2f);
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0]->gameObject().name, "a");
    EXPECT_EQ(near[1]->gameObject().name, "b");
    EXPECT_EQ(w.physics.overlapSphere({2.5f, 0, 0}, 1.5f).size(), 0u);
    EXPECT_EQ(w.physics.overlapSphere({2.5f, 0, 0}, 2.2f, 1u << 8).size(), 1u);
    EXPECT_EQ(w.physics.overlapBox({-3, 0, 0}, {0.2f, 0.2f, 0.2f}).size(), 1u) << "the trigger";
    EXPECT_EQ(w.physics
                  .overlapBox({-3, 0, 0}, {0.2f, 0.2f, 0.2f}, glm::quat(1, 0, 0, 0), AllLayers,
                              QueryTriggers::Ignore)
                  .size(),
              0u);
}

TEST(PhysicsQuery, QueriesSeeTransformsMovedInCode) {
    Walls w;
    // No frame or explicit sync follows the move, so the query itself has to take up the new
    // position. The first ray must pass where a stood, and the second must find it at its new
    // height.
    w.a->transform().setPosition({0, 50, 0});
    RaycastHit hit;
    ASSERT_TRUE(w.physics.raycast({-10, 0, 0}, {1, 0, 0}, hit, 100, AllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name, "b");
    ASSERT_TRUE(w.physics.raycast({0, 60, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "a");
}

TEST(PhysicsQuery, RaysHitEachShapeAtItsSurface) {
    struct ShapeCase {
        const char* name;
        std::function<void(GameObject&)> add;
        float topY;  // surface height above the object's origin, straight down from above
    };
    auto mesh = std::make_shared<Mesh>();
    // Seen from above these corners run clockwise, so the right-hand rule gives a normal pointing
    // down; the hit is still expected to report +Y, towards the ray.
    mesh->setVertices({{-2, 0.7f, -2}, {2, 0.7f, -2}, {2, 0.7f, 2}, {-2, 0.7f, 2}});
    mesh->setTriangles({0, 1, 2, 0, 2, 3});
    const std::vector<ShapeCase> cases = {
        {"box",
         [](GameObject& o) {
             o.addComponent<BoxCollider>().setSize({1, 3, 1});
         },
         1.5f},
        {"sphere", [](GameObject& o) { o.addComponent<SphereCollider>().setRadius(0.8f); }, 0.8f},
        {"capsule",
         [](GameObject& o) {
             auto& c = o.addComponent<CapsuleCollider>();
             // The height is the full length with both round caps, so the top is at 1.5 and not at
             // 1.5 plus the radius.
             c.setRadius(0.5f);
             c.setHeight(3);
         },
         1.5f},
        {"capsuleAlongX",
         [](GameObject& o) {
             auto& c = o.addComponent<CapsuleCollider>();
             c.setRadius(0.5f);
             c.setHeight(3);
             c.setDirection(0);
         },
         0.5f},
        {"cylinder",
         [](GameObject& o) {
             auto& c = o.addComponent<CylinderCollider>();
             c.setRadius(0.5f);
             c.setHeight(2);
         },
         1.0f},
        {"mesh", [&](GameObject& o) { o.addComponent<MeshCollider>().setMesh(mesh); }, 0.7f},
        {"centred box",
         [](GameObject& o) {
             auto& b = o.addComponent<BoxCollider>();
             // The size is left at its default; the expected 2.5 is the centre at 2 plus half of a
             // default edge of 1.
             b.setCenter({0, 2, 0});
         },
         2.5f},
    };
    for (const ShapeCase& sc : cases) {
        // A fresh scene per case, since the shapes stand at the same spot and an earlier one could
        // catch the ray.
        PhysicsScene s;
        GameObject& o = s.scene().create(sc.name);
        // Away from the origin on every axis, so that a shape placed without its object's position
        // is missed or gives the wrong height. The box, for instance, must be hit at 1 + 1.5 =
        // 2.5.
        o.transform().setPosition({3, 1, -2});
        sc.add(o);
        RaycastHit hit;
        ASSERT_TRUE(s.physics.raycast({3, 20, -2}, {0, -1, 0}, hit)) << sc.name;
        EXPECT_NEAR(hit.point.y, 1 + sc.topY, 0.005f) << sc.name;
        EXPECT_NEAR(hit.normal.y, 1, 1e-3f) << sc.name;
    }
}

TEST(PhysicsQuery, ScaledObjectsScaleTheirShapes) {
    PhysicsScene s;
    GameObject& o = s.box("o", {0, 0, 0}, {1, 1, 1});
    // Scaled after the collider was added: the edge of 1 becomes 4 along Y, which puts the top at
    // 2.
    o.transform().setLocalScale({1, 4, 1});
    RaycastHit hit;
    ASSERT_TRUE(s.physics.raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2, 0.005f);
}

TEST(PhysicsQuery, ZeroDirectionFindsNothing) {
    Walls w;
    RaycastHit hit;
    // Such a vector cannot be normalised, so the query has to report a miss.
    EXPECT_FALSE(w.physics.raycast({-10, 0, 0}, {0, 0, 0}, hit));
}

}  // namespace

namespace {

TEST(PhysicsQuery, EditedMeshIsTakenUpBeforeTheNextQuery) {
    PhysicsScene s;
    auto mesh = std::make_shared<Mesh>();
    mesh->setVertices({{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}});
    mesh->setTriangles({0, 1, 2, 0, 2, 3});
    GameObject& mud = s.scene().create("mud");
    mud.addComponent<MeshCollider>().setMesh(mesh);
    // Lets the collider join the world with the flat mesh first; otherwise the later edit would
    // simply be part of its first build.
    s.frames(1);
    RaycastHit hit;
    ASSERT_TRUE(s.physics.raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);
    // Pressed down in place, as a wheel rut is.
    for (glm::vec3& v : mesh->editVertices()) v.y = -0.3f;
    // Called after the last vertex is written, and with no frame before the next ray, so the query
    // has to act on the change.
    mesh->markChanged();
    ASSERT_TRUE(s.physics.raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, -0.3f, 1e-4f);
}

}  // namespace

namespace {

// What the world makes of a bumpy indexed mesh (vertices shared between triangles): rays from
// above and balls rolled down it for two seconds.
struct MeshOutcome {
    // Both lists keep a fixed order, so two outcomes can be compared index by index. The hits
    // outlive the scene they came from: compare their points and normals, but do not follow their
    // object pointers.
    std::vector<RaycastHit> rays;
    std::vector<glm::vec3> balls;
};

MeshOutcome collideWith(std::shared_ptr<Mesh> mesh) {
    PhysicsScene s;
    s.scene().create("ground").addComponent<MeshCollider>().setMesh(std::move(mesh));
    std::vector<GameObject*> balls;
    for (int k = 0; k < 4; ++k)
        balls.push_back(&s.sphere("ball", {-3.1f + 2.05f * k, 3, 1.3f - 0.7f * k}, 0.4f, 1));
    // Two seconds are 100 steps. The balls stay in the scene for the rays below, so a ray may
    // strike one instead of the mesh.
    s.run(2);
    MeshOutcome out;
    // The rays lean by 0.1 in X and 0.05 in Z per metre of fall, about 1 m and 0.5 m from height
    // 10. The loops therefore end short of the mesh's edge at 5: the last start, x = 3.58, lands
    // near 4.6.
    for (float x = -4.93f; x < 3.9f; x += 0.37f)
        for (float z = -4.91f; z < 4.3f; z += 0.41f) {
            RaycastHit hit;
            EXPECT_TRUE(s.physics.raycast({x, 10, z}, glm::normalize(glm::vec3(0.1f, -1, 0.05f)), hit, 30))
                << x << " " << z;
            out.rays.push_back(hit);
        }
    for (GameObject* b : balls) out.balls.push_back(b->transform().position());
    return out;
}

TEST(PhysicsQuery, AFrozenMeshIsReadInPlaceAndCollidesExactlyAsACopy) {
    constexpr int n = 12;
    std::vector<glm::vec3> v;
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c) {
            const float x = -5 + 10.0f * c / n, z = -5 + 10.0f * r / n;
            // Bumps of up to 0.6 on a gentle tilt towards +X, so that the balls roll and pass over
            // shared edges and vertices.
            v.push_back({x, 0.6f * std::sin(0.9f * x) * std::cos(0.7f * z) - 0.05f * x, z});
        }
    std::vector<uint32_t> tri;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // Corners of one cell: a and b on row r, d and e on the next. The first cell has a =
            // 0, b = 1, d = 13, e = 14 and yields triangles 0-13-14 and 0-14-1.
            const uint32_t a = r * (n + 1) + c, b = a + 1, d = a + n + 1, e = d + 1;
            tri.insert(tri.end(), {a, d, e, a, e, b});
        }
    auto copied = std::make_shared<Mesh>("copied");
    copied->setVertices(v);
    copied->setTriangles(tri);
    auto frozen = std::make_shared<Mesh>(*copied);
    frozen->freeze();

    // The counter is static and other tests in the process may have raised it, so the checks
    // compare against this starting value.
    const int inPlace = MeshCollider::treesReadingMeshInPlace();
    const MeshOutcome a = collideWith(copied);
    EXPECT_EQ(MeshCollider::treesReadingMeshInPlace(), inPlace);
    const MeshOutcome b = collideWith(frozen);
    // Read after collideWith has destroyed its scene, so the count must outlast the collider that
    // raised it.
    EXPECT_EQ(MeshCollider::treesReadingMeshInPlace(), inPlace + 1);
    // One that may drop its arrays is frozen too, but copied.
    auto remade = std::make_shared<Mesh>(*copied);
    // The lambda holds its own reference to the source mesh, so the data can be rebuilt after
    // dropData.
    remade->setRemake([copied] { return std::make_shared<Mesh>(*copied); });
    remade->dropData();
    const MeshOutcome c = collideWith(remade);
    EXPECT_EQ(MeshCollider::treesReadingMeshInPlace(), inPlace + 1);

    ASSERT_EQ(a.rays.size(), b.rays.size());
    for (size_t i = 0; i < a.rays.size(); ++i) {
        // Exact equality, not a tolerance: the same triangles must give the same bits, whichever
        // way they are stored.
        EXPECT_EQ(a.rays[i].point, b.rays[i].point) << i;
        EXPECT_EQ(a.rays[i].normal, b.rays[i].normal) << i;
    }
    for (size_t i = 0; i < a.balls.size(); ++i) {
        EXPECT_EQ(a.balls[i], b.balls[i]) << i;
        EXPECT_EQ(a.balls[i], c.balls[i]) << i;
    }
    // Guards against a hollow pass: balls that had stayed at their starting height of 3 would
    // agree as well.
    EXPECT_LT(a.balls[0].y, 2.0f) << "the balls should have landed on the mesh";
}

}  // namespace
