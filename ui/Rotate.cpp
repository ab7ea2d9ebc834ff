/*
 * Adds each frame's turn to a copy of the angles read at start.
 */
#include "ui/Rotate.h"

#include "platform/core/Engine.h"

namespace loghaul {

void Rotate::onStart() {
    angle = transform().eulerAngles();
}

void Rotate::onFrame() {
    angle.y += engine().time().deltaTime * 100;
    transform().setEulerAngles(angle);
}

}  // namespace loghaul
