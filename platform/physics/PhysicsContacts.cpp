// The contact reports of PhysicsWorld: which collider pairs touch after a step, and the
// enter/stay/exit callbacks that follow from comparing them with the step before.

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/TypeName.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {

enum class Phase { Enter, Stay, Exit };

// The objects a collider's contacts are reported to: its own, and its body's when that differs.
template <class F>
void forEachReceiver(Collider& c, F&& call) {
    GameObject* own = &c.gameObject();
    GameObject* body = c.attachedRigidbody() ? &c.attachedRigidbody()->gameObject() : nullptr;
    call(*own);
    if (body && body != own) call(*body);
}

// Whether any of the objects a collider's contacts go to has a component with a contact hook:
// the others would only be handed the report to do nothing with it.
bool anyReceiverListens(Collider& c) {
    bool listens = false;
    forEachReceiver(c, [&](GameObject& o) {
        for (const auto& comp : o.components()) listens = listens || comp->hasHook(ContactHook);
    });
    return listens;
}

template <class F>
void callAll(GameObject& o, const char* hook, F&& call) {
    if (!o.activeInHierarchy()) return;
    if (std::none_of(o.components().begin(), o.components().end(),
                     [](const auto& c) { return c->hasHook(ContactHook); }))
        return;
    std::vector<Ref<Component>> comps;
    comps.reserve(o.components().size());
    for (const auto& c : o.components()) comps.emplace_back(c.get());
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || c->destroyPending() || !o.activeInHierarchy()) continue;
        try {
            call(*c);
        } catch (const std::exception& e) {
            Log::error(typeName(typeid(*c)) + "." + hook + " on '" + o.name + "': " + e.what());
        }
    }
}

}  // namespace

void PhysicsWorld::collectContacts(std::map<PairKey, Touch>& now) const {
    btDispatcher* dispatcher = world_->getDispatcher();
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            Collider* ca = colliderOf(m->getBody0(), p.m_index0);
            Collider* cb = colliderOf(m->getBody1(), p.m_index1);
            if (!ca || !cb || ca == cb || ca->world_ != this || cb->world_ != this) continue;
            const bool flip = ca->id_ > cb->id_;
            Touch& t = now[flip ? PairKey(cb->id_, ca->id_) : PairKey(ca->id_, cb->id_)];
            if (!t.a) {
                t.a = flip ? cb : ca;
                t.b = flip ? ca : cb;
            }
            // Bullet's normal points from body 1 to body 0.
            const glm::vec3 normal = bt::vec(p.m_normalWorldOnB) * (flip ? -1.0f : 1.0f);
            ContactPoint cp;
            cp.point = (bt::vec(p.getPositionWorldOnA()) + bt::vec(p.getPositionWorldOnB())) * 0.5f;
            cp.normal = normal;
            cp.separation = p.getDistance();
            cp.thisCollider = t.a;
            cp.otherCollider = t.b;
            t.points.push_back(cp);
            t.impulseOnA += normal * p.getAppliedImpulse();
        }
    }
}

void PhysicsWorld::reportContacts(std::map<PairKey, Touch>& now) {
    struct Report {
        Phase phase;
        Ref<Collider> a, b;
        Touch touch;
    };
    std::vector<Report> reports;
    reports.reserve(now.size() + pairs_.size());
    // The points go to the reports; the pairs kept for the next step need only their colliders.
    for (auto& [key, t] : now)
        reports.push_back({pairs_.count(key) ? Phase::Stay : Phase::Enter, t.a, t.b, std::move(t)});
    for (auto& [key, t] : pairs_)
        if (!now.count(key)) {
            Touch gone = t;
            gone.points.clear();
            gone.impulseOnA = glm::vec3(0);
            reports.push_back({Phase::Exit, t.a, t.b, std::move(gone)});
        }
    pairs_ = std::move(now);

    // Velocity of a collider's body at a point, as it was before the step resolved the contact.
    auto velocityAt = [](const Collider& c, const glm::vec3& point) {
        const Rigidbody* rb = c.attached_;
        if (!rb || !rb->body_) return glm::vec3(0);
        const btRigidBody& body = *rb->body_;
        const glm::vec3 r = point - bt::vec(body.getCenterOfMassPosition());
        if (rb->kinematic_)
            return bt::vec(body.getLinearVelocity()) + glm::cross(bt::vec(body.getAngularVelocity()), r);
        return rb->preStepVelocity_ + glm::cross(rb->preStepAngular_, r);
    };

    for (Report& r : reports) {
        Collider* a = r.a.get();
        Collider* b = r.b.get();
        // A collider that left the world during an earlier callback reports nothing more.
        if (!a || !b || a->world_ != this || b->world_ != this) continue;
        if (a->trigger_ || b->trigger_) {
            auto send = [&](Collider& self, Collider& other) {
                forEachReceiver(self, [&](GameObject& o) {
                    callAll(o, "onTrigger", [&](Component& c) {
                        if (r.phase == Phase::Enter)
                            c.onTriggerEnter(other);
                        else if (r.phase == Phase::Stay)
                            c.onTriggerStay(other);
                        else
                            c.onTriggerExit(other);
                    });
                });
            };
            send(*a, *b);
            if (r.b.get() && r.a.get() && a->world_ == this && b->world_ == this) send(*b, *a);
            continue;
        }
        const glm::vec3 at =
            r.touch.points.empty() ? a->transform().position() : r.touch.points.front().point;
        auto collisionFor = [&](Collider& self, Collider& other, bool sideA) {
            Collision col;
            col.collider = &other;
            col.rigidbody = other.attached_;
            col.gameObject = other.attached_ ? &other.attached_->gameObject() : &other.gameObject();
            col.thisCollider = &self;
            col.contacts = r.touch.points;
            for (ContactPoint& p : col.contacts) {
                if (!sideA) p.normal = -p.normal;
                p.thisCollider = &self;
                p.otherCollider = &other;
            }
            col.contactCount = static_cast<int>(col.contacts.size());
            col.relativeVelocity = velocityAt(other, at) - velocityAt(self, at);
            col.impulse = sideA ? r.touch.impulseOnA : -r.touch.impulseOnA;
            return col;
        };
        auto send = [&](Collider& self, Collider& other, bool sideA) {
            if (!anyReceiverListens(self)) return;
            const Collision col = collisionFor(self, other, sideA);
            forEachReceiver(self, [&](GameObject& o) {
                callAll(o, "onCollision", [&](Component& c) {
                    if (r.phase == Phase::Enter)
                        c.onCollisionEnter(col);
                    else if (r.phase == Phase::Stay)
                        c.onCollisionStay(col);
                    else
                        c.onCollisionExit(col);
                });
            });
        };
        send(*a, *b, true);
        if (r.b.get() && r.a.get() && a->world_ == this && b->world_ == this) send(*b, *a, false);
    }
}

}  // namespace platform
