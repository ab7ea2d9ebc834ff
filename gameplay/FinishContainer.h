#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"

namespace loghaul {

// A finish zone on a spawn point: wins a career route level when the car enters it, takes away
// loads delivered into it in freeride, and bobs its marker "ArrowGO" over the zone.
class FinishContainer : public platform::Component {
  public:
    platform::Ref<platform::GameObject> arrow;
    float movementDistance = 0.3f;
    glm::vec3 defPos{0, 0.2f, 0};

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(platform::Collider& other) override;

    float direction() const { return multiplier; }

  private:
    float multiplier = 1;
};

}  // namespace loghaul
