#pragma once

#include "platform/core/Component.h"

namespace loghaul {

// A log that goes away with whatever hides it: disabling it destroys its object.
class LogDestroy : public platform::Component {
  public:
    void onDisable() override;
};

}  // namespace loghaul
