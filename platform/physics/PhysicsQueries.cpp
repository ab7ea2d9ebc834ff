// The scene queries of PhysicsWorld: rays, box and sphere sweeps and overlaps with layer masks.

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {

// Queries longer than this are cut short: single precision loses centimetres beyond it.
constexpr float MaxQueryDistance = 10000.0f;

using Passes = std::function<bool(const Collider*)>;

// Broad-phase filter shared by the three callbacks below. The object's user pointer leads to a
// BodyLink that names either one collider or a rigidbody with several. A true result means just
// that the object is worth testing: for a compound, the collider really hit may still be refused,
// so each addSingleResult asks passes again.
bool objectMayPass(const btBroadphaseProxy* proxy, const Passes& passes) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* link = static_cast<const BodyLink*>(o->getUserPointer());
    if (!link) return false;
    if (link->collider) return passes(link->collider);
    if (!link->rigidbody) return false;
    // A body's compound: its children are checked one by one, so one that none of its colliders
    // could pass (the truck for the camera) is not looked at.
    const auto& parts = link->rigidbody->attachedColliders();
    // A body with no colliders attached gives false here and is skipped.
    return std::any_of(parts.begin(), parts.end(), [&](const Collider* c) { return passes(c); });
}

// For a hit on a compound shape Bullet puts the child's index in m_triangleIndex; for a triangle
// mesh the same field holds a triangle number, so its meaning depends on the shape hit. A plain
// convex object comes without info and gives -1.
int childIndexOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

// Gathers ray hits as one nearest hit or, with all_, as a list in the order Bullet finds them. The
// value addSingleResult returns steers Bullet: a smaller fraction shortens the ray, the unchanged
// one lets it run on. With all_, a mesh crossed at several triangles can be listed several times.
struct RayHits : btCollisionWorld::RayResultCallback {
    RayHits(const btVector3& from, const btVector3& to, float length, Passes passes, bool all)
        : from_(from), to_(to), length_(length), passes_(std::move(passes)), all_(all) {}

    // Replaces Bullet's own group and mask test instead of adding to it, so the groups in
    // PhysicsGroups.h do not hide triggers here; passes_ decides about them.
    bool needsCollision(btBroadphaseProxy* proxy) const override { return objectMayPass(proxy, passes_); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Collider* c = PhysicsWorld::colliderOf(r.m_collisionObject, childIndexOf(r.m_localShapeInfo));
        // A refused collider leaves the fraction as it was, so the ray goes on to whatever lies
        // behind it.
        if (!c || !passes_(c)) return m_closestHitFraction;
        RaycastHit h;
        h.collider = c;
        h.rigidbody = c->attachedRigidbody();
        // The fraction runs from 0 at from_ to 1 at to_: 0.25 on a ray 40 long is a distance of
        // 10. length_ must therefore be the length between the two points.
        h.distance = r.m_hitFraction * length_;
        h.point = bt::vec(from_.lerp(to_, r.m_hitFraction));
        // A normal in the object's own space is turned by the rotation alone, since an offset has
        // no meaning for a direction.
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        h.normal = bt::vec(n.normalized());
        if (all_) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        // Bullet reports hits nearer than m_closestHitFraction, so a new one replaces the last,
        // and lowering the fraction keeps farther ones out.
        hits.assign(1, h);
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }

    btVector3 from_, to_;
    float length_;
    Passes passes_;
    bool all_;
    std::vector<RaycastHit> hits;
};

struct SweepHits : btCollisionWorld::ConvexResultCallback {
    SweepHits(float length, const glm::vec3& dir, Passes passes, bool all)
        : length_(length), dir_(dir), passes_(std::move(passes)), all_(all) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return objectMayPass(proxy, passes_); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        Collider* c = PhysicsWorld::colliderOf(r.m_hitCollisionObject, childIndexOf(r.m_localShapeInfo));
        if (!c || !passes_(c)) return m_closestHitFraction;
        RaycastHit h;
        h.collider = c;
        h.rigidbody = c->attachedRigidbody();
        h.distance = r.m_hitFraction * length_;
        h.point = bt::vec(r.m_hitPointLocal);  // Bullet gives the sweep's point in world space
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        glm::vec3 normal = bt::vec(n.normalized());
        // The normal is made to face against the sweep: with dir_ (0, 0, 1), a normal of (0, 0, 1)
        // becomes (0, 0, -1).
        if (glm::dot(normal, dir_) > 0) normal = -normal;
        h.normal = normal;
        // One hit per collider: the nearest.
        for (RaycastHit& old : hits)
            if (old.collider == c) {
                if (h.distance < old.distance) old = h;
                return all_ ? m_closestHitFraction : r.m_hitFraction;
            }
        // Leaving the fraction alone keeps the sweep at full length, so colliders behind this one
        // are reported too.
        if (all_) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        hits.assign(1, h);
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }

    float length_;
    glm::vec3 dir_;
    Passes passes_;
    bool all_;
    std::vector<RaycastHit> hits;
};

// Collects the colliders that touch a probe object, each once however many contact points it has.
// The probe is held by reference and must outlive the callback.
struct OverlapHits : btCollisionWorld::ContactResultCallback {
    OverlapHits(const btCollisionObject& probe, Passes passes) : probe_(probe), passes_(std::move(passes)) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return objectMayPass(proxy, passes_); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet may pass the probe as either of the two objects, so the collider is looked up on
        // the other side, with that side's index.
        const bool probeFirst = w0->getCollisionObject() == &probe_;
        Collider* c = probeFirst ? PhysicsWorld::colliderOf(w1->getCollisionObject(), index1)
                                 : PhysicsWorld::colliderOf(w0->getCollisionObject(), index0);
        // A positive distance is a gap: Bullet also reports points that are close but not
        // touching. Exactly 0 counts as an overlap.
        if (!c || cp.getDistance() > 0 || !passes_(c)) return 0;
        if (std::find(hits.begin(), hits.end(), c) == hits.end()) hits.push_back(c);
        return 0;
    }

    const btCollisionObject& probe_;
    Passes passes_;
    std::vector<Collider*> hits;
};

// Scales dir to length 1 in place, so (0, 3, 4) becomes (0, 0.6, 0.8), and callers can multiply it
// by a distance.
bool usableDirection(glm::vec3& dir, const char* query) {
    const float len = glm::length(dir);
    // Written as a negated comparison so that a NaN length, which fails every comparison, is
    // refused as well.
    if (!(len > 1e-12f) || !std::isfinite(len)) {
        Log::warning(std::string(query) + ": the direction is zero or not finite");
        return false;
    }
    dir /= len;
    return true;
}

// NaN and negative distances become 0; infinity becomes MaxQueryDistance.
float usableDistance(float d) {
    if (std::isnan(d) || d < 0) return 0;
    return std::min(d, MaxQueryDistance);
}

}  // namespace

bool PhysicsWorld::colliderPasses(const Collider* c, unsigned layerMask, QueryTriggers triggers) const {
    if (!c || c->world_ != this) return false;
    if (c->trigger_ && triggers == QueryTriggers::Ignore) return false;
    // Bit n of the mask admits layer n: mask 4 admits layer 2. The & 31 keeps the shift within the
    // mask's 32 bits, so layer 33 is treated as layer 1.
    return (layerMask >> (c->gameObject().layer & 31)) & 1u;
}

bool PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                           float maxDistance, unsigned layerMask, QueryTriggers triggers) {
    glm::vec3 dir = direction;
    if (!usableDirection(dir, "raycast")) return false;
    // Syncing has to come before the cast, which reads the poses held by Bullet's world.
    syncTransforms();
    const float length = usableDistance(maxDistance);
    const btVector3 from = bt::vec(origin), to = bt::vec(origin + dir * length);
    RayHits cb(
        from, to, length, [&](const Collider* c) { return colliderPasses(c, layerMask, triggers); }, false);
    world_->rayTest(from, to, cb);
    if (cb.hits.empty()) return false;
    // The caller's hit is written on success alone; after false it keeps its old contents.
    hit = cb.hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, unsigned layerMask,
                                                 QueryTriggers triggers) {
    glm::vec3 dir = direction;
    if (!usableDirection(dir, "raycastAll")) return {};
    syncTransforms();
    const float length = usableDistance(maxDistance);
    const btVector3 from = bt::vec(origin), to = bt::vec(origin + dir * length);
    RayHits cb(
        from, to, length, [&](const Collider* c) { return colliderPasses(c, layerMask, triggers); }, true);
    world_->rayTest(from, to, cb);
    // Bullet's broad phase does not visit objects by distance, so the hits are put nearest first
    // here; equal distances keep the order in which they were found.
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return cb.hits;
}

// Does not sync transforms itself: the public queries do that before they come here. The probe is
// never added to the world.
std::vector<Collider*> PhysicsWorld::overlap(const btCollisionShape& shape, const btTransform& at,
                                             unsigned layerMask, QueryTriggers triggers) {
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    probe.setWorldTransform(at);
    OverlapHits cb(probe, [&](const Collider* c) { return colliderPasses(c, layerMask, triggers); });
    world_->contactTest(&probe, cb);
    // Ordering by id makes the result independent of the order in which the broad phase visits
    // objects.
    std::sort(cb.hits.begin(), cb.hits.end(),
              [](const Collider* x, const Collider* y) { return x->id_ < y->id_; });
    return cb.hits;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const glm::vec3& center, float radius, unsigned layerMask,
                                                   QueryTriggers triggers) {
    syncTransforms();
    btSphereShape sphere(std::max(radius, 0.0f));
    return overlap(sphere, bt::pose(center, glm::quat(1, 0, 0, 0)), layerMask, triggers);
}

std::vector<Collider*> PhysicsWorld::overlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                                const glm::quat& orientation, unsigned layerMask,
                                                QueryTriggers triggers) {
    syncTransforms();
    btBoxShape box(bt::vec(glm::abs(halfExtents)));
    // A btBoxShape keeps its margin inside the half extents, so removing it leaves the size alone
    // but stops the corners from being treated as rounded.
    box.setMargin(0);
    return overlap(box, bt::pose(center, orientation), layerMask, triggers);
}

// Moves a shape along the unit vector dir without turning it. Colliders already touched at the
// start are found first and kept out of the sweep; with all they are listed at distance 0, without
// it they are ignored, so a single cast begun inside a wall can report what lies beyond.
std::vector<RaycastHit> PhysicsWorld::sweep(const btCollisionShape& shape, const btTransform& from,
                                            const glm::vec3& dir, float distance, unsigned layerMask,
                                            QueryTriggers triggers, bool all) {
    std::vector<Collider*> atStart = overlap(shape, from, layerMask, triggers);
    std::vector<RaycastHit> hits;
    if (all)
        for (Collider* c : atStart) {
            RaycastHit h;
            h.collider = c;
            h.rigidbody = c->attachedRigidbody();
            h.distance = 0;
            // There is no single point of impact for an initial overlap, so the point is left at
            // the origin and the normal is set against the motion. Check for distance 0 before
            // using the point.
            h.point = glm::vec3(0);
            h.normal = -dir;
            hits.push_back(h);
        }
    if (distance > 0) {
        btTransform to = from;
        to.setOrigin(from.getOrigin() + bt::vec(dir * distance));
        // Tested per collider, so when one part of a compound body overlaps the start, its other
        // parts can still be hit.
        auto passes = [&](const Collider* c) {
            return colliderPasses(c, layerMask, triggers) &&
                   std::find(atStart.begin(), atStart.end(), c) == atStart.end();
        };
        SweepHits cb(distance, dir, passes, all);
        // The cast requires a convex shape; the callers pass a box or a sphere. A btConvexShape is
        // what Bullet can sweep, so a mesh or compound must not be passed in.
        world_->convexSweepTest(static_cast<const btConvexShape*>(&shape), from, to, cb, 0);
        hits.insert(hits.end(), cb.hits.begin(), cb.hits.end());
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return hits;
}

bool PhysicsWorld::boxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                           RaycastHit& hit, const glm::quat& orientation, float maxDistance,
                           unsigned layerMask, QueryTriggers triggers) {
    glm::vec3 dir = direction;
    if (!usableDirection(dir, "boxCast")) return false;
    syncTransforms();
    btBoxShape box(bt::vec(glm::abs(halfExtents)));
    box.setMargin(0);
    // dir is already normalized and the distance limited here, as sweep checks neither.
    auto hits = sweep(box, bt::pose(center, orientation), dir, usableDistance(maxDistance), layerMask,
                      triggers, false);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::boxCastAll(const glm::vec3& center, const glm::vec3& halfExtents,
                                                 const glm::vec3& direction, const glm::quat& orientation,
                                                 float maxDistance, unsigned layerMask,
                                                 QueryTriggers triggers) {
    glm::vec3 dir = direction;
    if (!usableDirection(dir, "boxCastAll")) return {};
    syncTransforms();
    btBoxShape box(bt::vec(glm::abs(halfExtents)));
    box.setMargin(0);
    return sweep(box, bt::pose(center, orientation), dir, usableDistance(maxDistance), layerMask, triggers,
                 true);
}

bool PhysicsWorld::sphereCast(const glm::vec3& center, float radius, const glm::vec3& direction,
                              RaycastHit& hit, float maxDistance, unsigned layerMask, QueryTriggers triggers,
                              bool synced) {
    glm::vec3 dir = direction;
    if (!usableDirection(dir, "sphereCast")) return false;
    // The flag asks for the sync to be done here; a caller passing false relies on Bullet's world
    // being up to date already.
    if (synced) syncTransforms();
    btSphereShape sphere(std::max(radius, 0.0f));
    auto hits = sweep(sphere, bt::pose(center, glm::quat(1, 0, 0, 0)), dir, usableDistance(maxDistance),
                      layerMask, triggers, false);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

}  // namespace platform
