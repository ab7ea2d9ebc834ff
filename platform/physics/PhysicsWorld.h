#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RaycastHit.h"

class btDynamicsWorld;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btEmptyShape;
class btTransform;

namespace platform {

class Collider;
class Rigidbody;
class Joint;
class PhysicsDispatcher;
struct TerrainContactFuncs;
struct RollingResistance;

// What a Bullet collision object stands for (its user pointer).
struct BodyLink {
    Rigidbody* rigidbody = nullptr;  // a body's compound: its colliders by child index
    Collider* collider = nullptr;    // a collider's own object: a static solid or a trigger
};

// The physics of a scene on Bullet: an engine service that steps at the fixed step, one substep
// per step (so runs repeat bit for bit), then reports trigger and collision contacts.
//   auto& physics = engine.emplace<PhysicsWorld>(engine);  // joins the frame loop by itself
class PhysicsWorld : public EngineSystem {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    void fixedStep(float dt) override;
    // Steps once by dt: sync from the scene, simulate, write bodies back, report contacts.
    void step(float dt);

    glm::vec3 gravity() const { return gravity_; }
    void setGravity(const glm::vec3& g);

    // The Bullet world, for engine code that drives Bullet directly (the vehicle).
    btDynamicsWorld* dynamicsWorld();
    // The collider a Bullet object (and compound child, or -1) stands for; none for others.
    static Collider* colliderOf(const btCollisionObject* object, int childIndex = -1);
    static Rigidbody* rigidbodyOf(const btCollisionObject* object);

    // Layers 0..31: pairs of layers that ignore each other neither touch nor trigger.
    void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool getIgnoreLayerCollision(int layerA, int layerB) const;
    bool layersCollide(int layerA, int layerB) const;

    // Queries (they see the scene as it is now: moved transforms are synced first).
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance = Infinity, unsigned layerMask = DefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::Collide);
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                       float maxDistance = Infinity,
                                       unsigned layerMask = DefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
    // Sweeps an oriented box from center along direction. The single form skips colliders the box
    // overlaps where it starts; the all form reports them at distance 0 with the point at the
    // origin and the normal against the sweep.
    bool boxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                 RaycastHit& hit, const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                 float maxDistance = Infinity, unsigned layerMask = DefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<RaycastHit> boxCastAll(const glm::vec3& center, const glm::vec3& halfExtents,
                                       const glm::vec3& direction,
                                       const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                                       float maxDistance = Infinity,
                                       unsigned layerMask = DefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
    // Sweeps a sphere from center along direction; like boxCast, it skips what it starts in.
    // `synced` false sees the world as the last step left it: a reader outside the physics (a
    // camera) then does not push code-moved bodies into Bullet between steps, which would change
    // how kinematic bodies move in the next one.
    bool sphereCast(const glm::vec3& center, float radius, const glm::vec3& direction, RaycastHit& hit,
                    float maxDistance = Infinity, unsigned layerMask = DefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::Collide, bool synced = true);
    std::vector<Collider*> overlapSphere(const glm::vec3& center, float radius,
                                         unsigned layerMask = AllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<Collider*> overlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                      const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                                      unsigned layerMask = AllLayers,
                                      QueryTriggers triggers = QueryTriggers::Collide);

    // Brings Bullet in line with the scene: new, removed and moved bodies and colliders, joints.
    // Runs before every step and query; call it to force a sync.
    void syncTransforms();

    // The sync, then, ahead of the next step, Bullet's first update of the static triggers' boxes
    // (they stay active, so every step updates them; the first update of each moves it in the
    // broadphase tree, which is what makes a map's first step slow). A level calls it at the end
    // of its build. The step then finds each box as it would have made it: the same tree, pairs
    // and counts, as long as nothing joins, leaves or moves in between.
    void prepareFirstStep();

    int colliderCount() const { return static_cast<int>(colliders_.size()); }
    // Colliders the last sync looked at: after a sync of moves only, those that moved.
    int lastSyncVisits() const { return lastSyncVisits_; }
    int rigidbodyCount() const { return static_cast<int>(bodies_.size()); }
    int jointCount() const { return static_cast<int>(joints_.size()); }
    // Bullet collision objects in the dynamics world (for leak checks).
    int bulletObjectCount() const;
    // Pairs of colliders in contact after the last step.
    int contactPairCount() const { return static_cast<int>(pairs_.size()); }
    // Since the world was made: collision objects handed to Bullet (each add, a body's too) and
    // shapes built (a heightfield's accelerator, a mesh's tree, a box), by syncs and queries.
    int bulletAdds() const { return bulletAdds_; }
    int shapesBuilt() const { return shapesBuilt_; }

  private:
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;
    friend class PhysicsDispatcher;

    struct Touch {
        Collider* a = nullptr;  // lower id
        Collider* b = nullptr;
        std::vector<ContactPoint> points;  // seen from a
        glm::vec3 impulseOnA{0};
    };
    using PairKey = std::pair<uint32_t, uint32_t>;
    // A step's touching pairs, sorted by key.
    using Pairs = std::vector<std::pair<PairKey, Touch>>;
    // One contact point of a step, before the points are grouped by pair.
    struct Hit {
        PairKey key;
        uint32_t order;  // in the manifolds
        Collider* a;
        Collider* b;
        ContactPoint point;
        float impulse;
    };

    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addRigidbody(Rigidbody& rb);
    void removeRigidbody(Rigidbody& rb);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    void colliderChanged(Collider& c);
    void rigidbodyChanged(Rigidbody& rb);

    Rigidbody* ownerOf(const Collider& c) const;
    // The same, the transforms that hold bodies given sorted.
    Rigidbody* ownerOf(const Collider& c, const std::vector<const Transform*>& holders) const;
    template <class HoldsBody>
    Rigidbody* findOwner(const Collider& c, HoldsBody&& holdsBody) const;
    void attach(Collider& c, Rigidbody* owner);
    void rebuildBody(Rigidbody& rb);
    void takeBodyOut(Rigidbody& rb);
    void rebuildStandalone(Collider& c);
    void takeStandaloneOut(Collider& c);
    bool ensureShape(Collider& c, bool forBody);
    void placeStandalone(Collider& c);
    void placeBody(Rigidbody& rb, bool teleport);
    bool kinematicJump(const Rigidbody& rb) const;
    void updateChildren(Rigidbody& rb);
    void dropPairsOf(const Collider& c);
    void syncAll();
    void syncMoved(const std::vector<Transform*>& moved);
    void syncCollider(Collider& c);
    void syncBody(Rigidbody& rb);
    void syncJoints();
    void writeBack();
    void collectContacts(Pairs& now);
    void reportContacts(Pairs& now);
    bool pairWanted(const btCollisionObject* a, const btCollisionObject* b) const;
    bool colliderPasses(const Collider* c, unsigned layerMask, QueryTriggers triggers) const;
    std::vector<RaycastHit> sweep(const btCollisionShape& shape, const btTransform& from,
                                  const glm::vec3& dir, float distance, unsigned layerMask,
                                  QueryTriggers triggers, bool all);
    std::vector<Collider*> overlap(const btCollisionShape& shape, const btTransform& at, unsigned layerMask,
                                   QueryTriggers triggers);

    Engine& engine_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<PhysicsDispatcher> dispatcher_;
    std::unique_ptr<TerrainContactFuncs> terrainContact_;
    std::unique_ptr<RollingResistance> rollingResistance_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btEmptyShape> emptyShape_;
    glm::vec3 gravity_{0, -9.81f, 0};

    std::vector<Collider*> colliders_;  // joining order
    std::vector<Rigidbody*> bodies_;
    std::vector<Joint*> joints_;
    std::array<uint32_t, 32> layerMatrix_;  // bit b of [a]: layers a and b collide
    uint32_t nextId_ = 1;
    bool topologyDirty_ = true;
    bool needsSync_ = true;
    uint64_t syncedStamp_ = 0;
    bool leftDirty_ = false;  // the last sync left a shape unbuilt
    MovedTransforms moved_;   // watched: every collider's and body's transform
    int lastSyncVisits_ = 0;
    std::vector<Collider*> watched_;  // colliders whose source data can change (meshes)
    std::vector<Collider*> changed_;  // colliders of their own whose shape changed since the sync
    bool stepping_ = false;
    Pairs pairs_;
    std::vector<Hit> hits_;  // kept for its capacity
    int bulletAdds_ = 0;
    int shapesBuilt_ = 0;
};

}  // namespace platform
