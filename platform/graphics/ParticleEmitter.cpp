/*
 * Keeps a list of live particles and steps it once per late frame with the engine's delta time. A
 * step ages, moves and restyles the live particles, drops the expired ones, and only then emits
 * new ones if playing. The rate is turned into whole particles through a fraction carried from
 * step to step in pending_. Spawning draws from the emitter's own generator, whose zero state
 * means "not seeded yet", so play(), emit() and onAwake() seed it before use and leave a seed set
 * earlier alone.
 */
#include "platform/graphics/ParticleEmitter.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace platform {

namespace {

// An odd multiplier maps different counter values to different 64-bit results, so emitters get
// distinct seeds. Counting from 1 avoids zero, on which xorshift would stay stuck.
uint64_t nextSeed() {
    static std::atomic<uint64_t> n{0};
    return 0x9E3779B97F4A7C15ull * (++n);
}

}  // namespace

void ParticleEmitter::onAwake() {
    if (!rng_) rng_ = nextSeed();
    if (playOnAwake) play();
}

void ParticleEmitter::play() {
    if (!rng_) rng_ = nextSeed();
    // Playing again while playing changes nothing.
    playing_ = true;
}

void ParticleEmitter::stop(bool clearParticles) {
    playing_ = false;
    // Drops the carried fraction, so a later play() starts counting from nothing.
    pending_ = 0;
    if (clearParticles) particles_.clear();
}

float ParticleEmitter::random01() {
    // xorshift64*
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // The top 24 bits divided by 2^24 fit a float exactly, so the result can be 0 but never
    // reaches 1.
    return static_cast<float>((rng_ * 2685821657736338717ull) >> 40) / static_cast<float>(1 << 24);
}

void ParticleEmitter::emit(int count) {
    if (!rng_) rng_ = nextSeed();
    const Transform& t = transform();
    glm::vec3 origin = t.position();
    glm::vec3 f = t.forward(), r = t.right(), u = t.up();
    float maxAngle = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f));
    // At maxParticles the rest of the request is dropped, not saved for later.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // Uniform over the cone's spherical cap.
        float cosA = 1.0f - random01() * (1.0f - std::cos(maxAngle));
        // Rounding can push the difference just below zero, which would make the root NaN.
        float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
        float phi = random01() * 6.2831853f;
        glm::vec3 dir = f * cosA + (r * std::cos(phi) + u * std::sin(phi)) * sinA;
        Particle p;
        p.position =
            origin + r * (emitArea.x * (random01() * 2 - 1)) + u * (emitArea.y * (random01() * 2 - 1));
        p.velocity = dir * startSpeed;
        // simulate() divides by the lifetime, so it must stay above zero.
        p.lifetime = std::max(1e-3f, lifetime);
        p.size = startSize;
        p.colour = startColour;
        particles_.push_back(p);
    }
}

void ParticleEmitter::simulate(float dt) {
    if (dt <= 0) return;
    glm::vec3 g(0, -9.81f * gravity, 0);
    // Exponential decay slows particles equally however time is split: two steps of 0.5 s multiply
    // to the same factor as one of 1 s.
    float keep = drag > 0 ? std::exp(-drag * dt) : 1.0f;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
        float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        // Computed from the emitter's current settings, so changing them restyles live particles
        // too. With a factor of 1.5, half a life gives 1.25 times the start size.
        p.size = startSize * (1.0f + (endSizeFactor - 1.0f) * life);
        p.colour = startColour + (endColour - startColour) * life;
    }
    // Expired particles go before emission, which frees their places under maxParticles.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (playing_ && emissionRate > 0) {
        pending_ += emissionRate * dt;
        // At 10 per second and 0.016 s steps, 0.16 is added each time: the seventh step reaches
        // 1.12, emits one and keeps 0.12.
        int n = static_cast<int>(pending_);
        pending_ -= static_cast<float>(n);
        emit(n);
    }
}

void ParticleEmitter::onLateFrame() {
    simulate(engine().time().deltaTime);
}

}  // namespace platform
