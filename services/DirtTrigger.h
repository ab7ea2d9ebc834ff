#pragma once

#include "platform/core/Component.h"

namespace loghaul {

// A mud area: the car inside it drives on mud grip and its wheel throws dirt.
class DirtTrigger : public platform::Component {
  public:
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerStay(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
};

}  // namespace loghaul
