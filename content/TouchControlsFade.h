#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
}

namespace loghaul::content {

// The on-screen driving controls (pedals, wheel or arrows, gear selector) get out of the way of a
// player on keys or a pad: they fade out after a key or pad press and back in on a touch or a
// click. Faded, they still take a touch, which brings them back.
class TouchControlsFade : public platform::Component {
  public:
    static constexpr float kFadeSeconds = 0.4f;

    std::vector<platform::Ref<platform::GameObject>> controls;

    // 1 shown, 0 faded out.
    float level() const { return level_; }

    void onFrame() override;

  private:
    void apply();
    float level_ = 1;
};

}  // namespace loghaul::content
