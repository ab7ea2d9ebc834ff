#pragma once

#include "platform/core/Component.h"

namespace loghaul {

// A route checkpoint; active only while it is the next one of the route.
class CheckPoint : public platform::Component {
  public:
    int ind = 0;

    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace loghaul
