#include "platform/vehicle/VehicleCameraRig.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/math/Angles.h"

namespace platform {

void VehicleCameraRig::NextView() {
    if (views.empty()) return;
    currentView = (currentView + 1) % static_cast<int>(views.size());
}

const VehicleCameraRig::View& VehicleCameraRig::view() const {
    static const View fallback{};
    if (views.empty()) return fallback;
    return views[std::clamp(currentView, 0, static_cast<int>(views.size()) - 1)];
}

void VehicleCameraRig::snap() {
    place(1);
}

void VehicleCameraRig::onStart() {
    currentView = defaultView;
    snap();
}

void VehicleCameraRig::onLateFrame() {
    const float dt = engine().time().deltaTime;
    place(followRate <= 0 ? 1 : 1 - std::exp(-followRate * dt));
}

void VehicleCameraRig::place(float t) {
    if (!target) return;
    const Transform& tt = target->transform();
    // Level frame: the target's heading only, so the view does not roll with the body.
    glm::vec3 fwd = tt.forward();
    fwd.y = 0;
    if (glm::length(fwd) < 1e-4f) fwd = angles::kForward;
    const glm::quat heading = angles::lookRotation(glm::normalize(fwd));
    const View& v = view();
    const glm::vec3 eye = tt.position() + heading * v.offset;
    const glm::vec3 look = tt.position() + heading * v.lookAt;
    Transform& me = transform();
    const glm::vec3 pos = me.position() + (eye - me.position()) * t;
    glm::vec3 dir = look - pos;
    if (glm::length(dir) < 1e-4f) dir = fwd;
    me.setPositionAndRotation(pos, angles::lookRotation(glm::normalize(dir)));
}

}  // namespace platform
