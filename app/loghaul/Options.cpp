/*
 * Turns the argument list into an Options through one table, in which each row pairs an option's
 * name with the function that stores its value. parseOptions() looks up each argument, applies its
 * row, and tests which options exclude or need each other only after the last one, so their order
 * on the command line does not matter. A repeated option simply overwrites its earlier value. Bad
 * input of any kind leaves as std::invalid_argument, and no half-filled Options reaches the
 * caller.
 */
#include "app/loghaul/Options.h"

#include <algorithm>
#include <stdexcept>

namespace app {
namespace {

// The whole text must be a number within min to max, both included. The range is tested while n is
// still a long, so the cast to int at the end loses nothing.
int toInt(const std::string& flag, const std::string& v, int min, int max) {
    size_t used = 0;
    long n = 0;
    try {
        n = std::stol(v, &used);
    } catch (const std::exception&) {
        // Text without a number and a number too large for long both end here; zero makes the
        // length test below refuse them with the same message.
        used = 0;
    }
    // stol accepts "12x" and reports 2 characters used of 3, hence the length test. Empty text
    // needs its own test, as used and size are then both 0.
    if (used != v.size() || v.empty() || n < min || n > max)
        throw std::invalid_argument(flag + " needs a whole number from " + std::to_string(min) + " to " +
                                    std::to_string(max) + ", not '" + v + "'");
    return static_cast<int>(n);
}

// Splits at the first x: "1920x1080" gives 1920 and 1080. In "800x600x2" the height part is
// "600x2", which toInt() refuses.
void setSize(Options& o, const std::string& v) {
    const size_t x = v.find('x');
    if (x == std::string::npos) throw std::invalid_argument("--size needs WxH, not '" + v + "'");
    o.width = toInt("--size", v.substr(0, x), 320, 16384);
    o.height = toInt("--size", v.substr(x + 1), 200, 16384);
    o.sizeGiven = true;
}

// One row per option: the parser and the usage text both read this table, so neither can miss one.
struct Flag {
    const char* name;
    const char* value;  // the value's name in the usage; null when the option takes none
    const char* help;
    // A plain function pointer, so the rows' lambdas cannot capture anything. An option that takes
    // no value is called with an empty string.
    void (*apply)(Options&, const std::string& value);
};

const Flag kFlags[] = {
    {"--headless", nullptr, "run without a window",
     [](Options& o, const std::string&) { o.headless = true; }},
    {"--screenshot", "FILE", "render a frame to a PNG file and exit",
     [](Options& o, const std::string& v) { o.screenshot = v; }},
    {"--data-dir", "DIR", "keep saves and settings in DIR",
     [](Options& o, const std::string& v) { o.dataDir = v; }},
    {"--seed", "N", "random seed",
     [](Options& o, const std::string& v) {
         // The lower bound of 0 keeps a negative number from wrapping to a large unsigned seed.
         o.seed = static_cast<unsigned>(toInt("--seed", v, 0, 2147483647));
     }},
    {"--scenario", "FILE", "run a scenario file (with --headless; with --screenshot: then the shot)",
     [](Options& o, const std::string& v) { o.scenario = v; }},
    {"--autopilot", nullptr, "let the autopilot play",
     [](Options& o, const std::string&) { o.autopilot = true; }},
    {"--level", "N", "autopilot: play career level N (screenshot: of it)",
     [](Options& o, const std::string& v) { o.level = toInt("--level", v, 1, 1000); }},
    {"--freeride", nullptr, "autopilot: play freeride (screenshot: of it)",
     [](Options& o, const std::string&) { o.freeride = true; }},
    {"--record", "FILE", "autopilot: write its play as a scenario of player input to FILE",
     [](Options& o, const std::string& v) { o.record = v; }},
    {"--record-by", "keys|pointer", "autopilot --record: play with the keys (default) or the pointer",
     [](Options& o, const std::string& v) {
         if (v != "keys" && v != "pointer")
             throw std::invalid_argument("--record-by needs keys or pointer, not '" + v + "'");
         o.recordByPointer = v == "pointer";
     }},
    {"--replay", "FILE", "play a recorded run back (with --headless: print its outcome line)",
     [](Options& o, const std::string& v) { o.replay = v; }},
    {"--legacy", nullptr, "start the legacy level flow (a --scenario runs on its scenes)",
     [](Options& o, const std::string&) { o.legacy = true; }},
    {"--frames", "N", "stop after N frames",
     [](Options& o, const std::string& v) { o.frames = toInt("--frames", v, 0, 100000000); }},
    {"--size", "WxH", "window size (default 1280x720)", setSize},
    {"--fullscreen", nullptr, "start in full screen",
     [](Options& o, const std::string&) { o.fullscreen = true; }},
    {"--version", nullptr, "print the version and exit",
     [](Options& o, const std::string&) { o.version = true; }},
    {"--help", nullptr, "show this text and exit (also -h)",
     [](Options& o, const std::string&) { o.help = true; }},
};

// The result points into the static table, so it stays valid; null means there is no such option.
// -h is translated here because a row holds just one name.
const Flag* findFlag(const std::string& name) {
    const std::string wanted = name == "-h" ? "--help" : name;
    for (const Flag& f : kFlags)
        if (wanted == f.name) return &f;
    return nullptr;
}

}  // namespace

std::string usage() {
    std::string text = "Usage: loghaul [options]\n";
    for (const Flag& f : kFlags) {
        std::string left = std::string("  ") + f.name + (f.value ? std::string(" ") + f.value : "");
        // Pads to column 24, or by one space where the left part is longer: "  --headless" grows
        // from 12 to 24 characters, "  --record-by keys|pointer" from 26 to 27.
        left.resize(std::max<size_t>(left.size() + 1, 24), ' ');
        text += left + f.help + "\n";
    }
    return text;
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Flag* f = findFlag(a);
        if (!f) throw std::invalid_argument("unknown option '" + a + "'");
        if (!f->value) {
            f->apply(o, {});
            continue;
        }
        // "--frames --headless" lacks the number rather than asking for a file called --headless.
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
            throw std::invalid_argument(a + " needs a value");
        // Stepping i past the value keeps the loop from looking it up as an option. A value with a
        // single dash gets this far, so "--frames -5" is refused by toInt() with the allowed
        // range.
        f->apply(o, args[++i]);
    }
    if (!o.scenario.empty() && o.autopilot)
        throw std::invalid_argument("--scenario and --autopilot exclude each other");
    if (!o.replay.empty() && (o.autopilot || !o.scenario.empty() || o.legacy))
        throw std::invalid_argument(
            "--replay plays a recording on its own, without --autopilot, --scenario or --legacy");
    if (!o.record.empty() && !o.autopilot) throw std::invalid_argument("--record needs --autopilot");
    // Tests whether a level was given at all, not its number.
    if (o.level && o.freeride) throw std::invalid_argument("--level and --freeride exclude each other");
    return o;
}

}  // namespace app
