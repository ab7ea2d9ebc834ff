#pragma once

#include "platform/core/Component.h"

namespace platform {

// An on-screen pedal or arrow button: held, its `input` rises to 1; released, it falls back to 0.
// The widget's pointer handlers call press() and release(); the HUD may also clear both fields.
class PedalControl : public Component {
  public:
    float input = 0;
    bool pressing = false;
    // Rise and fall per second of real time (a pedal still works while the game is paused).
    float sensitivity = 5;
    float gravity = 8;

    void press() { pressing = true; }
    void release() { pressing = false; }

    void onFrame() override;
    void onDisable() override;
};

}  // namespace platform
