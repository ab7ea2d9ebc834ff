/*
 * Plays the interface sounds through the audio controller and skips them when there is none.
 */
#include "ui/Masters.h"

#include "platform/core/Log.h"
#include "world/AudioMaster.h"

namespace loghaul {
namespace {

AudioMaster* audio() {
    // Static, so the warning is logged once per run, however many sounds are asked for.
    static bool warned = false;
    if (!AudioMaster::instance && !warned) {
        warned = true;
        platform::Log::warning("no AudioMaster: interface sounds are silent");
    }
    return AudioMaster::instance;
}

}  // namespace

void playButtonClick() {
    if (AudioMaster* a = audio()) a->ButtonClick();
}

void playGearShift() {
    if (AudioMaster* a = audio()) a->GearShift();
}

}  // namespace loghaul
