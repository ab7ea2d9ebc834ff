#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "drivers/autopilot/InputScript.h"
#include "drivers/scenario/GameProbe.h"
#include "platform/input/InputCodes.h"
#include "platform/vehicle/VehicleControls.h"

namespace loghaul::content {

// What the player's hands are: the keyboard, or fingers and a mouse on the on-screen controls.
enum class HandsInput { Keys, Pointer };

// Turns the autopilot's decisions into the input a player has and feeds it through the real input
// path, writing each event into a script that replays the play. The autopilot still fills the
// truck's controls; here they become keys held or not (W, S, A, D, the crane's keys) or fingers on
// the pedals, the steering arrows and the crane's sticks and sliders, and its taps on the
// drivetrain's switches and presses of HUD buttons become their keys or clicks. The throttle and brake keys
// are dithered frame by frame to the wanted pedal; the steering keys and the pedals are held while what is in
// force lags behind what is wanted. With the keyboard the menus are worked as a player works them: the focus
// moved with the arrows or Tab, then Enter.
class PlayerHands {
  public:
    PlayerHands(platform::Engine& engine, HandsInput input);

    // The autopilot's press of a widget; false when nothing could be pressed.
    bool press(const std::string& name);
    // A level the autopilot opened in the save.
    void openLevel(int level);
    // Around the autopilot's update: gives it back its own controls of the last frame, then turns
    // the new ones into input events.
    void beforeUpdate();
    void afterUpdate();
    // After each frame.
    void afterFrame();

    const InputScript& script() const { return script_; }
    HandsInput input() const { return input_; }

  private:
    struct Finger {
        explicit Finger(int finger) : id(finger) {}
        int id;
        bool down = false;
        glm::vec2 at{0};
        std::string widget;  // what it is on
        int side = 0;        // crane controls: which way it is pushed
    };

    void holdKey(platform::Key key, bool on);
    void tapKey(platform::Key key);
    void releaseAll();
    void keys(const platform::VehicleControls& want, bool crane);
    void pointers(const platform::VehicleControls& want, bool crane);
    // A finger held on `widget` or lifted.
    void fingerOn(Finger& f, const std::string& widget, bool on);
    // A crane stick or slider pushed to `side` (-1, 0, 1) along x or y.
    void push(Finger& f, const std::string& widget, int side, bool vertical);
    void fingerDown(Finger& f, glm::vec2 at);
    void fingerMove(Finger& f, glm::vec2 at);
    void fingerUp(Finger& f);
    bool click(const std::string& name);
    // One key toward pressing `name` with the focus: a move of the focus, or Enter on it.
    bool focusAndPress(const std::string& name);
    // Dithers a wanted pedal of 0..1 into held or not this frame.
    bool dither(float& error, float want);
    int steerSide(float want) const;
    bool craneMode() const;

    GameProbe probe_;
    HandsInput input_;
    InputScript script_;
    platform::VehicleControls wanted_;
    bool restore_ = false;
    std::map<platform::Key, bool> held_;
    std::vector<platform::Key> tapped_;
    float throttleError_ = 0, brakeError_ = 0;
    Finger gas_{1}, brake_{2}, steer_{3};
    std::array<Finger, 5> crane_{Finger{4}, Finger{5}, Finger{6}, Finger{7}, Finger{8}};
};

// The recorded play of career level `level` (1-based, of `levels`) as a scenario file: the
// boot, the lines, and the checks of the win. `seed` is the one it was recorded with.
std::string recordedScenario(const PlayerHands& hands, int level, int levels, int seed);

}  // namespace loghaul::content
