#include "platform/ui/Button.h"

namespace platform {

void Button::onPointerClick(const PointerEventData&) {
    if (isInteractable()) onClick.raise();
}

}  // namespace platform
