#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class AudioSource;
class Camera;
}  // namespace platform

namespace loghaul {

// The game's music and interface sounds. Its four sources live on whichever camera is the main
// one when RecreateSources runs (the screens swap cameras by moving the main-camera tag); it
// reacts to nothing by itself: the screens, the HUD and GameMaster call it.
class AudioMaster : public platform::Component {
  public:
    static AudioMaster* instance;
    static AudioMaster& current() { return platform::requiredInstance(instance, "AudioMaster in the scene"); }

    // Configuration.
    platform::AudioClipPtr menuBGClip;
    platform::AudioClipPtr levelBGClip;
    platform::AudioClipPtr levelCompleteClip;
    platform::AudioClipPtr levelFailedClip;
    platform::AudioClipPtr buttonClickClip;
    platform::AudioClipPtr gearShiftClip;
    float musicVolume = 0.6f;
    // Sound sources of the level scenery; the screens stop and play them.
    std::vector<platform::Ref<platform::AudioSource>> basesAudios;

    // Created by RecreateSources.
    platform::Ref<platform::AudioSource> BGSource;
    platform::Ref<platform::AudioSource> levelResultSource;
    platform::Ref<platform::AudioSource> buttonClickSource;
    platform::Ref<platform::AudioSource> gearShiftSource;
    platform::Ref<platform::Camera> mainCamera;

    void RecreateSources();
    void PLayMenuBG();
    void PLayLevelBG();
    void ButtonClick();
    void GearShift();
    void PlayLevelComplete();
    void PlayLevelFailed();
    void StopPlaying();

    // Keeps the first AudioMaster as instance; a later one destroys its own object.
    void singleton();

    void onAwake() override;
    void onDestroy() override;

  private:
    void playMusic(const platform::AudioClipPtr& clip);
};

}  // namespace loghaul
