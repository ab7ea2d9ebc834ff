#pragma once

// What the recorder and the player both take from the running game: the controls as bytes, the
// truck's state hash, the clock, and the outcome line.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "content/replay/ReplayFile.h"
#include "platform/core/Time.h"

namespace platform {
class Engine;
}

namespace loghaul {
class GameMaster;
}

namespace loghaul::content {

// A trivially copyable struct as bytes, its padding cleared so equal values give equal bytes.
template <class T>
std::vector<std::uint8_t> structBytes(T value) {
    __builtin_clear_padding(&value);
    std::vector<std::uint8_t> out(sizeof(T));
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

template <class T>
void structFromBytes(T& value, const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() == sizeof(T)) std::memcpy(&value, bytes.data(), sizeof(T));
}

// The truck's pose and motion, its tank and condition, as a 64-bit hash of their bits.
std::uint64_t truckStateHash(const GameMaster& game);

// Whether an ad of the local network stands over the game.
bool adShowing(const platform::Engine& engine);

// Physics steps in one second of game time.
std::uint32_t stepsPerSecond(float fixedDeltaTime);

void putClock(ReplayStart& start, const platform::Time& time, double accumulator);
void takeClock(const ReplayStart& start, platform::Time& time);

// "WIN level 3 in 81.2 s", "LOSE level 2 after 40.0 s: the crash limit", "END freeride after 60.0 s".
std::string outcomeLine(const ReplayStart& start, const GameMaster& game, double playSeconds);

}  // namespace loghaul::content
