/*
 * Looks up the parts of the running game on demand and gives drivers a few actions on them:
 * pressing widgets, tapping drivetrain switches, teleporting the truck. The scene, controller,
 * data and truck are fetched afresh on each call and throw when absent, while lookups by name
 * return null or nullopt instead. Presses and taps split on `presser`: when it is set they go out
 * as named widget presses, otherwise they act on the widget system or the truck's controls
 * directly.
 */
#include "drivers/scenario/GameProbe.h"

#include <cstdio>

#include "content/GameScene.h"
#include "content/TruckBuilder.h"
#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/math/Angles.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/Settings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

using platform::MissingObjectError;

// Nothing is cached, so a scene built anew is picked up by the next call; a reference kept from an
// earlier one may not be.
GameSceneParts& GameProbe::parts() const {
    GameSceneParts* p = GameScene::parts(engine_);
    if (!p) throw MissingObjectError("the game scene is not built");
    return *p;
}

GameMaster& GameProbe::game() const {
    if (!GameMaster::instance) throw MissingObjectError("no game controller in the scene");
    return *GameMaster::instance;
}

DataContainer& GameProbe::data() const {
    if (!DataContainer::instance) throw MissingObjectError("no level data container");
    return *DataContainer::instance;
}

platform::VehicleController& GameProbe::car() const {
    platform::VehicleController* vc = parts().truck.controller.get();
    if (!vc) throw MissingObjectError("the game scene has no truck");
    return *vc;
}

bool GameProbe::press(const std::string& name) const {
    return presser ? presser(name) : ui().press(name);
}

// The direct way flips a flag that waits in the controls; the way through `presser` writes no flag
// here and passes on the presser's own answer.
bool GameProbe::tap(bool platform::DrivetrainTaps::*which) const {
    if (presser) {
        const GameMaster& gm = game();
        if (which == &platform::DrivetrainTaps::gearSelector) return presser("GearBoxButton");
        // Low gear and the differential lock have a different button name for on and off, so the
        // name follows the state now in force.
        if (which == &platform::DrivetrainTaps::lowGear)
            return presser(gm.lowGear ? "LowGearOn" : "LowGearOff");
        return presser(gm.diffLock ? "DiffLockOn" : "DiffLockOff");
    }
    if (!UIMaster::instance) throw MissingObjectError("no HUD to take a drivetrain tap");
    if (!UIMaster::current().CanTap(which)) return false;
    bool& tapped = car().controls.taps.*which;
    // A flip, not a set: a second tap before the flag is taken cancels the first.
    tapped = !tapped;
    return true;
}

bool GameProbe::reverseAsked() const {
    const platform::VehicleController& vc = car();
    // Unequal means reverse. With reverse in force and a tap pending, both are true and the answer
    // is false: the driver has asked to leave reverse.
    return vc.reverseGear != vc.controls.taps.gearSelector;
}

bool GameProbe::lowGearAsked() const {
    return game().lowGear != car().controls.taps.lowGear;
}

platform::UiSystem& GameProbe::ui() const {
    return engine_.get<platform::UiSystem>();
}

platform::Input& GameProbe::input() const {
    return engine_.get<platform::Input>();
}

GameState GameProbe::state() const {
    return game().gameState;
}

std::optional<GameState> GameProbe::stateNamed(const std::string& name) {
    // Tries the enum values from 0 up to ShowAdStart; a state added after that one would not be
    // found unless the bound moves too.
    for (int k = 0; k <= static_cast<int>(GameState::ShowAdStart); ++k) {
        const auto s = static_cast<GameState>(k);
        if (name == toString(s)) return s;
    }
    return std::nullopt;
}

platform::GameObject* GameProbe::object(const std::string& path) const {
    // Without a slash, substr takes the whole text as the name and the root itself is returned
    // below.
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    platform::Scene& scene = engine_.scene();
    platform::GameObject* root = scene.find(first);
    // Second try with the wider search, so an inactive object is returned where no active one has
    // the name.
    if (!root) root = scene.find(first, true);
    if (!root || slash == std::string::npos) return root;
    return root->findChild(path.substr(slash + 1));
}

std::optional<std::string> GameProbe::labelText(platform::GameObject& object) {
    // A label on the object itself wins over one on a child.
    if (auto* t = object.getComponent<platform::Text>()) return t->text;
    if (auto* t = object.getComponentInChildren<platform::Text>(true)) return t->text;
    return std::nullopt;
}

glm::vec2 GameProbe::screenCentre(platform::GameObject& widget) {
    if (auto* rt = widget.getComponent<platform::RectTransform>()) {
        const auto c = rt->screenCorners();
        // The mean of the four corners is the centre whatever the pivot or rotation of the widget.
        return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    }
    const glm::vec3 p = widget.transform().position();
    return {p.x, p.y};
}

std::optional<std::string> GameProbe::setting(const std::string& key) {
    platform::Settings& s = platform::Settings::shared();
    if (!s.has(key)) return std::nullopt;
    // The store hides the type: a value that reads back the same under two fallbacks has that type.
    if (s.getInt(key, -1) == s.getInt(key, 1)) return std::to_string(s.getInt(key));
    if (s.getFloat(key, -1) == s.getFloat(key, 1)) {
        char buf[64];
        // Six significant digits, not six decimals: 0.123456789 becomes 0.123457 and 1234567
        // becomes 1.23457e+06.
        std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(s.getFloat(key)));
        return std::string(buf);
    }
    return s.getString(key);
}

void GameProbe::teleport(const glm::vec3& position, float yawDegrees, float pitchDegrees,
                         float rollDegrees) const {
    TruckParts& truck = parts().truck;
    platform::VehicleController& vc = car();
    vc.placeUpright(position);
    // The angles go in as x, y, z, hence pitch, yaw, roll, unlike the order of the parameters.
    vc.transform().setRotation(platform::angles::fromEuler({pitchDegrees, yawDegrees, rollDegrees}));
    vc.resetTime = 0;
    if (truck.trailer) {
        truck.trailer->transform().setLocalPosition({0, 0, TruckBuilder::kTrailerOffset});
        // glm's quaternion constructor takes w first, so this is no rotation relative to the
        // parent.
        truck.trailer->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
        // The trailer's body has velocities of its own; left alone, they would carry on from the
        // new place.
        if (auto* rb = truck.trailer->getComponent<platform::Rigidbody>()) {
            rb->setVelocity(glm::vec3(0));
            rb->setAngularVelocity(glm::vec3(0));
        }
    }
}

}  // namespace loghaul::content
