/*
 * Fills a TruckTuning from JSON text by tying key names to the addresses of its float fields.
 * parse checks the root and the permitted group names, then gives readGroup one table of names and
 * pointers per group. readGroup walks the keys found in the file and writes through the matching
 * pointer, so a key left out never touches its field and the default stands.
 */
#include "content/data/TruckTuning.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace loghaul::content {

namespace {

using nlohmann::json;

[[noreturn]] void fail(std::string_view source, const std::string& what) {
    throw TruckTuningError(std::string(source) + ": " + what);
}

// The pointers in `fields` must stay valid during the call. A group missing from the file is
// simply skipped.
void readGroup(const json& root, const char* group, const std::map<std::string, float*>& fields,
               std::string_view source) {
    if (!root.contains(group)) return;
    const json& g = root.at(group);
    if (!g.is_object()) fail(source, std::string(group) + ": must be an object");
    for (const auto& [key, value] : g.items()) {
        auto it = fields.find(key);
        if (it == fields.end()) fail(source, std::string(group) + "." + key + ": unknown key");
        if (!value.is_number()) fail(source, std::string(group) + "." + key + ": must be a number");
        const double v = value.get<double>();
        // The ceiling keeps the value well inside float's range before it is narrowed: 8000
        // passes, while 0, -1 and 2e7 are refused.
        if (!(v > 0) || v > 1e7) fail(source, std::string(group) + "." + key + ": must be a positive number");
        *it->second = static_cast<float>(v);
    }
}

}  // namespace

TruckTuning TruckTuning::parse(std::string_view text, std::string_view source) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        fail(source, std::string("not valid JSON (") + e.what() + ")");
    }
    if (!root.is_object()) fail(source, "must be an object");
    // Unknown groups are refused here because readGroup looks only for the name it is given.
    for (const auto& [key, value] : root.items())
        if (key != "truck" && key != "trailer" && key != "crane" && key != "engineSound")
            fail(source, key + ": unknown key");
    // The tables below point into this object, so each accepted value lands in it directly.
    TruckTuning t;
    readGroup(root, "truck",
              {{"mass", &t.mass},
               {"engineTorque", &t.engineTorque},
               {"brakeTorque", &t.brakeTorque},
               {"maxSpeed", &t.maxSpeed},
               {"maxReverseSpeed", &t.maxReverseSpeed},
               {"engineStartDelay", &t.engineStartDelay},
               {"suspensionStiffness", &t.suspensionStiffness},
               {"tyreFriction", &t.tyreFriction}},
              source);
    // "mass" is also a key of the truck group; separate tables keep the two apart.
    readGroup(root, "trailer", {{"mass", &t.trailerMass}}, source);
    readGroup(root, "crane", {{"sensitivity", &t.craneSensitivity}}, source);
    readGroup(root, "engineSound",
              {{"maxPitch", &t.engineMaxPitch},
               {"throttlePitch", &t.engineThrottlePitch},
               {"idleVolume", &t.engineIdleVolume},
               {"fullVolume", &t.engineFullVolume},
               {"response", &t.engineSoundResponse}},
              source);
    return t;
}

TruckTuning TruckTuning::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw TruckTuningError(file.string() + ": cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string());
}

}  // namespace loghaul::content
