/*
 * Announces a click on an interactable button to the widget system first, then to its own onClick
 * listeners, keeping clicksUnderway raised for as long as those run.
 */
#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiSystem.h"

namespace platform {

void Button::onPointerClick(const PointerEventData&) {
    if (!isInteractable()) return;
    UiSystem* ui = engine().find<UiSystem>();
    if (!ui) return onClick.raise();
    ui->buttonClicked.raise(gameObject());
    // The destructor lowers the count even when a listener throws.
    struct Underway {
        int& n;
        explicit Underway(int& count) : n(count) { ++n; }
        ~Underway() { --n; }
    } underway(ui->clicksUnderway);
    onClick.raise();
}

}  // namespace platform
