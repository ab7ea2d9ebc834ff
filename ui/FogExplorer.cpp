/*
 * Turns the car's movement into cleared fog and the cleared fog into a picture. onFrame calls
 * explore when the car has gone far enough, which marks the picture dirty, and calls redraw once
 * enough time has passed. redraw compares the live fog with the copy kept from the last drawing
 * and either composes everything or patches the changed cells. show then hands the picture to the
 * images and restarts the timer.
 */
#include "ui/FogExplorer.h"

#include <algorithm>
#include <cstring>

#include <glm/geometric.hpp>

#include "data/FogMap.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/util/RgbaImage.h"

namespace loghaul {
namespace {

// The smallest rectangle holding every cell where the two arrays (res x res) differ.
FogExplorer::CellRect changedCells(const std::vector<std::uint8_t>& was, const std::vector<std::uint8_t>& now,
                                   int res) {
    // Starts inside out, so a comparison that finds no difference returns a rectangle whose
    // empty() is true.
    FogExplorer::CellRect r{res, res, -1, -1};
    const auto side = static_cast<size_t>(res);
    for (int y = 0; y < res; ++y) {
        const std::uint8_t* a = was.data() + static_cast<size_t>(y) * side;
        const std::uint8_t* b = now.data() + static_cast<size_t>(y) * side;
        if (std::memcmp(a, b, side) == 0) continue;
        // The rows are known to differ here, so both scans stop at a differing cell before leaving
        // the row.
        int lo = 0, hi = res - 1;
        while (a[lo] == b[lo]) ++lo;
        while (a[hi] == b[hi]) --hi;
        r.x0 = std::min(r.x0, lo);
        r.x1 = std::max(r.x1, hi);
        r.y0 = std::min(r.y0, y);
        // Rows are visited in rising order, so the latest differing row is the highest and needs
        // no max.
        r.y1 = y;
    }
    return r;
}

// One pixel of the map under fog of `value` (255 fully fogged).
void shade(const std::uint8_t* rgb, std::uint8_t value, std::uint8_t* rgba) {
    // Full fog keeps 15% of the colour and adds 24, so a channel of 200 becomes about 54 and black
    // becomes 24. A value of 0 leaves the colour unchanged.
    const float fogged = value / 255.0f;
    const float keep = 1.0f - 0.85f * fogged;
    for (int c = 0; c < 3; ++c) {
        const float v = rgb[c] * keep + 24.0f * fogged;
        rgba[c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
    rgba[3] = 255;
}

}  // namespace

void FogExplorer::composeCells(platform::RgbaImage& out, const std::vector<std::uint8_t>& rgb, int size,
                               const platform::FogMap& fog, const CellRect& cells) {
    if (size <= 0 || out.width != size || out.height != size || cells.empty()) return;
    if (rgb.size() < static_cast<size_t>(size) * size * 3) return;
    const int res = std::max(1, fog.resolution);
    // Pixel x shows fog column x * res / size; picture rows run north to south, fog rows south to
    // north. The ranges below may hold a pixel more than needed: it is painted the same again.
    const int px0 = std::max(0, cells.x0 * size / res);
    // Rounded up so that a cell's last pixel is not missed. With size 8 and res 4, column 1 gives
    // pixels 2 to 4, though only 2 and 3 show it.
    const int px1 = std::min(size - 1, ((cells.x1 + 1) * size + res - 1) / res);
    const int py0 = std::max(0, (res - 1 - cells.y1) * size / res);
    const int py1 = std::min(size - 1, ((res - cells.y0) * size + res - 1) / res);
    for (int y = py0; y <= py1; ++y) {
        // Flips the row: with size 8 and res 4, picture row 0 reads fog row 3 and picture row 7
        // reads fog row 0. compose uses the same mapping, and the two must stay alike or patches
        // would not match the picture around them.
        const int fy = std::clamp(res - 1 - y * res / size, 0, res - 1);
        for (int x = px0; x <= px1; ++x) {
            const size_t i = static_cast<size_t>(y) * size + x;
            shade(&rgb[i * 3], fog.valueAt(std::clamp(x * res / size, 0, res - 1), fy), &out.pixels[i * 4]);
        }
    }
}

platform::RgbaImage FogExplorer::compose(const std::vector<std::uint8_t>& rgb, int size,
                                         const platform::FogMap& fog) {
    platform::RgbaImage out;
    // A map with too few bytes for its size gives back a picture that was never sized, instead of
    // reading past the end.
    if (size <= 0 || rgb.size() < static_cast<size_t>(size) * size * 3) return out;
    out.width = out.height = size;
    out.pixels.resize(static_cast<size_t>(size) * size * 4);
    const int res = std::max(1, fog.resolution);
    for (int y = 0; y < size; ++y) {
        const int fy = std::clamp(res - 1 - y * res / size, 0, res - 1);
        for (int x = 0; x < size; ++x) {
            const size_t i = static_cast<size_t>(y) * size + x;
            shade(&rgb[i * 3], fog.valueAt(std::clamp(x * res / size, 0, res - 1), fy), &out.pixels[i * 4]);
        }
    }
    return out;
}

void FogExplorer::explore(const glm::vec3& position) {
    platform::FogMap* fog = platform::FogMap::active;
    if (!fog) return;
    fog->Reveal(position, radius);
    last_ = position;
    moved_ = false;
    dirty_ = true;
}

void FogExplorer::recompose() {
    // Without a picture, redraw has to take the full path. This is needed after mapRgb changes,
    // since redraw looks only at fog differences.
    picture_.reset();
    redraw();
}

void FogExplorer::redraw() {
    platform::FogMap* fog = platform::FogMap::active;
    // Leaves dirty_ set, so onFrame tries again on later frames until the minimap, fog and map
    // size are there.
    if (!minimap || !fog || mapSize <= 0) return;
    const std::shared_ptr<platform::FogMap::Bytes> values = fog->GetFogValues();
    const int res = std::max(1, fog->resolution);
    const auto cells = static_cast<size_t>(res) * static_cast<size_t>(res);
    // Patching is valid only if the picture has the right size and shownFog_ describes the same
    // array at the same resolution. Anything else, including a first drawing or a replaced fog
    // array, repaints it all.
    const bool whole = !picture_ || picture_->width != mapSize || !values || values->size() != cells ||
                       shownSource_ != values.get() || shownFog_.size() != cells;
    if (whole) {
        picture_ = std::make_shared<platform::RgbaImage>(compose(mapRgb, mapSize, *fog));
    } else {
        const CellRect changed = changedCells(shownFog_, *values, res);
        // Nothing visible changed, so the images are left alone and no upload is caused, but the
        // timer still restarts.
        if (changed.empty()) {
            dirty_ = false;
            sinceRedraw_ = 0;
            return;
        }
        composeCells(*picture_, mapRgb, mapSize, *fog, changed);
    }
    if (values && values->size() == cells) {
        // A copy of the values, so the next redraw can tell what changed since. The address is
        // only compared, never read through.
        shownFog_ = *values;
        shownSource_ = values.get();
    } else {
        shownFog_.clear();
        shownSource_ = nullptr;
    }
    show();
}

void FogExplorer::show() {
    // The same picture again: the version grows, so the renderer uploads it anew.
    minimap->setPicture(picture_);
    if (fullMap) fullMap->setPicture(picture_);
    dirty_ = false;
    sinceRedraw_ = 0;
}

void FogExplorer::onFrame() {
    // Unscaled time keeps redraws coming at the same real pace when game time is slowed or
    // stopped.
    sinceRedraw_ += engine().time().unscaledDeltaTime;
    GameMaster* gm = GameMaster::instance;
    if (gm && gm->gameState == GameState::Play && gm->playerCarGO) {
        const glm::vec3 p = gm->playerCarGO->transform().position();
        // moved_ starts true, so the first frame of play clears around the car even if it stands
        // within minStep of the initial last_ at the origin.
        if (moved_ || glm::distance(p, last_) >= minStep) explore(p);
    }
    if (dirty_ && sinceRedraw_ >= redrawEvery) redraw();
}

}  // namespace loghaul
