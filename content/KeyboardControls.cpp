#include "content/KeyboardControls.h"

#include <cmath>

#include "equipment/Manipulator.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

namespace {

// Binding name, then the HUD buttons it presses: the first of them that is showing. Not the
// drivetrain's: those keys tap its switches in the truck's controls.
struct ButtonAction {
    const char* binding;
    const char* first;
    const char* second;
};

constexpr ButtonAction kButtons[] = {
    {"Crane", "CraneButton", "CloseCraneControls"},
    {"Winch", "CanAttach", "StopDragging"},
    {"Headlights", "ChangeLight", nullptr},
    {"Horn", "HornButton", nullptr},
    {"CameraView", "NextView", nullptr},
};

bool showing(platform::Engine& engine, const char* name) {
    return name && engine.scene().find(name) != nullptr;
}

}  // namespace

KeyboardControls& KeyboardControls::setCar(platform::VehicleController& vehicle) {
    car = &vehicle;
    return *this;
}

bool KeyboardControls::playing() const {
    return GameMaster::instance && GameMaster::current().gameState == GameState::Play;
}

void KeyboardControls::onStart() {
    if (!car) {
        platform::Log::error("KeyboardControls: no car to drive");
        return;
    }
    platform::Ref<KeyboardControls> self = this;
    // Read at every physics step, and the crane's part every frame too.
    car->playerInput.keyboard = [self](platform::VehicleControls& c) {
        if (self && self->playing()) self->addKeys(c);
    };
    hooked_ = true;
}

// The player input keeps the larger pedal and a steer or crane axis that moved.
void KeyboardControls::addKeys(platform::VehicleControls& c) const {
    platform::Input* input = engine().find<platform::Input>();
    if (!input) return;
    const float throttle = input->axis("Throttle");
    const float brake = input->axis("Brake");
    const float steer = input->axis("Steer");
    if (throttle > 0) c.throttle = std::fmax(c.throttle, throttle);
    if (brake > 0) c.brake = std::fmax(c.brake, brake);
    if (steer != 0) c.steer = steer;
    // The crane's keys and pad controls share the driving ones' pad: they work in crane control only.
    if (!craneControl()) return;
    auto take = [input](const char* binding, float& into) {
        const float v = input->axis(binding);
        if (v != 0) into = v;
    };
    take(Manipulator::kBaseAxis, c.crane.turn);
    take("Boom1", c.crane.boom1);
    take("Boom2", c.crane.boom2);
    take(Manipulator::kRotatorAxis, c.crane.grappleTurn);
    take("Grapple", c.crane.grapple);
}

bool KeyboardControls::craneControl() const {
    return showing(engine(), "CloseCraneControls");
}

void KeyboardControls::onDestroy() {
    if (hooked_ && car) car->playerInput.keyboard = nullptr;
    hooked_ = false;
}

void KeyboardControls::onFrame() {
    platform::Input* input = engine().find<platform::Input>();
    if (!input) {
        if (!warnedInput_) platform::Log::warning("KeyboardControls: no input service");
        warnedInput_ = true;
        return;
    }
    // Pause works from the pause screen too, so it is checked before the state. Over the settings
    // overlay Escape belongs to its key capture, over the map screen to its closing; Escape that
    // already closed a menu this frame is spent.
    auto* ui = engine().find<platform::UiSystem>();
    if (input->buttonDown("Pause") && GameMaster::instance && !showing(engine(), "SettingsScreen") &&
        !showing(engine(), "MapScreen") && !(ui && ui->tookKeys())) {
        const GameState s = GameMaster::current().gameState;
        if (s == GameState::Play || s == GameState::Pause) {
            if (ui) ui->press(s == GameState::Play ? "PauseOn" : "PauseOff");
            return;
        }
    }
    if (!playing()) return;
    tapDrivetrain(*input);
    pressButtons(*input);
}

void KeyboardControls::tapDrivetrain(platform::Input& input) {
    UIMaster* hud = UIMaster::instance;
    if (!car || !hud) return;
    // Taps of the HUD's switches, in the truck's controls, where their buttons could be pressed.
    // The selector toggles drive and reverse: up leaves reverse, down enters it.
    auto tap = [&](bool wanted, bool platform::DrivetrainTaps::*which) {
        if (wanted && hud->CanTap(which)) car->playerInput.tap(which);
    };
    tap((input.buttonDown("GearUp") && car->reverseGear) ||
            (input.buttonDown("GearDown") && !car->reverseGear),
        &platform::DrivetrainTaps::gearSelector);
    tap(input.buttonDown("LowGear"), &platform::DrivetrainTaps::lowGear);
    tap(input.buttonDown("DiffLock"), &platform::DrivetrainTaps::diffLock);
}

void KeyboardControls::pressButtons(platform::Input& input) {
    auto* ui = engine().find<platform::UiSystem>();
    if (!ui) return;
    for (const ButtonAction& a : kButtons) {
        if (!input.buttonDown(a.binding)) continue;
        if (showing(engine(), a.first))
            ui->press(a.first);
        else if (showing(engine(), a.second))
            ui->press(a.second);
    }
}

}  // namespace loghaul::content
