/*
 * Puts logs into a running scenario by cloning the game's log template and clearing the clone's
 * motion. onBed walks a fixed stack of slots in the bed's local space and fills the first one with
 * no cargo in it, so repeated calls build the load from the bottom row up. atGrapple hangs a
 * weightless log below the rotator and gives it a FloatUntilGripped, which holds it still at every
 * physics step. That component ends its work when a fixed joint appears on the log, which is what
 * GrappleGrip adds on gripping.
 */
#include "drivers/scenario/ScenarioLogs.h"

#include <glm/vec3.hpp>

#include "content/ContentNames.h"
#include "content/GameScene.h"
#include "content/Prefabs.h"
#include "content/TruckBuilder.h"
#include "drivers/scenario/GameProbe.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace loghaul::content {

namespace {

// Where the grapple holds a log, below the rotator: the jaws' pivots and most of their length.
constexpr float kGripBelowRotator = 0.6f + 0.7f * CraneBuilder::kJawLength;

platform::GameObject& makeLog(const GameProbe& probe, const glm::vec3& at, const glm::quat& turn) {
    platform::GameObject& log =
        probe.engine().scene().instantiate(probe.game().logFreerideTemplate, at, turn);
    if (auto* rb = log.getComponent<platform::Rigidbody>()) {
        rb->setVelocity(glm::vec3(0));
        rb->setAngularVelocity(glm::vec3(0));
    }
    return log;
}

}  // namespace

platform::GameObject* ScenarioLogs::onBed(const GameProbe& probe) {
    platform::GameObject* bed = probe.parts().truck.cargoSpawnPoint.get();
    if (!bed) throw platform::MissingObjectError("the truck has no load bed");
    const platform::Transform& t = bed->transform();
    auto& physics = probe.engine().get<platform::PhysicsWorld>();
    // The career load's layout: rows of four, three and two across the bed, logs along its X.
    constexpr float r = Prefabs::kLogRadius;
    // Spacing of log centres: one diameter plus a gap of 0.02. A row of four sits at -1.5d, -0.5d,
    // 0.5d and 1.5d, and the row of three above at -d, 0 and d, over the gaps. With a rise of
    // 0.87d, centres in neighbouring rows are about 1.003d apart, so the logs nest without
    // overlapping.
    constexpr float d = 2 * r + 0.02f;
    const int rows[3] = {4, 3, 2};
    const glm::vec3 half(Prefabs::kLogLength / 2, r, r);
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < rows[row]; ++k) {
            const glm::vec3 local(0, r + 0.02f + static_cast<float>(row) * d * 0.87f,
                                  (static_cast<float>(k) - static_cast<float>(rows[row] - 1) / 2.0f) * d);
            const glm::vec3 at = t.transformPoint(local);
            // The test box is 5% smaller than the log, so a neighbour that merely touches the slot
            // does not block it. Other colliders, such as those of the bed itself, are ignored
            // unless tagged as cargo.
            bool free = true;
            for (platform::Collider* c :
                 physics.overlapBox(at, half * 0.95f, t.rotation(), ~0u, platform::QueryTriggers::Ignore))
                if (c->gameObject().compareTag(tags::Cargo)) free = false;
            if (free) return &makeLog(probe, at, t.rotation());
        }
    return nullptr;
}

platform::GameObject& ScenarioLogs::atGrapple(const GameProbe& probe) {
    platform::GameObject* rotator = probe.parts().truck.crane.rotator.get();
    if (!rotator) throw platform::MissingObjectError("the crane has no grapple");
    const platform::Transform& t = rotator->transform();
    // Across the jaws: they close about the rotator's X, the log lies along it.
    platform::GameObject& log = makeLog(probe, t.transformPoint({0, -kGripBelowRotator, 0}), t.rotation());
    if (auto* rb = log.getComponent<platform::Rigidbody>()) rb->setUseGravity(false);
    log.addComponent<FloatUntilGripped>();
    return log;
}

void FloatUntilGripped::onFixedStep() {
    auto* rb = gameObject().getComponent<platform::Rigidbody>();
    if (!rb) return;
    waited_ += engine().time().fixedDeltaTime;
    // The timeout gives a log that was never gripped its weight back, so it cannot hang in the air
    // for the rest of the scenario.
    if (gameObject().getComponent<platform::FixedJoint>() || waited_ > kSeconds) {
        rb->setUseGravity(true);
        rb->wakeUp();  // held still, it has fallen asleep
        // Removes this component, not the log. The return keeps the last step from clearing the
        // velocity that the grip may have given the log.
        scene().destroy(*this);
        return;
    }
    rb->setVelocity(glm::vec3(0));
    rb->setAngularVelocity(glm::vec3(0));
}

}  // namespace loghaul::content
