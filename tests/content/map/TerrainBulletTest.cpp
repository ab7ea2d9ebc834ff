/*
 * Drops vertical rays on a Bullet heightfield made from the terrain's own height array and
 * compares the hits with the heights the terrain reports. A MapLayout supplies the samples,
 * BulletGround puts them into a collision world with a single object, and the tests query that
 * world point by point. The heightfield shape reads the caller's array instead of copying it, so
 * the layout must outlive the ground; both tests declare it first.
 */
#include <gtest/gtest.h>

#include <memory>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "content/map/MapLayout.h"

using namespace loghaul::content;

namespace {

// The terrain's height array in a Bullet heightfield, placed as the header of Terrain says.
class BulletGround {
  public:
    // The argument 1 makes y the up axis, and false leaves the quad edges unflipped, which decides
    // the diagonal each quad is split along.
    explicit BulletGround(const Terrain& t)
        : shape_(t.samplesX(), t.samplesZ(), t.heights().data(), t.minHeight(), t.maxHeight(), 1, false),
          dispatcher_(&config_),
          world_(&dispatcher_, &broadphase_, &config_) {
        // Bullet spaces heightfield samples one unit apart, so x and z are stretched to the grid
        // spacing while heights keep their scale.
        shape_.setLocalScaling(btVector3(t.spacing(), 1.0f, t.spacing()));
        // Bullet centres a heightfield on its own bounds, vertically as well, so the body must be
        // moved for the samples to land at their world positions.
        const glm::vec3 at = t.heightfieldBodyPosition();
        body_.setCollisionShape(&shape_);
        body_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        world_.addCollisionObject(&body_);
    }

    // Height of the first surface below (x, 1000, z); NaN when the ray misses.
    float heightAt(float x, float z) {
        const btVector3 from(x, 1000.0f, z), to(x, -1000.0f, z);
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        world_.rayTest(from, to, hit);
        return hit.hasHit() ? hit.m_hitPointWorld.y() : std::nanf("");
    }

  private:
    btHeightfieldTerrainShape shape_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_;
    btCollisionObject body_;
};

}  // namespace

TEST(TerrainInBullet, SamplesLandWhereTheGridSaysAndQuadsSplitAlongTheMeshDiagonal) {
    const MapLayout map;
    const Terrain& t = map.terrain();
    BulletGround ground(t);
    for (int j = 3; j < t.samplesZ() - 1; j += 23) {
        for (int i = 5; i < t.samplesX() - 1; i += 19) {
            const float x = t.origin().x + i * t.spacing(), z = t.origin().y + j * t.spacing();
            EXPECT_NEAR(ground.heightAt(x, z), t.sample(i, j), 2e-3f) << i << "," << j;
            // A quad's centre lies on the diagonal from (i, j + 1) to (i + 1, j) in both.
            const float centre = 0.5f * (t.sample(i, j + 1) + t.sample(i + 1, j));
            // The centre tells the two possible splits apart. With 4 and 6 on this diagonal and 0
            // and 2 on the other corners, the surface is at 5 here, but would be at 1 with the
            // other split.
            EXPECT_NEAR(ground.heightAt(x + 0.5f * t.spacing(), z + 0.5f * t.spacing()), centre, 2e-3f)
                << i << "," << j;
        }
    }
}

TEST(TerrainInBullet, RoadsFeelLikeTheBilinearHeight) {
    const MapLayout map;
    BulletGround ground(map.terrain());
    for (const Road& road : map.roads().roads()) {
        for (float f = 0.03f; f < 1.0f; f += 0.07f) {
            const glm::vec3 p = road.pointAt(f);
            EXPECT_NEAR(ground.heightAt(p.x, p.z), map.terrain().height(p.x, p.z), 0.1f)
                << road.name << " " << f;
        }
    }
}
