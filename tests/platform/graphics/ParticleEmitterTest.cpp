/*
 * Runs a particle emitter through engine frames of fixed length, or by hand with emit() and
 * simulate(), and reads back its particle count and list. Every test gets its own engine with one
 * emitter that emits from the first frame without a call to play(). Expected counts follow from
 * rate times elapsed time, bounded by lifetime and by maxParticles.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/graphics/ParticleEmitter.h"

using namespace platform;

namespace {

struct EmitterFixture : ::testing::Test {
    Engine engine;
    GameObject& object = engine.scene().create("Exhaust");
    ParticleEmitter& e = object.addComponent<ParticleEmitter>();
};

}  // namespace

TEST_F(EmitterFixture, EmitsAtItsRateAndParticlesDieAtTheirLifetime) {
    e.emissionRate = 20;
    e.lifetime = 0.5f;
    engine.runFrames(10, 0.02);  // 0.2 s
    // 20 per second for 0.2 s makes 4; the margin of one allows for rounding at a frame edge.
    EXPECT_NEAR(e.particleCount(), 4, 1);
    engine.runFrames(40, 0.02);  // 1 s: births and deaths balance at rate x lifetime
    EXPECT_NEAR(e.particleCount(), 10, 1);
    for (const auto& p : e.particles()) EXPECT_LT(p.age, 0.5f);
}

TEST_F(EmitterFixture, StopEndsEmissionAndLiveParticlesFadeOut) {
    e.emissionRate = 50;
    e.lifetime = 1;
    engine.runFrames(10, 0.02);
    ASSERT_GT(e.particleCount(), 5);
    e.stop();
    EXPECT_FALSE(e.isPlaying());
    int left = e.particleCount();
    // The oldest particle is now 0.3 s old, well under the lifetime of 1 s.
    engine.runFrames(5, 0.02);
    EXPECT_EQ(e.particleCount(), left) << "no new ones, none dead yet";
    engine.runFrames(60, 0.02);
    EXPECT_EQ(e.particleCount(), 0);
    e.play();
    e.play();  // playing again changes nothing
    engine.runFrames(10, 0.02);
    EXPECT_GT(e.particleCount(), 5);
    e.stop(true);
    EXPECT_EQ(e.particleCount(), 0);
}

TEST_F(EmitterFixture, FrozenWhileTimeIsStopped) {
    e.emissionRate = 50;
    engine.runFrames(5, 0.02);
    int n = e.particleCount();
    glm::vec3 p = e.particles().front().position;
    engine.time().timeScale = 0;
    engine.runFrames(20, 0.02);
    EXPECT_EQ(e.particleCount(), n);
    EXPECT_EQ(e.particles().front().position, p);
}

TEST_F(EmitterFixture, ParticlesLeaveAlongForwardWithinTheCone) {
    object.transform().setPosition(glm::vec3(0, 2, 0));
    object.transform().setEulerAngles(glm::vec3(-90, 0, 0));  // forward = up
    // Stopped so that only emit() adds particles and the count is exactly 200.
    e.stop();
    e.coneAngle = 10;
    e.startSpeed = 4;
    e.emit(200);
    e.simulate(0.1f);
    ASSERT_EQ(e.particleCount(), 200);
    for (const auto& p : e.particles()) {
        glm::vec3 d = glm::normalize(p.velocity);
        // A smaller angle has a larger cosine, so y above cos(10°), about 0.985, means within 10
        // degrees of up.
        EXPECT_GT(d.y, std::cos(glm::radians(10.0f)) - 1e-4f);
        EXPECT_NEAR(glm::length(p.velocity), 4, 1e-3f);
        EXPECT_GT(p.position.y, 2);
    }
}

TEST_F(EmitterFixture, MaxParticlesCapsTheCount) {
    e.maxParticles = 30;
    e.lifetime = 100;
    e.emissionRate = 1000;
    // 0.4 s at 1000 per second would make 400, and none dies within 100 s, so only the cap holds
    // it at 30.
    engine.runFrames(20, 0.02);
    EXPECT_EQ(e.particleCount(), 30);
}

TEST_F(EmitterFixture, SameSeedSameParticles) {
    GameObject& o2 = engine.scene().create("Twin");
    auto& twin = o2.addComponent<ParticleEmitter>();
    e.setSeed(42);
    twin.setSeed(42);
    e.emit(10);
    twin.emit(10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(e.particles()[i].velocity, twin.particles()[i].velocity);
}
