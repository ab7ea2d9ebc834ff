#include "equipment/ManipulatorScrollbar.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Scrollbar.h"

namespace loghaul {

void ManipulatorScrollbar::onAwake() {
    recentre();
}

void ManipulatorScrollbar::onEnable() {
    recentre();
}

void ManipulatorScrollbar::onDisable() {
    recentre();
}

void ManipulatorScrollbar::onFrame() {
    if (!pressed) return;
    if (platform::Scrollbar* s = widget()) value = s->value();
}

void ManipulatorScrollbar::onPointerDown(const platform::PointerEventData&) {
    pressed = true;
}

void ManipulatorScrollbar::onPointerUp(const platform::PointerEventData&) {
    pressed = false;
    // `value` keeps the last deflection; only the widget springs back.
    if (platform::Scrollbar* s = widget()) s->setValue(0.5f);
}

void ManipulatorScrollbar::recentre() {
    // The widget may be added after this component: no complaint until it is used.
    if (platform::Scrollbar* s = widget(false)) s->setValue(0.5f);
    pressed = false;
    value = 0.5f;
}

platform::Scrollbar* ManipulatorScrollbar::widget(bool warn) {
    if (!scrollbar) scrollbar = gameObject().getComponent<platform::Scrollbar>();
    if (!scrollbar && warn && !warned_) {
        warned_ = true;
        platform::Log::error("ManipulatorScrollbar on '" + gameObject().name + "' has no scrollbar widget");
    }
    return scrollbar.get();
}

}  // namespace loghaul
