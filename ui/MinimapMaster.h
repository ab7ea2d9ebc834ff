#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace loghaul {

// Keeps the minimap's car marker over the player's car while a level is being played.
class MinimapMaster : public platform::Component {
  public:
    // The marker's object (its transform is what moves).
    platform::Ref<platform::GameObject> carPoint;
    float height = 10;

    void onFrame() override;
};

}  // namespace loghaul
