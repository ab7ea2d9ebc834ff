/*
 * Turns the JSON text of the outreach settings into an OutreachConfig, starting from the struct's
 * defaults and overwriting only what the text gives. parse checks the root and its permitted
 * section names, then opens a Section for each object, reads the known keys through it and calls
 * finish to refuse the rest. A broken rule leaves through fail as an exception, so the caller gets
 * a complete config or none.
 */
#include "content/data/OutreachConfig.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace loghaul::content {

namespace {

using nlohmann::json;

// The message reads source, place, complaint, as in "outreach.json: ads.sdkKey: must be a string";
// an empty `where` drops the middle part.
[[noreturn]] void fail(std::string_view source, const std::string& where, const std::string& what) {
    std::string msg(source);
    if (!where.empty()) msg += ": " + where;
    throw OutreachConfigError(msg + ": " + what);
}

// Reads the optional fields of one object and rejects keys nobody asked for.
class Section {
  public:
    // A section that is absent leaves object_ null, which turns the later reads into no-ops and
    // keeps the defaults. One that is present but null or an array is an error. object_ points
    // into `parent`, so that document must outlive the Section.
    Section(const json& parent, const char* key, std::string_view source) : source_(source), where_(key) {
        auto it = parent.find(key);
        if (it == parent.end()) return;
        if (!it->is_object()) fail(source_, where_, "must be an object");
        object_ = &*it;
    }
    // After the reads: any key left over is unknown.
    void finish() const {
        if (!object_) return;
        // Compares the keys in the file with those the reads asked for. It must therefore run
        // after the last read: a field read later, or not at all, would be reported as unknown
        // when the file sets it.
        for (auto it = object_->begin(); it != object_->end(); ++it)
            if (!read_.count(it.key())) fail(source_, where_ + "." + it.key(), "unknown key");
    }

    void boolean(const char* key, bool& out) {
        if (const json* v = take(key)) {
            if (!v->is_boolean()) wrong(key, "true or false");
            out = v->get<bool>();
        }
    }
    template <class F>
    void number(const char* key, F& out) {
        if (const json* v = take(key)) {
            // Whole numbers pass as well as decimals, so 2 and 2.0 fill a double alike.
            if (!v->is_number()) wrong(key, "a number");
            out = v->get<F>();
        }
    }
    void string(const char* key, std::string& out) {
        if (const json* v = take(key)) {
            if (!v->is_string()) wrong(key, "a string");
            out = v->get<std::string>();
        }
    }
    void accounts(const char* key, std::vector<PrivacyAccount>& out) {
        const json* v = take(key);
        if (!v) return;
        if (!v->is_array()) wrong(key, "an array of {\"prefix\", \"page\"} objects");
        // A list in the file replaces the one already in `out`, so an empty array means no
        // accounts.
        out.clear();
        for (const json& row : *v) {
            // Exactly two members with both names present rules out a third key; finish looks only
            // at the section's own keys and would not see it. The contains tests must come before
            // row["prefix"], because indexing a const object by an absent key is undefined.
            if (!row.is_object() || row.size() != 2 || !row.contains("prefix") || !row.contains("page") ||
                !row["prefix"].is_string() || !row["page"].is_string())
                wrong(key, "an array of {\"prefix\", \"page\"} objects");
            out.push_back({row["prefix"].get<std::string>(), row["page"].get<std::string>()});
        }
    }

  private:
    // Notes the key as known even when it is absent, then returns its value or null. The pointer
    // refers into the parsed document, not to a copy.
    const json* take(const char* key) {
        read_.insert(key);
        if (!object_) return nullptr;
        auto it = object_->find(key);
        return it == object_->end() ? nullptr : &*it;
    }
    [[noreturn]] void wrong(const char* key, const char* what) {
        fail(source_, where_ + "." + key, std::string("must be ") + what);
    }

    const json* object_ = nullptr;
    std::string_view source_;
    std::string where_;
    std::set<std::string, std::less<>> read_;
};

}  // namespace

OutreachConfig OutreachConfig::parse(std::string_view text, std::string_view source) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        fail(source, "", std::string("not valid JSON (") + e.what() + ")");
    }
    if (!root.is_object()) fail(source, "", "must be an object");
    // A misspelt section name has to be caught here, since Section takes a missing name for an
    // omitted section and would quietly keep the defaults.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "ads" && it.key() != "crossPromo" && it.key() != "social")
            fail(source, it.key(), "unknown key");

    // Holds the defaults until a read below replaces them.
    OutreachConfig c;
    {
        Section s(root, "ads", source);
        s.boolean("useAdSdk", c.ads.useAdSdk);
        s.boolean("isDebugAds", c.ads.isDebugAds);
        s.boolean("isNeedBanner", c.ads.isNeedBanner);
        s.string("sdkKey", c.ads.sdkKey);
        s.string("interstitialId", c.ads.interstitialId);
        s.string("rewardedId", c.ads.rewardedId);
        s.string("bannerId", c.ads.bannerId);
        s.string("bannerPosition", c.ads.bannerPosition);
        s.number("initDelaySeconds", c.ads.initDelaySeconds);
        s.number("loadDelaySeconds", c.ads.loadDelaySeconds);
        s.number("rewardedWatchSeconds", c.ads.rewardedWatchSeconds);
        s.boolean("failLoads", c.ads.failLoads);
        s.boolean("failDisplays", c.ads.failDisplays);
        s.finish();
    }
    {
        Section s(root, "crossPromo", source);
        s.string("bannerServerURL", c.crossPromo.bannerServerURL);
        s.boolean("showOnStart", c.crossPromo.showOnStart);
        s.number("delay", c.crossPromo.delay);
        s.boolean("removeThisApp", c.crossPromo.removeThisApp);
        s.finish();
    }
    {
        Section s(root, "social", source);
        s.string("storeSite", c.social.storeSite);
        s.string("facebookShareSite", c.social.facebookShareSite);
        s.string("vkShareSite", c.social.vkShareSite);
        s.string("title", c.social.title);
        s.string("description", c.social.description);
        s.accounts("accounts", c.social.accounts);
        s.finish();
    }
    return c;
}

OutreachConfig OutreachConfig::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw OutreachConfigError(file.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // The path serves as the source, so messages name the file. An empty file fails in parse as
    // invalid JSON.
    return parse(text.str(), file.string());
}

}  // namespace loghaul::content
