#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Button;
}

namespace loghaul {

// A rescue call button that is usable only with enough gold, and the fee it takes.
class RescueLogic : public platform::Component {
  public:
    // The fixed fee this button takes (not RescueMaster's configured price).
    static constexpr int kFee = 200;

    platform::Ref<platform::Button> callButton;

    // Takes the fee from the gold balance (bound to a button in the scene).
    void PayForRescue();

    void onEnable() override;
};

}  // namespace loghaul
