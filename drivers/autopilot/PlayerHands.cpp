#include "drivers/autopilot/PlayerHands.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "content/GameScene.h"
#include "drivers/scenario/GameProbe.h"
#include "gameplay/GameMaster.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyNavigation.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/PedalControl.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::content {

namespace {

using platform::Key;

// How far the steering in force may lag what is wanted before a key or an arrow is held.
constexpr float kSteerSlack = 0.03f;
// How far a pedal may lag what is wanted before the finger goes down or up.
constexpr float kPedalSlack = 0.04f;
// Pixels a finger pushes a crane stick or slider off its centre.
constexpr float kStickPush = 60;
constexpr float kSliderPush = 100;

struct CraneKeys {
    float platform::CraneControls::*axis;
    Key plus, minus;
    const char* widget;
    bool vertical;
};

const CraneKeys kCrane[] = {
    {&platform::CraneControls::turn, Key::L, Key::J, "CraneBaseStick", false},
    {&platform::CraneControls::boom1, Key::I, Key::K, "Boom1Slider", true},
    {&platform::CraneControls::boom2, Key::T, Key::G, "Boom2Slider", true},
    {&platform::CraneControls::grappleTurn, Key::O, Key::U, "CraneRotatorStick", false},
    {&platform::CraneControls::grapple, Key::R, Key::F, "GrappleSlider", true},
};

int sign(float v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The first key of the shortest way the focus goes from `from` to `to` by the arrows and Tab, as
// the focus system moves it; Unknown when no way leads there.
Key firstStep(const platform::KeyNavigation& nav, const std::vector<platform::Button*>& list,
              platform::Button* from, platform::Button* to) {
    struct Move {
        Key key;
        glm::vec2 dir;
    };
    const Move moves[] = {
        {Key::Down, {0, -1}}, {Key::Up, {0, 1}}, {Key::Right, {1, 0}}, {Key::Left, {-1, 0}}};
    std::map<platform::Button*, Key> first{{from, Key::Unknown}};
    std::queue<platform::Button*> open;
    open.push(from);
    while (!open.empty()) {
        platform::Button* b = open.front();
        open.pop();
        auto reach = [&](platform::Button* next, Key key) {
            if (!next || first.count(next)) return false;
            first[next] = b == from ? key : first[b];
            open.push(next);
            return next == to;
        };
        for (const Move& m : moves)
            if (reach(nav.nearest(list, b, m.dir), m.key)) return first[to];
        const auto at = std::find(list.begin(), list.end(), b) - list.begin();
        if (reach(list[static_cast<size_t>(at + 1) % list.size()], Key::Tab)) return first[to];
    }
    return Key::Unknown;
}

std::string pixels(glm::vec2 p) {
    return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
}

}  // namespace

PlayerHands::PlayerHands(platform::Engine& engine, HandsInput input) : probe_(engine), input_(input) {}

bool PlayerHands::craneMode() const {
    platform::GameObject* o = probe_.object("CloseCraneControls");
    return o && o->activeInHierarchy();
}

void PlayerHands::holdKey(Key key, bool on) {
    bool& held = held_[key];
    if (held == on) return;
    held = on;
    probe_.input().keyEvent(key, on);
    script_.add("key " + std::string(platform::toString(key)) + (on ? " down" : " up"));
}

void PlayerHands::tapKey(Key key) {
    for (Key k : tapped_)
        if (k == key) return;
    probe_.input().keyEvent(key, true);
    script_.add("key " + std::string(platform::toString(key)) + " down");
    tapped_.push_back(key);
}

bool PlayerHands::click(const std::string& name) {
    platform::GameObject* o = probe_.object(name);
    if (!o || !o->activeInHierarchy()) return false;
    glm::vec2 at = GameProbe::screenCentre(*o);
    at = {std::floor(at.x), std::floor(at.y)};
    platform::Input& in = probe_.input();
    in.mouseMove(at);
    in.mouseButton(platform::MouseButton::Left, true);
    in.mouseButton(platform::MouseButton::Left, false);
    script_.add("# " + name);
    script_.add("click " + pixels(at));
    return true;
}

bool PlayerHands::press(const std::string& name) {
    if (input_ == HandsInput::Pointer) return click(name);
    // The HUD's buttons have keys; the menus' are pressed as widgets.
    static const std::map<std::string, Key> kKeys = {
        {"LowGearOff", Key::Z},   {"LowGearOn", Key::Z},    {"DiffLockOff", Key::X},
        {"DiffLockOn", Key::X},   {"CraneButton", Key::C},  {"CloseCraneControls", Key::C},
        {"CanAttach", Key::V},    {"StopDragging", Key::V}, {"ChangeLight", Key::N},
        {"HornButton", Key::H},   {"NextView", Key::B},     {"PauseOn", Key::Escape},
        {"PauseOff", Key::Escape}};
    const bool playing = probe_.state() == GameState::Play;
    platform::GameObject* o = probe_.object(name);
    const bool showing = o && o->activeInHierarchy();
    if (name == "GearBoxButton" && playing) {
        if (!showing) return false;
        tapKey(probe_.car().reverseGear ? Key::E : Key::Q);
        return true;
    }
    if (auto k = kKeys.find(name); k != kKeys.end() && (playing || name == "PauseOff")) {
        if (!showing) return false;
        tapKey(k->second);
        return true;
    }
    if (focusAndPress(name)) return true;
    // A button with neither a key nor the focus (the HUD's RESET) is pressed as a widget.
    if (!probe_.ui().press(name)) return false;
    script_.add("press " + name);
    return true;
}

bool PlayerHands::focusAndPress(const std::string& name) {
    platform::KeyNavigation& nav = probe_.ui().navigation();
    const std::vector<platform::Button*> list = nav.candidates();
    const auto target = std::find_if(list.begin(), list.end(),
                                     [&name](platform::Button* b) { return b->gameObject().name == name; });
    if (target == list.end()) return false;
    platform::Button* at = nav.focused();
    // Focus left on a screen that is gone: the next key puts it on this screen's default (Enter
    // presses that one).
    const bool stale = std::find(list.begin(), list.end(), at) == list.end();
    if (stale) at = nav.pickDefault(list);
    if (at == *target) {
        script_.add("# " + name);
        tapKey(Key::Enter);
        return true;
    }
    if (stale) {
        tapKey(Key::Tab);
        return true;
    }
    const Key step = firstStep(nav, list, at, *target);
    if (step == Key::Unknown) return false;
    tapKey(step);
    return true;
}

void PlayerHands::openLevel(int level) {
    script_.add("set level " + std::to_string(level) + " Open");
}

void PlayerHands::beforeUpdate() {
    if (!restore_) return;
    restore_ = false;
    platform::VehicleController& vc = probe_.car();
    vc.controls = wanted_;
    vc.playerDriven = false;
}

void PlayerHands::afterUpdate() {
    if (!probe_.parts().truck.controller) return;
    platform::VehicleController& vc = probe_.car();
    if (probe_.state() != GameState::Play || vc.playerDriven) return releaseAll();
    wanted_ = vc.controls;
    restore_ = true;
    vc.playerDriven = true;
    const bool crane = craneMode();
    if (input_ == HandsInput::Keys)
        keys(wanted_, crane);
    else
        pointers(wanted_, crane);
}

void PlayerHands::afterFrame() {
    script_.frameRan();
    for (Key k : tapped_) {
        probe_.input().keyEvent(k, false);
        script_.add("key " + std::string(platform::toString(k)) + " up");
    }
    tapped_.clear();
}

void PlayerHands::releaseAll() {
    for (auto& [key, held] : held_)
        if (held) holdKey(key, false);
    for (Finger* f : {&gas_, &brake_, &steer_})
        if (f->down) fingerUp(*f);
    for (Finger& f : crane_)
        if (f.down) fingerUp(f);
    throttleError_ = brakeError_ = 0;
}

bool PlayerHands::dither(float& error, float want) {
    // Held on as many frames as the pedal is wanted down: the error carries the part left over.
    error += std::fmax(0.0f, std::fmin(1.0f, want));
    const bool on = error >= 0.5f;
    if (on) error -= 1;
    return on;
}

int PlayerHands::steerSide(float want) const {
    const float now = probe_.car().steerInput;
    if (want > now + kSteerSlack) return 1;
    if (want < now - kSteerSlack) return -1;
    return 0;
}

void PlayerHands::keys(const platform::VehicleControls& want, bool crane) {
    holdKey(Key::W, dither(throttleError_, want.throttle));
    holdKey(Key::S, dither(brakeError_, want.brake));
    const int side = steerSide(want.steer);
    holdKey(Key::D, side > 0);
    holdKey(Key::A, side < 0);
    // The crane moves at one rate whichever way it is pushed: only the side counts.
    for (const CraneKeys& c : kCrane) {
        const int s = crane ? sign(want.crane.*c.axis) : 0;
        holdKey(c.plus, s > 0);
        holdKey(c.minus, s < 0);
    }
}

void PlayerHands::pointers(const platform::VehicleControls& want, bool crane) {
    platform::VehicleController& vc = probe_.car();
    auto pedal = [](const platform::Ref<platform::PedalControl>& p) { return p ? p->input : 0.0f; };
    auto follow = [this](Finger& f, const char* widget, float now, float wanted) {
        // Down while the pedal lags below what is wanted, up while it is above.
        if (wanted > now + kPedalSlack || wanted >= 0.999f) fingerOn(f, widget, true);
        if (wanted < now - kPedalSlack || wanted <= 0.001f) fingerOn(f, widget, false);
    };
    follow(gas_, "Gas", pedal(vc.playerInput.gasPedal), crane ? 0 : want.throttle);
    follow(brake_, "Brake", pedal(vc.playerInput.brakePedal), crane ? 0 : want.brake);
    const int side = crane ? 0 : steerSide(want.steer);
    const char* arrow = side > 0 ? "SteerRight" : "SteerLeft";
    if (steer_.down && (side == 0 || steer_.widget != arrow)) fingerUp(steer_);
    if (side != 0) fingerOn(steer_, arrow, true);
    for (size_t i = 0; i < crane_.size(); ++i) {
        const CraneKeys& c = kCrane[i];
        push(crane_[i], c.widget, crane ? sign(want.crane.*c.axis) : 0, c.vertical);
    }
}

void PlayerHands::fingerOn(Finger& f, const std::string& widget, bool on) {
    if (f.down == on) return;
    if (!on) return fingerUp(f);
    platform::GameObject* o = probe_.object(widget);
    if (!o || !o->activeInHierarchy()) return;
    f.widget = widget;
    fingerDown(f, GameProbe::screenCentre(*o));
}

void PlayerHands::push(Finger& f, const std::string& widget, int side, bool vertical) {
    if (side == 0) {
        if (f.down) fingerUp(f);
        return;
    }
    platform::GameObject* o = probe_.object(widget);
    if (!o || !o->activeInHierarchy()) return;
    const glm::vec2 centre = GameProbe::screenCentre(*o);
    if (!f.down) {
        // Down on the centre, then pushed off it in the frames after, as a finger drags.
        f.widget = widget;
        f.side = 0;
        fingerDown(f, centre);
        return;
    }
    if (f.side == side) return;
    f.side = side;
    const float d = static_cast<float>(side) * (vertical ? kSliderPush : kStickPush);
    fingerMove(f, centre + (vertical ? glm::vec2(0, d) : glm::vec2(d, 0)));
}

void PlayerHands::fingerDown(Finger& f, glm::vec2 at) {
    at = {std::floor(at.x), std::floor(at.y)};
    f.down = true;
    f.at = at;
    probe_.input().touchBegin(f.id, at);
    script_.add("# " + f.widget);
    script_.add("pointer down " + pixels(at) + " finger " + std::to_string(f.id));
}

void PlayerHands::fingerMove(Finger& f, glm::vec2 at) {
    at = {std::floor(at.x), std::floor(at.y)};
    f.at = at;
    probe_.input().touchMove(f.id, at);
    script_.add("pointer move " + pixels(at) + " finger " + std::to_string(f.id));
}

void PlayerHands::fingerUp(Finger& f) {
    f.down = false;
    f.side = 0;
    probe_.input().touchEnd(f.id, f.at);
    script_.add("pointer up finger " + std::to_string(f.id));
}

std::string recordedScenario(const PlayerHands& hands, int level, int levels, int seed) {
    const bool keys = hands.input() == HandsInput::Keys;
    std::string t;
    t += "# Career level " + std::to_string(level) + " won with " +
         (keys ? "the keyboard only: keys held and let go, frame by frame.\n"
               : "the pointer only: fingers on the pedals, the steering arrows and the crane's\n"
                 "# sticks and sliders, and clicks on the buttons.\n");
    t += "# Written by the autopilot (tools/record-scenarios.sh); do not edit: record it again after a\n";
    t += "# change of the rules, the map or the truck. Recorded with --seed " + std::to_string(seed) +
         " on a fresh data folder.\n";
    t += hands.script().text();
    t += "expect state Win\n";
    if (level < levels) t += "expect level " + std::to_string(level + 1) + " Open\n";
    return t;
}

}  // namespace loghaul::content
