#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace platform {

class AudioListener;

enum class AudioOutput {
    Device,  // an SDL device (the driver SDL picks, else "dummy"), else silent
    Silent,  // no device at all (headless runs, tests)
};

// The mixer: an engine service and frame-loop system. At the end of every frame it advances each
// enabled AudioSource by the frame's real time and, when the backend wants samples, mixes them
// (stereo, the backend's rate) and hands them over. Gain of a source: master volume x its group's
// volume (music or sound) x its volume, with distance attenuation and panning for spatial sources.
class AudioSystem : public EngineSystem {
  public:
    static constexpr int kSampleRate = 48000;

    // Provides the service on the engine and registers it for the frame loop (once; a second call
    // returns the first system whatever it asks for).
    static AudioSystem& install(Engine& engine, AudioOutput output = AudioOutput::Device);

    AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioBackend& backend() const { return *backend_; }

    // Volumes, 0 to 1 (values outside are clamped).
    float masterVolume() const { return master_; }
    float musicVolume() const { return music_; }
    float soundVolume() const { return sound_; }
    void setMasterVolume(float v);
    void setMusicVolume(float v);
    void setSoundVolume(float v);
    float groupVolume(AudioGroup g) const { return g == AudioGroup::Music ? music_ : sound_; }

    // The listener spatial sources are heard from: the main camera's, else the first active one.
    AudioListener* listener() const;
    // The left and right gains the mixer gives a source now.
    void gains(const AudioSource& source, float& left, float& right) const;
    void gains(const AudioSource& source, const AudioListener* listener, float& left, float& right) const;

    void endFrame() override;
    // Advances every source by `frames` output frames (endFrame calls it with the frame's share).
    void mix(int frames);

    size_t sourceCount() const { return sources_.size(); }
    int playingCount() const;

    // Sources register themselves while enabled.
    void add(AudioSource& source);
    void remove(AudioSource& source);
    static void warnMissing();

  private:
    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;
    std::vector<float> buffer_;
    double carry_ = 0;  // fractional output frames not yet mixed
    float master_ = 1, music_ = 1, sound_ = 1;
};

}  // namespace platform
