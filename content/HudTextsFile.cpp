/*
 * Reads the HUD's lines from JSON into HudTexts and accepts only the exact set of keys it knows.
 * parse goes group by group: it fetches the object, reads each line it needs, then rejects keys
 * nobody asked for. The first problem ends it with an exception, so a caller of parse or load gets
 * a full set of texts or none. loadShipped turns such a failure into a log entry and empty texts.
 */
#include "content/HudTextsFile.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/data/LevelCatalogueFile.h"
#include "platform/core/Log.h"

namespace loghaul::content {

namespace {

using nlohmann::json;

// Being noreturn, it lets the checks below go straight on to use the value. A message reads like
// "hud.json: objective.logs: missing".
[[noreturn]] void fail(std::string_view source, const std::string& what) {
    throw HudTextsError(std::string(source) + ": " + what);
}

// The result refers into root, so root must outlive it. Checking before at() makes the error name
// the source and the group.
const json& group(const json& root, const char* name, std::string_view source) {
    if (!root.contains(name)) fail(source, std::string(name) + ": missing");
    const json& g = root.at(name);
    if (!g.is_object()) fail(source, std::string(name) + ": must be an object");
    return g;
}

// Only the type is checked: a number is refused, while an empty string passes. The group's name
// serves the message alone.
std::string line(const json& g, const std::string& groupName, const std::string& key,
                 std::string_view source) {
    if (!g.contains(key)) fail(source, groupName + "." + key + ": missing");
    const json& v = g.at(key);
    if (!v.is_string()) fail(source, groupName + "." + key + ": must be a string");
    return v.get<std::string>();
}

// Within a group this runs after the lines are read, so "chekpoint" in place of "checkpoint" is
// reported as the missing key, not as the unknown one.
void noOtherKeys(const json& g, const std::string& groupName, const std::set<std::string>& known,
                 std::string_view source) {
    for (const auto& item : g.items())
        if (!known.count(item.key())) fail(source, groupName + "." + item.key() + ": unknown key");
}

}  // namespace

HudTexts HudTextsFile::parse(std::string_view text, std::string_view source) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        fail(source, std::string("not valid JSON (") + e.what() + ")");
    }
    // Valid JSON may also be an array or a bare value, such as [] or 5, and that is stopped here.
    if (!root.is_object()) fail(source, "must be an object");
    // At the top level the unknown keys are checked first, so a misspelled group is reported under
    // its wrong name.
    noOtherKeys(root, "hud", {"objective", "loseCause", "ghost", "replay"}, source);

    HudTexts t;
    const json& objective = group(root, "objective", source);
    // Each key is paired with the field it fills. The same table yields the allowed keys, so a new
    // row makes its key both required and accepted.
    const std::vector<std::pair<const char*, std::string*>> lines = {{"checkpoint", &t.checkpoint},
                                                                     {"toFinish", &t.toFinish},
                                                                     {"deliverToFinish", &t.deliverToFinish},
                                                                     {"logs", &t.logs},
                                                                     {"freeride", &t.freeride}};
    std::set<std::string> known;
    for (const auto& [key, field] : lines) {
        *field = line(objective, "objective", key, source);
        known.insert(key);
    }
    noOtherKeys(objective, "objective", known, source);

    const json& causes = group(root, "loseCause", source);
    // Without the clearing, the objective's keys would be accepted among the lose causes.
    known.clear();
    // Driven by kLoseCauses, so a cause added to that list needs a line in the file under its
    // loseCauseName.
    for (LoseCause c : kLoseCauses) {
        t.loseCauses[c] = line(causes, "loseCause", loseCauseName(c), source);
        known.insert(loseCauseName(c));
    }
    noOtherKeys(causes, "loseCause", known, source);

    const json& ghost = group(root, "ghost", source);
    t.ghostAhead = line(ghost, "ghost", "ahead", source);
    t.ghostBehind = line(ghost, "ghost", "behind", source);
    // These two keys are written out by hand, so the set must match the two reads above it.
    noOtherKeys(ghost, "ghost", {"ahead", "behind"}, source);

    const json& replay = group(root, "replay", source);
    HudTexts::Replay& r = t.replay;
    const std::vector<std::pair<const char*, std::string*>> replayLines = {{"open", &r.open},
                                                                           {"title", &r.title},
                                                                           {"empty", &r.empty},
                                                                           {"back", &r.back},
                                                                           {"watch", &r.watch},
                                                                           {"runLevel", &r.runLevel},
                                                                           {"runFreeride", &r.runFreeride},
                                                                           {"win", &r.win},
                                                                           {"lose", &r.lose},
                                                                           {"end", &r.end},
                                                                           {"best", &r.best},
                                                                           {"playing", &r.playing},
                                                                           {"paused", &r.paused},
                                                                           {"chaseCamera", &r.chaseCamera},
                                                                           {"freeCamera", &r.freeCamera},
                                                                           {"over", &r.over},
                                                                           {"overDiffers", &r.overDiffers},
                                                                           {"stopped", &r.stopped}};
    // Emptied again, so that no cause name passes as a replay key.
    known.clear();
    for (const auto& [key, field] : replayLines) {
        *field = line(replay, "replay", key, source);
        known.insert(key);
    }
    noOtherKeys(replay, "replay", known, source);
    return t;
}

HudTexts HudTextsFile::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw HudTextsError(file.string() + ": cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary strings live until parse returns, and HudTexts holds its own copies, so no
    // view is left dangling.
    return parse(text.str(), file.string());
}

HudTexts HudTextsFile::loadShipped() {
    // Catches std::exception, not just HudTextsError, so standard errors from finding or reading
    // the file also end in the log.
    try {
        return load(LevelCatalogueFile::defaultDirectory() / "hud.json");
    } catch (const std::exception& e) {
        platform::Log::error(std::string("The HUD's texts could not be read; its lines stay empty: ") +
                             e.what());
        return {};
    }
}

}  // namespace loghaul::content
