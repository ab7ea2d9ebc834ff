// loghaul-save: dumps a save file's object graph as JSON, builds a save file from such JSON, and
// times reading and writing a file.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Version.h"
#include "data/SaveFormat.h"
#include "data/nrbf/Json.h"
#include "data/nrbf/JsonText.h"
#include "data/nrbf/Reader.h"
#include "data/nrbf/Writer.h"
#include "platform/storage/AtomicFile.h"

namespace {

using namespace loghaul;

constexpr const char* kUsage =
    "Usage: loghaul-save COMMAND ARGUMENTS\n"
    "  dump FILE                  print the save file FILE as JSON\n"
    "  build [--library NAME] IN.json OUT\n"
    "                             write the save file that IN.json describes to OUT; --library NAME\n"
    "                             records NAME as the library of its classes (default: the game's)\n"
    "  bench FILE [N]             time reading and writing FILE, N times each (default 10000)\n"
    "  --help                     show this text and exit (also -h)\n"
    "  --version                  print the version and exit\n";

// Gives status 1 for a job that went wrong, against 2 from usage(). It returns the status so that
// a caller can report and leave in one statement.
int fail(const std::string& line) {
    std::cerr << "loghaul-save: " << line << "\n";
    return 1;
}

// A command line the tool cannot follow: what is wrong (when there is a line to say), then the usage.
int usage(const std::string& line = {}) {
    if (!line.empty()) std::cerr << "loghaul-save: " << line << "\n";
    std::cerr << kUsage;
    return 2;
}

// Fills bytes only on success; when the file cannot be read, bytes keeps what it held and the
// reason is left in error for the caller's message.
bool load(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    auto data = platform::readFile(path, &error);
    if (!data) return false;
    bytes = std::move(*data);
    return true;
}

// The JSON goes to stdout piece by piece as writeJson hands it over, so an exception midway can
// leave incomplete text there. The exit status, not the presence of output, tells whether the dump
// is whole.
int dump(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!load(path, bytes, error)) return fail("cannot read " + path + ": " + error);
    try {
        nrbf::Graph g;
        nrbf::readStream(bytes, g);
        // The limits are worked out from the size of the file just read, so they follow the input
        // rather than being fixed.
        nrbf::writeJson(
            g, [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); },
            nrbf::JsonLimits::forStream(bytes.size()));
        std::fputs("\n", stdout);
    } catch (const std::exception& e) {
        return fail(path + ": " + e.what());
    }
    // stdout is buffered, so a full disk or a closed pipe may show only at this flush. errno is
    // read at once, before another call can change it.
    if (std::fflush(stdout) != 0) return fail("cannot write the dump: " + std::string(std::strerror(errno)));
    return 0;
}

int build(const std::string& library, const std::string& in, const std::string& out) {
    std::vector<std::uint8_t> text;
    std::string error;
    if (!load(in, text, error)) return fail("cannot read " + in + ": " + error);
    nrbf::Json json;
    // Save files nest a few levels deep. Each level of a document costs far more memory than its
    // one character, so a deeper one is refused while it is parsed.
    constexpr int kMaxDepth = 128;
    // Not derived from std::exception, so the depth refusal has a handler of its own and gets its
    // own message.
    struct TooDeep {};
    try {
        json = nrbf::Json::parse(text.begin(), text.end(),
                                 [](int depth, nrbf::Json::parse_event_t, nrbf::Json&) {
                                     // Depth 128 passes and 129 throws. Returning false instead
                                     // would only drop the value and let the parser go on through
                                     // the rest of the text.
                                     if (depth > kMaxDepth) throw TooDeep{};
                                     return true;
                                 });
    } catch (const nrbf::Json::parse_error& e) {
        return fail(in + ": not valid JSON: " + e.what());
    } catch (const TooDeep&) {
        return fail(in + ": $: nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    // Null stands for both a root that is no object and one without the key. contains() has to
    // come first: operator[] on a mutable Json adds a missing key.
    const nrbf::Json* cls = json.is_object() && json.contains("$class") ? &json["$class"] : nullptr;
    // The order matters: get<std::string>() throws on a value that is not a string, and this line
    // is outside the try blocks.
    if (!cls || !cls->is_string() || !SaveFormat::isRootClass(cls->get<std::string>()))
        return fail(in + ": $: the root must be an object of class " +
                    std::string(SaveFormat::kGameDataObject) + " or " + std::string(SaveFormat::kGameData));
    // The whole file is built in memory first, so OUT is not touched until both the conversion and
    // the encoding have succeeded.
    std::vector<std::uint8_t> bytes;
    try {
        const nrbf::Graph g = nrbf::fromJson(json, SaveFormat::schema(), library);
        nrbf::writeStream(g, bytes);
    } catch (const std::exception& e) {
        return fail(in + ": " + e.what());
    }
    if (!platform::writeFileAtomically(out, bytes, &error)) return fail("cannot write " + out + ": " + error);
    return 0;
}

// n must be above zero, since the averages divide by it; main() refuses other values.
int bench(const std::string& path, long n) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!load(path, bytes, error)) return fail("cannot read " + path + ": " + error);
    using Clock = std::chrono::steady_clock;
    nrbf::Graph g;
    std::vector<std::uint8_t> out;
    try {
        nrbf::readStream(bytes, g);  // warm up, and fail before timing
        const auto t0 = Clock::now();
        // Every pass reads into the same graph, and the last one leaves the graph that the write
        // loop encodes.
        for (long i = 0; i < n; ++i) nrbf::readStream(bytes, g);
        const auto t1 = Clock::now();
        for (long i = 0; i < n; ++i) {
            // Emptying the buffer keeps its storage in practice, so later passes time the encoding
            // more than the growth of the vector.
            out.clear();
            nrbf::writeStream(g, out);
        }
        const auto t2 = Clock::now();
        // Average per pass in nanoseconds: 20 ms over 10000 passes gives 2000 ns/op.
        const auto ns = [n](auto d) {
            return std::chrono::duration<double, std::nano>(d).count() / static_cast<double>(n);
        };
        std::printf("read %.0f ns/op, write %.0f ns/op\n", ns(t1 - t0), ns(t2 - t1));
    } catch (const std::exception& e) {
        return fail(path + ": " + e.what());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::string cmd = args[0];
    if (cmd == "--help" || cmd == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (cmd == "--version") {
        std::cout << "loghaul-save " << app::kVersion << "\n";
        return 0;
    }
    if (cmd == "dump" && args.size() == 2) return dump(args[1]);
    if (cmd == "build") {
        std::string library = SaveFormat::libraryName();
        // i is the next unread argument. For "build --library X in.json out" it moves from 1 to 3,
        // and the count must then be 5; without the option it stays 1 and the count must be 3.
        std::size_t i = 1;
        if (args.size() > i && args[i] == "--library") {
            if (args.size() <= i + 1) return usage("--library needs a value");
            library = args[i + 1];
            i += 2;
        }
        // A lone "-" passes as a file name because of the size test.
        if (args.size() > i && args[i].size() > 1 && args[i][0] == '-')
            return usage("unknown option '" + args[i] + "'");
        if (args.size() != i + 2) return usage();
        return build(library, args[i], args[i + 1]);
    }
    if (cmd == "bench" && (args.size() == 2 || args.size() == 3)) {
        long n = 10000;
        if (args.size() == 3) {
            char* end = nullptr;
            n = std::strtol(args[2].c_str(), &end, 10);
            // strtol stops at the first character it cannot use, so "12x" leaves end on the x. An
            // empty argument leaves end at the terminator but gives 0, which the second test
            // refuses.
            if (*end != '\0' || n <= 0) return fail("N must be a positive whole number, not " + args[2]);
        }
        return bench(args[1], n);
    }
    if (cmd.size() > 1 && cmd[0] == '-') return usage("unknown option '" + cmd + "'");
    // A known command with the wrong number of arguments gets past this line and ends in the bare
    // usage text.
    if (cmd != "dump" && cmd != "bench") return usage("unknown command '" + cmd + "'");
    return usage();
}
