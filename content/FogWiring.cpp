#include "content/FogWiring.h"

#include "content/map/MapLayout.h"
#include "content/map/MapPicture.h"
#include "content/screens/Screens.h"
#include "platform/ui/RectTransform.h"
#include "data/FogMap.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "ui/FogExplorer.h"
#include "ui/MinimapMaster.h"

namespace loghaul::content {

namespace {

constexpr float kMinimapSize = 210;  // reference units

// Draws the minimap's car marker (moved by MinimapMaster) as a dot on the map picture.
class MinimapCarDot : public platform::Component {
  public:
    platform::Ref<platform::RectTransform> dot;
    platform::Ref<platform::GameObject> carPoint;
    glm::vec2 worldMin{0};
    float worldSize = 1;
    void onLateFrame() override {
        if (!dot || !carPoint) return;
        const glm::vec3 p = carPoint->transform().position();
        const glm::vec2 n = glm::clamp((glm::vec2(p.x, p.z) - worldMin) / worldSize, 0.0f, 1.0f);
        dot->setAnchoredPosition((n - 0.5f) * kMinimapSize);
    }
};

}  // namespace

void wireFog(platform::FogMap& fog, const MapLayout& map, const MapPicture& picture, Screens& screens) {
    const Terrain& t = map.terrain();
    fog.worldMin = t.origin();
    fog.worldSize = t.size().x;

    FogExplorer& explorer = fog.gameObject().addComponent<FogExplorer>();
    explorer.mapRgb = picture.rgb();
    explorer.mapSize = picture.size();

    if (!screens.game) return;
    ScreenKit& k = screens.kit;
    platform::Image& mini =
        k.panel(*screens.game, "Minimap", {0, 1}, {20, -110}, {kMinimapSize, kMinimapSize}, {1, 1, 1, 1});
    explorer.minimap = &mini;
    platform::Image& dot =
        k.panel(mini.gameObject(), "MinimapCar", {0.5f, 0.5f}, {0, 0}, {12, 12}, look::kBad);
    // The marker stands in the world over the car while the game is played, and stays put in a
    // pause or on a menu.
    platform::GameObject& carPoint = k.scene().create("MinimapCarPoint");
    carPoint.transform().setPosition(
        {fog.worldMin.x + fog.worldSize / 2, 0, fog.worldMin.y + fog.worldSize / 2});
    mini.gameObject().addComponent<MinimapMaster>().carPoint = carPoint;
    auto& follow = mini.gameObject().addComponent<MinimapCarDot>();
    follow.dot = dot.gameObject().getComponent<platform::RectTransform>();
    follow.carPoint = carPoint;
    follow.worldMin = fog.worldMin;
    follow.worldSize = fog.worldSize;
}

}  // namespace loghaul::content
