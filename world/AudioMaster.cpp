/*
 * Plays the music, the interface sounds and the win and lose clips through four sources attached
 * to the main camera. RecreateSources must run before the other sounds can be heard: it builds the
 * sources and starts the music that fits the game state. PLayMenuBG calls it when there is no
 * music source yet, while the other play methods log a warning and return.
 */
#include "world/AudioMaster.h"

#include "gameplay/GameMaster.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"

namespace loghaul {

using platform::AudioSource;
using platform::Log;

AudioMaster* AudioMaster::instance = nullptr;

void AudioMaster::onAwake() {
    instance = this;
}

void AudioMaster::onDestroy() {
    // A duplicate being destroyed must not clear the pointer to the registered one.
    if (instance == this) instance = nullptr;
}

void AudioMaster::singleton() {
    if (!instance)
        instance = this;
    else if (instance != this)
        scene().destroy(gameObject());
}

void AudioMaster::RecreateSources() {
    platform::Camera* cam = platform::Camera::main(scene());
    mainCamera = cam;
    // Without a camera the method stops before touching any source, though mainCamera has already
    // been set to null.
    if (!cam) {
        Log::warning("AudioMaster: no main camera to carry the sound sources");
        return;
    }
    platform::GameObject& holder = cam->gameObject();
    // Clears all the sources found under the camera, not just those made here, so repeated calls
    // do not pile up players on one camera.
    for (AudioSource* old : holder.getComponentsInChildren<AudioSource>(true)) {
        old->stop();  // destruction waits for the end of the frame; silence comes now
        scene().destroy(*old);
    }
    buttonClickSource = &holder.addComponent<AudioSource>();
    BGSource = &holder.addComponent<AudioSource>();
    // Only the music source gets this volume and the Music group; the other three keep their
    // defaults.
    BGSource->volume = musicVolume;
    BGSource->group = platform::AudioGroup::Music;
    levelResultSource = &holder.addComponent<AudioSource>();
    gearShiftSource = &holder.addComponent<AudioSource>();

    // Menu music is the fallback when there is no GameMaster to ask.
    GameState state = GameState::StartMenu;
    if (GameMaster::instance)
        state = GameMaster::current().gameState;
    else
        Log::warning("AudioMaster: no GameMaster; playing the menu music");
    if (state == GameState::StartMenu || state == GameState::GameTutorial || state == GameState::LevelsMenu)
        PLayMenuBG();
    else
        PLayLevelBG();
}

void AudioMaster::PLayMenuBG() {
    if (!BGSource) {
        // RecreateSources starts music itself, perhaps the level's. BGSource is set by then, so
        // its own call to PLayMenuBG does not come back here, and playMusic below puts the menu
        // clip on in either case.
        RecreateSources();
        if (!BGSource) return;  // no camera to carry it (logged)
    } else if (BGSource->isPlaying()) {
        BGSource->stop();
    }
    playMusic(menuBGClip);
}

void AudioMaster::PLayLevelBG() {
    if (!BGSource) {
        Log::warning("AudioMaster: PLayLevelBG before the sound sources exist");
        return;
    }
    if (BGSource->isPlaying()) BGSource->stop();
    playMusic(levelBGClip);
}

void AudioMaster::playMusic(const platform::AudioClipPtr& clip) {
    // Shared by both music methods, which check BGSource and stop the old clip first.
    BGSource->playOnAwake = false;
    BGSource->setClip(clip);
    BGSource->loop = true;
    BGSource->play();
}

void AudioMaster::ButtonClick() {
    if (!buttonClickSource) {
        Log::warning("AudioMaster: ButtonClick before the sound sources exist");
        return;
    }
    buttonClickSource->playOneShot(buttonClickClip);
}

void AudioMaster::GearShift() {
    if (!gearShiftSource) {
        Log::warning("AudioMaster: GearShift before the sound sources exist");
        return;
    }
    gearShiftSource->playOneShot(gearShiftClip);
}

void AudioMaster::PlayLevelComplete() {
    if (!levelResultSource) {
        Log::warning("AudioMaster: PlayLevelComplete before the sound sources exist");
        return;
    }
    // The win and lose clips share one source, so the later result takes the place of the earlier.
    levelResultSource->setClip(levelCompleteClip);
    levelResultSource->play();
}

void AudioMaster::PlayLevelFailed() {
    if (!levelResultSource) {
        Log::warning("AudioMaster: PlayLevelFailed before the sound sources exist");
        return;
    }
    levelResultSource->setClip(levelFailedClip);
    levelResultSource->play();
}

void AudioMaster::StopPlaying() {
    // Clicks and gear shifts are left to play out; only the music and the result clip stop.
    if (BGSource) BGSource->stop();
    if (levelResultSource) levelResultSource->stop();
}

}  // namespace loghaul
