/*
 * Compiles a scenario line into a step, a closure that acts on the game when the scenario reaches
 * it. Words and ranges are checked while compiling, where a bad line throws ScenarioSyntaxError;
 * what depends on the scene, such as whether a widget exists, is checked when the step runs and
 * reported through the context's fail or record. The closures therefore capture copies of the
 * parsed values, not the line or its reader. What must last from one line to another, such as held
 * fingers, pointer positions and the quit flag, lives in the ScenarioContext.
 */
#include "drivers/scenario/ScenarioCommands.h"

#include <algorithm>
#include <set>

#include "content/GameScene.h"
#include "drivers/scenario/ScenarioConditions.h"
#include "drivers/scenario/ScenarioLogs.h"
#include "drivers/scenario/ScenarioWords.h"
#include "data/DataContainer.h"
#include "data/Wallet.h"
#include "data/PlayerData.h"
#include "equipment/ManipulatorScrollbar.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/InputCodes.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::content {

namespace {

// One day, 86400 seconds. The error texts of until, key and wait spell the number out, so they
// must change with it.
constexpr double kMaxSeconds = 24 * 3600;

// Reads a number that must lie in lo..hi, both ends included. The check is made on the double,
// before the narrowing to float.
float unit(ScenarioWords& w, const std::string& what, float lo, float hi) {
    const double v = w.number(what);
    if (v < lo || v > hi)
        throw ScenarioSyntaxError(what + " must lie from " + ScenarioWords::format(lo) + " to " +
                                  ScenarioWords::format(hi));
    return static_cast<float>(v);
}

// Reports the failure itself but still returns null, so a caller tests the result and leaves
// without a second report.
platform::GameObject* needObject(ScenarioContext& c, const std::string& name) {
    platform::GameObject* o = c.probe.object(name);
    if (!o) c.fail("an object named '" + name + "'", "none");
    return o;
}

// Cuts the line into a condition and a limit, each read by its own word reader, and polls the
// condition once a frame.
ScenarioStep until(ScenarioWords& w, const std::vector<std::string>& words) {
    // "until CONDITION within SECONDS": the time limit closes the line.
    if (words.size() < 4 || words[words.size() - 2] != "within")
        throw ScenarioSyntaxError("until needs a condition and 'within SECONDS' at the end");
    // For "until A B within 30" this keeps "A B": the command in front and the last two words are
    // dropped. Four words are the least that leave a condition.
    std::vector<std::string> condWords(words.begin() + 1, words.end() - 2);
    ScenarioWords cw(condWords, 0);
    ScenarioCondition cond = ScenarioConditions::compile(cw);
    std::vector<std::string> tail(words.end() - 1, words.end());
    ScenarioWords tw(tail, 0);
    const double limit = tw.number("seconds");
    if (limit < 0 || limit > kMaxSeconds) throw ScenarioSyntaxError("within needs 0 to 86400 seconds");
    (void)w;
    return [cond, limit](ScenarioContext& c) {
        // Adding 0.5 before the cast rounds to the nearest whole frame. A limit of 0 gives no
        // frames, so the condition is tested once, on the spot.
        const long frames = static_cast<long>(limit / ScenarioContext::kFrame + 0.5);
        // Tested before any frame runs, so a condition that already holds costs no game time. The
        // loop also ends when the game asks to quit, since a long limit would otherwise keep
        // stepping a game that is closing.
        ScenarioOutcome o = cond(c);
        for (long k = 0; k < frames && !o.ok && !c.engine().quitRequested(); ++k) {
            c.frames(1);
            o = cond(c);
        }
        if (!o.ok) o.expected += " within " + ScenarioWords::format(limit) + " s";
        c.record(o);
    };
}

// Takes the truck from the player and sets the named controls, or with "player" gives it back.
ScenarioStep drive(ScenarioWords& w) {
    if (w.take("player")) {
        w.end();
        return [](ScenarioContext& c) {
            platform::VehicleController& vc = c.probe.car();
            vc.playerDriven = true;
            // Clears what earlier drive lines left, or a scripted throttle would still be in the
            // controls when the player takes over.
            vc.controls = {};
        };
    }
    // An empty optional means the line did not name that control, and the step leaves it alone:
    // "drive throttle 1" followed by "drive steer 0.5" does not touch the throttle the second
    // time.
    std::optional<float> throttle, brake, steer;
    std::optional<bool> handbrake;
    if (w.done())
        throw ScenarioSyntaxError("drive needs throttle, brake, steer or handbrake values, or 'player'");
    while (!w.done()) {
        // Controls may come in any order; one given twice keeps its last value.
        const std::string key = w.oneOf("drive control", {"throttle", "brake", "steer", "handbrake"});
        if (key == "throttle") throttle = unit(w, "throttle", 0, 1);
        if (key == "brake") brake = unit(w, "brake", 0, 1);
        if (key == "steer") steer = unit(w, "steer", -1, 1);
        if (key == "handbrake") handbrake = w.oneOf("handbrake", {"on", "off"}) == "on";
    }
    return [=](ScenarioContext& c) {
        platform::VehicleController& vc = c.probe.car();
        vc.playerDriven = false;
        if (throttle) vc.controls.throttle = *throttle;
        if (brake) vc.controls.brake = *brake;
        if (steer) vc.controls.steer = *steer;
        if (handbrake) vc.controls.handbrake = *handbrake;
    };
}

// Works on three kinds of widget, tried in turn: a crane slider, a scrollbar, a plain slider. The
// crane slider is tried first because it may carry a scrollbar too, and setting that alone would
// skip the press.
ScenarioStep slider(ScenarioWords& w) {
    const std::string name = w.next("slider name");
    const bool release = w.take("release");
    // "release" gives no value, so the middle stands in for it. A crane slider ignores it and gets
    // a pointer up; the other kinds are set to their middle.
    const float value = release ? 0.5f : unit(w, "slider value", 0, 1);
    w.end();
    return [name, release, value](ScenarioContext& c) {
        platform::GameObject* o = needObject(c, name);
        if (!o) return;
        if (!o->activeInHierarchy()) return c.fail(name + " active", name + " inactive");
        if (auto* crane = o->getComponent<ManipulatorScrollbar>()) {
            // A finger on a crane slider: held at the value until released, when it springs back.
            if (release) return crane->onPointerUp({});
            // The press comes before the value and once per hold, so several slider lines in a row
            // move one finger instead of pressing again.
            if (!crane->pressed) crane->onPointerDown({});
            if (auto* s = o->getComponent<platform::Scrollbar>()) s->setValue(value);
            return;
        }
        if (auto* s = o->getComponent<platform::Scrollbar>()) return s->setValue(value);
        // A slider has a range of its own, so the 0..1 value is scaled to it: 0.75 on a range of
        // -10 to 10 gives 5.
        if (auto* s = o->getComponent<platform::Slider>())
            return s->setValue(s->minValue + value * (s->maxValue - s->minValue));
        c.fail(name + " to be a slider", "no slider on it");
    };
}

// The first word picks what is written; the values are parsed now and stored when the step runs.
ScenarioStep set(ScenarioWords& w) {
    const std::string what = w.oneOf("what to set", {"fuel", "durability", "gold", "level", "setting"});
    if (what == "fuel" || what == "durability") {
        const float v = static_cast<float>(w.number(what));
        w.end();
        if (what == "fuel") return [v](ScenarioContext&) { PlayerData::setFuel(v); };
        return [v](ScenarioContext&) { PlayerData::setDurability(v); };
    }
    if (what == "gold") {
        // The bounds fit a 32-bit int, so the cast in the step loses nothing.
        const long v = w.integer("gold", -2147483647L, 2147483647L);
        w.end();
        return [v](ScenarioContext& c) { Wallet(c.probe.data()).set(static_cast<int>(v)); };
    }
    if (what == "level") {
        // 1000 is just a bound for parsing; the real number of levels is known when the step runs
        // and is checked there.
        const long n = w.integer("level number", 1, 1000);
        const std::string state = w.oneOf("level state", {"Close", "Open", "Clear"});
        w.end();
        const auto s = state == "Close"  ? LevelSettings::LevelState::Close
                       : state == "Open" ? LevelSettings::LevelState::Open
                                         : LevelSettings::LevelState::Clear;
        return [n, s](ScenarioContext& c) {
            auto& levels = c.probe.data().levelSettings;
            if (n > static_cast<long>(levels.size()))
                return c.fail("level " + std::to_string(n), std::to_string(levels.size()) + " levels");
            // Levels count from 1 in scenarios and from 0 in the vector; n is at least 1, so the
            // index cannot wrap.
            levels[static_cast<size_t>(n - 1)]->state = s;
        };
    }
    const std::string key = w.next("setting key");
    const std::string type = w.oneOf("setting type", {"int", "float", "string"});
    if (type == "int") {
        const long v = w.integer("int value", -2147483647L, 2147483647L);
        w.end();
        return [key, v](ScenarioContext&) { platform::Settings::shared().setInt(key, static_cast<int>(v)); };
    }
    if (type == "float") {
        const float v = static_cast<float>(w.number("float value"));
        w.end();
        return [key, v](ScenarioContext&) { platform::Settings::shared().setFloat(key, v); };
    }
    const std::string v = w.next("string value");
    w.end();
    return [key, v](ScenarioContext&) { platform::Settings::shared().setString(key, v); };
}

// Takes a point, then optionally a yaw, then optionally a pitch and roll as a pair.
ScenarioStep teleport(ScenarioWords& w) {
    const glm::vec3 p = w.point();
    std::optional<float> yaw;
    float pitch = 0, roll = 0;
    if (!w.done()) yaw = static_cast<float>(w.number("yaw"));
    if (!w.done()) {
        pitch = static_cast<float>(w.number("pitch"));
        roll = static_cast<float>(w.number("roll (pitch and roll come together)"));
    }
    w.end();
    return [p, yaw, pitch, roll](ScenarioContext& c) {
        // Without a yaw the truck keeps the one it has when the step runs, not when the line was
        // compiled. Pitch and roll are not kept: they fall back to 0.
        const float y = yaw ? *yaw : c.probe.car().transform().eulerAngles().y;
        c.probe.teleport(p, y, pitch, roll);
    };
}

// Has two forms: "key W down" or "key W up" sends a single edge, while "key W" with optional
// seconds sends both edges with frames in between.
ScenarioStep keyPress(ScenarioWords& w) {
    const std::string name = w.next("key name");
    const auto k = platform::parseKey(name);
    if (!k || *k == platform::Key::Unknown)
        throw ScenarioSyntaxError(
            "unknown key '" + name +
            "' (keys are named as the bindings store them: W, Space, Escape, Left, F1)");
    const platform::Key key = *k;
    // "key W down" ... "key W up": held across other lines, as two keys are held together.
    if (const auto edge = w.peek(); edge && (*edge == "down" || *edge == "up")) {
        const bool down = w.next("down or up") == "down";
        w.end();
        return [key, down](ScenarioContext& c) { c.probe.input().keyEvent(key, down); };
    }
    double seconds = 0;
    if (!w.done()) {
        seconds = w.number("seconds");
        if (seconds < 0 || seconds > kMaxSeconds) throw ScenarioSyntaxError("key needs 0 to 86400 seconds");
    }
    w.end();
    return [key, seconds](ScenarioContext& c) {
        // The queue a window's key events go to: the bindings turn it into the game's actions.
        platform::Input& in = c.probe.input();
        in.keyEvent(key, true);
        // At least one frame runs between down and up. Plain "key W" has 0 seconds, which rounds
        // to 0 frames, and max raises that to 1 so that the game sees the key held.
        c.frames(std::max(1L, static_cast<long>(seconds / ScenarioContext::kFrame + 0.5)));
        in.keyEvent(key, false);
    };
}

// "pointer down|move X Y [finger N]", "pointer up [finger N]": the mouse's left button (finger 0,
// the default) or a touch finger, fed as a window's events are.
ScenarioStep pointer(ScenarioWords& w) {
    // The step keeps the last position of each finger that is down in c.pointers; an entry there
    // is what counts as down. A down needs no entry, while a move or an up needs one, and a line
    // that breaks this fails without sending an event.
    const std::string what = w.oneOf("pointer action", {"down", "move", "up"});
    glm::vec2 p(0);
    if (what != "up") {
        p.x = static_cast<float>(w.number("x"));
        p.y = static_cast<float>(w.number("y"));
    }
    int finger = platform::Input::kMouseFinger;
    if (w.take("finger")) finger = static_cast<int>(w.integer("finger number", 0, 9));
    w.end();
    return [what, p, finger](ScenarioContext& c) {
        platform::Input& in = c.probe.input();
        const bool mouse = finger == platform::Input::kMouseFinger;
        auto at = c.pointers.find(finger);
        if (what == "down") {
            if (at != c.pointers.end())
                return c.fail("finger " + std::to_string(finger) + " up", "it is down");
            c.pointers[finger] = p;
            if (mouse) {
                // The move goes first so that the button goes down at p and not where the mouse
                // was before.
                in.mouseMove(p);
                return in.mouseButton(platform::MouseButton::Left, true);
            }
            return in.touchBegin(finger, p);
        }
        if (at == c.pointers.end()) return c.fail("finger " + std::to_string(finger) + " down", "it is up");
        if (what == "move") {
            at->second = p;
            return mouse ? in.mouseMove(p) : in.touchMove(finger, p);
        }
        // Copied before the erase, which invalidates the iterator. "pointer up" has no
        // coordinates, so a touch ends where it last was.
        const glm::vec2 last = at->second;
        c.pointers.erase(at);
        if (mouse) return in.mouseButton(platform::MouseButton::Left, false);
        in.touchEnd(finger, last);
    };
}

// The bed can run out of room and fail the line; placing at the grapple reports no failure here.
ScenarioStep placeLog(ScenarioWords& w) {
    const bool bed = w.oneOf("where to put the log", {"bed", "grapple"}) == "bed";
    w.end();
    if (bed)
        return [](ScenarioContext& c) {
            if (!ScenarioLogs::onBed(c.probe)) c.fail("a free place for a log on the bed", "the bed is full");
        };
    return [](ScenarioContext& c) { ScenarioLogs::atGrapple(c.probe); };
}

ScenarioStep pressForce(const std::string& name) {
    return [name](ScenarioContext& c) {
        // Past the interactable check only: a hidden button is out of reach, forced or not.
        platform::GameObject* o = needObject(c, name);
        if (!o) return;
        if (!o->activeInHierarchy()) return c.fail("to press " + name + " (forced)", "it is inactive");
        auto* b = o->getComponent<platform::Button>();
        if (!b) return c.fail("to press " + name + " (forced)", "it is not a button");
        // Raises the click on the button itself, so the widget system's own press and its checks
        // are passed by.
        b->onClick.raise();
    };
}

// Moves the truck to a spawn point, a checkpoint or the current target, facing as that object
// does, with no pitch or roll.
ScenarioStep teleportToPlace(const std::string& kind, ScenarioWords& w) {
    // 0 stands for "no number", which suits the target; spawn and checkpoint numbers start at 1.
    // The failure text below uses it to give "spawn 7" but plain "target".
    long n = 0;
    if (kind != "target") n = w.integer(kind + " number", 1, 1000);
    w.end();
    return [kind, n](ScenarioContext& c) {
        platform::GameObject* place = nullptr;
        if (kind == "spawn") {
            auto& points = c.probe.parts().spawnPoints;
            // A number past the last spawn point leaves place null and ends in the shared failure
            // below.
            if (n <= static_cast<long>(points.size())) place = points[static_cast<size_t>(n - 1)].get();
        } else if (kind == "checkpoint") {
            place = c.probe.object("CheckPoint" + std::to_string(n));
        } else {
            place = c.probe.game().target.get();
        }
        if (!place) {
            std::string what = kind;
            if (n) what.append(" ").append(std::to_string(n));
            return c.fail(what, "none");
        }
        c.probe.teleport(place->transform().position(), place->transform().eulerAngles().y);
    };
}

// What a line needs of the current game (its controller, level data or truck), or empty when it
// runs on any scene: "expect gold", "drive".
std::string needsTheGame(const std::vector<std::string>& words) {
    static const std::set<std::string> gameCommands = {"drive", "gear", "teleport", "log"};
    static const std::set<std::string> gameSubjects = {
        "state", "mode",  "level",    "current-level", "gold",   "fuel",    "durability", "speed", "crashes",
        "logs",  "timer", "distance", "gear",          "target", "grapple", "position",   "height"};
    const std::string& cmd = words.front();
    if (gameCommands.count(cmd)) return cmd;
    // "set setting" is let through because stored settings exist without a game scene.
    if (cmd == "set" && words.size() > 1 && words[1] != "setting") return cmd + " " + words[1];
    // Index of the word that names the subject, with 0 for a command that has none; 0 works as the
    // mark because that word is the command itself.
    size_t at = 0;
    if (cmd == "expect" || cmd == "until" || cmd == "print") at = 1;
    if (cmd == "press" && words.size() > 2 && words[2] == "until") at = 3;
    // Steps over a negation. In "press Next until not gold ..." the index goes from 3 to 4, finds
    // gold, and the function returns "press gold".
    if (at && at < words.size() && words[at] == "not") ++at;
    if (at && at < words.size() && gameSubjects.count(words[at])) return cmd + " " + words[at];
    return {};
}

}  // namespace

// Refuses lines that the flow or an earlier quit rules out, then tries the commands one by one.
// The reader starts at word 1, past the command, and the checks on the flow run before any
// argument is read.
ScenarioStep ScenarioCommands::compile(const ScenarioLine& line, bool afterQuit, ScenarioFlow flow) {
    const std::vector<std::string>& words = line.words;
    ScenarioWords w(words, 1);
    const std::string& cmd = words.front();

    if (flow == ScenarioFlow::Legacy)
        if (const std::string what = needsTheGame(words); !what.empty())
            throw ScenarioSyntaxError("'" + what +
                                      "' needs the current game, and --legacy runs the legacy flow's scenes "
                                      "(there: widgets, keys, settings, files, time-scale, scene, "
                                      "legacy-state)");

    if (afterQuit) {
        // Files and settings can still be read after the shutdown, as they need no scene; a bare
        // "expect" or "print" is refused along with the rest.
        const bool dataCheck = (cmd == "expect" || cmd == "print") && words.size() > 1 &&
                               (words[1] == "file" || words[1] == "setting");
        if (!dataCheck && cmd != "echo")
            throw ScenarioSyntaxError(
                "after quit only 'expect file', 'expect setting', 'print' of those and "
                "'echo' can run: the game has shut down");
    }

    if (cmd == "frames") {
        const long n = w.integer("frame count", 0, 100000000);
        w.end();
        return [n](ScenarioContext& c) { c.frames(n); };
    }
    if (cmd == "wait") {
        const double s = w.number("seconds");
        if (s < 0 || s > kMaxSeconds) throw ScenarioSyntaxError("wait needs 0 to 86400 seconds");
        w.end();
        return [s](ScenarioContext& c) { c.seconds(s); };
    }
    if (cmd == "until") return until(w, words);
    if (cmd == "expect") {
        ScenarioCondition cond = ScenarioConditions::compile(w);
        // The condition is evaluated once, when the step runs, and its outcome is recorded whether
        // it holds or not.
        return [cond](ScenarioContext& c) { c.record(cond(c)); };
    }
    if (cmd == "print") {
        auto reader = ScenarioConditions::compileReader(w);
        return [reader](ScenarioContext& c) { c.out << c.where() << ": " << reader(c) << "\n"; };
    }
    if (cmd == "echo") {
        std::string text;
        while (!w.done()) text += (text.empty() ? "" : " ") + w.next("text");
        return [text](ScenarioContext& c) { c.out << text << "\n"; };
    }
    // Must come before the plain press below, which would take the same command word and not know
    // what to do with "until".
    if (cmd == "press" && words.size() > 2 && words[2] == "until") {
        // "press NAME until CONDITION": presses once a frame (paging through a tutorial) until it holds.
        const std::string name = words[1];
        std::vector<std::string> condWords(words.begin() + 3, words.end());
        ScenarioWords cw(condWords, 0);
        ScenarioCondition cond = ScenarioConditions::compile(cw);
        return [name, cond](ScenarioContext& c) {
            // Ends the loop when the condition never comes true although the widget can still be
            // pressed.
            constexpr int kMaxPresses = 100;
            // Checked before the first press, so nothing is pressed when the condition already
            // holds.
            ScenarioOutcome o = cond(c);
            for (int k = 0; k < kMaxPresses && !o.ok; ++k) {
                // A widget that cannot be pressed ends the loop early; the last outcome is then
                // recorded as it stands.
                if (!c.probe.ui().press(name)) break;
                c.frames(1);
                o = cond(c);
            }
            if (!o.ok) o.expected += " after pressing " + name;
            c.record(o);
        };
    }
    if (cmd == "press") {
        const std::string name = w.next("widget name");
        if (w.take("force")) {
            w.end();
            return pressForce(name);
        }
        w.end();
        return [name](ScenarioContext& c) {
            // Goes straight to the widget system and not through GameProbe::press, so a presser
            // set on the probe is not used here.
            if (!c.probe.ui().press(name)) {
                // Looked up after the press has failed, just to tell a missing object from an
                // inactive one or one that refuses the press.
                platform::GameObject* o = c.probe.object(name);
                c.fail("to press " + name, !o                        ? "no such object"
                                           : !o->activeInHierarchy() ? "it is inactive"
                                                                     : "it cannot be pressed");
            }
        };
    }
    if (cmd == "pointer") return pointer(w);
    if (cmd == "click") {
        const float x = static_cast<float>(w.number("x"));
        const float y = static_cast<float>(w.number("y"));
        const glm::vec2 p(x, y);
        w.end();
        return [p](ScenarioContext& c) {
            // Down and up before the next frame: a whole click, seen in that frame.
            platform::Input& in = c.probe.input();
            in.mouseMove(p);
            in.mouseButton(platform::MouseButton::Left, true);
            in.mouseButton(platform::MouseButton::Left, false);
        };
    }
    if (cmd == "touch" || cmd == "tap") {
        // One after the other: the order of a constructor's arguments is not the order of reading.
        const float x = static_cast<float>(w.number("x"));
        const float y = static_cast<float>(w.number("y"));
        const glm::vec2 p(x, y);
        w.end();
        // The same point by two routes: touch hands it to the widget system at once, tap sends it
        // through the input.
        if (cmd == "touch") return [p](ScenarioContext& c) { c.probe.ui().touch(p); };
        return [p](ScenarioContext& c) { c.probe.input().tap(p); };
    }
    if (cmd == "hold" || cmd == "release") {
        const std::string name = w.next("widget name");
        w.end();
        if (cmd == "hold")
            return [name](ScenarioContext& c) {
                platform::GameObject* o = needObject(c, name);
                if (!o) return;
                // A second hold of the same name does nothing; another finger would overwrite the
                // stored id, and the first could then no longer be lifted.
                if (c.heldFingers.count(name)) return;
                platform::Input& in = c.probe.input();
                // Takes an id not in use, so several widgets can be held at the same time, and
                // stores it by widget name for the later release.
                const int finger = in.freeFingerId();
                in.touchBegin(finger, GameProbe::screenCentre(*o));
                c.heldFingers[name] = finger;
            };
        return [name](ScenarioContext& c) {
            auto it = c.heldFingers.find(name);
            if (it == c.heldFingers.end()) return c.fail(name + " held", "not held");
            platform::GameObject* o = c.probe.object(name);
            // The widget may have gone since the hold. The finger is lifted all the same, at the
            // origin, so that it does not stay down.
            const glm::vec2 at = o ? GameProbe::screenCentre(*o) : glm::vec2(0);
            c.probe.input().touchEnd(it->second, at);
            c.heldFingers.erase(it);
        };
    }
    if (cmd == "drive") return drive(w);
    if (cmd == "gear") {
        const bool reverse = w.oneOf("gear", {"D", "R"}) == "R";
        w.end();
        return [reverse](ScenarioContext& c) {
            // The tap is a toggle, so tapping when the wanted gear is already asked for would undo
            // it. reverseAsked counts a pending tap, which makes two "gear R" lines in a row
            // harmless.
            if (c.probe.reverseAsked() == reverse) return;
            // A tap on the selector, taken at the next step: it shows only while the truck stands.
            if (!c.probe.tap(&platform::DrivetrainTaps::gearSelector))
                c.fail("to shift with GearBoxButton", "the gear selector is hidden (is the truck moving?)");
        };
    }
    if (cmd == "axis") {
        const std::string name = w.next("axis name");
        const float v = unit(w, "axis value", -1, 1);
        w.end();
        return [name, v](ScenarioContext& c) { c.probe.input().virtualInput().setAxis(name, v); };
    }
    if (cmd == "slider") return slider(w);
    if (cmd == "key") return keyPress(w);
    if (cmd == "log") return placeLog(w);
    if (cmd == "set") return set(w);
    if (cmd == "delete") {
        // The word is read for its check alone: settings are the one thing that can be deleted.
        w.oneOf("what to delete", {"setting"});
        const std::string key = w.next("setting key");
        w.end();
        return [key](ScenarioContext&) { platform::Settings::shared().deleteKey(key); };
    }
    if (cmd == "teleport") {
        const auto kind = w.peek();
        // A place word picks the named form and is consumed here; anything else is read as
        // coordinates.
        if (kind && (*kind == "spawn" || *kind == "checkpoint" || *kind == "target")) {
            w.next("place");
            return teleportToPlace(*kind, w);
        }
        return teleport(w);
    }
    if (cmd == "quit") {
        w.end();
        return [](ScenarioContext& c) {
            // The flag is set on the context first, then the engine is told to quit and shut down
            // within this same step, so lines after it find the game already closed.
            c.quit = true;
            c.engine().requestQuit();
            // The quit hooks run now (saves, the freeride pose), as when the window closes.
            c.engine().shutdown();
        };
    }
    // Reached when no branch above returned, so a misspelt command is caught while compiling and
    // not in the middle of a run.
    throw ScenarioSyntaxError("unknown command '" + cmd + "'");
}

}  // namespace loghaul::content
