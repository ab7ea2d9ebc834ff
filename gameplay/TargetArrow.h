#pragma once

#include "platform/core/Component.h"

namespace platform {
class MeshRenderer;
}

namespace loghaul {

// The direction arrow: turns about the vertical to point at the game's current target.
class TargetArrow : public platform::Component {
  public:
    void onStart() override;
    void onFrame() override;

    platform::GameObject* currentTarget() const { return target.get(); }

  private:
    platform::Ref<platform::GameObject> target;
    platform::Ref<platform::MeshRenderer> mr;
};

}  // namespace loghaul
