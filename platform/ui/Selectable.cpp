/*
 * Tracks whether a pointer is inside and held down on a control, and turns that into a tint on the
 * target widget. Each pointer callback updates its flag and then refreshes the tint.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"

namespace platform {

bool Selectable::isInteractable() const {
    return interactable && isActiveAndEnabled();
}

// The order sets the priority: disabled beats pressed, and pressed beats highlighted. A press
// dragged off the control shows as normal.
glm::vec4 Selectable::stateColour() const {
    if (!interactable) return colours.disabled;
    if (isPressed()) return colours.pressed;
    if (pointerInside_) return colours.highlighted;
    return colours.normal;
}

void Selectable::refreshTint() {
    if (!targetGraphic) targetGraphic = getComponent<Widget>();
    if (Widget* w = targetGraphic.get()) w->tint = stateColour();
}

void Selectable::onEnable() {
    // Runs on each enable; addSelectable() ignores a control it already holds.
    if (UiSystem* ui = engine().find<UiSystem>()) ui->addSelectable(*this);
    refreshTint();
}

void Selectable::onDisable() {
    // Cleared so that the control does not come back looking hovered or pressed when enabled
    // again.
    pointerInside_ = pointerDown_ = false;
    refreshTint();
}

void Selectable::onPointerEnter(const PointerEventData&) {
    pointerInside_ = true;
    refreshTint();
}

void Selectable::onPointerExit(const PointerEventData&) {
    pointerInside_ = false;
    refreshTint();
}

void Selectable::onPointerDown(const PointerEventData&) {
    if (!isInteractable()) return;
    pointerDown_ = true;
    refreshTint();
}

void Selectable::onPointerUp(const PointerEventData&) {
    pointerDown_ = false;
    refreshTint();
}

}  // namespace platform
