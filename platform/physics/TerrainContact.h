#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

class btCollisionDispatcher;

namespace platform {

// Contacts of cylinders and capsules (logs, barrels, posts) with our terrain. Bullet's own path
// runs a convex-triangle test against every triangle under the body's box, dozens for one long
// log; here each cross-section along the body's axis meets the terrain plane right under it,
// found by a grid look-up. Shapes of other kinds, and terrain shapes not ours, keep Bullet's path.
struct TerrainContactCreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
    // Bullet's algorithm for the same pair, used for terrain shapes that are not ours.
    btCollisionAlgorithmCreateFunc* fallback = nullptr;
};

// Puts the terrain contact in place for cylinder and capsule pairs with terrain shapes, both
// ways round. The functions must outlive the dispatcher's use of them.
struct TerrainContactFuncs {
    TerrainContactCreateFunc cylinder, capsule, cylinderSwapped, capsuleSwapped;
    void install(btCollisionDispatcher& dispatcher);
};

}  // namespace platform
