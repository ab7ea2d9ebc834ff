/*
 * Each frame sets the object to its starting position plus fresh noise, so offsets never add up,
 * and movement applied by other code after the start is overwritten.
 */
#include "ui/CameraShake.h"

#include "platform/core/Engine.h"

namespace loghaul {

void CameraShake::onStart() {
    myTransform = &transform();
    initPos = myTransform->position();
    const platform::Time& time = engine().time();
    noiseBigX = std::make_unique<Noise>(bigSpeed, time);
    noiseBigY = std::make_unique<Noise>(bigSpeed, time);
    noiseSmallX = std::make_unique<Noise>(smallSpeed, time);
    noiseSmallY = std::make_unique<Noise>(smallSpeed, time);
}

void CameraShake::onFrame() {
    const float a = noiseBigX->Update();
    const float b = noiseSmallX->Update();
    const float c = noiseBigY->Update();
    const float d = noiseSmallY->Update();
    // With all four noise values at 1 and the default radii, x and y each shift by 3.5.
    myTransform->setPosition(initPos +
                             glm::vec3(a * bigRadius + b * smallRadius, c * bigRadius + d * smallRadius, 0));
}

}  // namespace loghaul
