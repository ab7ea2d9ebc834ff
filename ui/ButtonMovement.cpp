#include "ui/ButtonMovement.h"

#include "platform/core/Transform.h"

namespace loghaul {

void ButtonMovement::onPointerDown(const platform::PointerEventData&) {
    if (held_) return;
    held_ = true;
    // Remember what was applied, so a change of the offset while held still puts it back exactly.
    applied_ = pressedOffset;
    transform().setPosition(transform().position() + glm::vec3(applied_.x, applied_.y, 0));
}

void ButtonMovement::onPointerUp(const platform::PointerEventData&) {
    release();
}

void ButtonMovement::onDisable() {
    release();
}

void ButtonMovement::release() {
    if (!held_) return;
    held_ = false;
    transform().setPosition(transform().position() - glm::vec3(applied_.x, applied_.y, 0));
}

}  // namespace loghaul
