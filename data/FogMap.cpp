/*
 * Holds a square grid of fog bytes, fits incoming arrays to the configured resolution, and clears
 * circles in it as positions are revealed. Init has to come first, since it bounds the resolution,
 * takes the profile's array and publishes the map through active. An array that already fits is
 * used as it is, so Reveal then writes straight into the profile's bytes.
 */
#include "data/FogMap.h"

#include <algorithm>
#include <cmath>

#include "data/PlayerData.h"
#include "platform/core/Log.h"

namespace platform {

FogMap* FogMap::active = nullptr;

void FogMap::Init() {
    if (resolution < 1) resolution = 1;
    fog_ = fitted(loghaul::PlayerData::fogOfWar);
    active = this;
}

void FogMap::SetFogValues(std::shared_ptr<Bytes> values) {
    fog_ = fitted(std::move(values));
}

// Returns the caller's own array when the size matches. Otherwise the result is a new array, and
// later reveals no longer reach the one passed in.
std::shared_ptr<FogMap::Bytes> FogMap::fitted(std::shared_ptr<Bytes> values) const {
    const std::size_t side = static_cast<std::size_t>(resolution);
    if (!values) return std::make_shared<Bytes>(side * side, 255);
    if (values->size() == side * side) return values;
    const auto from = static_cast<std::size_t>(std::llround(std::sqrt(static_cast<double>(values->size()))));
    // 1000 bytes give a rounded root of 32, and 32 * 32 is 1024, so they are refused. Zero needs
    // its own test because 0 * 0 equals the size of an empty array.
    if (from == 0 || from * from != values->size()) {
        Log::warning("fog map of " + std::to_string(values->size()) +
                     " bytes is not square; starting fogged");
        return std::make_shared<Bytes>(side * side, 255);
    }
    // Nearest sample: an explored area stays explored after the resolution changes.
    auto out = std::make_shared<Bytes>(side * side);
    // Multiplying before dividing keeps the integer index exact: going from 128 to 256, x = 255
    // reads column 255 * 128 / 256 = 127.
    for (std::size_t y = 0; y < side; ++y)
        for (std::size_t x = 0; x < side; ++x)
            (*out)[y * side + x] = (*values)[(y * from / side) * from + x * from / side];
    Log::info("fog map scaled from " + std::to_string(from) + " to " + std::to_string(side));
    return out;
}

void FogMap::Reveal(const glm::vec3& p, float radius) {
    const auto side = static_cast<std::size_t>(resolution);
    if (!fog_ || worldSize <= 0 || resolution < 1 || fog_->size() != side * side) return;
    // With the defaults a cell is 1024 / 256 = 4 metres, so x = 0 maps to cx = 128 and a radius of
    // 10 to r = 2.5, which gives columns 125 to 131.
    const float cell = worldSize / static_cast<float>(resolution);
    const float cx = (p.x - worldMin.x) / cell, cy = (p.z - worldMin.y) / cell, r = radius / cell;
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - r))),
              x1 = std::min(resolution - 1, static_cast<int>(std::ceil(cx + r)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - r))),
              y1 = std::min(resolution - 1, static_cast<int>(std::ceil(cy + r)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Measured to the cell's centre, so a cell that the circle only clips at a corner
            // stays fogged.
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r)
                (*fog_)[static_cast<std::size_t>(y) * static_cast<std::size_t>(resolution) +
                        static_cast<std::size_t>(x)] = 0;
        }
}

std::uint8_t FogMap::valueAt(int x, int y) const {
    const auto side = static_cast<std::size_t>(resolution);
    if (!fog_ || fog_->size() != side * side || x < 0 || y < 0 || x >= resolution || y >= resolution)
        return 255;
    return (*fog_)[static_cast<std::size_t>(y) * static_cast<std::size_t>(resolution) +
                   static_cast<std::size_t>(x)];
}

void FogMap::onDestroy() {
    // Another map's Init may have taken over active since, and that one must stay.
    if (active == this) active = nullptr;
}

}  // namespace platform
