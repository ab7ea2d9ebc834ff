#include "services/kostilBody.h"

#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"

namespace loghaul {

kostilBody::kostilBody(platform::Rigidbody& body) : SelfRigidbody(body) {}

void kostilBody::onEnable() {
    if (!SelfRigidbody) {
        platform::Log::error("kostilBody on '" + gameObject().name + "': no rigid body to stabilise");
        return;
    }
    startRoutine(updte());
}

// The velocity is sampled after each physics step and compared with the one left after the
// previous pass, so a change made by that step is what gets limited.
platform::Routine kostilBody::updte() {
    if (!SelfRigidbody) co_return;
    curentVelosVector3 = SelfRigidbody->velocity();
    co_await platform::wait::fixedStep();
    while (SelfRigidbody) {
        platform::Rigidbody& body = *SelfRigidbody;
        curentVelosVector3 = body.velocity();
        const float c = glm::distance(oldVelosVector3, curentVelosVector3);
        if (c > RangeLimitChange) {
            const glm::vec3 damped = c < 2 * RangeLimitChange ? oldVelosVector3 * downChange
                                                              : oldVelosVector3 * downChange * downChange;
            body.setVelocity(damped);
        }
        oldVelosVector3 = body.velocity();
        co_await platform::wait::fixedStep();
    }
}

}  // namespace loghaul
