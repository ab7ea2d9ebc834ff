/*
 * Stores typed key-value settings in memory and mirrors them in one JSON file. The constructor
 * loads the file, and a file that fails any check is moved aside and the settings start empty.
 * Setters and deletions change the map and go through changed(), which saves at once or, inside
 * batch(), leaves one save for the end. save() writes the whole map each time and remembers in
 * lastWriteOk_ whether that worked, so that a later call can try again. Nothing here locks, so
 * callers of one object must take turns.
 */
#include "platform/storage/Settings.h"

#include <bit>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SaveProblems.h"
#include "platform/storage/KeptAside.h"

namespace platform {
namespace {

using nlohmann::json;

constexpr const char* kFormat = "loghaul-settings";
constexpr int kVersion = 1;

std::unique_ptr<Settings>& sharedSlot() {
    static std::unique_ptr<Settings> s;
    return s;
}

// JSON has no NaN or infinity, so those are written as strings.
json floatToJson(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    // A double holds every float exactly, so casting back on load gives the same value.
    return static_cast<double>(f);
}

bool floatFromJson(const json& j, float& out) {
    // Whole numbers are accepted too, so a hand-edited {"float": 2} loads as 2.0.
    if (j.is_number()) {
        out = static_cast<float>(j.get<double>());
        return true;
    }
    if (!j.is_string()) return false;
    const auto& s = j.get_ref<const std::string&>();
    if (s == "nan")
        out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "inf")
        out = std::numeric_limits<float>::infinity();
    else if (s == "-inf")
        out = -std::numeric_limits<float>::infinity();
    else
        return false;
    return true;
}

bool intFromJson(const json& j, int& out) {
    if (!j.is_number_integer()) return false;
    // Unsigned values are checked on their own, because one above the int64 range would wrap if
    // read as signed. 2147483648 is refused here, one past the largest int. A number with a
    // fraction part, even 1.0, was already refused above.
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(u);
        return true;
    }
    auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

// dump() in its default strict mode throws type_error on invalid UTF-8, so a trial dump serves as
// the check.
bool isValidUtf8(const std::string& s) {
    try {
        (void)json(s).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

}  // namespace

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

Settings& Settings::shared() {
    auto& slot = sharedSlot();
    // The folder is fixed when the object is made. A later DataFolder::setOverride() does not move
    // it until closeShared() is called and shared() builds a new one.
    if (!slot) slot = std::make_unique<Settings>(std::filesystem::path(DataFolder::path()) / kFileName);
    return *slot;
}

// References handed out by shared() dangle after this.
void Settings::closeShared() {
    sharedSlot().reset();
}

void Settings::load() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;  // a first start
    std::string error;
    auto bytes = readFile(file_, &error);
    if (!bytes) {
        keepDamagedFileAside("it cannot be read: " + error);
        return;
    }
    // Without exceptions a syntax error gives a discarded value, tested on the next line.
    json root = json::parse(bytes->begin(), bytes->end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return keepDamagedFileAside("it is not valid JSON");
    // A root that is not an object, such as an array, yields end() for each name and so fails the
    // checks below.
    auto field = [&](const char* name) { return root.is_object() ? root.find(name) : root.end(); };
    auto format = field("format");
    auto version = field("version");
    // The end() tests come first in each pair, since an end iterator must not be dereferenced.
    if (format == root.end() || *format != kFormat || version == root.end() || !version->is_number_integer())
        return keepDamagedFileAside("it is not a settings file");
    if (*version != kVersion) return keepDamagedFileAside("its version " + version->dump() + " is unknown");
    auto it = field("values");
    if (it == root.end() || !it->is_object()) return keepDamagedFileAside("it holds no values");

    // Filled apart from values_ and moved over at the end, so one malformed entry never leaves
    // half of a file loaded.
    std::map<std::string, Value> loaded;
    for (const auto& [key, entry] : it->items()) {
        // Each entry holds exactly one member, named for its type: {"int": 5}. An entry with two
        // members is malformed.
        bool ok = entry.is_object() && entry.size() == 1;
        if (ok && entry.contains("int")) {
            int v = 0;
            ok = intFromJson(entry["int"], v);
            loaded[key] = v;
        } else if (ok && entry.contains("float")) {
            float v = 0;
            ok = floatFromJson(entry["float"], v);
            loaded[key] = v;
        } else if (ok && entry.contains("string") && entry["string"].is_string()) {
            loaded[key] = entry["string"].get<std::string>();
        } else {
            ok = false;
        }
        if (!ok) return keepDamagedFileAside("the value of \"" + key + "\" is malformed");
    }
    values_ = std::move(loaded);
}

// Leaves the object usable but empty, whichever check failed. When the move works, no settings
// file exists until the next change saves one.
void Settings::keepDamagedFileAside(const std::string& reason) {
    values_.clear();
    foundDamaged_ = true;
    std::string error;
    const std::filesystem::path aside = KeptAside::keep(file_, "settings", &error);
    // An empty path means the rename failed and the file is still in place, so the log line
    // differs.
    if (aside.empty()) {
        Log::error("Stored settings " + file_.string() + " are damaged (" + reason +
                   ") and could not be kept aside (" + error +
                   "); starting with empty settings, the next change replaces the file");
        return;
    }
    Log::warning("Stored settings " + file_.string() + " are damaged (" + reason + "); kept as " +
                 aside.string() + ", starting with empty settings");
}

bool Settings::has(const std::string& key) const {
    return values_.count(key) != 0;
}

int Settings::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // get_if gives null for another type, so a value stored as a float and asked for as an int
    // yields the fallback. Nothing is converted.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float Settings::getFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : fallback;
}

void Settings::set(const std::string& key, Value value) {
    if (!isValidUtf8(key))
        Log::warning("Stored-setting key \"" + key + "\" is not valid UTF-8; it is stored with U+FFFD in it");
    auto it = values_.find(key);
    // The type counts as well as the value: setting int 1 over float 1.0 is a change and gets
    // written.
    bool same = it != values_.end() && it->second.index() == value.index();
    // Floats compare by their bits: NaN equals itself here and -0 differs from 0.
    if (same && std::holds_alternative<float>(value))
        same = std::bit_cast<std::uint32_t>(std::get<float>(value)) ==
               std::bit_cast<std::uint32_t>(std::get<float>(it->second));
    else if (same)
        same = it->second == value;
    // An unchanged value skips the write only if the file is up to date. After a failed write,
    // setting the same value again is a retry.
    if (same && lastWriteOk_) return;
    values_[key] = std::move(value);
    changed();
}

void Settings::changed() {
    if (batchDepth_ > 0)
        batchChanged_ = true;
    else
        save();
}

// Runs `changes` and writes once at the end, however many settings it touched. Batches nest: the
// outermost one does the write.
bool Settings::batch(const std::function<void()>& changes) {
    // Raised before the call, so that each changed() inside sees a batch and only marks it.
    ++batchDepth_;
    try {
        changes();
    } catch (...) {
        // The changes made before the throw are kept, and written like the others.
        if (--batchDepth_ == 0 && std::exchange(batchChanged_, false)) save();
        throw;
    }
    // An inner batch goes from depth 2 to 1 and returns before the exchange, so the mark stays for
    // the outer one. The result is then that of the last write, not of these changes. The same
    // holds for a batch that changed nothing.
    if (--batchDepth_ > 0 || !std::exchange(batchChanged_, false)) return lastWriteOk_;
    return save();
}

void Settings::setInt(const std::string& key, int value) {
    set(key, value);
}

void Settings::setFloat(const std::string& key, float value) {
    set(key, value);
}

void Settings::setString(const std::string& key, const std::string& value) {
    if (!isValidUtf8(value))
        Log::warning("Stored setting \"" + key +
                     "\" is not valid UTF-8; its invalid bytes are stored as U+FFFD");
    set(key, value);
}

void Settings::deleteKey(const std::string& key) {
    // Deleting a missing key writes nothing, unless the last write failed and the file still needs
    // one.
    if (values_.erase(key) == 0 && lastWriteOk_) return;
    changed();
}

void Settings::deleteAll() {
    // Writes even when the map was already empty.
    values_.clear();
    changed();
}

std::vector<std::string> Settings::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    // The keys come out in the map's sorted order.
    for (const auto& [key, value] : values_) out.push_back(key);
    return out;
}

bool Settings::save() {
    json values = json::object();
    // Each value is wrapped in its type's name, because JSON alone would not tell load() whether a
    // plain 1 was an int or a float.
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value))
            values[key] = {{"int", *i}};
        else if (const float* f = std::get_if<float>(&value))
            values[key] = {{"float", floatToJson(*f)}};
        else
            values[key] = {{"string", std::get<std::string>(value)}};
    }
    json root = {{"format", kFormat}, {"version", kVersion}, {"values", std::move(values)}};
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default would throw and
    // no setting at all would be saved.
    std::string text = root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    std::string error;
    int code = 0;
    // Kept for set(), deleteKey() and batch(), which use it to decide on a retry or to report the
    // outcome.
    lastWriteOk_ = writeFileAtomically(file_, text, &error, &code);
    if (lastWriteOk_) {
        // Successes are reported too, since SaveProblems needs them to see that a failing file has
        // recovered.
        SaveProblems::succeeded(file_);
    } else {
        Log::error("Cannot write the stored settings: " + error);
        SaveProblems::failed(file_, code);
    }
    return lastWriteOk_;
}

}  // namespace platform
