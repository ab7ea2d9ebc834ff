#include "content/KeyboardControls.h"

#include <cmath>

#include "equipment/Manipulator.h"
#include "equipment/ManipulatorScrollbar.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::content {

namespace {

// Binding name, then the HUD buttons it presses: the first of them that is showing.
struct ButtonAction {
    const char* binding;
    const char* first;
    const char* second;
};

constexpr ButtonAction kButtons[] = {
    {"LowGear", "LowGearOff", "LowGearOn"},
    {"DiffLock", "DiffLockOff", "DiffLockOn"},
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

KeyboardControls& KeyboardControls::setTargets(platform::VehicleController& vehicle,
                                               Manipulator* manipulator) {
    car = &vehicle;
    crane = manipulator;
    return *this;
}

bool KeyboardControls::playing() const {
    return GameMaster::instance && GameMaster::instance->gameState == GameState::Play;
}

void KeyboardControls::onStart() {
    if (!car) {
        platform::Log::error("KeyboardControls: no car to drive");
        return;
    }
    platform::Ref<KeyboardControls> self = this;
    // Read at every physics step; the player input keeps the larger pedal and a steer that moved.
    car->playerInput.keyboard = [self](platform::VehicleControls& c) {
        if (!self || !self->playing()) return;
        platform::Input* input = self->engine().find<platform::Input>();
        if (!input) return;
        const float throttle = input->axis("Throttle");
        const float brake = input->axis("Brake");
        const float steer = input->axis("Steer");
        if (throttle > 0) c.throttle = std::fmax(c.throttle, throttle);
        if (brake > 0) c.brake = std::fmax(c.brake, brake);
        if (steer != 0) c.steer = steer;
    };
    hooked_ = true;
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
    // overlay Escape belongs to its key capture.
    if (input->buttonDown("Pause") && GameMaster::instance && !showing(engine(), "SettingsScreen")) {
        const GameState s = GameMaster::instance->gameState;
        if (s == GameState::Play || s == GameState::Pause) {
            if (auto* ui = engine().find<platform::UiSystem>())
                ui->press(s == GameState::Play ? "PauseOn" : "PauseOff");
            return;
        }
    }
    if (!playing()) return;
    pressButtons(*input);
    feedCrane(*input);
}

void KeyboardControls::pressButtons(platform::Input& input) {
    auto* ui = engine().find<platform::UiSystem>();
    if (!ui) return;
    // One gear button toggles drive and reverse: up leaves reverse, down enters it.
    if (car && ((input.buttonDown("GearUp") && car->reverseGear) ||
                (input.buttonDown("GearDown") && !car->reverseGear)))
        ui->press("GearBoxButton");
    for (const ButtonAction& a : kButtons) {
        if (!input.buttonDown(a.binding)) continue;
        if (showing(engine(), a.first))
            ui->press(a.first);
        else if (showing(engine(), a.second))
            ui->press(a.second);
    }
}

void KeyboardControls::feedSlider(platform::Input& input, const char* axis, ManipulatorScrollbar* slider,
                                  bool& held) {
    if (!slider || slider->pressed) return;
    const float v = input.axis(axis);
    if (v != 0) {
        slider->value = 0.5f + 0.5f * v;
        held = true;
    } else if (held) {
        slider->value = 0.5f;
        held = false;
    }
}

// The crane's two sticks already read their bound axes through Input; the sliders do not.
void KeyboardControls::feedCrane(platform::Input& input) {
    if (!crane) return;
    feedSlider(input, "Boom1", crane->unit1Scroll.get(), boom1Held_);
    feedSlider(input, "Boom2", crane->unit2Scroll.get(), boom2Held_);
    feedSlider(input, "Grapple", crane->unit4Scroll.get(), grappleHeld_);
}

}  // namespace loghaul::content
