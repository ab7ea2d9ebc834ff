#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Text;
}

namespace loghaul {

// The cash display: redraws only when the balance changes.
class MoneyCounter : public platform::Component {
  public:
    platform::Ref<platform::Text> moneyText;
    int userCash = -10;  // the last value drawn; no balance starts here, so the first frame draws

    void onFrame() override;
};

}  // namespace loghaul
