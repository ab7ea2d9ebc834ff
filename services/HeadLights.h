#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Light;
}

namespace loghaul {

// The headlight button: cycles the car's headlights off, dipped, full beam, and shows the icon of
// the current state.
class HeadLights : public platform::Component {
  public:
    enum class LightStates : std::int32_t { OFF = 0, NEAR = 1, FAR = 2 };

    static constexpr float kNearRange = 30, kNearIntensity = 3, kNearFlare = 0.4f;
    static constexpr float kFarRange = 50, kFarIntensity = 8, kFarFlare = 0.6f;

    // Each light carries a lens flare on its own object.
    std::vector<platform::Ref<platform::Light>> lights;
    platform::Ref<platform::GameObject> lightOff;
    platform::Ref<platform::GameObject> lightNear;
    platform::Ref<platform::GameObject> lightFar;
    LightStates lightState = LightStates::OFF;

    // Advances to the next state (bound to the headlight button in the scene).
    void ChangeLight();
    // Hides the three icons, then shows this one.
    void ShowSprite(platform::GameObject* spriteGO);

    void onEnable() override;

  private:
    void shine(float range, float intensity, float flare);
};

}  // namespace loghaul
