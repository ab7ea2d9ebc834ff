#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/Component.h"

namespace platform {

class AudioSystem;

// Which volume control of the mixer a source answers to, besides the master volume.
enum class AudioGroup { Sound, Music };
// How a spatial source fades with distance beyond minDistance: as minDistance / d (held from
// maxDistance on), or linearly down to silence at maxDistance.
enum class AudioRolloff { Inverse, Linear };

// Plays clips from a scene object. The engine's AudioSystem advances and mixes every enabled
// source once per frame by the frame's real (unscaled) time, so sounds keep playing while the
// game's time scale is 0. Disabling the component or its object stops it.
//   play()         the clip from its start (also after pause())
//   pause()        holds the clip and every one-shot where they are; unPause() goes on
//   playOneShot()  the given clip once, over whatever already plays; several may overlap
//   stop()         the clip and every one-shot
class AudioSource : public Component {
  public:
    float volume = 1;         // 0 to 1
    float pitch = 1;          // playback speed; 0 holds the sound, limited to [0, 3]
    bool loop = false;        // the clip (never a one-shot)
    bool playOnAwake = true;  // play the clip each time the component is enabled
    bool mute = false;        // keeps playing, silently
    AudioGroup group = AudioGroup::Sound;
    float spatialBlend = 0;  // 0: the same everywhere; 1: attenuated and panned by the listener
    float minDistance = 1;   // metres
    float maxDistance = 500;
    AudioRolloff rolloff = AudioRolloff::Inverse;

    static constexpr int kMaxOneShots = 32;
    static constexpr float kMaxPitch = 3;

    const AudioClipPtr& clip() const { return clip_; }
    // A different clip stops the one playing.
    void setClip(AudioClipPtr clip);

    void play();
    void stop();
    void pause();
    void unPause();
    // Beyond kMaxOneShots overlapping one-shots the oldest is dropped.
    void playOneShot(AudioClipPtr clip, float volumeScale = 1);

    // True while the clip or a one-shot sounds (not while paused).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Whether the clip itself (not a one-shot) is under way, paused or not.
    bool clipActive() const { return main_.active(); }
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }
    // Position in the clip, seconds; setting it clamps to the clip's length.
    double time() const;
    void setTime(double seconds);

    // ---- Engine side: the AudioSystem calls these from the main thread. ----
    // Advances by `frames` output frames at `outputRate`, adding into stereo `out` (may be null).
    void render(float* out, int frames, int outputRate, float gainLeft, float gainRight);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    ~AudioSource() override;

  private:
    friend class AudioSystem;
    AudioClipPtr clip_;
    AudioVoice main_;
    std::vector<AudioVoice> oneShots_;
    bool paused_ = false;
    AudioSystem* system_ = nullptr;  // set while registered
};

}  // namespace platform
