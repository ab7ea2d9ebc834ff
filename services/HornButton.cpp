/*
 * Sounds the horn while the button is held: the pointer handlers just set playSound, and onFrame
 * acts on it with the audio source found in onEnable.
 */
#include "services/HornButton.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

namespace loghaul {

void HornButton::onEnable() {
    playSound = false;
    hornSound = getComponent<platform::AudioSource>();
    if (!hornSound)
        platform::Log::error("HornButton on '" + gameObject().name + "': no audio source for the horn");
}

void HornButton::OnPointerDown(const platform::PointerEventData&) {
    playSound = true;
}

void HornButton::OnPointerUp(const platform::PointerEventData&) {
    playSound = false;
}

void HornButton::onFrame() {
    if (!hornSound) return;
    // Playing only a silent source keeps a held button from restarting the sound each frame, while
    // a clip that has ended starts again.
    if (!playSound)
        hornSound->stop();
    else if (!hornSound->isPlaying())
        hornSound->play();
}

}  // namespace loghaul
