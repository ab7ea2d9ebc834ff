#pragma once

#include "platform/core/Component.h"

namespace loghaul {

// On the load bed: reports a load that leaves it, once, in a career cargo level.
class CargoCollider : public platform::Component {
  public:
    void onTriggerExit(platform::Collider& other) override;

  private:
    // Set at the first loss: the component is gone only at the end of the frame.
    bool reported = false;
};

}  // namespace loghaul
