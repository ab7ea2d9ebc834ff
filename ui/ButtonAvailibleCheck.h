#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Button;
}

namespace loghaul {

// A button that can be pressed only while the balance is at least 100.
class ButtonAvailibleCheck : public platform::Component {
  public:
    static constexpr int kMinimumCash = 100;

    platform::Ref<platform::Button> b;

    void onStart() override;
    void onFrame() override;
};

}  // namespace loghaul
