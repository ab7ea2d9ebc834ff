#pragma once

#include <functional>
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "gameplay/GameState.h"

namespace platform {
class Engine;
class GameObject;
class Input;
class UiSystem;
class VehicleController;
struct DrivetrainTaps;
}  // namespace platform

namespace loghaul {
class DataContainer;
class GameMaster;
}  // namespace loghaul

namespace loghaul::content {

struct GameSceneParts;

// What the scenario runner and the autopilot reach of the running game: the game controller, the
// level data, the truck, the widgets by object name, the stored settings. A missing part throws
// platform::MissingObjectError with its name.
class GameProbe {
  public:
    explicit GameProbe(platform::Engine& engine) : engine_(engine) {}

    platform::Engine& engine() const { return engine_; }
    GameSceneParts& parts() const;
    GameMaster& game() const;
    DataContainer& data() const;
    platform::VehicleController& car() const;
    platform::UiSystem& ui() const;
    platform::Input& input() const;

    // A press of a widget by the autopilot: through `presser` when set (a recording of the play
    // presses with a key or a click instead), else straight through the widget system.
    bool press(const std::string& name) const;
    std::function<bool(const std::string&)> presser;
    // A driver's tap on one of the truck's drivetrain switches (`&platform::DrivetrainTaps::lowGear`
    // ...), flipped in its controls for the next step; false, and nothing written, where the HUD's
    // switch cannot be reached just now. Through `presser` when set: a recording's hands press the
    // switch's button, with its key or a click, as a player does.
    bool tap(bool platform::DrivetrainTaps::*which) const;
    // Reverse and low gear as the driver has asked for them: what is in force, flipped by its own
    // tap still on its way to the next step.
    bool reverseAsked() const;
    bool lowGearAsked() const;

    GameState state() const;
    static std::optional<GameState> stateNamed(const std::string& name);

    // An object by name (an active one first), or by a path "Root/Child/..." from the first object
    // of that name; null when there is none.
    platform::GameObject* object(const std::string& path) const;
    // The text of the label on the object, or of the first label below it; nullopt when it has none.
    static std::optional<std::string> labelText(platform::GameObject& object);
    // The centre of a widget on screen (pixels, origin bottom-left).
    static glm::vec2 screenCentre(platform::GameObject& widget);

    // A stored setting as text (an int, a float with up to 6 decimals, or the string); nullopt when
    // the key is missing.
    static std::optional<std::string> setting(const std::string& key);

    // Puts the truck (and its trailer, straight behind it) at `position` facing `yawDegrees`, tilted
    // by pitch (about its side axis, X) and roll (about its length, Z), at rest.
    void teleport(const glm::vec3& position, float yawDegrees, float pitchDegrees = 0,
                  float rollDegrees = 0) const;

  private:
    platform::Engine& engine_;
};

}  // namespace loghaul::content
