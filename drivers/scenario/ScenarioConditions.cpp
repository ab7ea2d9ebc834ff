/*
 * Turns the words of a scenario's check or print line into closures that read the running game.
 * The work has two phases: while the script loads, readSubject and the test readers consume words
 * and throw on wrong ones; later the closures run against a ScenarioContext and look up objects,
 * settings and numbers afresh at each call. A Subject links the phases by carrying a reader and a
 * kind. compile() picks the test by that kind and returns a verdict with expected and found texts,
 * while compileReader() keeps just the reader.
 */
#include "drivers/scenario/ScenarioConditions.h"

#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "content/GameContent.h"
#include "content/GameScene.h"
#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "equipment/GrappleGrip.h"
#include "gameplay/GameMaster.h"
#include "legacy/GameManager.h"
#include "legacy/LegacyScenes.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Camera.h"
#include "platform/vehicle/VehicleCameraRig.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::content {

namespace {

using Reader = ScenarioConditions::Reader;
using Number = std::function<double(ScenarioContext&)>;

// Decides in compile() which words may follow the subject: Number takes a comparison, Word one of
// a fixed list, Text a string with an optional `contains`, Setting and File their own forms.
// Presence and Pressable take none, as the subject word is itself the test.
enum class Kind { Number, Word, Text, Presence, Pressable, Setting, File };

// The parsed subject half of a line. `text` must be set whatever the kind, because `print` reads
// it without looking at the kind; `number` is filled by numberSubject alone. Presence also uses
// `choices`, for the one word it expects.
struct Subject {
    std::string label;  // how a message names it: "gold", "level 2", "text Cash"
    Kind kind = Kind::Word;
    Number number;                     // Kind::Number
    Reader text;                       // every kind
    std::vector<std::string> choices;  // Kind::Word: the values a line may expect
};

// The truck's height when it is not above the terrain at all.
constexpr double kOffTheMap = -1000;

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The text reader is derived from the number reader, so `print gold` and a failed `expect gold`
// format the value alike. `n` is copied into the closure and called again for each reading.
Subject numberSubject(std::string label, Number n) {
    Subject s;
    s.label = std::move(label);
    s.kind = Kind::Number;
    s.number = n;
    s.text = [n](ScenarioContext& c) { return ScenarioWords::format(n(c)); };
    return s;
}

// Counts from 0 up to ShowAdStart, which relies on the enum having no gaps and ending there; a
// state added after it would be refused by `state` until this bound moves.
std::vector<std::string> stateNames() {
    std::vector<std::string> names;
    for (int k = 0; k <= static_cast<int>(GameState::ShowAdStart); ++k)
        names.emplace_back(toString(static_cast<GameState>(k)));
    return names;
}

const char* levelStateName(LevelSettings::LevelState s) {
    switch (s) {
        case LevelSettings::LevelState::Close:
            return "Close";
        case LevelSettings::LevelState::Open:
            return "Open";
        case LevelSettings::LevelState::Clear:
            return "Clear";
    }
    // Reached if the value is none of the states above; `?` is not among the choices of `level`,
    // so no expected word can equal it.
    return "?";
}

// Where a distance is measured to, worked out when the line runs.
std::function<std::optional<glm::vec3>(ScenarioContext&)> readPlace(ScenarioWords& w) {
    // Keywords are tried first and anything else is read as a point. An empty result means the
    // place does not exist at that moment, which `distance` turns into -1.
    if (w.take("spawn")) {
        const long n = w.integer("spawn point number", 1, 1000);
        return [n](ScenarioContext& c) -> std::optional<glm::vec3> {
            auto& points = c.probe.parts().spawnPoints;
            // The count is known only at run time, so the upper bound is tested here: `spawn 3`
            // needs three points and reads index 2; with two points it gives no place.
            if (n > static_cast<long>(points.size())) return std::nullopt;
            return points[static_cast<size_t>(n - 1)]->transform().position();
        };
    }
    if (w.take("checkpoint")) {
        const std::string name = "CheckPoint" + std::to_string(w.integer("checkpoint number", 1, 1000));
        return [name](ScenarioContext& c) -> std::optional<glm::vec3> {
            if (platform::GameObject* o = c.probe.object(name)) return o->transform().position();
            return std::nullopt;
        };
    }
    if (w.take("target")) {
        // The target is fetched at each call, so the distance follows whichever object is the
        // target then.
        return [](ScenarioContext& c) -> std::optional<glm::vec3> {
            if (platform::GameObject* t = c.probe.game().target.get()) return t->transform().position();
            return std::nullopt;
        };
    }
    const glm::vec3 p = w.point();
    return [p](ScenarioContext&) -> std::optional<glm::vec3> { return p; };
}

// The data folder's file named by a scenario: only inside the folder.
std::string checkedFileName(const std::string& name) {
    const std::filesystem::path p(name);
    if (name.empty() || p.is_absolute())
        throw ScenarioSyntaxError("a file is named relative to the data folder");
    // Parts are compared whole: `saves/../a` is refused even though it would stay inside, while a
    // name such as `a..b` passes.
    for (const auto& part : p)
        if (part == "..") throw ScenarioSyntaxError("a file name may not leave the data folder ('..')");
    return name;
}

// Takes only the subject's own words and leaves the test words for the caller, so compile() and
// compileReader() can share it. The closures capture names and numbers by value and search for the
// object when called, so a line may name something that appears later in the run.
Subject readSubject(ScenarioWords& w) {
    const std::string what = w.next("what to check (state, gold, fuel, text, active, setting, file, ...)");
    Subject s;
    s.label = what;
    if (what == "state") {
        s.choices = stateNames();
        s.text = [](ScenarioContext& c) { return std::string(toString(c.probe.state())); };
        return s;
    }
    if (what == "mode") {
        s.choices = {"CAREER", "FREERIDE"};
        s.text = [](ScenarioContext& c) {
            // Any mode other than FREERIDE reads as CAREER.
            return std::string(c.probe.data().gameMode == GameModes::FREERIDE ? "FREERIDE" : "CAREER");
        };
        return s;
    }
    if (what == "gear") {
        s.choices = {"D", "R"};
        s.text = [](ScenarioContext& c) { return std::string(c.probe.car().reverseGear ? "R" : "D"); };
        return s;
    }
    if (what == "level") {
        const long n = w.integer("level number", 1, 1000);
        s.label = "level " + std::to_string(n);
        s.choices = {"Close", "Open", "Clear"};
        s.text = [n](ScenarioContext& c) -> std::string {
            auto& levels = c.probe.data().levelSettings;
            // A number past the end becomes the found text instead of an index. With 10 levels,
            // `level 12 Open` fails with found `level 12 no level 12 (the catalogue has 10)`,
            // while `level 2` reads index 1.
            if (n > static_cast<long>(levels.size()))
                return "no level " + std::to_string(n) + " (the catalogue has " +
                       std::to_string(levels.size()) + ")";
            return levelStateName(levels[static_cast<size_t>(n - 1)]->state);
        };
        return s;
    }
    if (what == "scene") {
        s.kind = Kind::Text;
        s.text = [](ScenarioContext& c) { return c.engine().sceneName(); };
        return s;
    }
    if (what == "legacy-state") {
        s.choices = {"Play", "Pause", "Win", "Lose"};
        s.text = [](ScenarioContext& c) -> std::string {
            GameManager* game = LegacyScenes::game(c.engine());
            // Throws instead of returning a word: without the scene there is no state to compare,
            // so neither the check nor its `not` form yields an outcome.
            if (!game)
                throw platform::MissingObjectError("no legacy play scene (is it --legacy, in \"game\"?)");
            switch (game->gameState) {
                case GameManager::GameState::Play:
                    return "Play";
                case GameManager::GameState::Pause:
                    return "Pause";
                case GameManager::GameState::Win:
                    return "Win";
                case GameManager::GameState::Lose:
                    return "Lose";
            }
            return "?";
        };
        return s;
    }
    if (what == "grapple") {
        s.choices = {"holding", "empty"};
        s.text = [](ScenarioContext& c) -> std::string {
            platform::GameObject* rotator = c.probe.parts().truck.crane.rotator.get();
            // A missing rotator and a rotator without a grip end in the same error below.
            auto* grip = rotator ? rotator->getComponent<GrappleGrip>() : nullptr;
            if (!grip) throw platform::MissingObjectError("the crane has no grapple grip");
            return grip->held() ? "holding" : "empty";
        };
        return s;
    }
    if (what == "target") {
        s.kind = Kind::Text;
        s.text = [](ScenarioContext& c) -> std::string {
            platform::GameObject* t = c.probe.game().target.get();
            return t ? t->name : "none";
        };
        return s;
    }
    if (what == "text") {
        const std::string name = w.next("label name");
        s.label = "text of " + name;
        s.kind = Kind::Text;
        s.text = [name](ScenarioContext& c) -> std::string {
            platform::GameObject* o = c.probe.object(name);
            // A missing object and an object without a label give different texts, both unquoted,
            // so a message can tell them from what a label really shows.
            if (!o) return "no object '" + name + "'";
            const auto t = GameProbe::labelText(*o);
            return t ? quoted(*t) : "no label on '" + name + "'";
        };
        return s;
    }
    if (what == "active" || what == "inactive" || what == "missing") {
        const std::string name = w.next("object name");
        s.label = name;
        s.kind = Kind::Presence;
        // `inactive Foo` stores `inactive` as its single choice, which compile() compares with the
        // object's actual state. The reader ignores which of the three words was written.
        s.choices = {what};
        s.text = [name](ScenarioContext& c) -> std::string {
            platform::GameObject* o = c.probe.object(name);
            if (!o) return "missing";
            return o->activeInHierarchy() ? "active" : "inactive";
        };
        return s;
    }
    if (what == "pressable") {
        const std::string name = w.next("object name");
        s.label = name;
        s.kind = Kind::Pressable;
        s.text = [name](ScenarioContext& c) -> std::string {
            // The checks run in order of what stops a press first, so the found text names the
            // first obstacle; a disabled button on a hidden screen reads `inactive`, not `not
            // interactable`.
            platform::GameObject* o = c.probe.object(name);
            if (!o) return "missing";
            if (!o->activeInHierarchy()) return "inactive";
            auto* b = o->getComponent<platform::Button>();
            if (!b) return "not a button";
            return b->isInteractable() ? "pressable" : "not interactable";
        };
        return s;
    }
    if (what == "setting") {
        const std::string key = w.next("setting key");
        s.label = "setting " + key;
        s.kind = Kind::Setting;
        // The word `missing` stands for an absent key, and settingTest recognises absence by that
        // exact word, so the two must change together.
        s.text = [key](ScenarioContext&) { return GameProbe::setting(key).value_or("missing"); };
        return s;
    }
    if (what == "file") {
        const std::string name = checkedFileName(w.next("file name"));
        s.label = "file " + name;
        s.kind = Kind::File;
        s.text = [name](ScenarioContext&) -> std::string {
            // With an error_code, exists() reports a failed lookup as false instead of throwing,
            // so such a path reads as missing. A directory counts as existing.
            std::error_code ec;
            const bool there =
                std::filesystem::exists(std::filesystem::path(platform::DataFolder::path()) / name, ec);
            return there ? "exists" : "missing";
        };
        return s;
    }
    if (what == "distance") {
        auto place = readPlace(w);
        Subject d = numberSubject("distance", [place](ScenarioContext& c) {
            const auto p = place(c);
            // A real distance is never negative, so -1 marks a place that does not exist.
            if (!p) return -1.0;
            const glm::vec3 car = c.probe.car().transform().position();
            // Height is left out: a truck at x 3, z 4 is 5 away from a place at x 0, z 0, however
            // far above it stands.
            return static_cast<double>(glm::distance(glm::vec2(car.x, car.z), glm::vec2(p->x, p->z)));
        });
        return d;
    }
    if (what == "gold")
        return numberSubject(what,
                             [](ScenarioContext& c) { return static_cast<double>(c.probe.data().userCash); });
    if (what == "fuel")
        return numberSubject(what, [](ScenarioContext&) { return static_cast<double>(PlayerData::Fuel()); });
    if (what == "durability")
        return numberSubject(what,
                             [](ScenarioContext&) { return static_cast<double>(PlayerData::Durability()); });
    if (what == "speed")
        return numberSubject(what,
                             [](ScenarioContext& c) { return static_cast<double>(c.probe.car().speed); });
    if (what == "height")
        return numberSubject(what, [](ScenarioContext& c) {
            const glm::vec3 p = c.probe.car().transform().position();
            const MapLayout& map = GameContent::of(c.engine()).map();
            // Tested before groundHeight so that the ground is looked up only for points the
            // terrain contains.
            if (!map.terrain().contains(p.x, p.z)) return kOffTheMap;
            return static_cast<double>(p.y - map.groundHeight(p.x, p.z));
        });
    if (what == "crashes")
        return numberSubject(
            what, [](ScenarioContext& c) { return static_cast<double>(c.probe.game().crashCounter); });
    if (what == "logs")
        return numberSubject(
            what, [](ScenarioContext& c) { return static_cast<double>(c.probe.game().loggedCount()); });
    if (what == "timer")
        return numberSubject(what,
                             [](ScenarioContext& c) { return static_cast<double>(c.probe.game().timer); });
    if (what == "time-scale")
        return numberSubject(
            what, [](ScenarioContext& c) { return static_cast<double>(c.engine().time().timeScale); });
    if (what == "camera-view")
        return numberSubject(what, [](ScenarioContext& c) {
            // Parts, camera and rig may each be absent, and each gap gives -1. A rig with focus
            // reads 0; otherwise views count from 1, so currentView 2 reads as 3.
            const GameSceneParts* parts = GameScene::parts(c.engine());
            const auto* rig = parts && parts->gameCamera
                                  ? parts->gameCamera->gameObject().getComponent<platform::VehicleCameraRig>()
                                  : nullptr;
            if (!rig) return -1.0;
            return rig->hasFocus() ? 0.0 : static_cast<double>(rig->currentView + 1);
        });
    // The stored index starts at 0; adding 1 matches the numbers `level` takes, so a stored 4
    // reads as 5.
    if (what == "current-level")
        return numberSubject(
            what, [](ScenarioContext& c) { return static_cast<double>(c.probe.data().currentLevel + 1); });
    throw ScenarioSyntaxError("unknown subject '" + what + "'");
}

// Reader and label are copied because the Subject is local to compile() and gone before the
// condition runs. On a closed level, `level 2 Open` gives expected `level 2 Open` and found `level
// 2 Close`.
ScenarioCondition equalsWord(const Subject& s, const std::string& want) {
    Reader text = s.text;
    std::string label = s.label;
    return [text, label, want](ScenarioContext& c) {
        const std::string got = text(c);
        return ScenarioOutcome{got == want, label + " " + want, label + " " + got};
    };
}

ScenarioCondition settingTest(const Subject& s, ScenarioWords& w) {
    Reader text = s.text;
    const std::string label = s.label;
    // `exists` and `missing` are tried before a value is read, so a stored value spelled that way
    // needs a sign: `= exists` compares the text.
    if (w.take("exists"))
        return [text, label](ScenarioContext& c) {
            const std::string got = text(c);
            return ScenarioOutcome{got != "missing", label + " to exist", label + " missing"};
        };
    if (w.take("missing"))
        return [text, label](ScenarioContext& c) {
            const std::string got = text(c);
            return ScenarioOutcome{got == "missing", label + " missing", label + " = " + got};
        };
    const bool different = w.take("!=");
    // The sign is optional and at most one is consumed: `setting K 5` and `setting K = 5` mean the
    // same.
    if (!different) w.take("=") || w.take("==");
    // The operator is only peeked at, because NumberTest::read takes it from the words itself.
    for (const char* op : {"<", "<=", ">", ">="})
        if (w.peek() == std::string(op)) {
            const NumberTest t = NumberTest::read(w, "setting value");
            return [text, label, t](ScenarioContext& c) {
                const std::string got = text(c);
                const auto v = ScenarioWords::toNumber(got);
                // A stored value that does not read as a number fails the ordering test whatever
                // the bound.
                return ScenarioOutcome{v && t.holds(*v), label + " " + t.describe(), label + " " + got};
            };
        }
    const std::string want = w.next("setting value");
    const auto wantNumber = ScenarioWords::toNumber(want);
    return [text, label, want, wantNumber, different](ScenarioContext& c) {
        const std::string got = text(c);
        const auto gotNumber = ScenarioWords::toNumber(got);
        bool same = got == want;
        // When both sides are numbers this result replaces the text comparison, so two spellings
        // of one value can match.
        if (wantNumber && gotNumber) same = NumberTest{"=", *wantNumber}.holds(*gotNumber);
        // An absent key fails `!=` as well as `=`. For `!= 5` with 7 stored, same is false and
        // different is true, so the check passes; without the key it fails although the texts
        // differ.
        const bool ok = got != "missing" && same != different;
        return ScenarioOutcome{ok, label + (different ? " != " : " = ") + want, label + " = " + got};
    };
}

}  // namespace

ScenarioCondition ScenarioConditions::compile(ScenarioWords& w) {
    // The rest of the line is compiled by recursion, and that inner call already checks for the
    // line's end. Only the verdict flips; the found text stays as it was.
    if (w.take("not")) {
        ScenarioCondition inner = compile(w);
        return [inner](ScenarioContext& c) {
            ScenarioOutcome o = inner(c);
            return ScenarioOutcome{!o.ok, "not " + o.expected, o.found};
        };
    }
    const Subject s = readSubject(w);
    ScenarioCondition cond;
    switch (s.kind) {
        case Kind::Number: {
            const NumberTest t = NumberTest::read(w, s.label + " value");
            Number n = s.number;
            const std::string label = s.label;
            cond = [n, t, label](ScenarioContext& c) {
                // Read once for both verdict and message, so a failure shows the very value that
                // was tested.
                const double v = n(c);
                return ScenarioOutcome{t.holds(v), label + " " + t.describe(),
                                       label + " " + ScenarioWords::format(v)};
            };
            break;
        }
        case Kind::Word:
            // The expected word is matched against the choices at load, so a misspelt state is
            // reported before the condition ever runs.
            cond = equalsWord(s, w.oneOf(s.label, s.choices));
            break;
        case Kind::Text: {
            // Without `contains` the whole text must match: for a label showing `Cash 50`,
            // `contains Cash` holds and plain `Cash` does not.
            const bool contains = w.take("contains");
            const std::string want = w.next("the text to compare with");
            Reader text = s.text;
            const std::string label = s.label;
            const std::string q = quoted(want);
            cond = [text, label, want, q, contains](ScenarioContext& c) {
                const std::string got = text(c);
                // Labels come back quoted; a target name does not.
                const bool ok = contains ? got.find(want) != std::string::npos : (got == q || got == want);
                return ScenarioOutcome{ok, label + (contains ? " containing " : " ") + q, label + " " + got};
            };
            break;
        }
        case Kind::Presence:
            cond = equalsWord(s, s.choices.front());
            break;
        case Kind::Pressable:
            cond = equalsWord(s, "pressable");
            break;
        case Kind::Setting:
            cond = settingTest(s, w);
            break;
        case Kind::File:
            cond = equalsWord(s, w.oneOf("exists or missing", {"exists", "missing"}));
            break;
    }
    // Every kind has taken its own words by now, so anything left over does not belong to the
    // line.
    w.end();
    return cond;
}

// `position` and `buttons` are handled here and not in readSubject, so they can be printed but not
// tested by compile().
ScenarioConditions::Reader ScenarioConditions::compileReader(ScenarioWords& w) {
    if (w.take("position")) {
        w.end();
        return [](ScenarioContext& c) {
            const platform::Transform& t = c.probe.car().transform();
            const glm::vec3 p = t.position();
            const glm::vec3 e = t.eulerAngles();
            return "position " + ScenarioWords::format(p.x) + " " + ScenarioWords::format(p.y) + " " +
                   ScenarioWords::format(p.z) + " yaw " + ScenarioWords::format(e.y) + " pitch " +
                   ScenarioWords::format(e.x) + " roll " + ScenarioWords::format(e.z);
        };
    }
    if (w.take("buttons")) {
        w.end();
        return [](ScenarioContext& c) {
            // The set sorts the names and merges equal ones, so two buttons with the same name
            // under one root are listed once.
            std::set<std::string> names;
            // Each as SCREEN/NAME, the screen being the root object it sits under.
            for (platform::Button* b : c.engine().scene().findComponents<platform::Button>(true)) {
                // Climbs to the topmost parent; a button that is itself a root is listed as
                // NAME/NAME.
                const platform::Transform* t = &b->transform();
                while (t->parent()) t = t->parent();
                names.insert(t->gameObject().name + "/" + b->gameObject().name);
            }
            std::string list = "buttons";
            for (const std::string& n : names) list.append(" ").append(n);
            return list;
        };
    }
    const Subject s = readSubject(w);
    w.end();
    Reader text = s.text;
    const std::string label = s.label;
    // Prints the actual value after the label, so `print active Foo` on a hidden object gives `Foo
    // inactive`.
    return [text, label](ScenarioContext& c) { return label + " " + text(c); };
}

}  // namespace loghaul::content
