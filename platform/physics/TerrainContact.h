#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletDynamics/Dynamics/btActionInterface.h>

class btCollisionDispatcher;
class btDispatcher;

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

// Slows the rolling of cylinders and capsules on the terrain by their colliders' rolling
// resistance and the ground's push on them in the step, rolling and travel together (a log that
// stops rolling stops moving), never past a stand-still. A Bullet action: it runs after the
// solver and before bodies are put to sleep, so a log held still can sleep.
struct RollingResistance : btActionInterface {
    void updateAction(btCollisionWorld* world, btScalar dt) override;
    void debugDraw(btIDebugDraw*) override {}
};
void resistRolling(btDispatcher& dispatcher, btScalar dt);

}  // namespace platform
