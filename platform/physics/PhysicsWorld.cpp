#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsGroups.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TerrainContact.h"

namespace platform {

// Filters pairs of objects before the narrow phase looks at them.
class PhysicsDispatcher : public btCollisionDispatcher {
  public:
    PhysicsDispatcher(btCollisionConfiguration* config, const PhysicsWorld& world)
        : btCollisionDispatcher(config), world_(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsCollision(a, b) && world_.pairWanted(a, b);
    }

  private:
    const PhysicsWorld& world_;
};

// A static object (a trigger: never deactivated) moves only in placeStandalone, which gives the
// broadphase its new box; so after its first step it is given the box it has instead of one
// computed anew. The broadphase still hears of every active object each step, in the same order,
// with the same box; for such a static one its setAabb is done here (restage). (Joining gives a
// box without the contact margin: the first step adds it.)
class PhysicsDynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void addCollisionObject(btCollisionObject* o, int group, int mask) override {
        o->setUserIndex3(kNotBoxed);
        btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
        if (auto* body = btRigidBody::upcast(o); body && mayBeKinematic(*body)) movable_.push_back(body);
    }
    void removeRigidBody(btRigidBody* body) override {
        if (const int i = movable_.findLinearSearch(body); i < movable_.size()) movable_.removeAtIndex(i);
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }
    void removeCollisionObject(btCollisionObject* o) override {
        if (auto* body = btRigidBody::upcast(o))
            removeRigidBody(body);  // as Bullet's own does
        else
            btDiscreteDynamicsWorld::removeCollisionObject(o);
    }
    // Bullet's, over the bodies that can be kinematic instead of every object: each body saves
    // its own state, so the order does not matter.
    void saveKinematicState(btScalar timeStep) override {
        for (int i = 0; i < movable_.size(); ++i) {
            btRigidBody* body = movable_[i];
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(timeStep);
        }
    }
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!o->isActive()) continue;
            btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            if (o->isStaticObject() && proxy && o->getUserIndex3() == kBoxed) {
                restage(static_cast<btDbvtProxy*>(proxy));
                continue;
            }
            updateSingleAabb(o);
            o->setUserIndex3(kBoxed);
        }
    }

  private:
    static constexpr int kNotBoxed = 0, kBoxed = 1;

    // A collider's own static solid never has its flags changed once added; any other body may
    // (a body turned kinematic, the crane's mass-0 parts).
    static bool mayBeKinematic(const btRigidBody& body) {
        const auto* link = static_cast<const BodyLink*>(body.getUserPointer());
        return !link || !link->collider || body.isKinematicObject();
    }

    btAlignedObjectArray<btRigidBody*> movable_;  // rigid bodies that may be kinematic

    // What btDbvtBroadphase::setAabb does when given the box the proxy already has: every call
    // that set that box left the proxy's leaf holding it, so the tree is not touched and no pair
    // is looked for; the proxy only moves to the current stage's list (at its head), and the call
    // is counted. Done here, it skips the leaf's cache line and the virtual call.
    void restage(btDbvtProxy* p) {
        auto& bp = static_cast<btDbvtBroadphase&>(*m_broadphasePairCache);
        if (p->stage == btDbvtBroadphase::STAGECOUNT) {  // in the fixed tree: Bullet moves it
            const btVector3 min = p->m_aabbMin, max = p->m_aabbMax;
            bp.setAabb(p, min, max, m_dispatcher1);
            return;
        }
        ++bp.m_updates_call;
        btDbvtProxy*& from = bp.m_stageRoots[p->stage];
        if (p->links[0])
            p->links[0]->links[1] = p->links[1];
        else
            from = p->links[1];
        if (p->links[1]) p->links[1]->links[0] = p->links[0];
        btDbvtProxy*& to = bp.m_stageRoots[bp.m_stageCurrent];
        p->stage = bp.m_stageCurrent;
        p->links[0] = nullptr;
        p->links[1] = to;
        if (to) to->links[0] = p;
        to = p;
    }
};

namespace {

// Only a trigger that is no body's part is built with both flags (see rebuildStandalone).
bool isStaticTrigger(const btCollisionObject* o) {
    constexpr int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    return (o->getCollisionFlags() & flags) == flags && o->getUserPointer();
}

Collider* colliderOfShape(const btCollisionShape* s) {
    return s ? static_cast<Collider*>(s->getUserPointer()) : nullptr;
}

// Children of compounds pass the layer matrix one by one.
bool childPairWanted(const btCollisionShape* s0, const btCollisionShape* s1) {
    const Collider* a = colliderOfShape(s0);
    const Collider* b = colliderOfShape(s1);
    if (!a || !b || !a->world()) return true;
    return a->world()->layersCollide(a->gameObject().layer, b->gameObject().layer);
}

Collider* colliderOfWrap(const btCollisionObjectWrapper* w, int index) {
    if (Collider* c = PhysicsWorld::colliderOf(w->getCollisionObject(), index)) return c;
    return colliderOfShape(w->getCollisionShape());
}

// Friction and bounciness of the two colliders, averaged, for each new contact.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    const Collider* a = colliderOfWrap(w0, index0);
    const Collider* b = colliderOfWrap(w1, index1);
    if (a && b) {
        cp.m_combinedFriction = (a->friction + b->friction) * 0.5f;
        cp.m_combinedRestitution = (a->bounciness + b->bounciness) * 0.5f;
    }
    return true;
}

int depthOf(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

glm::vec3 absScale(const Transform& t) {
    return glm::abs(t.lossyScale());
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
    // Bullet's pools start at 4,096 contact manifolds and pair algorithms, 4.4 MB written through
    // at once; a level has at most a few hundred of each, and past the pool Bullet allocates.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<PhysicsDispatcher>(config_.get(), *this);
    terrainContact_ = std::make_unique<TerrainContactFuncs>();
    terrainContact_->install(*dispatcher_);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<PhysicsDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                    config_.get());
    world_->setGravity(bt::vec(gravity_));
    rollingResistance_ = std::make_unique<RollingResistance>();
    world_->addAction(rollingResistance_.get());
    // Static objects only move when the scene moves them; their boxes are updated then.
    world_->setForceUpdateAllAabbs(false);
    emptyShape_ = std::make_unique<btEmptyShape>();
    layerMatrix_.fill(0xffffffffu);
    gContactAddedCallback = &combineMaterials;
    gCompoundChildShapePairCallback = &childPairWanted;
    gCompoundCompoundChildShapePairCallback = &childPairWanted;
    engine_.addSystem(*this);
}

PhysicsWorld::~PhysicsWorld() {
    engine_.removeSystem(*this);
    for (Joint* j : joints_) {
        j->destroyConstraint();
        j->world_ = nullptr;
    }
    for (Collider* c : colliders_) {
        takeStandaloneOut(*c);
        c->object_.reset();
        c->shape_.reset();
        c->world_ = nullptr;
        c->attached_ = nullptr;
        c->transform().unwatchMoves();
    }
    for (Rigidbody* rb : bodies_) {
        rb->transform().unwatchMoves();
        takeBodyOut(*rb);
        rb->body_.reset();
        rb->compound_.reset();
        rb->world_ = nullptr;
        rb->colliders_.clear();
        rb->solids_.clear();
    }
    // Whatever Bullet objects others added (a vehicle's actions) are theirs to free.
    world_->removeAction(rollingResistance_.get());
    world_.reset();
}

btDynamicsWorld* PhysicsWorld::dynamicsWorld() {
    return world_.get();
}

int PhysicsWorld::bulletObjectCount() const {
    return world_->getNumCollisionObjects();
}

void PhysicsWorld::setGravity(const glm::vec3& g) {
    gravity_ = g;
    world_->setGravity(bt::vec(g));
    for (Rigidbody* rb : bodies_) rb->applyProperties();
}

Collider* PhysicsWorld::colliderOf(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    const auto* link = static_cast<const BodyLink*>(object->getUserPointer());
    if (!link) return nullptr;
    if (link->collider) return link->collider;
    if (link->rigidbody && childIndex >= 0 && childIndex < static_cast<int>(link->rigidbody->solids_.size()))
        return link->rigidbody->solids_[childIndex];
    return nullptr;
}

Rigidbody* PhysicsWorld::rigidbodyOf(const btCollisionObject* object) {
    if (!object) return nullptr;
    const auto* link = static_cast<const BodyLink*>(object->getUserPointer());
    if (!link) return nullptr;
    return link->rigidbody ? link->rigidbody : (link->collider ? link->collider->attached_ : nullptr);
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::error("ignoreLayerCollision: layers must be 0..31 (got " + std::to_string(a) + ", " +
                   std::to_string(b) + ")");
        return;
    }
    if (ignore) {
        layerMatrix_[a] &= ~(1u << b);
        layerMatrix_[b] &= ~(1u << a);
    } else {
        layerMatrix_[a] |= 1u << b;
        layerMatrix_[b] |= 1u << a;
    }
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    return !layersCollide(a, b);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    return (layerMatrix_[a & 31] >> (b & 31)) & 1u;
}

bool PhysicsWorld::pairWanted(const btCollisionObject* a, const btCollisionObject* b) const {
    // Most pairs are of two static triggers (on no body): the flags tell them without a look at
    // the colliders.
    if (isStaticTrigger(a) && isStaticTrigger(b)) return false;
    const auto* la = static_cast<const BodyLink*>(a->getUserPointer());
    const auto* lb = static_cast<const BodyLink*>(b->getUserPointer());
    if (!la || !lb) return true;  // objects added by other engine code
    const Rigidbody* ra = la->rigidbody ? la->rigidbody : la->collider->attached_;
    const Rigidbody* rb = lb->rigidbody ? lb->rigidbody : lb->collider->attached_;
    if (!ra && !rb) return false;  // nothing that moves
    if (ra == rb) return false;    // a body and its own triggers
    const bool triggerA = la->collider && la->collider->trigger_;
    const bool triggerB = lb->collider && lb->collider->trigger_;
    if (!triggerA && !triggerB) {
        const bool dynA = la->rigidbody && !la->rigidbody->kinematic_;
        const bool dynB = lb->rigidbody && !lb->rigidbody->kinematic_;
        if (!dynA && !dynB) return false;
    }
    if (la->collider && lb->collider)
        return layersCollide(la->collider->gameObject().layer, lb->collider->gameObject().layer);
    return true;  // compound children are matched one by one
}

// --- joining and leaving -------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
    needsSync_ = true;
    c.world_ = this;
    c.id_ = nextId_++;
    c.attached_ = nullptr;
    c.dirty_ = true;
    c.link_ = std::make_unique<BodyLink>();
    c.link_->collider = &c;
    colliders_.push_back(&c);
    c.transform().watchMoves(moved_);
    if (c.hasSourceData()) watched_.push_back(&c);
    topologyDirty_ = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    needsSync_ = true;
    dropPairsOf(c);
    if (Rigidbody* rb = c.attached_) {
        std::erase(rb->colliders_, &c);
        takeBodyOut(*rb);
        rb->dirty_ = true;
    }
    takeStandaloneOut(c);
    c.object_.reset();
    c.shape_.reset();
    c.attached_ = nullptr;
    c.world_ = nullptr;
    c.transform().unwatchMoves();
    std::erase(colliders_, &c);
    std::erase(watched_, &c);
    std::erase(changed_, &c);
}

void PhysicsWorld::addRigidbody(Rigidbody& rb) {
    needsSync_ = true;
    rb.world_ = this;
    rb.id_ = nextId_++;
    rb.dirty_ = true;
    if (!rb.link_) rb.link_ = std::make_unique<BodyLink>();
    rb.link_->rigidbody = &rb;
    bodies_.push_back(&rb);
    rb.transform().watchMoves(moved_);
    topologyDirty_ = true;
}

void PhysicsWorld::removeRigidbody(Rigidbody& rb) {
    needsSync_ = true;
    takeBodyOut(rb);
    for (Collider* c : rb.colliders_) {
        dropPairsOf(*c);
        takeStandaloneOut(*c);
        c->attached_ = nullptr;
        c->dirty_ = true;
    }
    rb.colliders_.clear();
    rb.solids_.clear();
    for (Joint* j : joints_)
        if (j->involves(rb)) j->destroyConstraint();
    // A body that comes back starts at rest.
    if (rb.body_) {
        rb.body_->setLinearVelocity(btVector3(0, 0, 0));
        rb.body_->setAngularVelocity(btVector3(0, 0, 0));
        rb.body_->clearForces();
    }
    rb.pendingVelocity_ = rb.pendingAngular_ = glm::vec3(0);
    rb.world_ = nullptr;
    rb.transform().unwatchMoves();
    std::erase(bodies_, &rb);
    topologyDirty_ = true;
}

void PhysicsWorld::colliderChanged(Collider& c) {
    dropPairsOf(c);
    takeStandaloneOut(c);
    c.dirty_ = true;
    if (Rigidbody* rb = c.attached_) {
        needsSync_ = true;
        takeBodyOut(*rb);
        rb->dirty_ = true;
        return;
    }
    // A collider of its own (the mud, edited most frames) is rebuilt by a sync of what changed,
    // in the same place of the joining order as a full sync would rebuild it.
    if (std::find(changed_.begin(), changed_.end(), &c) == changed_.end()) changed_.push_back(&c);
}

void PhysicsWorld::rigidbodyChanged(Rigidbody& rb) {
    needsSync_ = true;
    takeBodyOut(rb);
    rb.dirty_ = true;
}

void PhysicsWorld::dropPairsOf(const Collider& c) {
    std::erase_if(pairs_,
                  [&](const auto& kv) { return kv.first.first == c.id_ || kv.first.second == c.id_; });
}

template <class HoldsBody>
Rigidbody* PhysicsWorld::findOwner(const Collider& c, HoldsBody&& holdsBody) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        if (!holdsBody(t)) continue;
        for (const auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->world_ == this) return rb;
    }
    return nullptr;
}

Rigidbody* PhysicsWorld::ownerOf(const Collider& c) const {
    // A map's thousands of colliders sit under objects without a body: only an object that holds
    // one of the world's few bodies needs its components looked through.
    return findOwner(c, [this](const Transform* t) {
        return std::any_of(bodies_.begin(), bodies_.end(),
                           [t](const Rigidbody* rb) { return &rb->transform() == t; });
    });
}

Rigidbody* PhysicsWorld::ownerOf(const Collider& c, const std::vector<const Transform*>& holders) const {
    return findOwner(c, [&holders](const Transform* t) {
        return std::binary_search(holders.begin(), holders.end(), t, std::less<>());
    });
}

void PhysicsWorld::attach(Collider& c, Rigidbody* owner) {
    if (Rigidbody* old = c.attached_) {
        std::erase(old->colliders_, &c);
        takeBodyOut(*old);
        old->dirty_ = true;
    }
    takeStandaloneOut(c);
    dropPairsOf(c);
    c.attached_ = owner;
    c.dirty_ = true;
    if (owner) {
        auto at = std::lower_bound(owner->colliders_.begin(), owner->colliders_.end(), &c,
                                   [](const Collider* x, const Collider* y) { return x->id_ < y->id_; });
        owner->colliders_.insert(at, &c);
        takeBodyOut(*owner);
        owner->dirty_ = true;
    }
}

// --- building Bullet objects ---------------------------------------------------------------

bool PhysicsWorld::ensureShape(Collider& c, bool forBody) {
    const glm::vec3 scale = absScale(c.transform());
    if (c.shape_ && scale == c.builtScale_ && c.refitShape(*c.shape_, forBody)) return true;
    c.shape_.reset();
    c.builtScale_ = scale;
    c.shape_ = c.buildShape(c.builtScale_, forBody);
    ++shapesBuilt_;
    if (!c.shape_) return false;
    c.shape_->setUserPointer(&c);
    return true;
}

void PhysicsWorld::takeStandaloneOut(Collider& c) {
    if (c.objectInWorld_ && c.object_) world_->removeCollisionObject(c.object_.get());
    c.objectInWorld_ = false;
}

void PhysicsWorld::rebuildStandalone(Collider& c) {
    takeStandaloneOut(c);
    c.object_.reset();
    c.dirty_ = false;
    c.stamp_ = c.transform().changeStamp();
    if (!ensureShape(c, c.attached_ != nullptr)) return;
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    int group, mask;
    if (c.trigger_) {
        c.object_ = std::make_unique<btCollisionObject>();
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= c.attached_ ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        group = groups::Trigger;
        mask = c.attached_ ? groups::TriggerOnBodyMask : groups::StaticTriggerMask;
    } else {
        // A static rigid body, so code that expects bodies (the vehicle's wheel rays) sees it.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape_.get());
        c.object_ = std::make_unique<btRigidBody>(info);
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        group = groups::Static;
        mask = groups::StaticMask;
    }
    c.object_->setCollisionShape(c.shape_.get());
    c.object_->setCollisionFlags(flags);
    c.object_->setUserPointer(c.link_.get());
    c.object_->setFriction(c.friction);
    c.object_->setRestitution(c.bounciness);
    if (c.trigger_) c.object_->setActivationState(DISABLE_DEACTIVATION);
    const Transform& t = c.transform();
    const btTransform pose = bt::pose(t.transformPoint(c.shapeOrigin()), t.rotation());
    c.object_->setWorldTransform(pose);
    c.object_->setInterpolationWorldTransform(pose);
    if (auto* body = btRigidBody::upcast(c.object_.get()))
        world_->addRigidBody(body, group, mask);
    else
        world_->addCollisionObject(c.object_.get(), group, mask);
    ++bulletAdds_;
    c.objectInWorld_ = true;
}

void PhysicsWorld::placeStandalone(Collider& c) {
    if (!c.object_ || !c.objectInWorld_) return;
    const Transform& t = c.transform();
    const btTransform pose = bt::pose(t.transformPoint(c.shapeOrigin()), t.rotation());
    c.object_->setWorldTransform(pose);
    c.object_->setInterpolationWorldTransform(pose);
    world_->updateSingleAabb(c.object_.get());
}

void PhysicsWorld::takeBodyOut(Rigidbody& rb) {
    if (!rb.bodyInWorld_) return;
    for (Joint* j : joints_)
        if (j->involves(rb)) j->destroyConstraint();
    world_->removeRigidBody(rb.body_.get());
    rb.bodyInWorld_ = false;
}

namespace {

// A collider's shape pose in its body's frame (metres along the body's axes, from the body
// object's origin), from local placements only, so a body in motion adds no rounding noise.
btTransform poseInBody(const Collider& c, const Rigidbody& rb, glm::vec3 origin) {
    const Transform& body = rb.transform();
    glm::vec3 p = origin;
    glm::quat q(1, 0, 0, 0);
    for (const Transform* t = &c.transform(); t && t != &body; t = t->parent()) {
        p = t->localRotation() * (t->localScale() * p) + t->localPosition();
        q = t->localRotation() * q;
    }
    p *= body.lossyScale();
    return bt::pose(p, q);
}

}  // namespace

void PhysicsWorld::rebuildBody(Rigidbody& rb) {
    takeBodyOut(rb);
    rb.dirty_ = false;
    rb.solids_.clear();
    std::vector<btTransform> poses;
    for (Collider* c : rb.colliders_) {
        if (c->trigger_) continue;
        if (c->dirty_ || !c->shape_) {
            if (!ensureShape(*c, true)) continue;
            c->dirty_ = false;
        }
        c->stamp_ = c->transform().changeStamp();
        rb.solids_.push_back(c);
        poses.push_back(poseInBody(*c, rb, c->shapeOrigin()));
    }
    glm::vec3 com = rb.com_;
    if (!rb.comSet_) {
        // Volume-weighted centre of the children's boxes.
        btVector3 sum(0, 0, 0);
        btScalar volume = 0;
        for (size_t i = 0; i < rb.solids_.size(); ++i) {
            btVector3 lo, hi;
            rb.solids_[i]->shape_->getAabb(poses[i], lo, hi);
            const btVector3 e = hi - lo;
            const btScalar v = std::max<btScalar>(e.x() * e.y() * e.z(), 1e-9f);
            sum += (lo + hi) * 0.5f * v;
            volume += v;
        }
        com = volume > 0 ? bt::vec(sum / volume) : glm::vec3(0);
    }
    rb.builtCom_ = com;
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(rb.solids_.size()) + 1);
    const btTransform shift(btQuaternion::getIdentity(), -bt::vec(com));
    for (size_t i = 0; i < rb.solids_.size(); ++i)
        compound->addChildShape(shift * poses[i], rb.solids_[i]->shape_.get());
    if (rb.solids_.empty()) compound->addChildShape(btTransform::getIdentity(), emptyShape_.get());
    if (!rb.body_) {
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, compound.get());
        rb.body_ = std::make_unique<btRigidBody>(info);
        rb.body_->setLinearVelocity(bt::vec(rb.pendingVelocity_));
        rb.body_->setAngularVelocity(bt::vec(rb.pendingAngular_));
    } else {
        rb.body_->setCollisionShape(compound.get());
    }
    rb.compound_ = std::move(compound);
    rb.body_->setUserPointer(rb.link_.get());
    rb.applyProperties();
    placeBody(rb, true);
    const int group = rb.kinematic_ ? groups::Kinematic : groups::Body;
    world_->addRigidBody(rb.body_.get(), group, groups::BodyMask);
    ++bulletAdds_;
    rb.bodyInWorld_ = true;
    rb.stamp_ = rb.transform().changeStamp();
    for (Collider* c : rb.colliders_)
        if (c->trigger_) c->dirty_ = true;  // trigger objects follow the body from its new pose
}

bool PhysicsWorld::kinematicJump(const Rigidbody& rb) const {
    // Beyond 2 m or 60 degrees in one step the body is put there, not driven there: a spawn
    // would otherwise hit whatever stands at the new place at hundreds of m/s.
    const btTransform& was = rb.body_->getWorldTransform();
    const Transform& t = rb.transform();
    const glm::quat rot = t.rotation();
    const glm::vec3 to = t.position() + rot * rb.builtCom_;
    const float cosHalf = std::min(1.0f, std::abs(glm::dot(bt::quat(was.getRotation()), rot)));
    const float angle = glm::degrees(2.0f * std::acos(cosHalf));
    return glm::length(to - bt::vec(was.getOrigin())) > 2.0f || angle > 60.0f;
}

void PhysicsWorld::placeBody(Rigidbody& rb, bool teleport) {
    const Transform& t = rb.transform();
    const glm::quat rot = t.rotation();
    const btTransform pose = bt::pose(t.position() + rot * rb.builtCom_, rot);
    rb.body_->setWorldTransform(pose);
    if (teleport) {
        rb.body_->setInterpolationWorldTransform(pose);
        rb.body_->activate(true);
    }
    if (rb.bodyInWorld_) world_->updateSingleAabb(rb.body_.get());
}

void PhysicsWorld::updateChildren(Rigidbody& rb) {
    bool changed = false;
    const btTransform shift(btQuaternion::getIdentity(), -bt::vec(rb.builtCom_));
    for (size_t i = 0; i < rb.solids_.size(); ++i) {
        Collider& c = *rb.solids_[i];
        const uint64_t s = c.transform().changeStamp();
        if (s == c.stamp_) continue;
        c.stamp_ = s;
        const btTransform pose = shift * poseInBody(c, rb, c.shapeOrigin());
        const btTransform& now = rb.compound_->getChildTransform(static_cast<int>(i));
        if (pose.getOrigin() == now.getOrigin() && pose.getBasis() == now.getBasis()) continue;
        rb.compound_->updateChildTransform(static_cast<int>(i), pose, true);
        changed = true;
    }
    if (changed && rb.bodyInWorld_) {
        rb.body_->activate(true);
        world_->updateSingleAabb(rb.body_.get());
    }
}

// --- the step ------------------------------------------------------------------------------

void PhysicsWorld::syncTransforms() {
    // Nothing joined, left or moved since the last sync: nothing to do.
    if (!needsSync_ && changed_.empty() && Transform::latestStamp() == syncedStamp_ &&
        std::none_of(watched_.begin(), watched_.end(), [](const Collider* c) { return c->shapeOutdated(); }))
        return;
    const std::vector<Transform*> moved = moved_.take();
    if (needsSync_ || leftDirty_)
        syncAll();
    else
        syncMoved(moved);
    syncJoints();
    syncedStamp_ = Transform::latestStamp();
}

void PhysicsWorld::prepareFirstStep() {
    syncTransforms();
    auto& broadphase = static_cast<btDbvtBroadphase&>(*broadphase_);
    const unsigned calls = broadphase.m_updates_call;
    const btCollisionObjectArray& objects = world_->getCollisionObjectArray();
    // In the order the step's own pass takes them, up to the first object that moves: from there
    // on its updates would come between.
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        if (!o->isActive()) continue;
        if (!o->isStaticObject()) break;
        world_->updateSingleAabb(o);
    }
    // The step's pass calls each of these again and finds the box unchanged; that call is the one
    // Bullet counts.
    broadphase.m_updates_call = calls;
}

void PhysicsWorld::syncAll() {
    needsSync_ = false;
    changed_.clear();
    lastSyncVisits_ = 0;
    if (topologyDirty_) {
        topologyDirty_ = false;
        // Every collider's owner is looked for: the bodies' transforms are sorted once for it
        // (attaching changes no body's transform).
        std::vector<const Transform*> holders;
        holders.reserve(bodies_.size());
        for (const Rigidbody* rb : bodies_) holders.push_back(&rb->transform());
        std::sort(holders.begin(), holders.end(), std::less<>());
        for (Collider* c : std::vector(colliders_))
            if (Rigidbody* o = ownerOf(*c, holders); o != c->attached_) attach(*c, o);
    }
    for (Collider* c : colliders_) syncCollider(*c);
    for (Rigidbody* rb : bodies_) syncBody(*rb);
    // A shape that could not be built is tried again at every sync, as when it was first added.
    leftDirty_ =
        std::any_of(colliders_.begin(), colliders_.end(), [](const Collider* c) { return c->dirty_; }) ||
        std::any_of(bodies_.begin(), bodies_.end(), [](const Rigidbody* rb) { return rb->dirty_; });
}

void PhysicsWorld::syncMoved(const std::vector<Transform*>& moved) {
    // Only what moved, and mesh colliders whose data changed, can need anything; they are visited
    // in the order of a full sync (joining order), so Bullet sees the same calls in the same order.
    lastSyncVisits_ = 0;
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    for (Transform* t : moved)
        for (const auto& comp : t->gameObject().components()) {
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->world_ == this)
                colliders.push_back(c);
            else if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->world_ == this)
                bodies.push_back(rb);
        }
    for (Collider* c : watched_)
        if (c->shapeOutdated()) colliders.push_back(c);
    colliders.insert(colliders.end(), changed_.begin(), changed_.end());
    changed_.clear();
    const auto byId = [](const auto* x, const auto* y) { return x->id_ < y->id_; };
    std::sort(colliders.begin(), colliders.end(), byId);
    colliders.erase(std::unique(colliders.begin(), colliders.end()), colliders.end());
    for (Collider* c : colliders) {
        // Its body (before and after a move to another one) places or rebuilds its children.
        if (c->attached_) bodies.push_back(c->attached_);
        syncCollider(*c);
        if (c->attached_) bodies.push_back(c->attached_);
    }
    std::sort(bodies.begin(), bodies.end(), byId);
    bodies.erase(std::unique(bodies.begin(), bodies.end()), bodies.end());
    for (Rigidbody* rb : bodies) syncBody(*rb);
    // As after a full sync: what could not be built is tried again by the next one.
    leftDirty_ =
        std::any_of(colliders.begin(), colliders.end(), [](const Collider* c) { return c->dirty_; }) ||
        std::any_of(bodies.begin(), bodies.end(), [](const Rigidbody* rb) { return rb->dirty_; });
}

void PhysicsWorld::syncCollider(Collider& c) {
    ++lastSyncVisits_;
    const uint64_t s = c.transform().changeStamp();
    if (s != c.stamp_) {
        // Moved, or moved under another body.
        if (Rigidbody* o = ownerOf(c); o != c.attached_) attach(c, o);
        if (absScale(c.transform()) != c.builtScale_) c.dirty_ = true;
    }
    if (!c.dirty_ && c.shapeOutdated()) c.dirty_ = true;
    const bool child = c.attached_ && !c.trigger_;
    if (child) {
        if (c.dirty_ && !c.attached_->dirty_) {
            takeBodyOut(*c.attached_);
            c.attached_->dirty_ = true;
        }
        return;  // the body places its children
    }
    if (c.dirty_)
        rebuildStandalone(c);
    else if (s != c.stamp_) {
        c.stamp_ = s;
        placeStandalone(c);
    }
}

void PhysicsWorld::syncBody(Rigidbody& rb) {
    if (rb.dirty_) {
        rebuildBody(rb);
        for (Collider* c : rb.colliders_)
            if (c->trigger_ && c->dirty_) rebuildStandalone(*c);
        return;
    }
    const uint64_t s = rb.transform().changeStamp();
    if (s != rb.stamp_) {
        // Kinematic bodies move to their transform (Bullet derives their velocity from the
        // move), unless the jump is too far for one step; dynamic ones are teleported.
        placeBody(rb, !rb.kinematic_ || kinematicJump(rb));
        rb.stamp_ = s;
    }
    updateChildren(rb);
}

void PhysicsWorld::addJoint(Joint& j) {
    needsSync_ = true;
    j.world_ = this;
    joints_.push_back(&j);
}

void PhysicsWorld::removeJoint(Joint& j) {
    needsSync_ = true;
    j.destroyConstraint();
    j.world_ = nullptr;
    std::erase(joints_, &j);
}

void PhysicsWorld::syncJoints() {
    for (Joint* j : joints_)
        if (!j->linked_ && !j->broken_) j->tryLink();
}

void PhysicsWorld::fixedStep(float dt) {
    step(dt);
}

void PhysicsWorld::step(float dt) {
    if (stepping_) {
        Log::error("PhysicsWorld::step called from inside a physics step");
        return;
    }
    syncTransforms();
    for (Rigidbody* rb : bodies_) {
        if (!rb->bodyInWorld_) continue;
        rb->preStepVelocity_ = bt::vec(rb->body_->getLinearVelocity());
        rb->preStepAngular_ = bt::vec(rb->body_->getAngularVelocity());
    }
    for (Joint* j : joints_)
        if (j->linked_) j->beforeStep(dt);
    stepping_ = true;
    world_->stepSimulation(dt, 0);
    stepping_ = false;
    writeBack();
    for (Joint* j : std::vector(joints_))
        if (j->world_ == this) j->stepDone(dt);
    Pairs now;
    collectContacts(now);
    reportContacts(now);
}

void PhysicsWorld::writeBack() {
    // Parents first, so a child body's own simulated pose is what stays in its transform.
    std::vector<std::pair<int, Rigidbody*>> order;
    for (Rigidbody* rb : bodies_)
        if (rb->bodyInWorld_ && !rb->kinematic_ && rb->body_->isActive())
            order.emplace_back(depthOf(rb->transform()), rb);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, rb] : order) {
        const btTransform& pose = rb->body_->getWorldTransform();
        const glm::quat rot = bt::quat(pose.getRotation());
        rb->transform().setPositionAndRotation(bt::vec(pose.getOrigin()) - rot * rb->builtCom_, rot);
        rb->stamp_ = rb->transform().changeStamp();
        // Colliders on the body's own object moved with it and are still where the body has
        // them: the next sync need not look at them again.
        for (Collider* c : rb->solids_)
            if (&c->transform() == &rb->transform()) c->stamp_ = rb->stamp_;
    }
}

}  // namespace platform
