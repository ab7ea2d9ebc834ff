#include <gtest/gtest.h>

#include "platform/physics/MeshCollider.h"
#include "tests/support/ShippedGame.h"

using loghaul::test::ShippedGame;
using platform::MeshCollider;

// The shipped map's triangle trees (forest, crowns, mud) are built on workers while the scene is
// made: neither the start menu nor the first steps of a level build one, and a level's mud, pressed
// by the truck, is refitted.
TEST(ColliderTrees, NoStepOfTheGameBuildsATriangleTree) {
    const int onDemand = MeshCollider::treesBuiltOnDemand();
    const int ahead = MeshCollider::treesBuiltAhead();
    const int inPlace = MeshCollider::treesReadingMeshInPlace();
    ShippedGame g;
    g.frames(3);
    g.startCareer(0);
    int meshes = 0;
    for (const auto* c : g.scene().findComponents<MeshCollider>()) meshes += c->enabled() && !c->convex();
    ASSERT_GT(meshes, 10);
    g.run(1);
    EXPECT_EQ(MeshCollider::treesBuiltOnDemand(), onDemand);
    // The deep forest's trunks and crowns read their frozen meshes rather than a copy.
    int deep = 0;
    for (const auto* c : g.scene().findComponents<MeshCollider>())
        deep += c->mesh() && c->mesh()->frozen() && c->gameObject().name.rfind("Deep", 0) == 0;
    EXPECT_GT(deep, 10);
    EXPECT_GE(MeshCollider::treesReadingMeshInPlace() - inPlace, deep);
    EXPECT_GE(MeshCollider::treesBuiltAhead() - ahead, meshes);
}

// The map joins the physics while the scene is built (its colliders, their trees and the
// terrain's accelerator, the static triggers' boxes): the first step, the start menu's, adds no
// collision object to Bullet and builds no shape.
TEST(ColliderTrees, TheFirstStepFindsTheMapInTheWorld) {
    ShippedGame g;
    EXPECT_GT(g.physics->bulletObjectCount(), 1000);
    const int adds = g.physics->bulletAdds();
    const int shapes = g.physics->shapesBuilt();
    g.frames(1);
    ASSERT_EQ(g.engine.time().fixedStepCount, 1);
    EXPECT_EQ(g.physics->bulletAdds(), adds);
    EXPECT_EQ(g.physics->shapesBuilt(), shapes);
}
