/*
 * Finds the button once at start, throwing if it is missing, then overwrites its interactable flag
 * every frame from the current balance.
 */
#include "ui/ButtonAvailibleCheck.h"

#include "platform/ui/Button.h"
#include "ui/Masters.h"

namespace loghaul {

void ButtonAvailibleCheck::onStart() {
    b = getComponent<platform::Button>();
    if (!b)
        throw platform::MissingObjectError("ButtonAvailibleCheck: no button on '" + gameObject().name + "'");
}

void ButtonAvailibleCheck::onFrame() {
    b->interactable = DataContainer::current().userCash >= kMinimumCash;
}

}  // namespace loghaul
