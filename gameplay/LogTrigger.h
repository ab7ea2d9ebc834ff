#pragma once

#include "platform/core/Component.h"

namespace loghaul {

// A volume that carries the logs inside it along with its own transform.
class LogTrigger : public platform::Component {
  public:
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
};

}  // namespace loghaul
