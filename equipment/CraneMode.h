#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace loghaul {

// On the crane-control screen: entering it freezes the car and its trailer if they stand still.
class CraneMode : public platform::Component {
  public:
    // The car whose speed decides.
    platform::Ref<platform::GameObject> playerCarGO;

    void onEnable() override;
};

}  // namespace loghaul
