/*
 * Extends Bullet's heightfield with a look-up that finds the plane under a point by arithmetic.
 * The constructor tags the shape, and from checks type and tag before casting. surfaceUnder goes
 * from point to cell to triangle to plane, and must split cells and place vertices as Bullet does.
 */
#include "platform/physics/TerrainShape.h"

#include <cmath>

namespace platform {

TerrainShape::TerrainShape(int columns, int rows, const float* heights, float minHeight, float maxHeight)
    : btHeightfieldTerrainShape(columns, rows, heights, minHeight, maxHeight, 1, false),
      heights_(heights),
      columns_(columns),
      rows_(rows) {
    setUserIndex(kTag);
}

const TerrainShape* TerrainShape::from(const btCollisionShape* shape) {
    if (!shape || shape->getShapeType() != TERRAIN_SHAPE_PROXYTYPE || shape->getUserIndex() != kTag)
        return nullptr;
    return static_cast<const TerrainShape*>(shape);
}

bool TerrainShape::surfaceUnder(const btVector3& p, Surface& surface) const {
    const btVector3& scale = getLocalScaling();
    // Grid coordinates: with 5 columns and scale 2, x = 1 gives 0.5 + 2 = 2.5, halfway across cell
    // 2.
    const btScalar gx = p.x() / scale.x() + (columns_ - 1) * btScalar(0.5);
    const btScalar gz = p.z() / scale.z() + (rows_ - 1) * btScalar(0.5);
    // Written as a negated test so that NaN also fails.
    if (!(gx >= 0 && gz >= 0 && gx <= columns_ - 1 && gz <= rows_ - 1)) return false;
    // A point on the far edge belongs to the last cell, as no cell starts there.
    const int x = std::min(static_cast<int>(gx), columns_ - 2);
    const int z = std::min(static_cast<int>(gz), rows_ - 2);
    const bool lower = (gx - x) + (gz - z) <= 1;
    const long long triangle = (static_cast<long long>(z) * columns_ + x) * 2 + (lower ? 0 : 1);
    // The number identifies a triangle within one shape only, so a Surface must not be carried
    // over to another terrain or kept after the heights change.
    if (triangle == surface.triangle) return true;
    // Vertices as Bullet places them: centred on the grid, heights on the middle of their range.
    const btScalar sx = scale.x(), sy = scale.y(), sz = scale.z();
    const btScalar x0 = (x - (columns_ - 1) * btScalar(0.5)) * sx,
                   z0 = (z - (rows_ - 1) * btScalar(0.5)) * sz;
    const btScalar mid = m_localOrigin.y();
    auto vertex = [&](int dx, int dz) {
        const btScalar h = heights_[static_cast<size_t>(z + dz) * columns_ + x + dx];
        return btVector3(x0 + dx * sx, (h - mid) * sy, z0 + dz * sz);
    };
    // Bullet's default split of a cell: (x, z) (x, z+1) (x+1, z), then (x+1, z) (x, z+1) (x+1, z+1).
    btVector3 a, b, c;
    if (lower) {
        a = vertex(0, 0);
        b = vertex(0, 1);
        c = vertex(1, 0);
    } else {
        a = vertex(1, 1);
        b = vertex(1, 0);
        c = vertex(0, 1);
    }
    btVector3 normal = (b - a).cross(c - a);
    if (normal.y() < 0) normal = -normal;
    const btScalar length = normal.length();
    // Rejects a triangle without area, which has no normal; surface then keeps its former content.
    if (!(length > SIMD_EPSILON)) return false;
    surface.normal = normal / length;
    surface.onPlane = a;
    surface.triangle = triangle;
    return true;
}

}  // namespace platform
