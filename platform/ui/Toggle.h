#pragma once

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/ui/Selectable.h"

namespace platform {

class Widget;

// An on/off control flipped by a click; its check graphic is enabled exactly while it is on.
class Toggle : public Selectable, public PointerClickHandler {
  public:
    Ref<Widget> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return on_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    void onEnable() override;
    void onPointerClick(const PointerEventData& e) override;

  private:
    void set(bool on, bool notify);
    bool on_ = false;
};

}  // namespace platform
