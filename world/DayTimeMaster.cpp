/*
 * Switches the scene between day and night, at once or by a fade of the directional light. In
 * career play onFrame holds the lighting to the level's night setting; in other modes it starts
 * with day and then alternates each time _timer runs out. nightNow holds the state being headed
 * for, so it changes when a fade starts, not when it ends. Fades go through startFade, which stops
 * the one before.
 */
#include "world/DayTimeMaster.h"

#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"

namespace loghaul {

using platform::CameraBackground;

DayTimeMaster* DayTimeMaster::instance = nullptr;

void DayTimeMaster::singleton() {
    if (!instance)
        instance = this;
    else if (instance != this)
        scene().destroy(gameObject());
}

void DayTimeMaster::onDisable() {
    // Drops the handle so that a later stopFade does not act on a fade from before the disable.
    fade_ = 0;
}

void DayTimeMaster::onDestroy() {
    if (instance == this) instance = nullptr;
}

void DayTimeMaster::showNight(bool night) {
    // The background and the night lights change together; the light's intensity is left to the
    // caller.
    cam->background = night ? CameraBackground::SolidColour : CameraBackground::Sky;
    nightLights->setActive(night);
}

// Only one fade runs at a time, and an immediate switch ends it: a fade left running would carry
// the lighting away from nightNow, and nothing would ever bring the two back together.
void DayTimeMaster::startFade(platform::Routine fade) {
    stopFade();
    fade_ = startRoutine(std::move(fade));
}

void DayTimeMaster::stopFade() {
    if (fade_) stopRoutine(fade_);
    fade_ = 0;
}

void DayTimeMaster::NightOn(bool smooth) {
    if (smooth) {
        startFade(SmoothLightOff());
    } else {
        stopFade();
        showNight(true);
        directLight->intensity = 0.2f;
    }
    // Set at once even for a smooth change, and the timer restarts here too, so changeTimeout
    // includes the time the fade takes.
    nightNow = true;
    _timer = changeTimeout;
}

void DayTimeMaster::NightOff(bool smooth) {
    if (smooth) {
        startFade(SmoothLightOn());
    } else {
        stopFade();
        directLight->intensity = 1;
        showNight(false);
    }
    nightNow = false;
    _timer = changeTimeout;
}

platform::Routine DayTimeMaster::SmoothLightOff() {
    // Runs i from 70 down to 11, one step each 0.2 s: 60 steps, about 12 s, with intensity falling
    // from 1.4 to 0.22. The night background comes in at i == 30, where the intensity reaches 0.6.
    int i = 70;
    for (;;) {
        co_await platform::wait::seconds(0.2);
        if (i == 30) showNight(true);
        directLight->intensity = static_cast<float>(i) * 0.02f;
        --i;
        if (i <= 10) break;
    }
    // The fade is over, so its handle is cleared and stopFade has nothing to stop.
    fade_ = 0;
}

platform::Routine DayTimeMaster::SmoothLightOn() {
    // Runs i from 10 up to 69, so intensity climbs from 0.2 to 1.38 in about 12 s. The sky returns
    // at i == 50, where the intensity reaches 1.
    int i = 10;
    for (;;) {
        co_await platform::wait::seconds(0.2);
        if (i == 50) showNight(false);
        directLight->intensity = static_cast<float>(i) * 0.02f;
        ++i;
        if (i >= 70) break;
    }
    fade_ = 0;
}

void DayTimeMaster::onFrame() {
    GameMaster* gm = GameMaster::instance;
    DataContainer* data = DataContainer::instance;
    if (!gm || !data) {
        static bool warned = false;
        if (!warned) platform::Log::warning("DayTimeMaster: no GameMaster or DataContainer to follow");
        warned = true;
    } else if (gm->gameState == GameState::Play) {
        if (data->gameMode == GameModes::CAREER) {
            autoChange = false;
            // Compared on each frame but switched only on a difference, so a level's lighting is
            // set once and not restarted constantly.
            if (gm->ls && nightNow != gm->ls->night) {
                if (nightNow)
                    NightOff(false);
                else
                    NightOn(false);
            }
        } else if (!autoChange) {
            // Runs once on coming into a non-career mode: it begins in daylight with a full timer,
            // and autoChange then keeps this branch from repeating.
            NightOff(false);
            autoChange = true;
        }
    }
    _timer -= engine().time().deltaTime;
    // The timer also counts down in career, but autoChange is off there, so its running out
    // changes nothing.
    if (_timer < 0 && autoChange) {
        if (nightNow) {
            startFade(SmoothLightOn());
            nightNow = false;
        } else {
            startFade(SmoothLightOff());
            nightNow = true;
        }
        _timer = changeTimeout;
    }
}

}  // namespace loghaul
