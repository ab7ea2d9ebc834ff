#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"

namespace platform {

// Particles simulated on the CPU each frame in scaled time (smoke, mud spray, rain), in world space:
// emitted from the object's position (or a rectangle around it, across forward) into a cone around
// its forward (+Z), drawn as soft camera-facing sprites or as streaks along their motion. Has its own random
// sequence, so the game's random numbers stay untouched.
class ParticleEmitter : public Component {
  public:
    struct Particle {
        glm::vec3 position{0};
        glm::vec3 velocity{0};
        float age = 0;
        float lifetime = 1;
        float size = 1;
        glm::vec4 colour{1};
    };

    float emissionRate = 10.0f;  // particles per second while playing
    float lifetime = 2.0f;       // seconds
    float startSpeed = 5.0f;     // metres per second
    float startSize = 1.0f;      // metres
    float endSizeFactor = 1.5f;  // size at the end of life, times the start size
    glm::vec4 startColour{1};
    glm::vec4 endColour{1, 1, 1, 0};
    float coneAngle = 25.0f;  // half angle around forward, degrees
    float gravity = 0.0f;     // multiple of 9.81 m/s^2 downwards
    float drag = 0.0f;        // per second
    int maxParticles = 1000;
    bool playOnAwake = true;
    // Half sizes of the rectangle across forward (along right, up) that particles start in.
    glm::vec2 emitArea{0};

    enum class Shape { Sprite, Streak };
    Shape shape = Shape::Sprite;
    // Streak: the length drawn is the distance covered in this time (a camera's exposure).
    float streakSeconds = 0.05f;

    void play();
    // Stops emitting; live particles fade out (or vanish at once with clear).
    void stop(bool clearParticles = false);
    bool isPlaying() const { return playing_; }
    void clear() { particles_.clear(); }
    // Emits `count` particles now, playing or not.
    void emit(int count);
    // Advances the particles by dt seconds (the frame loop does this every late frame).
    void simulate(float dt);

    const std::vector<Particle>& particles() const { return particles_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    void setSeed(uint64_t seed) { rng_ = seed ? seed : 1; }

    void onAwake() override;
    void onLateFrame() override;

  private:
    float random01();
    std::vector<Particle> particles_;
    float pending_ = 0;
    bool playing_ = false;
    uint64_t rng_ = 0;
};

}  // namespace platform
