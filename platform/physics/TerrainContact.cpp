/*
 * Makes contacts between cylinders or capsules and the terrain by sampling cross-sections along
 * the body's axis, and brakes their rolling afterwards. Install registers the create functions,
 * which hand a pair with our terrain to TerrainContactAlgorithm and other pairs to Bullet's
 * algorithm. processCollision writes points into the pair's manifold, the solver stores its
 * impulses in those points, and resistRolling reads them back, so it must run after the solver.
 */
#include "platform/physics/TerrainContact.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btTransformUtil.h>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TerrainShape.h"

namespace platform {

namespace {

// Cross-sections along a body's axis are at most this far apart, and at most this share of a
// terrain cell, so a log bridging a hollow or lying over a crest still meets it where it does.
constexpr btScalar kMaxStationGap = 0.75f;
// At a cell of 1 the sections lie at most 0.5 apart; from a cell of 1.5 upward kMaxStationGap
// takes over.
constexpr btScalar kCellShare = 0.5f;

// A rounded body in the terrain's space: its axis, half length along it and radius; a cylinder has
// flat ends, a capsule hemispheres.
struct RoundBody {
    // The space is that of the pose given to describe: terrain space for contacts, world space in
    // resistRolling.
    btVector3 centre, axis;
    btScalar halfLength = 0, radius = 0;
    bool flatEnds = false;
};

// Returns false for other shapes and leaves out untouched. The axis is the column of the rotation
// for the shape's up axis, so it has unit length.
bool describe(const btCollisionShape* shape, const btTransform& inTerrain, RoundBody& out) {
    int up = 1;
    if (shape->getShapeType() == CYLINDER_SHAPE_PROXYTYPE) {
        const auto* cyl = static_cast<const btCylinderShape*>(shape);
        up = cyl->getUpAxis();
        const btVector3 half = cyl->getHalfExtentsWithMargin();
        out.halfLength = half[up];
        out.radius = cyl->getRadius();
        out.flatEnds = true;
    } else if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto* cap = static_cast<const btCapsuleShape*>(shape);
        up = cap->getUpAxis();
        // The half height leaves out the hemispheres, so the end sections of a capsule sit at the
        // centres of its caps.
        out.halfLength = cap->getHalfHeight();
        out.radius = cap->getRadius();
        out.flatEnds = false;
    } else {
        return false;
    }
    out.centre = inTerrain.getOrigin();
    out.axis = inTerrain.getBasis().getColumn(up);
    return true;
}

class TerrainContactAlgorithm : public btActivatingCollisionAlgorithm {
  public:
    TerrainContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                            const btCollisionObjectWrapper* b)
        : btActivatingCollisionAlgorithm(ci, a, b), manifold_(ci.m_manifold) {}

    // A manifold passed in through the construction info belongs to its supplier; only one
    // obtained in processCollision is given back here.
    ~TerrainContactAlgorithm() override {
        if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo&, btManifoldResult* result) override {
        // Bullet can pass the pair either way round, so the roles are settled by shape type.
        const bool terrainFirst = w0->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* bodyWrap = terrainFirst ? w1 : w0;
        const btCollisionObjectWrapper* groundWrap = terrainFirst ? w0 : w1;
        const auto* terrain = static_cast<const TerrainShape*>(groundWrap->getCollisionShape());
        if (!manifold_) {
            manifold_ = m_dispatcher->getNewManifold(bodyWrap->getCollisionObject(),
                                                     groundWrap->getCollisionObject());
            ownManifold_ = true;
        }
        result->setPersistentManifold(manifold_);
        // Points and normal go in the manifold's order: the normal lies on its second object.
        const bool bodyFirst = manifold_->getBody0() == bodyWrap->getCollisionObject();

        const btTransform& ground = groundWrap->getWorldTransform();
        RoundBody body;
        if (describe(bodyWrap->getCollisionShape(), ground.inverseTimes(bodyWrap->getWorldTransform()),
                     body)) {
            // Depth is a signed distance, negative when the body is in the ground. Points still
            // above it by less than this threshold are kept, so contact exists just before
            // touching.
            const btScalar threshold = manifold_->getContactBreakingThreshold();
            const btScalar cell = std::min(terrain->getLocalScaling().x(), terrain->getLocalScaling().z());
            // With a cell of 1 and half length 2, the gap is 0.5 and there are 8 sections, so 9
            // stations. The floor of 0.05 bounds the count on very fine grids, and at least one
            // section keeps the division by sections valid for a body of no length.
            const btScalar gap = std::max(std::min(kMaxStationGap, cell * kCellShare), btScalar(0.05));
            const int sections = std::max(1, static_cast<int>(std::ceil(2 * body.halfLength / gap)));
            const btMatrix3x3& toWorld = ground.getBasis();
            auto touch = [&](const btVector3& deepest, const btVector3& onPlane, const btVector3& n) {
                const btScalar depth = (deepest - onPlane).dot(n);
                if (depth >= threshold) return;
                const btVector3 nWorld = toWorld * n;
                // Bullet wants the point and normal on the manifold's second object. With the
                // ground second, the point is moved onto the plane: at depth -0.1, subtracting n *
                // depth lifts it by 0.1. With the body second, its own deepest point serves and
                // the normal is turned round.
                if (bodyFirst)
                    result->addContactPoint(nWorld, ground * (deepest - n * depth), depth);
                else
                    result->addContactPoint(-nWorld, ground * deepest, depth);
            };
            // The ends always touch where they meet the ground; a cross-section between them only
            // where the ground under it is not the plane under either end (a crest, a hollow).
            btVector3 endPlane[2], endNormal[2];
            bool endFound[2] = {false, false};
            // True when a plane matches that under an end: normals within about 0.8 degrees and
            // planes within 0.005 of each other. The ends already carry the body there, and more
            // points would compete for the few places a manifold has.
            auto onEndPlane = [&](const btVector3& onPlane, const btVector3& n) {
                for (int e = 0; e < 2; ++e)
                    if (endFound[e] && n.dot(endNormal[e]) > btScalar(0.9999) &&
                        std::abs((onPlane - endPlane[e]).dot(n)) < btScalar(0.005))
                        return true;
                return false;
            };
            // Kept across the loop so that neighbouring sections over the same triangle reuse its
            // plane.
            TerrainShape::Surface surface;
            // For 4 sections the stations are visited as 0, 4, 1, 2, 3, because onEndPlane needs
            // both end planes before it judges a section between them.
            for (int k = 0; k <= sections; ++k) {
                // Both ends first, then the sections between.
                const int i = k == 0 ? 0 : k == 1 ? sections : k - 1;
                const bool end = k < 2;
                const btScalar along = -body.halfLength + 2 * body.halfLength * i / sections;
                const btVector3 c = body.centre + body.axis * along;
                // A section off the grid has no ground under it and makes no contact.
                if (!terrain->surfaceUnder(c, surface)) continue;
                const btVector3 onPlane = surface.onPlane, n = surface.normal;
                if (end) {
                    endPlane[k] = onPlane;
                    endNormal[k] = n;
                    endFound[k] = true;
                } else if (onEndPlane(onPlane, n)) {
                    continue;
                }
                // Deepest point of this cross-section against the plane under its centre (one
                // plane serves a whole cross-section: it is narrow beside a terrain cell).
                if (!body.flatEnds) {
                    // A capsule is a row of spheres along its axis, so the deepest point lies one
                    // radius from the centre against the normal, at the caps too.
                    touch(c - n * body.radius, onPlane, n);
                    continue;
                }
                // The normal without its part along the axis. It points away from the ground,
                // hence the minus signs below, and its length is the sine of the angle between
                // axis and normal: 1 for a cylinder lying flat, 0 for one standing upright.
                const btVector3 down = n - body.axis * n.dot(body.axis);
                const btScalar across = down.length();
                // Below 0.95 the axis is tilted more than about 18 degrees from the ground plane.
                // A cylinder lying flatter than that needs just the lowest point of its end.
                if (end && across < btScalar(0.95)) {
                    // A flat end that can stand on the ground: its rim at four points.
                    btVector3 u = across > SIMD_EPSILON ? down / across : body.axis.cross(btVector3(1, 0, 0));
                    if (u.length2() < SIMD_EPSILON) u = body.axis.cross(btVector3(0, 0, 1));
                    u.normalize();
                    const btVector3 v = body.axis.cross(u);
                    // The lowest rim point, at -u, comes first; points too high above the plane
                    // are dropped by touch.
                    for (const btVector3& r : {-u, v, -v, u}) touch(c + r * body.radius, onPlane, n);
                } else if (across > SIMD_EPSILON) {
                    // Dividing by across stretches the step to exactly one radius. An upright
                    // middle section is left out, since it has no lowest side and the division
                    // would fail.
                    touch(c - down * (body.radius / across), onPlane, n);
                }
            }
        }
        // Refreshing drops points that have drifted apart since earlier steps. A supplied manifold
        // is left to its supplier.
        if (ownManifold_) result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        // A fraction of 1 reports no hit during the motion, so this pair gets no continuous
        // collision.
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        // A supplied manifold is not listed, as it is not this algorithm's to report.
        if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
    }

  private:
    btPersistentManifold* manifold_;
    bool ownManifold_ = false;
};

}  // namespace

void RollingResistance::updateAction(btCollisionWorld* world, btScalar dt) {
    resistRolling(*world->getDispatcher(), dt);
}

btCollisionAlgorithm* TerrainContactCreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    // m_swapped says the pair was registered with the terrain first.
    const btCollisionObjectWrapper* ground = m_swapped ? body0 : body1;
    if (!TerrainShape::from(ground->getCollisionShape()))
        return fallback ? fallback->CreateCollisionAlgorithm(ci, body0, body1) : nullptr;
    // The memory comes from the dispatcher, which also takes it back, hence the placement new.
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TerrainContactAlgorithm));
    return new (memory) TerrainContactAlgorithm(ci, body0, body1);
}

void TerrainContactFuncs::install(btCollisionDispatcher& dispatcher) {
    cylinderSwapped.m_swapped = capsuleSwapped.m_swapped = true;
    const auto put = [&](TerrainContactCreateFunc& f, int a, int b) {
        // The fallback is read from the configuration and not from the dispatcher's table, so a
        // second install cannot make a function its own fallback.
        f.fallback = dispatcher.getCollisionConfiguration()->getCollisionAlgorithmCreateFunc(a, b);
        dispatcher.registerCollisionCreateFunc(a, b, &f);
    };
    put(cylinder, CYLINDER_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE);
    put(capsule, CAPSULE_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE);
    put(cylinderSwapped, TERRAIN_SHAPE_PROXYTYPE, CYLINDER_SHAPE_PROXYTYPE);
    put(capsuleSwapped, TERRAIN_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE);
}

// Goes through the manifolds and slows each awake, movable compound body rolling on our terrain,
// using the impulses the solver left in the contact points. Spin, travel and pose are changed
// together so that the body keeps rolling without slipping.
void resistRolling(btDispatcher& dispatcher, btScalar dt) {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const bool terrainFirst = TerrainShape::from(m->getBody0()->getCollisionShape()) != nullptr;
        if (!terrainFirst && !TerrainShape::from(m->getBody1()->getCollisionShape())) continue;
        btRigidBody* body =
            btRigidBody::upcast(const_cast<btCollisionObject*>(terrainFirst ? m->getBody1() : m->getBody0()));
        // Static and kinematic bodies have no inverse mass, which is divided by below.
        if (!body || !body->isActive() || body->getInvMass() <= 0) continue;
        const auto* compound = body->getCollisionShape();
        if (compound->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) continue;
        // The ground's push in this step and its mean direction (toward the body), for the first
        // rounded collider touching: a log has one.
        int child = -1;
        btScalar push = 0;
        btVector3 up(0, 0, 0);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // The index on the body's side names the compound's child, which leads to both its
            // collider and its shape.
            const int index = terrainFirst ? p.m_index1 : p.m_index0;
            if (child < 0) child = index;
            if (index != child) continue;
            push += p.m_appliedImpulse;
            // Bullet's normal points from the second object to the first, so it is negated when
            // the terrain is first.
            up += terrainFirst ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
        }
        const Collider* collider = PhysicsWorld::colliderOf(body, child);
        // Normals from opposite sides can cancel out, and a zero sum cannot be normalized.
        if (!collider || collider->rollingResistance <= 0 || push <= 0 || up.length2() < SIMD_EPSILON)
            continue;
        const auto* shapes = static_cast<const btCompoundShape*>(compound);
        if (child >= shapes->getNumChildShapes()) continue;
        RoundBody round;
        const btTransform pose = body->getWorldTransform() * shapes->getChildTransform(child);
        if (!describe(shapes->getChildShape(child), pose, round)) continue;
        up.normalize();
        // Rolls about its own axis; standing on an end it does not roll.
        if (std::abs(round.axis.dot(up)) > btScalar(0.5)) continue;
        const btVector3 w = body->getAngularVelocity();
        const btScalar spin = w.dot(round.axis);
        if (spin == 0) continue;
        // Rolling turns about the line of contact: the axis's inertia plus the mass carried round.
        const btScalar axial =
            1 / std::max(round.axis.dot(body->getInvInertiaTensorWorld() * round.axis), SIMD_EPSILON);
        // Parallel axis theorem: a solid log of mass 100 and radius 0.2 has 2 about its axis and 4
        // from its mass, 6 in all.
        const btScalar aboutContact = axial + round.radius * round.radius / body->getInvMass();
        // The resistance acts as a lever arm for the push: 0.05 * 60 / 6 takes off 0.5 rad/s.
        // Capping at the present spin stops the body without turning it backwards.
        const btScalar slower = std::min(std::abs(spin), collider->rollingResistance * push / aboutContact);
        const btVector3 dw = round.axis * (spin > 0 ? -slower : slower);
        // The centre's change in speed that goes with dw when rolling about the contact; 0.5 rad/s
        // at radius 0.2 gives 0.1.
        const btVector3 dv = dw.cross(up * round.radius);
        body->setAngularVelocity(w + dw);
        body->setLinearVelocity(body->getLinearVelocity() + dv);
        // As if the solver had held it back: the step's move shortened to match.
        btTransform moved;
        // Bullet has already moved the body with the old velocities, so only the changes dv and dw
        // are applied to the pose.
        btTransformUtil::integrateTransform(body->getWorldTransform(), dv, dw, dt, moved);
        body->setWorldTransform(moved);
    }
}

}  // namespace platform
