/*
 * Keeps a checked grid of heights and serves it in two ways: as a Bullet terrain shape and as
 * direct height queries. setHeights() fills the grid and its range, which shapeOrigin() and
 * buildShape() then use, so all three must agree on spacing and range.
 */
#include "platform/physics/HeightfieldCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/TerrainShape.h"

namespace platform {

bool HeightfieldCollider::setHeights(std::vector<float> heights, int columns, int rows, float spacingX,
                                     float spacingZ) {
    const std::string where = "HeightfieldCollider on '" + gameObject().name + "': ";
    // Every check comes before the first assignment, so a rejected call leaves the previous
    // terrain in place. Widening before the multiplication avoids int overflow.
    if (columns < 2 || rows < 2 ||
        heights.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
        Log::error(where + "expected at least 2 x 2 heights and columns x rows of them");
        return false;
    }
    // Written as !(x > 0) so that NaN is rejected too.
    if (!(spacingX > 0) || !(spacingZ > 0) || !std::isfinite(spacingX) || !std::isfinite(spacingZ)) {
        Log::error(where + "the spacing must be positive");
        return false;
    }
    if (!std::all_of(heights.begin(), heights.end(), [](float h) { return std::isfinite(h); })) {
        Log::error(where + "a height is not finite");
        return false;
    }
    heights_ = std::move(heights);
    columns_ = columns;
    rows_ = rows;
    spacingX_ = spacingX;
    spacingZ_ = spacingZ;
    const auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
    min_ = *lo;
    max_ = *hi;
    shapeChanged();
    return true;
}

// Three columns 2 apart give an X offset of (3 - 1) * 2 * 0.5 = 2, which puts sample (0, 0) back
// on the centre offset; heights from 1 to 5 give a Y offset of 3.
glm::vec3 HeightfieldCollider::shapeOrigin() const {
    // Bullet centres the grid on itself, and its heights on the middle of their range.
    return center() +
           glm::vec3((columns_ - 1) * spacingX_ * 0.5f, (min_ + max_) * 0.5f, (rows_ - 1) * spacingZ_ * 0.5f);
}

float HeightfieldCollider::heightAt(float x, float z) const {
    if (columns_ < 2 || rows_ < 2) return 0;
    // Points outside the grid take the height of the nearest edge.
    const float fx = std::clamp((x - center().x) / spacingX_, 0.0f, static_cast<float>(columns_ - 1));
    const float fz = std::clamp((z - center().z) / spacingZ_, 0.0f, static_cast<float>(rows_ - 1));
    // The last sample starts no cell. With 3 columns, fx = 2 gives cell 1 and u = 1, so column cx
    // + 1 stays in range.
    const int cx = std::min(static_cast<int>(fx), columns_ - 2);
    const int cz = std::min(static_cast<int>(fz), rows_ - 2);
    const float u = fx - cx, v = fz - cz;
    auto h = [&](int c, int r) { return heights_[static_cast<size_t>(r) * columns_ + c]; };
    // Bullet splits each cell along the diagonal from (1, 0) to (0, 1).
    const float y = (u + v <= 1)
                        ? h(cx, cz) + u * (h(cx + 1, cz) - h(cx, cz)) + v * (h(cx, cz + 1) - h(cx, cz))
                        : h(cx + 1, cz + 1) + (1 - u) * (h(cx, cz + 1) - h(cx + 1, cz + 1)) +
                              (1 - v) * (h(cx + 1, cz) - h(cx + 1, cz + 1));
    return y + center().y;
}

std::unique_ptr<btCollisionShape> HeightfieldCollider::buildShape(const glm::vec3& scale, bool forBody) {
    const std::string where = "HeightfieldCollider on '" + gameObject().name + "': ";
    if (forBody) {
        Log::error(where + "a heightfield can only be static");
        return nullptr;
    }
    if (heights_.empty()) {
        Log::error(where + "no heights set");
        return nullptr;
    }
    auto shape = std::make_unique<TerrainShape>(columns_, rows_, heights_.data(), min_, max_);
    // The grid has unit spacing of its own, so spacing goes in as scale: 2 apart at object scale 3
    // gives cells 6 wide.
    shape->setLocalScaling(btVector3(spacingX_ * scale.x, scale.y, spacingZ_ * scale.z));
    shape->buildAccelerator();
    return shape;
}

}  // namespace platform
