/*
 * Lays the fog map over the terrain and, if there is a driving HUD, builds the minimap and the
 * full map screen. wireFog creates the explorer first, since both pictures are handed to it, and
 * builds the map screen last. Both maps draw from one marker source, but each layer has its own
 * place function: the minimap clamps positions to its square, while the map screen goes through
 * MapView and its zoom. The truck's place on the minimap passes through a world object that
 * MinimapMaster moves and MinimapCarDot reads.
 */
#include "content/FogWiring.h"

#include "content/MapMarkerWidgets.h"
#include "content/map/MapLayout.h"
#include "content/map/MapPicture.h"
#include "content/screens/Screens.h"
#include "platform/ui/RectTransform.h"
#include "data/FogMap.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "ui/FogExplorer.h"
#include "ui/MapMarkers.h"
#include "ui/MapView.h"
#include "ui/MinimapMaster.h"
#include "ui/UIMaster.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Text.h"

namespace loghaul::content {

namespace {

constexpr float kMinimapSize = 210;  // reference units
constexpr float kMiniMarker = 10;
constexpr float kMapMarker = 18;

// A layer of markers over a map picture, named "<prefix><Kind><n>".
MapMarkerLayer& markerLayer(ScreenKit& k, platform::GameObject& picture, const std::string& prefix,
                            MapMarkerSource& source, float size) {
    platform::Image& layer = k.panel(picture, prefix + "Markers", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 0, 0});
    // The layer is stretched over the whole picture, so as a raycast target it would come between
    // the pointer and the drag on the map beneath.
    layer.raycastTarget = false;
    layer.rectTransform().stretch();
    auto& l = layer.gameObject().addComponent<MapMarkerLayer>();
    l.source = source;
    platform::GameObject* parent = &layer.gameObject();
    // The kit is captured by reference and must outlive the layer; prefix and size are copied, as
    // they are gone once this function returns.
    l.make = [&k, parent, prefix, size](MarkerKind kind, int index) -> platform::RectTransform& {
        return makeMapMarker(k, *parent, prefix + markerKindName(kind) + std::to_string(index), kind, size);
    };
    return l;
}

// What each marker means, in the map screen's top-left corner.
void buildLegend(ScreenKit& k, platform::GameObject& root) {
    struct Row {
        MarkerKind kind;
        const char* text;
    };
    static constexpr Row kRows[] = {{MarkerKind::CheckPoint, "CHECKPOINT"}, {MarkerKind::Finish, "FINISH"},
                                    {MarkerKind::Refuel, "FUEL"},           {MarkerKind::Repair, "REPAIR"},
                                    {MarkerKind::Rescue, "RESCUE POINT"},   {MarkerKind::Log, "LOG"}};
    constexpr float kRow = 34;
    // The box is one row taller than the table because the truck has a row of its own: six kinds
    // give 34 * 7 + 16 = 254 units.
    const int n = static_cast<int>(std::size(kRows));
    platform::Image& box =
        k.panel(root, "MapLegend", {0, 1}, {20, -20}, {230, kRow * (n + 1) + 16}, {0, 0, 0, 0.6f});
    box.raycastTarget = false;
    auto row = [&](int i, const std::string& text) -> platform::GameObject& {
        platform::Image& r = k.panel(box.gameObject(), "LegendRow" + std::to_string(i), {0, 1},
                                     {8, -8 - kRow * i}, {214, kRow}, {0, 0, 0, 0});
        r.raycastTarget = false;
        // The text starts at 44, clear of the marker slot, which spans 6 to 34.
        k.label(r.gameObject(), "Text", text, {0, 0.5f}, {44, 0}, {170, kRow}, look::kSmall).horizontal =
            platform::TextHAlign::Left;
        platform::Image& slot = k.panel(r.gameObject(), "Slot", {0, 0.5f}, {6, 0}, {28, 28}, {0, 0, 0, 0});
        slot.raycastTarget = false;
        return slot.gameObject();
    };
    platform::Image& truck =
        k.panel(row(0, "TRUCK"), "LegendTruck", {0.5f, 0.5f}, {0, 0}, {12, 20}, look::kBad);
    truck.raycastTarget = false;
    // Row 0 is the truck's, so each table entry sits one row further down.
    for (int i = 0; i < n; ++i)
        makeMapMarker(k, row(i + 1, kRows[i].text), std::string("Legend") + markerKindName(kRows[i].kind),
                      kRows[i].kind, kMapMarker);
}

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
        // Gives 0 to 1 across the map, with world z as the picture's vertical. The clamp holds the
        // dot at the edge when the car is outside the square.
        const glm::vec2 n = glm::clamp((glm::vec2(p.x, p.z) - worldMin) / worldSize, 0.0f, 1.0f);
        // The dot is anchored at the picture's centre, so 0.5 means no offset and 1 means 105
        // units, half the minimap.
        dot->setAnchoredPosition((n - 0.5f) * kMinimapSize);
    }
};

// The map screen over the driving HUD: MAP opens it (time stands still while it shows), its
// close button, Escape, M or the pad's B close it.
void buildMapScreen(Screens& screens, platform::FogMap& fog, FogExplorer& explorer,
                    MapMarkerSource& markers) {
    ScreenKit& k = screens.kit;
    platform::GameObject& root = k.screen("MapScreen", 5);
    k.shade(root, {0.02f, 0.03f, 0.03f, 1});
    platform::Image& picture = k.panel(root, "MapPicture", {0.5f, 0.5f}, {0, 0}, {700, 700}, {1, 1, 1, 1});
    picture.cornerRadius = 0;
    explorer.fullMap = &picture;
    MapMarkerLayer& layer = markerLayer(k, picture.gameObject(), "Map", markers, kMapMarker);
    platform::Image& truck =
        k.panel(picture.gameObject(), "MapTruck", {0.5f, 0.5f}, {0, 0}, {18, 30}, look::kBad);
    truck.raycastTarget = false;
    k.panel(truck.gameObject(), "Nose", {0.5f, 1}, {0, 0}, {8, 10}, look::kPaper).raycastTarget = false;
    auto& view = root.addComponent<MapView>();
    view.picture = picture.rectTransform();
    view.truckMarker = truck.rectTransform();
    view.worldMin = fog.worldMin;
    view.worldSize = fog.worldSize;
    platform::Ref<MapView> v = view;
    // Unlike the minimap's, this position is scaled by the view's current zoom, so the markers
    // spread with the picture.
    layer.place = [v](const glm::vec3& p) { return v->toMap(p) * v->zoom(); };
    auto& drag = picture.gameObject().addComponent<platform::EventTrigger>();
    drag.add(platform::EventTriggerType::Drag, [v](const platform::PointerEventData& e) {
        // Pointer movement is in screen pixels and the pan in the picture's own units: at a scale
        // of 2, a drag of 10 pixels pans by 5. A scale of zero is skipped, as it cannot be divided
        // by.
        const float scale = v->picture->screenScale().x;
        if (scale > 0) v->panBy(e.delta / scale);
    });
    platform::Ref<platform::GameObject> r = root;
    platform::Ref<UIMaster> hud = screens.hud;
    // Shared by the CLOSE button and the view's own closing. The check makes a repeated close do
    // nothing, so the HUD's MapBtn is called once for each time the screen is closed.
    auto close = [r, hud] {
        if (!r->activeSelf()) return;
        r->setActive(false);
        if (hud) hud->MapBtn();
    };
    view.close = close;
    k.button(root, "MapClose", "CLOSE", {1, 1}, {-20, -20}, {150, 70}, close, look::kAccent, look::kInk);
    k.button(
        root, "MapZoomIn", "+", {1, 0}, {-20, 110}, {80, 80}, [v] { v->zoomBy(1.5f); }, look::kHudButton);
    // The factor is the inverse of the zoom-in button's, so that the two steps match.
    k.button(
        root, "MapZoomOut", "-", {1, 0}, {-20, 20}, {80, 80}, [v] { v->zoomBy(1 / 1.5f); }, look::kHudButton);
    buildLegend(k, root);
    k.label(root, "MapHint", "DRAG / WHEEL / ARROWS / + -", {0, 0}, {20, 20}, {520, 40}, look::kSmall);
    // Hidden only after everything is built; the HUD's MapBtn button then shows it through the
    // handler added below.
    root.setActive(false);
    screens.button("MapBtn").onClick.add([r] { r->setActive(true); });
}

}  // namespace

void wireFog(platform::FogMap& fog, const MapLayout& map, const MapPicture& picture, Screens& screens,
             MapMarkerSource& markers) {
    const Terrain& t = map.terrain();
    fog.worldMin = t.origin();
    // One number serves for both axes, so the terrain has to be square: positions along z are also
    // divided by the x size.
    fog.worldSize = t.size().x;

    FogExplorer& explorer = fog.gameObject().addComponent<FogExplorer>();
    explorer.mapRgb = picture.rgb();
    explorer.mapSize = picture.size();

    // Without a driving HUD the fog still has its area and explorer, but neither map is built.
    if (!screens.game) return;
    ScreenKit& k = screens.kit;
    platform::Image& mini =
        k.panel(*screens.game, "Minimap", {0, 1}, {20, -110}, {kMinimapSize, kMinimapSize}, {1, 1, 1, 1});
    explorer.minimap = &mini;
    MapMarkerLayer& miniLayer = markerLayer(k, mini.gameObject(), "Mini", markers, kMiniMarker);
    // The corner and size are copied here, so the fog's area must be final before this point. The
    // formula has to match MinimapCarDot's, or the markers and the car's dot would disagree.
    miniLayer.place = [min = fog.worldMin, size = fog.worldSize](const glm::vec3& p) {
        const glm::vec2 n = glm::clamp((glm::vec2(p.x, p.z) - min) / size, 0.0f, 1.0f);
        return (n - 0.5f) * kMinimapSize;
    };
    platform::Image& dot =
        k.panel(mini.gameObject(), "MinimapCar", {0.5f, 0.5f}, {0, 0}, {12, 12}, look::kBad);
    // The marker stands in the world over the car while the game is played, and stays put in a
    // pause or on a menu.
    platform::GameObject& carPoint = k.scene().create("MinimapCarPoint");
    // Starts at the middle of the map, which puts the dot at the minimap's centre until the point
    // is moved. worldMin.y holds a world z.
    carPoint.transform().setPosition(
        {fog.worldMin.x + fog.worldSize / 2, 0, fog.worldMin.y + fog.worldSize / 2});
    mini.gameObject().addComponent<MinimapMaster>().carPoint = carPoint;
    auto& follow = mini.gameObject().addComponent<MinimapCarDot>();
    follow.dot = dot.gameObject().getComponent<platform::RectTransform>();
    follow.carPoint = carPoint;
    follow.worldMin = fog.worldMin;
    follow.worldSize = fog.worldSize;
    buildMapScreen(screens, fog, explorer, markers);
}

}  // namespace loghaul::content
