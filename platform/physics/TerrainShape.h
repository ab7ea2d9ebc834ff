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

    // The plane of one collision triangle: a point on it and its upward unit normal.
    struct Surface {
        btVector3 onPlane, normal;
        long long triangle = -1;  // which one: a look-up that lands on it again reuses it
    };
    // The surface under a point of the shape's space (scaled, centred as Bullet centres it).
    // False outside the grid.
    bool surfaceUnder(const btVector3& p, Surface& surface) const;

    // A shape is ours when it carries the tag; others get Bullet's own contact.
    static const TerrainShape* from(const btCollisionShape* shape);

  private:
    const float* heights_;  // the collider's, which outlives its shape
    int columns_;
    int rows_;
};

}  // namespace platform
