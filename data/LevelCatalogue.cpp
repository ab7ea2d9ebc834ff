/*
 * Turns catalogue JSON into LevelSettings and TutorialTexts, and refuses text that does not match
 * the expected shape. The text becomes a json tree, a Fields object wraps each JSON object in it,
 * and the parse functions pull values out by key into the result. Fields remembers which keys were
 * read, so done() has to come after the last read of an object. The built-in variants send the
 * embedded texts through the same parsers on first use and then hand out copies of the kept
 * result.
 */
#include "data/LevelCatalogue.h"

#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "data/EmbeddedCatalogue.h"

namespace loghaul {

namespace {

using nlohmann::json;

// Joins the parts with colons and leaves out an empty `where`, for example: levels.json: level 3:
// field "bonus" must be an integer.
[[noreturn]] void fail(std::string_view source, const std::string& where, const std::string& what) {
    std::string msg(source);
    if (!where.empty()) msg += ": " + where;
    throw LevelCatalogueError(msg + ": " + what);
}

json parse(std::string_view text, std::string_view source) {
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // Rethrown as LevelCatalogueError, so callers handle malformed JSON and wrong fields
        // alike.
        fail(source, "", std::string("not valid JSON (") + e.what() + ")");
    }
}

// Reads the fields of one JSON object, checking each one's type, and rejects keys nobody read.
class Fields {
  public:
    Fields(const json& object, std::string_view source, std::string where)
        : object_(object), source_(source), where_(std::move(where)) {
        if (!object_.is_object()) fail(source_, where_, "must be an object");
    }

    bool boolean(const char* key) {
        const json& v = take(key);
        if (!v.is_boolean()) wrong(key, "true or false");
        return v.get<bool>();
    }

    std::int32_t integer(const char* key) {
        const json& v = take(key);
        return toInt(v, key);
    }

    std::string string(const char* key) {
        const json& v = take(key);
        if (!v.is_string()) wrong(key, "a string");
        return v.get<std::string>();
    }

    // An empty array is accepted and gives an empty vector. A bad element is reported under the
    // array's key, without its position.
    std::vector<std::int32_t> integers(const char* key) {
        const json& v = take(key);
        if (!v.is_array()) wrong(key, "an array of integers");
        std::vector<std::int32_t> out;
        for (const json& e : v) out.push_back(toInt(e, key));
        return out;
    }

    std::vector<std::string> strings(const char* key) {
        const json& v = take(key);
        if (!v.is_array()) wrong(key, "an array of strings");
        std::vector<std::string> out;
        for (const json& e : v) {
            if (!e.is_string()) wrong(key, "an array of strings");
            out.push_back(e.get<std::string>());
        }
        return out;
    }

    // One of `names`, or its index as an integer.
    int choice(const char* key, std::initializer_list<const char*> names) {
        // With "Close", "Open", "Clear", the string "Open" and the number 1 both give 1, while 3
        // is refused. Callers cast the result to an enum, so the names must stand in the order of
        // its values.
        const json& v = take(key);
        std::string expected;
        int index = 0;
        for (const char* n : names) {
            if (v.is_string() && v.get<std::string>() == n) return index;
            expected += (index ? ", \"" : "\"") + std::string(n) + "\"";
            ++index;
        }
        if (v.is_number_integer()) {
            const auto i = v.get<std::int64_t>();
            if (i >= 0 && i < index) return static_cast<int>(i);
        }
        wrong(key, "one of " + expected);
    }

    const json& array(const char* key) {
        const json& v = take(key);
        if (!v.is_array()) wrong(key, "an array");
        return v;
    }

    // Does not mark the key as read: an optional field that is present must still be read, or
    // done() rejects it.
    bool has(const char* key) const { return object_.contains(key); }

    // Stops at the first key that was never taken, so one error names one unknown field.
    void done() const {
        for (auto it = object_.begin(); it != object_.end(); ++it)
            if (!read_.count(it.key())) fail(source_, where_, "unknown field \"" + it.key() + "\"");
    }

  private:
    // Every typed read goes through here, which makes a missing field an error and records the key
    // for done(). The reference returned points into the wrapped object.
    const json& take(const char* key) {
        const auto it = object_.find(key);
        if (it == object_.end()) fail(source_, where_, std::string("missing field \"") + key + "\"");
        read_.insert(key);
        return *it;
    }

    std::int32_t toInt(const json& v, const char* key) const {
        // A number written as 3.0 counts as floating point in the JSON library and is refused.
        if (!v.is_number_integer()) wrong(key, "an integer");
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
            wrong(key, "a 32-bit integer");
        return static_cast<std::int32_t>(i);
    }

    [[noreturn]] void wrong(const char* key, const std::string& expected) const {
        fail(source_, where_, std::string("field \"") + key + "\" must be " + expected);
    }

    // Not a copy: the json tree must outlive this object.
    const json& object_;
    std::string_view source_;
    std::string where_;
    std::set<std::string> read_;
};

}  // namespace

std::vector<LevelSettings> LevelCatalogue::parseLevels(std::string_view text, std::string_view source) {
    const json root = parse(text, source);
    Fields top(root, source, "");
    // Refers into `root`, which therefore stays alive until the loop ends.
    const json& list = top.array("levels");
    top.done();
    if (list.empty()) fail(source, "", "\"levels\" holds no level; the career needs at least one");
    std::vector<LevelSettings> levels;
    for (size_t k = 0; k < list.size(); ++k) {
        // Levels count from 1 in messages, so list[0] is "level 1".
        Fields f(list[k], source, "level " + std::to_string(k + 1));
        LevelSettings l;
        l.state = static_cast<LevelState>(f.choice("state", {"Close", "Open", "Clear"}));
        l.night = f.boolean("night");
        l.enableCrashes = f.boolean("enableCrashes");
        l.crashCount = f.integer("crashCount");
        l.loadLogs = f.boolean("loadLogs");
        l.logsCount = f.integer("logsCount");
        l.enableCargo = f.boolean("enableCargo");
        l.cargoType = static_cast<CargoType>(f.choice("cargoType", {"LOGS", "BARRELS"}));
        l.startPointNum = f.integer("startPointNum");
        l.finishPointNum = f.integer("finishPointNum");
        l.bonus = f.integer("bonus");
        l.timeLimit = f.integer("timeLimit");
        l.checkPoints = f.integers("checkPoints");
        l.tutorial = f.string("tutorial");
        // Read only to check its type and mark it as known to done(); the value is dropped.
        if (f.has("title")) f.string("title");
        f.done();
        levels.push_back(std::move(l));
    }
    return levels;
}

TutorialTexts LevelCatalogue::parseTutorials(std::string_view text, std::string_view source) {
    const json root = parse(text, source);
    Fields f(root, source, "");
    TutorialTexts t;
    t.gameTutorialMessages = f.strings("gameTutorialMessages");
    t.freerideTutorialMessages = f.strings("freerideTutorialMessages");
    f.done();
    // The tutorial panel shows the first page at once; an empty list has none to show.
    if (t.gameTutorialMessages.empty()) fail(source, "", "\"gameTutorialMessages\" needs at least one page");
    if (t.freerideTutorialMessages.empty())
        fail(source, "", "\"freerideTutorialMessages\" needs at least one page");
    return t;
}

std::vector<LevelSettings> LevelCatalogue::builtInLevels() {
    // Parsed on the first call. If that throws, the static stays uninitialised and the next call
    // parses again.
    static const std::vector<LevelSettings> levels =
        parseLevels(embedded::levelsJson(), "built-in levels.json");
    return levels;
}

TutorialTexts LevelCatalogue::builtInTutorials() {
    static const TutorialTexts texts = parseTutorials(embedded::tutorialsJson(), "built-in tutorials.json");
    return texts;
}

}  // namespace loghaul
