/*
 * Flips a stored on/off state on click and enables or disables the check graphic to match.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/Widget.h"

namespace platform {

void Toggle::set(bool on, bool notify) {
    const bool changed = on != on_;
    // Stored before the event is raised, so a listener that reads isOn() sees the new state.
    on_ = on;
    if (Widget* g = graphic.get()) g->setEnabled(on_);
    if (notify && changed) onValueChanged.raise(on_);
}

void Toggle::setIsOn(bool on) {
    set(on, true);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, false);
}

void Toggle::onEnable() {
    Selectable::onEnable();
    // Brings the graphic in line with on_, which may differ from how the widget was set up.
    if (Widget* g = graphic.get()) g->setEnabled(on_);
}

void Toggle::onPointerClick(const PointerEventData&) {
    if (isInteractable()) setIsOn(!on_);
}

}  // namespace platform
