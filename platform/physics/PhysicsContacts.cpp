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

void PhysicsWorld::collectContacts(Pairs& now) {
    // The points are listed, sorted by pair (keeping the manifolds' order within one) and
    // grouped: one allocation a pair instead of a tree node and its points.
    hits_.clear();
    btDispatcher* dispatcher = world_->getDispatcher();
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            Collider* ca = colliderOf(m->getBody0(), p.m_index0);
            Collider* cb = colliderOf(m->getBody1(), p.m_index1);
            if (!ca || !cb || ca == cb || ca->world_ != this || cb->world_ != this) continue;
            const bool flip = ca->id_ > cb->id_;
            Hit h;
            h.key = flip ? PairKey(cb->id_, ca->id_) : PairKey(ca->id_, cb->id_);
            h.order = static_cast<uint32_t>(hits_.size());
            h.a = flip ? cb : ca;
            h.b = flip ? ca : cb;
            // Bullet's normal points from body 1 to body 0.
            h.point.point = (bt::vec(p.getPositionWorldOnA()) + bt::vec(p.getPositionWorldOnB())) * 0.5f;
            h.point.normal = bt::vec(p.m_normalWorldOnB) * (flip ? -1.0f : 1.0f);
            h.point.separation = p.getDistance();
            h.point.thisCollider = h.a;
            h.point.otherCollider = h.b;
            h.impulse = p.getAppliedImpulse();
            hits_.push_back(h);
        }
    }
    std::sort(hits_.begin(), hits_.end(),
              [](const Hit& x, const Hit& y) { return x.key != y.key ? x.key < y.key : x.order < y.order; });
    for (size_t i = 0; i < hits_.size();) {
        size_t end = i;
        while (end < hits_.size() && hits_[end].key == hits_[i].key) ++end;
        Touch t;
        t.a = hits_[i].a;
        t.b = hits_[i].b;
        t.points.reserve(end - i);
        for (size_t k = i; k < end; ++k) {
            t.points.push_back(hits_[k].point);
            t.impulseOnA += hits_[k].point.normal * hits_[k].impulse;
        }
        now.emplace_back(hits_[i].key, std::move(t));
        i = end;
    }
}

void PhysicsWorld::reportContacts(Pairs& now) {
    const auto holds = [](const Pairs& list, const PairKey& key) {
        const auto at = std::lower_bound(list.begin(), list.end(), key,
                                         [](const auto& kv, const PairKey& k) { return kv.first < k; });
        return at != list.end() && at->first == key;
    };
    struct Report {
        Phase phase;
        Ref<Collider> a, b;
        Touch touch;
    };
    std::vector<Report> reports;
    reports.reserve(now.size() + pairs_.size());
    // The points go to the reports; the pairs kept for the next step need only their colliders.
    for (auto& [key, t] : now)
        reports.push_back({holds(pairs_, key) ? Phase::Stay : Phase::Enter, t.a, t.b, std::move(t)});
    for (auto& [key, t] : pairs_)
        if (!holds(now, key)) {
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
