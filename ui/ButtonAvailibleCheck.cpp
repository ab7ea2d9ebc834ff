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
    b->interactable = dataContainer().userCash >= kMinimumCash;
}

}  // namespace loghaul
