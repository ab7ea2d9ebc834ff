/*
 * Paints a square top-down RGB picture of a MapLayout, all of it in the constructor. The ground
 * goes down first, pixel by pixel, then the trees, then the optional markers, and later drawing
 * covers earlier. World positions go through toPixel, which reverses the ground loop's
 * pixel-to-world step, and the shapes write through set, which drops pixels outside the picture,
 * so nothing near an edge needs its own clipping.
 */
#include "content/map/MapPicture.h"

#include <algorithm>
#include <cmath>

#include "content/map/MapLayout.h"

namespace loghaul::content {

// Sizes below 16 are raised to 16. One scale, taken from the terrain's x extent, serves both axes,
// so markers line up with the ground only on a square terrain.
MapPicture::MapPicture(const MapLayout& map, int size, bool markers) : size_(std::max(16, size)) {
    const Terrain& t = map.terrain();
    origin_ = t.origin();
    metresPerPixel_ = t.size().x / size_;
    rgb_.assign(static_cast<size_t>(size_) * size_ * 3, 0);
    const glm::vec3 light = glm::normalize(glm::vec3(-0.6f, 1.0f, 0.5f));
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            const float wx = origin_.x + (x + 0.5f) * metresPerPixel_;
            // Row 0 is the north edge, so world z falls as y grows; the half pixel samples pixel
            // centres.
            const float wz = origin_.y + t.size().y - (y + 0.5f) * metresPerPixel_;
            const float fi = std::clamp((wx - origin_.x) / t.spacing(), 0.0f, float(t.samplesX() - 1));
            const float fj = std::clamp((wz - origin_.y) / t.spacing(), 0.0f, float(t.samplesZ() - 1));
            // Colour is looked up per terrain sample, so the nearest one is taken, while normal
            // and height are read at the exact position.
            const int i = std::clamp(static_cast<int>(std::lround(fi)), 0, t.samplesX() - 1);
            const int j = std::clamp(static_cast<int>(std::lround(fj)), 0, t.samplesZ() - 1);
            // Runs from 0.55 on slopes turned away from the light to 1.15 on those facing it; set
            // clamps whatever goes above white.
            const float shade = 0.55f + 0.6f * std::max(0.0f, glm::dot(t.normal(wx, wz), light));
            // Contour lines every 5 m, faint.
            const float h = t.height(wx, wz);
            const float contour = std::abs(std::fmod(h, 5.0f)) < 0.12f ? 0.85f : 1.0f;
            set(x, y, t.colour(i, j) * shade * contour);
        }
    }
    // Pixels per metre: at 2 m per pixel it is 0.5, so a 5 m ring gets radius 2 after truncation.
    const float px = 1.0f / metresPerPixel_;
    for (const TreeSpot& tree : map.trees()) {
        const glm::vec3 c = tree.kind == 2 ? glm::vec3(0.35f, 0.55f, 0.25f) : glm::vec3(0.08f, 0.22f, 0.08f);
        disc(toPixel(tree.position), std::max(0, static_cast<int>(1.5f * tree.scale * px)), c);
    }
    if (!markers) return;
    for (const MudPatch& m : map.mudPatches())
        ring(toPixel(m.centre), int(m.radius * px), {0.2f, 0.1f, 0.0f});
    for (const Lamp& l : map.lamps()) square(toPixel(l.position), 1, {1.0f, 1.0f, 0.85f});
    for (const RescuePoint& r : map.rescuePoints())
        ring(toPixel(r.position), int(5 * px), {0.0f, 0.9f, 0.9f});
    for (const LogSpawnSpot& s : map.logSpawnPoints())
        square(toPixel(s.position), int(2 * px), {0.9f, 0.1f, 0.9f});
    for (const Station& s : map.stations())
        square(toPixel(s.position), int(6 * px),
               s.kind == StationKind::Refuel ? glm::vec3(0.9f, 0.1f, 0.1f) : glm::vec3(1.0f, 0.55f, 0.0f));
    for (const CheckPointSpot& c : map.checkPoints())
        disc(toPixel(c.position), int(3.5f * px), {1.0f, 0.9f, 0.0f});
    for (const SpawnPoint& s : map.spawnPoints()) {
        const glm::ivec2 p = toPixel(s.position);
        square(p, int(4 * px), s.deliveryZone ? glm::vec3(0.1f, 0.3f, 1.0f) : glm::vec3(1.0f, 1.0f, 1.0f));
        // A tick in the facing direction.
        const glm::vec3 f = forwardFromYaw(s.yawDegrees);
        for (int k = 0; k < int(10 * px); ++k)
            set(p.x + int(std::lround(f.x * k)), p.y - int(std::lround(f.z * k)), {0.0f, 0.0f, 0.0f});
    }
}

glm::vec3 MapPicture::pixel(int x, int y) const {
    // The index is used as it is, so x and y must lie in 0 to size - 1.
    const size_t k = (static_cast<size_t>(y) * size_ + x) * 3;
    return glm::vec3(rgb_[k], rgb_[k + 1], rgb_[k + 2]) / 255.0f;
}

glm::ivec2 MapPicture::toPixel(glm::vec3 world) const {
    const float x = (world.x - origin_.x) / metresPerPixel_;
    const float y = size_ - (world.z - origin_.y) / metresPerPixel_;
    // Uses floor rather than a plain cast, so a point just left of the picture gives -1 and is
    // dropped by set instead of landing in column 0.
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

void MapPicture::set(int x, int y, glm::vec3 colour) {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) return;
    const size_t k = (static_cast<size_t>(y) * size_ + x) * 3;
    // Adding 0.5 rounds to nearest: 0.5 becomes 128, and 1.0 becomes 255.5, which truncates to
    // 255.
    const glm::vec3 c = glm::clamp(colour, 0.0f, 1.0f) * 255.0f + 0.5f;
    rgb_[k] = static_cast<std::uint8_t>(c.r);
    rgb_[k + 1] = static_cast<std::uint8_t>(c.g);
    rgb_[k + 2] = static_cast<std::uint8_t>(c.b);
}

void MapPicture::disc(glm::ivec2 centre, int radius, glm::vec3 colour) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius) set(centre.x + dx, centre.y + dy, colour);
}

void MapPicture::ring(glm::ivec2 centre, int radius, glm::vec3 colour) {
    // A circle is about 6.3 radii round, so 8 points per pixel of radius lie less than a pixel
    // apart and leave no gaps.
    const int steps = std::max(16, radius * 8);
    for (int k = 0; k < steps; ++k) {
        const float a = 6.2831853f * k / steps;
        set(centre.x + int(std::lround(radius * std::cos(a))),
            centre.y + int(std::lround(radius * std::sin(a))), colour);
    }
}

void MapPicture::square(glm::ivec2 centre, int half, glm::vec3 colour) {
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) set(centre.x + dx, centre.y + dy, colour);
}

}  // namespace loghaul::content
