/*
 * Mixes the registered sources into one stereo buffer per frame and hands it to the backend.
 * Sources join and leave through add() and remove(), which keep sources_ and each source's system_
 * pointer in step. endFrame() turns elapsed real time into a frame count, and mix() asks gains()
 * for each source's left and right level before rendering it. If the backend wants no samples,
 * sources still advance, so sounds end on time.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"

namespace platform {

namespace {

float clampVolume(float v, const char* what) {
    if (std::isnan(v)) {
        Log::warning(std::string("Audio: ignored a ") + what + " volume that is not a number");
        // Marks the value as rejected; the setters accept only results of 0 or more, so the
        // previous volume stays.
        return -1;
    }
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

AudioSystem& AudioSystem::install(Engine& engine, AudioOutput output) {
    if (AudioSystem* existing = engine.find<AudioSystem>()) return *existing;
    std::unique_ptr<AudioBackend> backend;
    if (output == AudioOutput::Device) {
        backend = SdlAudioBackend::open(kSampleRate);
        if (!backend) Log::warning("Audio: no output device could be opened; the game runs without sound");
    }
    // Reached for silent output and also when the device fails to open, so backend_ is never null.
    if (!backend) backend = std::make_unique<SilentAudioBackend>(kSampleRate);
    AudioSystem& system = engine.emplace<AudioSystem>(engine, std::move(backend));
    engine.addSystem(system);
    // Sources enabled before the system existed join now.
    for (AudioSource* s : engine.scene().findComponents<AudioSource>())
        if (s->isActiveAndEnabled()) system.add(*s);
    return system;
}

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : engine_(engine), backend_(std::move(backend)) {}

AudioSystem::~AudioSystem() {
    engine_.removeSystem(*this);
    // Sources may outlive the system, and their destructors would otherwise call into it.
    for (AudioSource* s : sources_) s->system_ = nullptr;
}

void AudioSystem::setMasterVolume(float v) {
    if (float c = clampVolume(v, "master"); c >= 0) master_ = c;
}
void AudioSystem::setMusicVolume(float v) {
    if (float c = clampVolume(v, "music"); c >= 0) music_ = c;
}
void AudioSystem::setSoundVolume(float v) {
    if (float c = clampVolume(v, "sound"); c >= 0) sound_ = c;
}

void AudioSystem::add(AudioSource& source) {
    if (source.system_ == this) return;
    // A source belongs to one system at a time; staying in two lists would advance it twice per
    // frame.
    if (source.system_) source.system_->remove(source);
    source.system_ = this;
    sources_.push_back(&source);
}

void AudioSystem::remove(AudioSource& source) {
    if (source.system_ != this) return;
    source.system_ = nullptr;
    std::erase(sources_, &source);
}

void AudioSystem::warnMissing() {
    // Shared by the whole process, so the warning appears once however many sources are affected.
    static bool warned = false;
    if (warned) return;
    warned = true;
    Log::warning(
        "Audio: an AudioSource was enabled with no AudioSystem on the engine; it stays silent and still");
}

int AudioSystem::playingCount() const {
    return static_cast<int>(
        std::count_if(sources_.begin(), sources_.end(), [](auto* s) { return s->isPlaying(); }));
}

AudioListener* AudioSystem::listener() const {
    if (Camera* cam = Camera::main(engine_.scene()))
        if (auto* l = cam->getComponent<AudioListener>(); l && l->isActiveAndEnabled()) return l;
    return engine_.scene().findComponent<AudioListener>();
}

void AudioSystem::gains(const AudioSource& s, float& left, float& right) const {
    gains(s, listener(), left, right);
}

// Multiplies the volumes, then applies distance and panning in proportion to spatialBlend. Without
// a listener a spatial source plays at its plain volume on both sides.
void AudioSystem::gains(const AudioSource& s, const AudioListener* l, float& left, float& right) const {
    float g = master_ * groupVolume(s.group) * std::clamp(s.volume, 0.0f, 1.0f);
    if (s.mute) g = 0;
    left = right = g;
    const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    if (blend <= 0 || g == 0 || !l) return;
    const glm::vec3 offset = s.transform().position() - l->transform().position();
    const float d = glm::length(offset);
    // The floor keeps the inverse formula from dividing by zero, and maxD is raised to at least
    // minD because std::clamp needs ordered bounds.
    const float minD = std::max(s.minDistance, 1e-3f);
    const float maxD = std::max(s.maxDistance, minD);
    float att = 1;
    // With minD 1 and maxD 500, the inverse form gives 0.25 at distance 4 and holds at 0.002
    // beyond 500. The linear form with maxD 5 also gives 0.25 at 4, then 0 from 5 on. If both
    // distances are equal, linear becomes a hard cut, avoiding a division by zero.
    if (s.rolloff == AudioRolloff::Inverse)
        att = minD / std::clamp(d, minD, maxD);
    else if (maxD > minD)
        att = 1 - std::clamp((d - minD) / (maxD - minD), 0.0f, 1.0f);
    else
        att = d <= minD ? 1.0f : 0.0f;
    float pan = 0;  // -1 left, +1 right
    // A source practically on top of the listener has no usable direction and stays centred.
    if (d > 1e-4f) pan = std::clamp(l->transform().inverseTransformDirection(offset / d).x, -1.0f, 1.0f);
    // A blend of 0.5 with an attenuation of 0.25 gives a factor of 0.625.
    const float gain = g * (1 - blend + blend * att);
    // Panning only lowers the far side: fully right at blend 1 silences the left and leaves the
    // right at full gain, while the centre keeps both.
    left = gain * (1 - blend * std::max(pan, 0.0f));
    right = gain * (1 + blend * std::min(pan, 0.0f));
}

void AudioSystem::endFrame() {
    // The fraction of a frame left over is carried on. If 735.6 frames are wanted, 735 are mixed
    // and 0.6 is added next time; dropping it would let the sound fall steadily behind real time.
    const double want =
        carry_ + static_cast<double>(engine_.time().unscaledDeltaTime) * backend_->sampleRate();
    const int frames = static_cast<int>(std::floor(want));
    carry_ = want - frames;
    mix(frames);
}

void AudioSystem::mix(int frames) {
    if (frames <= 0) return;
    const int rate = backend_->sampleRate();
    const bool render = backend_->wantsSamples();
    float* out = nullptr;
    if (render) {
        // Zeroed each time because the voices add to what is there.
        buffer_.assign(2 * static_cast<size_t>(frames), 0.0f);
        out = buffer_.data();
    }
    // Looked up once per mix rather than once per source.
    const AudioListener* heard = render ? listener() : nullptr;
    // Rendering calls no game code, so the list cannot change underneath.
    for (AudioSource* s : sources_) {
        float l = 0, r = 0;
        if (render) gains(*s, heard, l, r);
        s->render(out, frames, rate, l, r);
    }
    if (!render) return;
    // Several sources can add up to more than full scale.
    for (float& v : buffer_) v = std::clamp(v, -1.0f, 1.0f);
    backend_->submit(out, frames);
}

}  // namespace platform
