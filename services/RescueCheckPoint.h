#pragma once

#include "platform/core/Component.h"

namespace loghaul {

// A rescue point: the car driving into this trigger volume is recorded for the tow back.
class RescueCheckPoint : public platform::Component {
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace loghaul
