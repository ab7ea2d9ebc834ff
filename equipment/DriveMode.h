#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace loghaul {

// On the driving screen: returning to it releases a car the crane screen froze.
class DriveMode : public platform::Component {
  public:
    // The car whose speed decides.
    platform::Ref<platform::GameObject> playerCarGO;

    void onEnable() override;
};

}  // namespace loghaul
