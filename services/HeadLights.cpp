/*
 * Steps the headlights through off, near and far, showing one icon for the state reached.
 * lightState is what carries over between presses: ChangeLight reads it, sets the icon, lights and
 * flares, then stores the next state. onEnable goes through the same step to reach a known start.
 */
#include "services/HeadLights.h"

#include "platform/graphics/LensFlare.h"
#include "platform/graphics/Light.h"

namespace loghaul {

void HeadLights::onEnable() {
    // Passing through FAR -> OFF: the lights start off with the off icon.
    lightState = LightStates::FAR;
    ChangeLight();
}

void HeadLights::ShowSprite(platform::GameObject* spriteGO) {
    for (const auto& icon : {lightOff, lightNear, lightFar})
        if (icon) icon->setActive(false);
    if (spriteGO) spriteGO->setActive(true);
}

// Null lights are skipped and a flare is optional. Values are written before enabling, so a light
// does not come on with the previous step's range.
void HeadLights::shine(float range, float intensity, float flare) {
    for (const auto& ref : lights) {
        platform::Light* light = ref.get();
        if (!light) continue;
        light->range = range;
        light->intensity = intensity;
        platform::LensFlare* lens = light->getComponent<platform::LensFlare>();
        if (lens) lens->brightness = flare;
        light->setEnabled(true);
        if (lens) lens->setEnabled(true);
    }
}

// Each case names the state being left: from OFF, the near icon shows, the lights get range 30 and
// intensity 3, and NEAR is stored.
void HeadLights::ChangeLight() {
    switch (lightState) {
        case LightStates::FAR:
            ShowSprite(lightOff.get());
            for (const auto& ref : lights) {
                platform::Light* light = ref.get();
                if (!light) continue;
                light->setEnabled(false);
                if (auto* lens = light->getComponent<platform::LensFlare>()) lens->setEnabled(false);
            }
            lightState = LightStates::OFF;
            break;
        case LightStates::OFF:
            ShowSprite(lightNear.get());
            shine(kNearRange, kNearIntensity, kNearFlare);
            lightState = LightStates::NEAR;
            break;
        case LightStates::NEAR:
            ShowSprite(lightFar.get());
            shine(kFarRange, kFarIntensity, kFarFlare);
            lightState = LightStates::FAR;
            break;
    }
}

}  // namespace loghaul
