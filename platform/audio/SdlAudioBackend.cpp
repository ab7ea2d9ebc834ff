/*
 * Passes stereo float samples from the game to an SDL device through a ring buffer. open() tries
 * start() with SDL's own choice of driver, then with the dummy one. From then on submit() writes
 * to the ring on the caller's thread, while SDL's audio thread enters through callback() and reads
 * from it in fill(). The two sides share the ring and the atomic counters; dropped_ and
 * reportedDrop_ belong to the submitting side.
 */
#include "platform/audio/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"

namespace platform {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(int sampleRate) {
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend(sampleRate));
    if (b->start(nullptr)) return b;
    // A failed start() has already given back its own hold on the audio subsystem. If audio is
    // still initialised, other code holds it, and a new driver hint would not take effect.
    if (SDL_WasInit(SDL_INIT_AUDIO)) {
        Log::warning("Audio: SDL audio is already in use elsewhere; cannot switch it to the dummy driver");
        return nullptr;
    }
    if (b->start("dummy")) return b;
    return nullptr;
}

SdlAudioBackend::SdlAudioBackend(int sampleRate) : rate_(sampleRate), ring_(kRingFrames) {}

SdlAudioBackend::~SdlAudioBackend() {
    // device_ is nonzero only after a successful start(), so the quit below balances exactly one
    // SDL_InitSubSystem.
    if (device_) {
        SDL_CloseAudioDevice(device_);  // returns once the callback has finished
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SdlAudioBackend::start(const char* driver) {
    const std::string which = driver ? std::string("driver '") + driver + "'" : "its default driver";
    // Override priority beats the SDL_AUDIODRIVER environment variable. The hint matters only
    // during the init, so it is reset right after and does not steer later ones.
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool inited = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!inited) {
        Log::warning("Audio: SDL could not start audio with " + which + ": " + SDL_GetError());
        return false;
    }
    const char* current = SDL_GetCurrentAudioDriver();
    const std::string name = current ? current : "?";

    SDL_AudioSpec want{};
    want.freq = rate_;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceBufferFrames;
    want.callback = &SdlAudioBackend::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to the device's format, so our rate is the real one.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        Log::warning("Audio: no output device on SDL driver '" + name + "': " + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device_ = dev;
    driver_ = name;
    // SDL opens devices paused, so the callback does not run before this call.
    SDL_PauseAudioDevice(device_, 0);
    Log::info("Audio: SDL output on driver '" + driver_ + "', " + std::to_string(rate_) + " Hz stereo");
    return true;
}

void SdlAudioBackend::submit(const float* stereo, int frames) {
    if (frames <= 0 || !stereo) return;
    const size_t wrote = ring_.write(stereo, static_cast<size_t>(frames));
    if (wrote < static_cast<size_t>(frames)) {
        dropped_ += frames - static_cast<int64_t>(wrote);
        // The game running ahead of the device (a fast headless loop) makes this routine; say it once.
        if (!reportedDrop_) {
            reportedDrop_ = true;
            Log::info("Audio: output ring full, dropping samples (the frame clock runs ahead of the device)");
        }
    }
}

void SdlAudioBackend::callback(void* self, unsigned char* stream, int bytes) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    // A frame is two 4-byte floats: 8192 bytes make 1024 frames.
    b->fill(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / (2 * sizeof(float)));
}

void SdlAudioBackend::fill(float* out, size_t frames) {
    callbacks_.fetch_add(1, std::memory_order_relaxed);
    size_t got = 0;
    // The smaller of the two levels is used because a ring that holds less than kStartFrames could
    // otherwise never prime.
    if (!primed_ && ring_.available() >= std::min(kStartFrames, ring_.capacity())) primed_ = true;
    if (primed_) {
        got = ring_.read(out, frames);
        played_.fetch_add(static_cast<int64_t>(got), std::memory_order_relaxed);
        if (got < frames) {
            // Counts only the shortfall of the read that ran dry; silence played while waiting to
            // refill is not added.
            underrun_.fetch_add(static_cast<int64_t>(frames - got), std::memory_order_relaxed);
            primed_ = false;
        }
    }
    // SDL expects the callback to fill the whole buffer, so the unread rest is zeroed: with 300 of
    // 1024 frames read, zeros start at float 600.
    if (got < frames) std::memset(out + got * 2, 0, (frames - got) * 2 * sizeof(float));
}

}  // namespace platform
