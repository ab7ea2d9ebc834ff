/*
 * Runs a tyre model inside Bullet's raycast vehicle step. updateAction() clears the ray hits and
 * calls updateVehicle(), which casts a ray per wheel, applies the suspension and then calls back
 * into updateFriction(). There airborne wheels spin freely, while grounded ones become contacts
 * whose drive passes through the differentials and whose impulses are cut to a friction ellipse.
 * Ray hits, Bullet's wheel infos and the owner's wheels share one index, so their order and count
 * must agree. The slip and spin left in a wheel feed its next step, and syncSetup() has to bring
 * in changed settings beforehand.
 */
#include "platform/vehicle/RaycastWheels.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <map>

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

namespace {
constexpr float kDegPerRad = 57.2957795f;
constexpr float kMaxSlipSpeed = 25;    // m/s of tyre surface over ground
constexpr float kMaxFreeSpin = 120;    // rad/s of a wheel in the air
constexpr float kAirSpinDecay = 0.5f;  // share of free spin lost per second

// A wheel's ray: the nearest solid that is neither the vehicle nor something it ignores.
struct WheelRayCallback : btCollisionWorld::ClosestRayResultCallback {
    WheelRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self,
                     const std::vector<const btCollisionObject*>& ignored)
        : ClosestRayResultCallback(from, to), self(self), ignored(ignored) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self) return false;
        // Objects without contact response, such as triggers, must not hold up a wheel.
        if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        if (std::find(ignored.begin(), ignored.end(), o) != ignored.end()) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Reset on every accepted hit, so the index belongs to the nearest one. For a compound,
        // Bullet passes the child index in m_triangleIndex; on other shapes that field would be a
        // triangle number, so -1 stays.
        childIndex = -1;
        if (r.m_localShapeInfo && r.m_collisionObject->getCollisionShape()->isCompound())
            childIndex = r.m_localShapeInfo->m_triangleIndex;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const btCollisionObject* self;
    const std::vector<const btCollisionObject*>& ignored;
    int childIndex = -1;
};
}  // namespace

// Casts the wheels' rays in wheel order and remembers what each one stood on.
class RaycastWheels::Raycaster : public btVehicleRaycaster {
  public:
    Raycaster(btDynamicsWorld* world, const btCollisionObject* self) : world_(world), self_(self) {}
    // A non-null return is what tells btRaycastVehicle that the wheel has contact. It does not
    // keep the object that was hit for us, so the hit is stored here for updateFriction().
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        WheelRayCallback cb(from, to, self_, ignored);
        world_->rayTest(from, to, cb);
        Hit hit;
        if (cb.hasHit()) {
            result.m_hitPointInWorld = cb.m_hitPointWorld;
            result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
            result.m_distFraction = cb.m_closestHitFraction;
            hit.object = cb.m_collisionObject;
            hit.childIndex = cb.childIndex;
        }
        // Stored on a miss too, otherwise the later wheels would read each other's hits.
        hits.push_back(hit);
        return hit.object ? const_cast<btCollisionObject*>(hit.object) : nullptr;
    }
    struct Hit {
        const btCollisionObject* object = nullptr;
        int childIndex = -1;
    };
    std::vector<Hit> hits;
    std::vector<const btCollisionObject*> ignored;

  private:
    btDynamicsWorld* world_;
    const btCollisionObject* self_;
};

// One grounded wheel's contact during the friction solve.
struct RaycastWheels::Contact {
    int index = 0;
    // forward and side are unit vectors in the ground plane; relPos runs from the chassis' centre
    // of mass to the point, in world axes.
    btVector3 forward, side, relPos, point;
    btRigidBody* ground = nullptr;  // a moving body under the wheel, else none
    // Speed of the chassis at the contact relative to the ground, m/s.
    float vLong = 0, vLat = 0;
    float massF = 0, massS = 0;  // effective masses along forward and side
    // Largest impulse the tyre can pass on along each axis, N s.
    float limitF = 0, limitS = 0;
    float drive = 0;  // impulse the drive asks for, along forward
    // Most impulse that brakes and rolling resistance together may use against the motion.
    float brakeCap = 0;
};

RaycastWheels::RaycastWheels(btRigidBody* chassis, btDynamicsWorld* world, std::vector<Wheel>& wheels)
    : RaycastWheels(chassis, wheels, std::make_unique<Raycaster>(world, chassis)) {}

// The base gets the raw pointer before the member takes ownership. The wheels are held by
// reference, so the owner's vector must outlive this object.
RaycastWheels::RaycastWheels(btRigidBody* chassis, std::vector<Wheel>& wheels, std::unique_ptr<Raycaster> r)
    : btRaycastVehicle(btVehicleTuning(), chassis, r.get()), raycaster_(std::move(r)), wheels_(wheels) {
    // Y up, Z forward, X right.
    setCoordinateSystem(0, 1, 2);
    btVehicleTuning tuning;
    for (const Wheel& w : wheels_)
        addWheel(bt::vec(w.connectionPoint), btVector3(0, -1, 0), btVector3(-1, 0, 0), w.suspensionRestLength,
                 w.radius, tuning, w.steered);
}

// Defined here because Raycaster is an incomplete type in the header and unique_ptr needs the full
// one to delete it.
RaycastWheels::~RaycastWheels() = default;

// Null and duplicates are dropped, so callers may repeat the call every step.
void RaycastWheels::ignore(const btCollisionObject* object) {
    auto& v = raycaster_->ignored;
    if (object && std::find(v.begin(), v.end(), object) == v.end()) v.push_back(object);
}

void RaycastWheels::clearIgnored() {
    raycaster_->ignored.clear();
}

void RaycastWheels::syncSetup(const glm::vec3& com) {
    const int n = std::min(getNumWheels(), static_cast<int>(wheels_.size()));
    for (int i = 0; i < n; ++i) {
        const Wheel& w = wheels_[i];
        btWheelInfo& info = m_wheelInfo[i];
        // Bullet's chassis frame has its origin at the centre of mass, so the object-space point
        // is shifted by it.
        info.m_chassisConnectionPointCS = bt::vec(w.connectionPoint - com);
        info.m_suspensionRestLength1 = w.suspensionRestLength;
        // Bullet takes the travel in centimetres: 0.3 m becomes 30.
        info.m_maxSuspensionTravelCm = w.suspensionTravel * 100;
        info.m_wheelsRadius = w.radius;
        info.m_suspensionStiffness = w.suspensionStiffness;
        info.m_wheelsDampingCompression = w.dampingCompression;
        info.m_wheelsDampingRelaxation = w.dampingRelaxation;
        info.m_maxSuspensionForce = w.maxSuspensionForce;
        info.m_rollInfluence = w.rollInfluence;
        info.m_frictionSlip = w.frictionCoefficient;
        info.m_bIsFrontWheel = w.steered;
        info.m_steering = w.steerAngle / kDegPerRad;
    }
}

// With a wheel count that differs from the one built, the whole step is skipped, since the shared
// indices would no longer match; the wheels then keep their last state.
void RaycastWheels::updateAction(btCollisionWorld*, btScalar step) {
    btRigidBody* chassis = getRigidBody();
    // A frozen (kinematic) body neither rolls nor is pushed by its wheels.
    if (chassis->isStaticOrKinematicObject() || getNumWheels() != static_cast<int>(wheels_.size())) return;
    raycaster_->hits.clear();
    // Has to be read before updateVehicle(), which already adds suspension and tyre impulses to
    // the body.
    movedVelocity_ = bt::vec(chassis->getLinearVelocity());
    updateVehicle(step);
    for (int i = 0; i < getNumWheels(); ++i) {
        const btWheelInfo& info = m_wheelInfo[i];
        Wheel& w = wheels_[i];
        w.suspensionLength = info.m_raycastInfo.m_suspensionLength;
        w.suspensionForce = info.m_raycastInfo.m_isInContact ? info.m_wheelsSuspensionForce : 0;
        // fmod only keeps the angle small and leaves its sign: 10 rad/s over 0.02 s adds about
        // 11.5 degrees, backward spin counts below zero.
        w.rotation = std::fmod(w.rotation + modelSpin(i) * step * kDegPerRad, 360.0f);
    }
}

// Affects the drawn rotation only; angularVelocity stays each wheel's own. Faster means larger in
// magnitude, so -30 wins over 20 and keeps its sign.
float RaycastWheels::modelSpin(int i) const {
    const Wheel& w = wheels_[i];
    if (!diffLock) return w.angularVelocity;
    // Locked: the main wheels turn with the faster of the front pair, each extra pair with the
    // faster of its two.
    auto faster = [](float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; };
    // An extra wheel looks at its own axle; a main wheel looks at the lowest axle number among the
    // main wheels, taken as the front pair.
    int group = w.axle;
    if (!w.extra) {
        group = INT32_MAX;
        for (const Wheel& o : wheels_)
            if (!o.extra) group = std::min(group, o.axle);
    }
    float spin = 0;
    bool any = false;
    for (const Wheel& o : wheels_)
        if (o.axle == group && o.extra == (w.extra)) {
            spin = any ? faster(spin, o.angularVelocity) : o.angularVelocity;
            any = true;
        }
    return any ? spin : w.angularVelocity;
}

void RaycastWheels::spinFreely(Wheel& w, float dt) {
    // A solid disc, half m r squared, with at least 1 kg so that a massless wheel does not divide
    // by zero.
    const float inertia = 0.5f * std::max(1.0f, w.mass) * w.radius * w.radius;
    w.angularVelocity += w.driveTorque / inertia * dt;
    w.angularVelocity *= std::max(0.0f, 1.0f - kAirSpinDecay * dt);
    if (w.brakeTorque > 0) {
        // The brake may bring the spin to zero but not reverse it. With 20 kg, 0.5 m radius, 500 N
        // m and 0.02 s, stop is 4 rad/s: a spin of 10 drops to 6, a spin of 3 to 0.
        const float stop = w.brakeTorque / inertia * dt;
        w.angularVelocity = std::fabs(w.angularVelocity) <= stop
                                ? 0
                                : w.angularVelocity - std::copysign(stop, w.angularVelocity);
    }
    w.angularVelocity = std::clamp(w.angularVelocity, -kMaxFreeSpin, kMaxFreeSpin);
    w.forwardSlip = 0;
    w.sidewaysSlip = 0;
}

// Works on impulses (N s) and changes only the contacts' drive; updateFriction() cuts it to the
// grip afterwards. An axle with a single driven wheel keeps the drive it came with.
void RaycastWheels::distributeDrive(std::vector<Contact>& cs, float dt) {
    // Pairs of driven wheels on one axle share a differential. Open, it gives both sides the torque
    // the weaker side can take (the weaker one gets what it asked and spins); locked, the torque
    // goes where there is grip.
    std::map<int, std::vector<int>> axles;  // axle -> driven wheel indices (into wheels_)
    for (int i = 0; i < static_cast<int>(wheels_.size()); ++i)
        if (wheels_[i].driven) axles[wheels_[i].axle].push_back(i);
    auto contactOf = [&](int wheel) -> Contact* {
        for (Contact& c : cs)
            if (c.index == wheel) return &c;
        return nullptr;
    };
    for (auto& [axle, members] : axles) {
        if (members.size() < 2) continue;
        std::vector<Contact*> on;
        float weakest = 1e30f;
        for (int m : members) {
            Contact* c = contactOf(m);
            // A driven wheel without a contact counts as zero grip, so on an open differential one
            // wheel in the air takes the drive from the other.
            weakest = std::min(weakest, c ? c->limitF : 0.0f);
            if (c) on.push_back(c);
        }
        if (on.empty()) continue;
        // With 100 asked on each side and limits of 40 and 150, the stronger side is cut to 40;
        // the weaker keeps its 100, and the 60 it cannot pass on goes into wheelspin.
        if (!diffLock) {
            for (Contact* c : on)
                if (std::fabs(c->drive) > weakest && c->limitF > weakest)
                    c->drive = std::copysign(weakest, c->drive);
            continue;
        }
        // Locked: the axle's whole drive, each side up to its grip, the rest to whoever has some left.
        float total = 0;
        // Summed over all driven wheels of the axle, so the share of one in the air is handed to
        // those on the ground.
        for (int m : members) total += wheels_[m].driveTorque / std::max(0.05f, wheels_[m].radius) * dt;
        const float sign = total < 0 ? -1.0f : 1.0f;
        const float left = std::fabs(total);
        // Equal shares first, each capped by its grip. For 200 in total and limits of 40 and 250
        // this gives 40 and 100; the loop below passes the remaining 60 to the second side, ending
        // at 40 and 160.
        for (Contact* c : on) c->drive = sign * std::min(c->limitF, left / static_cast<float>(on.size()));
        float given = 0;
        for (Contact* c : on) given += std::fabs(c->drive);
        float rest = left - given;
        for (Contact* c : on) {
            if (rest <= 0) break;
            const float more = std::min(rest, std::max(0.0f, c->limitF - std::fabs(c->drive)));
            c->drive += sign * more;
            rest -= more;
        }
        // What no side can take spins both, turning together.
        if (rest > 0)
            for (Contact* c : on) c->drive += sign * rest / static_cast<float>(on.size());
    }
}

// Called from updateVehicle() once the suspension forces are known. The first loop gathers all
// contacts and the second applies impulses, because both the differentials and the share per wheel
// need the complete set.
void RaycastWheels::updateFriction(btScalar dt) {
    btRigidBody* chassis = getRigidBody();
    const int n = getNumWheels();
    const btTransform& ct = chassis->getCenterOfMassTransform();
    const btVector3 up = ct.getBasis().getColumn(1);
    const btVector3 ahead = ct.getBasis().getColumn(2);

    std::vector<Contact> cs;
    cs.reserve(n);
    for (int i = 0; i < n; ++i) {
        const btWheelInfo& info = m_wheelInfo[i];
        Wheel& w = wheels_[i];
        w.isGrounded = info.m_raycastInfo.m_isInContact;
        w.groundCollider = nullptr;
        if (!w.isGrounded) {
            spinFreely(w, dt);
            continue;
        }
        Contact c;
        c.index = i;
        c.point = info.m_raycastInfo.m_contactPointWS;
        // The wheel's state is written back even if the contact is dropped further down.
        const btVector3 normal = info.m_raycastInfo.m_contactNormalWS;
        w.contactPoint = bt::vec(c.point);
        w.contactNormal = bt::vec(normal);
        if (i < static_cast<int>(raycaster_->hits.size())) {
            const auto& hit = raycaster_->hits[i];
            // First the collider of the compound's child that was hit, then the one of the whole
            // body if the child has none.
            w.groundCollider = PhysicsWorld::colliderOf(hit.object, hit.childIndex);
            if (!w.groundCollider) w.groundCollider = PhysicsWorld::colliderOf(hit.object, -1);
            btRigidBody* body = const_cast<btRigidBody*>(btRigidBody::upcast(hit.object));
            // Static and kinematic bodies have zero inverse mass and cannot be pushed, so they
            // count as plain ground.
            if (body && body->getInvMass() > 0) c.ground = body;
        }
        // The steered heading is flattened onto the ground plane, so drive and brakes act along
        // the slope rather than into it. If almost nothing is left, the heading points along the
        // normal and there is no rolling direction to work with.
        btVector3 f = ahead.rotate(up, info.m_steering);
        f -= normal * normal.dot(f);
        if (f.length2() < 1e-8f) continue;
        c.forward = f.normalized();
        c.side = normal.cross(c.forward).normalized();
        c.relPos = c.point - chassis->getCenterOfMassPosition();
        btVector3 v = chassis->getVelocityInLocalPoint(c.relPos);
        // Measured against the moving ground, so a vehicle parked on a rolling platform is not
        // seen as sliding.
        if (c.ground) v -= c.ground->getVelocityInLocalPoint(c.point - c.ground->getCenterOfMassPosition());
        c.vLong = v.dot(c.forward);
        c.vLat = v.dot(c.side);
        // The denominator is the speed change per unit of impulse at that point, rotation
        // included. Both bodies' values add up, and the inverse is the mass the tyre has to move.
        float kF = chassis->computeImpulseDenominator(c.point, c.forward);
        float kS = chassis->computeImpulseDenominator(c.point, c.side);
        if (c.ground) {
            kF += c.ground->computeImpulseDenominator(c.point, c.forward);
            kS += c.ground->computeImpulseDenominator(c.point, c.side);
        }
        c.massF = kF > 0 ? 1.0f / kF : 0;
        c.massS = kS > 0 ? 1.0f / kS : 0;

        // The ground's grip, then the owner's rules, then the curves at the slip of the last step.
        const float g = groundStiffness ? groundStiffness(w.groundCollider) : 1.0f;
        // Written afresh each step, so a hook that scales the stiffness does not build up over
        // time.
        w.forwardFriction.stiffness = g;
        w.sidewaysFriction.stiffness = g;
        if (beforeWheelStep) beforeWheelStep(w);
        // Load as an impulse, N s; a pulling suspension force counts as no load.
        const float load = std::max(0.0f, static_cast<float>(info.m_wheelsSuspensionForce)) * dt;
        // This step's forward slip is a result of the solve, so the curve uses the stored one; the
        // sideways speed is already known.
        c.limitF = load * w.frictionCoefficient * w.forwardFriction.evaluate(w.forwardSlip);
        c.limitS = load * w.frictionCoefficient * w.sidewaysFriction.evaluate(c.vLat);
        const float r = std::max(0.05f, w.radius);
        // 1000 N m on a 0.5 m wheel over 0.02 s asks for 40 N s.
        c.drive = w.driveTorque / r * dt;
        c.brakeCap = (std::max(0.0f, w.brakeTorque) / r) * dt + rollingResistance * load;
        cs.push_back(c);
    }
    grounded_ = static_cast<int>(cs.size());
    // Nothing to push against, and the share below would divide by zero.
    if (cs.empty()) return;
    distributeDrive(cs, dt);

    // Each wheel corrects its share of the body's sliding, so together they take it out once.
    const float share = 1.0f / static_cast<float>(cs.size());
    // All speeds and limits were taken before any tyre impulse, so the order of the wheels does
    // not change the result.
    for (Contact& c : cs) {
        Wheel& w = wheels_[c.index];
        // The impulse that would bring this wheel's share to rest, limited by the brakes. At 0.1
        // m/s, with 1000 kg and four contacts it is 25 N s; a cap of 40 allows all of it, so
        // brakes stop the vehicle without pushing it backward.
        const float stop = -c.vLong * c.massF * share;
        const float braking = std::clamp(stop, -c.brakeCap, c.brakeCap);
        const float wantF = c.drive + braking;
        const float wantS = -c.vLat * c.massS * share;
        float jF = wantF, jS = wantS;
        // Each impulse as a fraction of its limit. Wanting any impulse with no grip gives a huge
        // value, which forces the sliding branch.
        const float x = c.limitF > 0 ? jF / c.limitF : (jF != 0 ? 1e9f : 0);
        const float y = c.limitS > 0 ? jS / c.limitS : (jS != 0 ? 1e9f : 0);
        const float e = x * x + y * y;
        const bool sliding = e > 1;
        if (sliding) {
            // Scales both impulses back onto the ellipse, keeping their ratio: 300 and 400 against
            // limits of 250 give e = 4 and k = 0.5, so 150 and 200 are applied.
            const float k = 1.0f / std::sqrt(e);
            jF = c.limitF > 0 ? jF * k : 0;
            jS = c.limitS > 0 ? jS * k : 0;
        }
        // Tyre surface speed over the ground: the impulse the ground could not take spins the wheel
        // up (drive) or down toward locked (brakes).
        float slip = 0;
        if (sliding) {
            const float excess = wantF - jF;
            // For a solid disc, an impulse J at the rim changes the surface speed by 2J/m: 20 N s
            // on a 20 kg wheel is 2 m/s.
            const float spinUp = excess * 2.0f / std::max(1.0f, w.mass);
            slip = std::clamp(w.angularVelocity * w.radius - c.vLong, -kMaxSlipSpeed, kMaxSlipSpeed);
            // Earlier slip carries over only if it points the same way as the new excess;
            // otherwise braking would start from old wheelspin.
            slip = (slip * excess > 0 ? slip : 0) + spinUp;
            // Without drive the wheel can at most lock. At 10 m/s a slip of -14 is held to -10, a
            // surface speed of zero, instead of the wheel turning backward.
            if (c.drive == 0)
                slip = c.vLong >= 0 ? std::clamp(slip, -c.vLong, 0.0f) : std::clamp(slip, 0.0f, -c.vLong);
            slip = std::clamp(slip, -kMaxSlipSpeed, kMaxSlipSpeed);
        }
        w.forwardSlip = slip;
        w.sidewaysSlip = std::fabs(c.vLat);
        // Without sliding the slip is zero and the wheel simply rolls at ground speed.
        w.angularVelocity = (c.vLong + slip) / std::max(0.05f, w.radius);

        const btVector3 impulseF = c.forward * jF;
        btVector3 sidePos = c.relPos;
        // Moves the point of the side push toward the height of the centre of mass to limit body
        // roll. With the contact 0.8 m below it and a rollInfluence of 0.25, the push acts 0.2 m
        // below.
        sidePos -= up * (up.dot(sidePos) * (1.0f - w.rollInfluence));
        const btVector3 impulseS = c.side * jS;
        if (jF != 0) chassis->applyImpulse(impulseF, c.relPos);
        if (jS != 0) chassis->applyImpulse(impulseS, sidePos);
        if (c.ground) {
            // A sleeping body would not react to the impulse, so it is woken first.
            c.ground->activate();
            c.ground->applyImpulse(-(impulseF + impulseS), c.point - c.ground->getCenterOfMassPosition());
        }
    }
}

}  // namespace platform
