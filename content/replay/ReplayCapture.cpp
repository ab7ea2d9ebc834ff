/*
 * Reduces the running game to plain values that a replay can store or compare: a hash of the
 * truck's state, the clock and a sentence about the outcome. The functions keep nothing between
 * calls. The two clock functions mirror each other field by field, so a field added to one belongs
 * in the other too.
 */
#include "content/replay/ReplayCapture.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "data/PlayerData.h"
#include "gameplay/GameMaster.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::content {

namespace {

// One FNV-1a round per byte, lowest byte first, so the result does not depend on the machine's
// byte order. It works on bits, not values: 0.0 and -0.0 hash differently.
void mix(std::uint64_t& h, float v) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) {
        h ^= (bits >> (8 * k)) & 0xffu;
        h *= 0x100000001b3ull;
    }
}

std::string fixed1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

std::uint64_t truckStateHash(const GameMaster& game) {
    // The order of the values is part of the hash. Without a controller, only fuel and durability
    // enter it.
    std::uint64_t h = 0xcbf29ce484222325ull;
    if (const platform::VehicleController* vc = game.controller()) {
        const glm::vec3 p = vc->transform().position();
        const glm::quat q = vc->transform().rotation();
        const glm::vec3 v = vc->velocity();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z}) mix(h, f);
    }
    mix(h, PlayerData::Fuel());
    mix(h, PlayerData::Durability());
    return h;
}

bool adShowing(const platform::Engine& engine) {
    // The cast gives null both when there is no SDK and when it is of another type, and the answer
    // is then false.
    const auto* local = dynamic_cast<const platform::LocalAdNetwork*>(engine.find<platform::AdSdk>());
    return local && local->isShowing();
}

std::uint32_t stepsPerSecond(float fixedDeltaTime) {
    // Rounding absorbs float error: a step of 0.02 gives 50. A step longer than 2 s would round to
    // 0 and is raised to 1.
    return static_cast<std::uint32_t>(std::max(1.0f, std::round(1.0f / fixedDeltaTime)));
}

void putClock(ReplayStart& s, const platform::Time& t, double accumulator) {
    s.time = t.time;
    s.unscaledTime = t.unscaledTime;
    s.realtime = t.realtimeSinceStartup;
    s.fixedTime = t.fixedTime;
    s.frameCount = t.frameCount;
    s.fixedStepCount = t.fixedStepCount;
    s.fixedAccumulator = accumulator;
    s.timeScale = t.timeScale;
    s.fixedDeltaTime = t.fixedDeltaTime;
    s.maximumDeltaTime = t.maximumDeltaTime;
}

// The accumulator is not part of Time, so the caller has to restore `fixedAccumulator` itself.
void takeClock(const ReplayStart& s, platform::Time& t) {
    t.time = s.time;
    t.unscaledTime = s.unscaledTime;
    t.realtimeSinceStartup = s.realtime;
    t.fixedTime = s.fixedTime;
    t.frameCount = s.frameCount;
    t.fixedStepCount = s.fixedStepCount;
    t.timeScale = s.timeScale;
    t.fixedDeltaTime = s.fixedDeltaTime;
    t.maximumDeltaTime = s.maximumDeltaTime;
}

std::string outcomeLine(const ReplayStart& start, const GameMaster& game, double playSeconds) {
    // Levels are stored from zero and shown from one: 2 becomes "level 3".
    const std::string name =
        start.freeride ? std::string("freeride") : "level " + std::to_string(start.level + 1);
    const std::string t = fixed1(playSeconds);
    // A freeride has no win line, so a Win state there falls through to END.
    if (game.gameState == GameState::Win && !start.freeride) return "WIN " + name + " in " + t + " s";
    if (game.gameState == GameState::Lose) {
        const std::string cause = game.loseCause == LoseCause::None
                                      ? "the level was lost without a rule's cause"
                                      : loseCauseName(game.loseCause);
        return "LOSE " + name + " after " + t + " s: " + cause;
    }
    return "END " + name + " after " + t + " s";
}

}  // namespace loghaul::content
