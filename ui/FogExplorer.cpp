#include "ui/FogExplorer.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "data/FogMap.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/util/RgbaImage.h"

namespace loghaul {

platform::RgbaImage FogExplorer::compose(const std::vector<std::uint8_t>& rgb, int size,
                                         const platform::FogMap& fog) {
    platform::RgbaImage out;
    if (size <= 0 || rgb.size() < static_cast<size_t>(size) * size * 3) return out;
    out.width = out.height = size;
    out.pixels.resize(static_cast<size_t>(size) * size * 4);
    const int res = std::max(1, fog.resolution);
    for (int y = 0; y < size; ++y) {
        // Picture rows run north to south; fog rows south to north.
        const int fy = std::clamp(res - 1 - y * res / size, 0, res - 1);
        for (int x = 0; x < size; ++x) {
            const int fx = std::clamp(x * res / size, 0, res - 1);
            const float fogged = fog.valueAt(fx, fy) / 255.0f;
            const float keep = 1.0f - 0.85f * fogged;
            const size_t i = (static_cast<size_t>(y) * size + x);
            for (int c = 0; c < 3; ++c) {
                const float v = rgb[i * 3 + c] * keep + 24.0f * fogged;
                out.pixels[i * 4 + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
            }
            out.pixels[i * 4 + 3] = 255;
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

void FogExplorer::redraw() {
    platform::FogMap* fog = platform::FogMap::active;
    if (!minimap || !fog || mapSize <= 0) return;
    auto picture = std::make_shared<const platform::RgbaImage>(compose(mapRgb, mapSize, *fog));
    minimap->setPicture(picture);
    if (fullMap) fullMap->setPicture(picture);
    dirty_ = false;
    sinceRedraw_ = 0;
}

void FogExplorer::onFrame() {
    sinceRedraw_ += engine().time().unscaledDeltaTime;
    GameMaster* gm = GameMaster::instance;
    if (gm && gm->gameState == GameState::Play && gm->playerCarGO) {
        const glm::vec3 p = gm->playerCarGO->transform().position();
        if (moved_ || glm::distance(p, last_) >= minStep) explore(p);
    }
    if (dirty_ && sinceRedraw_ >= redrawEvery) redraw();
}

}  // namespace loghaul
