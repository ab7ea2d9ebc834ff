#include "app/loghaul/Options.h"

#include <stdexcept>

namespace app {
namespace {

int toInt(const std::string& flag, const std::string& v, int min, int max) {
    size_t used = 0;
    long n = 0;
    try {
        n = std::stol(v, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != v.size() || v.empty() || n < min || n > max)
        throw std::invalid_argument(flag + " needs a whole number from " + std::to_string(min) + " to " +
                                    std::to_string(max) + ", not '" + v + "'");
    return static_cast<int>(n);
}

}  // namespace

std::string usage() {
    return "Usage: loghaul [options]\n"
           "  --headless            run without a window\n"
           "  --screenshot FILE     render a frame to a PNG file and exit\n"
           "  --data-dir DIR        keep saves and settings in DIR\n"
           "  --seed N              random seed\n"
           "  --scenario FILE       run a scenario file (with --headless)\n"
           "  --autopilot           let the autopilot play\n"
           "  --level N             autopilot: play career level N (screenshot: of it)\n"
           "  --freeride            autopilot: play freeride (screenshot: of it)\n"
           "  --legacy              start the legacy level flow (a --scenario runs on its scenes)\n"
           "  --frames N            stop after N frames\n"
           "  --size WxH            window size (default 1280x720)\n"
           "  --fullscreen          start in full screen\n"
           "  --help                show this text\n";
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--screenshot")
            o.screenshot = value();
        else if (a == "--data-dir")
            o.dataDir = value();
        else if (a == "--seed")
            o.seed = static_cast<unsigned>(toInt(a, value(), 0, 2147483647));
        else if (a == "--scenario")
            o.scenario = value();
        else if (a == "--autopilot")
            o.autopilot = true;
        else if (a == "--level")
            o.level = toInt(a, value(), 1, 1000);
        else if (a == "--freeride")
            o.freeride = true;
        else if (a == "--legacy")
            o.legacy = true;
        else if (a == "--frames")
            o.frames = toInt(a, value(), 0, 100000000);
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--size") {
            const std::string& v = value();
            const size_t x = v.find('x');
            if (x == std::string::npos) throw std::invalid_argument("--size needs WxH, not '" + v + "'");
            o.width = toInt(a, v.substr(0, x), 320, 16384);
            o.height = toInt(a, v.substr(x + 1), 200, 16384);
            o.sizeGiven = true;
        } else if (a == "--help" || a == "-h")
            o.help = true;
        else
            throw std::invalid_argument("unknown option '" + a + "'");
    }
    if (!o.scenario.empty() && o.autopilot)
        throw std::invalid_argument("--scenario and --autopilot exclude each other");
    if (o.level && o.freeride) throw std::invalid_argument("--level and --freeride exclude each other");
    return o;
}

}  // namespace app
