#pragma once

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace platform {

// The heightfield shape our terrain colliders build: Bullet's, plus a direct look-up of the
// surface under a point, which the rounded-body contact (TerrainContact) uses instead of
// testing every triangle under a body's box.
class TerrainShape : public btHeightfieldTerrainShape {
  public:
    // Marks our shapes among Bullet's terrain shapes (user index).
    static constexpr int kTag = 0x7e44a1;

    TerrainShape(int columns, int rows, const float* heights, float minHeight, float maxHeight);

    // The surface under a point of the shape's space (scaled, centred as Bullet centres it): the
    // plane of the collision triangle below it, as a point on it and its upward unit normal.
    // False outside the grid.
    bool surfaceUnder(const btVector3& p, btVector3& onPlane, btVector3& normal) const;

    // A shape is ours when it carries the tag; others get Bullet's own contact.
    static const TerrainShape* from(const btCollisionShape* shape);

  private:
    const float* heights_;  // the collider's, which outlives its shape
    int columns_;
    int rows_;
};

}  // namespace platform
