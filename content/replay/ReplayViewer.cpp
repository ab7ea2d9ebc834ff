#include "content/replay/ReplayViewer.h"

#include <algorithm>
#include <cmath>

#include "content/GameScene.h"
#include "content/screens/MenuScreens.h"
#include "content/screens/ScreenKit.h"
#include "gameplay/GameMaster.h"
#include "platform/core/GameObject.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

namespace {
// Recorded frames played in one window frame at most: a slow machine plays slower, not in bursts.
constexpr int kMostFramesAtOnce = 12;
constexpr float kBarHeight = 24;
}  // namespace

ReplayViewer::ReplayViewer(platform::Engine& engine, Replay replay)
    : engine_(engine), player_(engine, std::move(replay)) {
    player_.begin();
    if (UIMaster::instance) texts_ = UIMaster::current().texts.replay;
    ScreenKit k(engine.scene());
    platform::GameObject& root = k.screen("ReplayBar", layer::Result + 50);
    // A dark strip along the bottom edge, under the HUD's lowest buttons and the result screens'
    // boxes, as wide as the screen at any size: the line shrinks to fit it.
    platform::Image& bar =
        k.panel(root, "ReplayStatusBar", {0.5f, 0}, {0, 0}, {100, kBarHeight}, look::kShade);
    bar.cornerRadius = 0;
    bar.raycastTarget = false;
    bar.rectTransform().anchorMin = {0, 0};
    bar.rectTransform().anchorMax = {1, 0};
    bar.rectTransform().setOffsets({0, 0}, {0, kBarHeight});
    status_ = &k.label(bar.gameObject(), "ReplayStatus", "", {0.5f, 0.5f}, {0, 0}, {100, kBarHeight},
                       look::kSmall, look::kAccent);
    status_->rectTransform().stretch(12, 0, 12, 0);
    status_->text = statusLine();
}

std::string ReplayViewer::statusLine() const {
    const HudTexts::Replay& t = texts_;
    if (!player_.divergence().empty()) return HudTexts::fill(t.stopped, "why", player_.divergence());
    if (player_.over())
        return HudTexts::fill(
            HudTexts::fill(player_.matches() ? t.over : t.overDiffers, "outcome", player_.outcome()),
            "recorded", player_.replay().outcome.line);
    // C switches to the other camera: the line names that one.
    const std::string other = free_ ? t.chaseCamera : t.freeCamera;
    return HudTexts::fill(HudTexts::fill(paused_ ? t.paused : t.playing, "speed", std::to_string(speed_)),
                          "camera", other);
}

void ReplayViewer::update(double realSeconds, const ReplayViewerKeys& keys) {
    if (keys.speed == 1 || keys.speed == 2 || keys.speed == 4) {
        speed_ = keys.speed;
        paused_ = false;
    }
    if (keys.pause) paused_ = !paused_;
    if (keys.camera) free_ = !free_;
    yaw_ += keys.turn * 90 * static_cast<float>(realSeconds);
    pitch_ = std::clamp(pitch_ + keys.raise * 45 * static_cast<float>(realSeconds), 5.0f, 80.0f);
    distance_ = std::clamp(distance_ - keys.zoom * 20 * static_cast<float>(realSeconds), 6.0f, 80.0f);

    if (paused_ || player_.over()) {
        // No frame runs: one more would add a frame the recording does not have. The screen still
        // draws and the free camera still turns.
        budget_ = 0;
    } else {
        budget_ += realSeconds * speed_;
        for (int n = 0; n < kMostFramesAtOnce && !player_.over() && budget_ >= player_.nextFrameSeconds();
             ++n) {
            budget_ -= player_.nextFrameSeconds();
            player_.step();
        }
        budget_ = std::min(budget_, 0.5);
    }
    if (free_) placeFreeCamera();
    if (status_) status_->text = statusLine();
}

void ReplayViewer::placeFreeCamera() {
    GameSceneParts* parts = GameScene::parts(engine_);
    GameMaster* gm = GameMaster::instance;
    if (!parts || !parts->gameCamera || !gm || !gm->playerCarGO) return;
    const glm::vec3 truck = gm->playerCarGO->transform().position();
    const float y = glm::radians(yaw_), p = glm::radians(pitch_);
    const glm::vec3 offset(std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p));
    platform::Transform& cam = parts->gameCamera->transform();
    cam.setPosition(truck + offset * distance_);
    cam.lookAt(truck + glm::vec3(0, 1.5f, 0));
}

}  // namespace loghaul::content
