#pragma once

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace platform {

// A pressable control: a press and release on it, while interactable, raises onClick (listeners in
// the order they were added).
class Button : public Selectable, public PointerClickHandler {
  public:
    Event<> onClick;

    void onPointerClick(const PointerEventData& e) override;
};

}  // namespace platform
