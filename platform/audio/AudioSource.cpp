/*
 * Keeps one voice for the clip and a list of voices for one-shots, with a single pause flag over
 * them all. Enabling registers the source with the AudioSystem, whose mix then calls render() to
 * advance the voices and add their sound; finished one-shots are removed there.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace platform {

void AudioSource::setClip(AudioClipPtr clip) {
    // Setting the same clip again leaves it playing; a change ends the clip's voice but not the
    // one-shots.
    if (clip == clip_) return;
    clip_ = std::move(clip);
    main_ = {};
}

void AudioSource::play() {
    if (!clip_) {
        Log::warning("AudioSource on '" + gameObject().name + "': play() without a clip");
        main_ = {};
        return;
    }
    main_ = AudioVoice{clip_, 0, 1, loop};
    paused_ = false;
}

void AudioSource::stop() {
    main_ = {};
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::pause() {
    // Pausing an idle source does nothing.
    if (main_.active() || !oneShots_.empty()) paused_ = true;
}

void AudioSource::unPause() {
    paused_ = false;
}

void AudioSource::playOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip) {
        Log::warning("AudioSource on '" + gameObject().name + "': playOneShot() without a clip");
        return;
    }
    if (static_cast<int>(oneShots_.size()) >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
    oneShots_.push_back(AudioVoice{std::move(clip), 0, std::clamp(volumeScale, 0.0f, 1.0f), false});
    // The flag is shared, so a one-shot also resumes a paused clip.
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    return !paused_ && (main_.active() || !oneShots_.empty());
}

double AudioSource::time() const {
    return main_.active() ? main_.position / main_.clip->sampleRate() : 0.0;
}

void AudioSource::setTime(double seconds) {
    if (!main_.active()) return;
    // Positions are in clip frames: 1.5 seconds at 44100 Hz is frame 66150.
    const double frames = std::max(0.0, seconds) * main_.clip->sampleRate();
    main_.position = std::min(frames, static_cast<double>(main_.clip->frames()));
}

void AudioSource::render(float* out, int frames, int outputRate, float gainLeft, float gainRight) {
    if (paused_ || frames <= 0) return;
    const double speed = std::clamp(static_cast<double>(pitch), 0.0, static_cast<double>(kMaxPitch));
    if (main_.active()) {
        // Copied on each render, so changing loop takes effect while the clip plays.
        main_.loop = loop;
        // The step is in clip frames per output frame: a 24000 Hz clip at pitch 2 on a 48000 Hz
        // output advances by 1.
        main_.render(out, frames, speed * main_.clip->sampleRate() / outputRate, gainLeft, gainRight);
    }
    for (auto& v : oneShots_)
        v.render(out, frames, speed * v.clip->sampleRate() / outputRate, gainLeft, gainRight);
    std::erase_if(oneShots_, [](const AudioVoice& v) { return !v.active(); });
}

void AudioSource::onEnable() {
    if (AudioSystem* s = engine().find<AudioSystem>())
        s->add(*this);
    else
        AudioSystem::warnMissing();
    if (playOnAwake && clip_) play();
}

void AudioSource::onDisable() {
    stop();
    // remove() clears system_, so the same calls in onDestroy() and the destructor then do
    // nothing.
    if (system_) system_->remove(*this);
}

void AudioSource::onDestroy() {
    if (system_) system_->remove(*this);
}

AudioSource::~AudioSource() {
    if (system_) system_->remove(*this);
}

}  // namespace platform
