/*
 * Converts a replay to a compact byte sequence and back, refusing input that does not fit the
 * layout. Encoding writes a header, the start state, the outcome and then the event lists, and
 * closes with a checksum. Decoding checks size, signature, checksum and versions before it reads a
 * record, then walks the same fields in the same order. The format has no field tags, so each
 * write must be matched by a read of the same width at the same place. Failures surface as
 * ReplayError.
 */
#include "content/replay/ReplayFile.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/storage/AtomicFile.h"

namespace loghaul::content {

namespace {

// Eight characters without a terminating zero, so `sizeof` is exactly the number of bytes written.
constexpr char kMagic[8] = {'L', 'G', 'H', 'R', 'P', 'L', 'Y', '\x1a'};
// These limits are enforced when reading. The encoder does not check them, so a longer name would
// be written but refused on load.
constexpr std::size_t kMaxName = 256;
constexpr std::size_t kMaxStruct = 1024;
// Bounds frame numbers as well as step numbers, since both are read through Reader::index().
constexpr std::uint32_t kMaxFrames = 50'000'000;

// The common reflected CRC-32, one bit at a time without a table. `0u - (c & 1u)` is all ones when
// the low bit is set and zero otherwise, which applies the polynomial without a branch.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t c = 0xffffffffu;
    for (std::uint8_t b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Appends values to a growing buffer with no padding between them. Multi-byte numbers go lowest
// byte first on any machine.
class Writer {
  public:
    std::vector<std::uint8_t> out;

    void u8(std::uint8_t v) { out.push_back(v); }
    void fixed(std::uint64_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    // Goes through the unsigned type of the same width, so a negative number keeps its 32-bit
    // pattern and is not sign-extended.
    void i32(std::int32_t v) { fixed(static_cast<std::uint32_t>(v), 4); }
    void f32(float v) { fixed(std::bit_cast<std::uint32_t>(v), 4); }
    void f64(double v) { fixed(std::bit_cast<std::uint64_t>(v), 8); }
    // Seven bits per byte, low group first, with the top bit meaning that more follow. 300 becomes
    // 0xAC 0x02, and values below 128 take a single byte.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<std::uint8_t>(v));
    }
    void text(const std::string& s) {
        varint(s.size());
        out.insert(out.end(), s.begin(), s.end());
    }
    // A bit per byte of the struct that differs from `before`, then those bytes.
    void delta(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& now) {
        // For 10 bytes of which numbers 1 and 9 changed, this writes the mask 0x02 0x02 and then
        // the two new bytes. `before` must be at least as long as `now`.
        std::vector<std::uint8_t> mask((now.size() + 7) / 8, 0);
        std::vector<std::uint8_t> changed;
        for (std::size_t k = 0; k < now.size(); ++k)
            if (now[k] != before[k]) {
                mask[k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
                changed.push_back(now[k]);
            }
        out.insert(out.end(), mask.begin(), mask.end());
        out.insert(out.end(), changed.begin(), changed.end());
    }
};

// Reads what Writer wrote. Each access checks the remaining length first, so running out of input
// ends in a ReplayError and not in a read past the end.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

    std::size_t left() const { return in_.size() - at_; }
    std::uint8_t u8() {
        need(1);
        return in_[at_++];
    }
    std::uint64_t fixed(int bytes) {
        need(static_cast<std::size_t>(bytes));
        std::uint64_t v = 0;
        for (int k = 0; k < bytes; ++k) v |= static_cast<std::uint64_t>(in_[at_++]) << (8 * k);
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(fixed(4))); }
    float f32() { return std::bit_cast<float>(static_cast<std::uint32_t>(fixed(4))); }
    double f64() { return std::bit_cast<double>(fixed(8)); }
    // Accepts 0 and 1 only, so that a shifted or damaged field is noticed early.
    bool flag() {
        const std::uint8_t v = u8();
        if (v > 1) bad("a yes/no field holds " + std::to_string(v));
        return v == 1;
    }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        // Ten groups of seven bits cover 64 bits; a tenth byte that still announces another one
        // ends in the error below.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = u8();
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        bad("a number runs on past 64 bits");
    }
    // A count of records that each take at least `minBytes`: never more than the bytes left.
    std::size_t count(std::size_t minBytes) {
        // Dividing avoids the overflow that `n * minBytes` could have. With 100 bytes left and 9
        // per entry, at most 11 entries pass, so a false count is refused before a list is sized
        // by it.
        const std::uint64_t n = varint();
        if (n > left() / minBytes)
            bad("a list claims " + std::to_string(n) + " entries, more than the file holds");
        return static_cast<std::size_t>(n);
    }
    std::uint32_t index(std::uint64_t base, std::uint64_t delta) {
        // The sum could wrap around in 64 bits and look small, which is why `delta` is also tested
        // on its own.
        const std::uint64_t v = base + delta;
        if (delta > kMaxFrames || v > kMaxFrames) bad("a position lies beyond any run's length");
        return static_cast<std::uint32_t>(v);
    }
    std::string text() {
        const std::uint64_t n = varint();
        if (n > kMaxName) bad("a name of " + std::to_string(n) + " bytes");
        need(static_cast<std::size_t>(n));
        std::string s(reinterpret_cast<const char*>(in_.data() + at_), static_cast<std::size_t>(n));
        at_ += static_cast<std::size_t>(n);
        return s;
    }
    // Updates `state` in place: bytes whose bit is clear keep the value of the entry before.
    void delta(std::vector<std::uint8_t>& state) {
        const std::size_t maskBytes = (state.size() + 7) / 8;
        need(maskBytes);
        const std::span<const std::uint8_t> mask = in_.subspan(at_, maskBytes);
        at_ += maskBytes;
        for (std::size_t k = 0; k < state.size(); ++k)
            if (mask[k / 8] & (1u << (k % 8))) state[k] = u8();
        // The mask is rounded up to whole bytes, so for 10 bytes of state the bits 10 to 15 are
        // spare and have to be zero.
        for (std::size_t k = state.size(); k < maskBytes * 8; ++k)
            if (mask[k / 8] & (1u << (k % 8))) bad("a change marked past the end of the controls");
    }
    // Static, so that the free functions here can report damage found in a value they have already
    // read.
    [[noreturn]] static void bad(const std::string& why) {
        throw ReplayError("the replay file is damaged: " + why);
    }

  private:
    void need(std::size_t n) const {
        if (n > left()) throw ReplayError("the replay file is cut short");
    }
    // A view only: the bytes must outlive the reader.
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

// Field order and widths here are the file layout. getStart() has to change together with it, and
// so does the format version, or older files would be read askew.
void putStart(Writer& w, const ReplayStart& s) {
    w.u8(s.freeride);
    w.i32(s.level);
    for (std::int32_t u : s.upgrades) w.i32(u);
    w.i32(s.gold);
    w.u8(s.hasPose);
    w.u8(s.hasTank);
    w.f32(s.fuel);
    w.f32(s.durability);
    for (float v : s.position) w.f32(v);
    for (float v : s.rotation) w.f32(v);
    for (std::uint64_t r : s.random) w.fixed(r, 8);
    w.f32(s.rain);
    w.f64(s.nextWeatherDraw);
    w.f64(s.time);
    w.f64(s.unscaledTime);
    w.f64(s.realtime);
    w.f64(s.fixedTime);
    w.fixed(static_cast<std::uint64_t>(s.frameCount), 8);
    w.fixed(static_cast<std::uint64_t>(s.fixedStepCount), 8);
    w.f64(s.fixedAccumulator);
    w.f32(s.timeScale);
    w.f32(s.fixedDeltaTime);
    w.f32(s.maximumDeltaTime);
    w.u8(s.windowed);
    w.u8(s.startedInFrame);
}

ReplayStart getStart(Reader& r) {
    ReplayStart s;
    s.freeride = r.flag();
    s.level = r.i32();
    for (std::int32_t& u : s.upgrades) u = r.i32();
    s.gold = r.i32();
    s.hasPose = r.flag();
    s.hasTank = r.flag();
    s.fuel = r.f32();
    s.durability = r.f32();
    for (float& v : s.position) v = r.f32();
    for (float& v : s.rotation) v = r.f32();
    for (std::uint64_t& v : s.random) v = r.fixed(8);
    s.rain = r.f32();
    s.nextWeatherDraw = r.f64();
    s.time = r.f64();
    s.unscaledTime = r.f64();
    s.realtime = r.f64();
    s.fixedTime = r.f64();
    // Counts travel as unsigned 64-bit patterns, so a damaged one can come back negative; the
    // check below covers both ends.
    s.frameCount = static_cast<std::int64_t>(r.fixed(8));
    s.fixedStepCount = static_cast<std::int64_t>(r.fixed(8));
    // A playback first runs the world up to this step: a count no session reaches would keep it
    // running for ever.
    if (s.fixedStepCount < 0 || s.fixedStepCount > kMaxStepsBeforeStart)
        Reader::bad("the run starts after " + std::to_string(s.fixedStepCount) + " steps of the session");
    s.fixedAccumulator = r.f64();
    s.timeScale = r.f32();
    s.fixedDeltaTime = r.f32();
    s.maximumDeltaTime = r.f32();
    s.windowed = r.flag();
    s.startedInFrame = r.flag();
    if (s.level < 0 || s.level > 10000) Reader::bad("a level number of " + std::to_string(s.level));
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(s.fixedDeltaTime > 0.0005f && s.fixedDeltaTime < 1)) Reader::bad("a physics step out of range");
    return s;
}

// Entries must be in ascending index order, since a smaller index would wrap in the unsigned
// subtraction, and each must hold `size` bytes.
void putControls(Writer& w, const std::vector<ReplayControls>& list, std::size_t size) {
    w.varint(list.size());
    // The first entry is compared with all zeros, so only its nonzero bytes are written. The
    // reader starts from the same zeros.
    std::vector<std::uint8_t> before(size, 0);
    std::uint64_t at = 0;
    for (const ReplayControls& c : list) {
        w.varint(c.index - at);
        at = c.index;
        w.delta(before, c.bytes);
        before = c.bytes;
    }
}

// A list in order of its frame or step, each written as the gap since the one before it.
template <class T, class Key, class Body>
void putDeltas(Writer& w, const std::vector<T>& list, Key key, Body body) {
    w.varint(list.size());
    // Positions 5, 9, 9 are written as 5, 4, 0. Equal neighbours are fine, but a falling order
    // would wrap around.
    std::uint64_t at = 0;
    for (const T& x : list) {
        w.varint(key(x) - at);
        at = key(x);
        body(x);
    }
}

// Its reading: `minBytes` per entry bounds the count by what is left of the file.
template <class T, class Key, class Body>
void getDeltas(Reader& r, std::vector<T>& list, std::size_t minBytes, Key key, Body body) {
    list.resize(r.count(minBytes));
    std::uint64_t at = 0;
    for (T& x : list) {
        // `key` has to return a reference to the entry's position here, because the sum is stored
        // through it.
        key(x) = r.index(at, r.varint());
        at = key(x);
        body(x);
    }
}

std::vector<ReplayControls> getControls(Reader& r, std::size_t size) {
    // The smallest entry is one byte of gap plus the mask: 3 bytes for a struct of 10.
    std::vector<ReplayControls> list(r.count(1 + (size + 7) / 8));
    std::vector<std::uint8_t> state(size, 0);
    std::uint64_t at = 0;
    for (ReplayControls& c : list) {
        c.index = r.index(at, r.varint());
        at = c.index;
        r.delta(state);
        // Each entry gets the full accumulated state, so users of the list need not apply changes
        // themselves.
        c.bytes = state;
    }
    return list;
}

}  // namespace

// Assumes that the lists are sorted by frame or step and that the control entries match the two
// sizes in the header.
std::vector<std::uint8_t> ReplayFile::encode(const Replay& rp) {
    Writer w;
    w.out.insert(w.out.end(), std::begin(kMagic), std::end(kMagic));
    w.fixed(kReplayFormatVersion, 2);
    w.fixed(rp.rulesVersion, 4);
    w.fixed(rp.controlsSize, 4);
    w.fixed(rp.craneSize, 4);
    putStart(w, rp.start);
    w.u8(static_cast<std::uint8_t>(rp.outcome.result));
    w.i32(rp.outcome.cause);
    w.f64(rp.outcome.playSeconds);
    w.i32(rp.outcome.goldEarned);
    w.text(rp.outcome.line);
    w.varint(rp.frames);

    const auto frameOf = [](const auto& x) { return x.frame; };
    const auto stepOf = [](const auto& x) { return x.step; };
    // Ad toggles and checkpoints are bare numbers: the entry is its own position and its body is
    // empty.
    const auto itself = [](std::uint32_t x) { return x; };
    putDeltas(w, rp.frameTimes, frameOf, [&](const ReplayFrameTime& f) { w.f64(f.seconds); });
    putDeltas(w, rp.timeScales, frameOf, [&](const ReplayTimeScale& f) { w.f32(f.scale); });
    putControls(w, rp.steps, rp.controlsSize);
    putControls(w, rp.crane, rp.craneSize);
    putDeltas(w, rp.presses, frameOf, [&](const ReplayPress& p) {
        w.u8(p.inFrame);
        w.varint(p.stepsDone);
        w.text(p.name);
    });
    putDeltas(w, rp.hashes, stepOf, [&](const ReplayHash& h) { w.fixed(h.hash, 8); });
    putDeltas(w, rp.adToggles, itself, [](std::uint32_t) {});
    putDeltas(w, rp.poses, stepOf, [&](const ReplayPose& p) {
        for (float v : p.position) w.f32(v);
        for (float v : p.rotation) w.f32(v);
    });
    putDeltas(w, rp.checkpoints, itself, [](std::uint32_t) {});
    putDeltas(w, rp.winch, frameOf, [&](const ReplayWinch& c) {
        w.u8(c.inFrame);
        w.varint(c.stepsDone);
        w.varint(c.pressesBefore);
        w.u8(c.kind);
        // Leaves only this lambda. Winch inputs other than an aim carry no vectors, and the reader
        // makes the same distinction.
        if (c.kind != kWinchAim) return;
        for (float v : c.origin) w.f32(v);
        for (float v : c.direction) w.f32(v);
    });
    // The checksum is computed before its own four bytes are appended, so it covers all that comes
    // before them.
    w.fixed(crc32(w.out), 4);
    // `out` is a member, not a local variable, so without the explicit move the whole buffer would
    // be copied.
    return std::move(w.out);
}

// Throws ReplayError on the first thing that does not fit; a Replay is returned only when the
// whole input was consumed.
Replay ReplayFile::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaxReplayBytes) throw ReplayError("the file is too large to be a replay");
    if (bytes.size() < sizeof kMagic + 2 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw ReplayError("the file is not a Loghaul replay");
    // Signature, layout version, rules version and checksum make 18 bytes, enough for the slices
    // below.
    if (bytes.size() < sizeof kMagic + 2 + 4 + 4) throw ReplayError("the replay file is cut short");
    const std::span<const std::uint8_t> body = bytes.first(bytes.size() - 4);
    Reader tail(bytes.last(4));
    // Comes before the layout version is looked at, so a damaged version number is reported as
    // damage and not as a file from another version.
    if (tail.fixed(4) != crc32(body))
        throw ReplayError("the replay file is damaged or cut short (its checksum does not match)");
    Reader r(body);
    // Steps over the signature, which was compared above.
    r.fixed(sizeof kMagic);
    const auto format = static_cast<std::uint16_t>(r.fixed(2));
    if (format != kReplayFormatVersion)
        throw ReplayError("the replay file has layout version " + std::to_string(format) +
                          "; this game reads version " + std::to_string(kReplayFormatVersion));
    Replay rp;
    rp.rulesVersion = static_cast<std::uint32_t>(r.fixed(4));
    // Needs an exact match: older and newer rules are refused alike.
    if (rp.rulesVersion != kRulesVersion)
        throw ReplayError("the replay was recorded under rules version " + std::to_string(rp.rulesVersion) +
                          "; this game plays rules version " + std::to_string(kRulesVersion) +
                          ", so it would not play the same");
    rp.controlsSize = static_cast<std::uint32_t>(r.fixed(4));
    rp.craneSize = static_cast<std::uint32_t>(r.fixed(4));
    // These sizes determine the mask length and the state buffer of each control list, so they are
    // bounded before use.
    if (rp.controlsSize == 0 || rp.controlsSize > kMaxStruct || rp.craneSize == 0 ||
        rp.craneSize > kMaxStruct)
        Reader::bad("controls of " + std::to_string(rp.controlsSize) + " and " +
                    std::to_string(rp.craneSize) + " bytes");
    rp.start = getStart(r);
    const std::uint8_t result = r.u8();
    // Checked while still a number, so the enum never receives a value beyond Lose.
    if (result > static_cast<std::uint8_t>(ReplayResult::Lose)) Reader::bad("an unknown result");
    rp.outcome.result = static_cast<ReplayResult>(result);
    rp.outcome.cause = r.i32();
    rp.outcome.playSeconds = r.f64();
    rp.outcome.goldEarned = r.i32();
    rp.outcome.line = r.text();
    rp.frames = r.index(0, r.varint());

    // The lambdas return references, unlike those in encode(), because getDeltas() writes the
    // position through them.
    const auto frameOf = [](auto& x) -> auto& {
        return x.frame;
    };
    const auto stepOf = [](auto& x) -> auto& {
        return x.step;
    };
    const auto itself = [](std::uint32_t& x) -> std::uint32_t& { return x; };
    // The minimum is one byte of gap and eight of the double. The minimums further down are made
    // up likewise and must follow any change to a record's fields.
    getDeltas(r, rp.frameTimes, 9, frameOf, [&](ReplayFrameTime& f) {
        f.seconds = r.f64();
        // The negated form also refuses NaN.
        if (!(f.seconds >= 0 && f.seconds < 3600)) Reader::bad("a frame time out of range");
    });
    getDeltas(r, rp.timeScales, 5, frameOf, [&](ReplayTimeScale& f) {
        f.scale = r.f32();
        if (!(f.scale >= 0 && f.scale <= 100)) Reader::bad("a time scale out of range");
    });
    rp.steps = getControls(r, rp.controlsSize);
    rp.crane = getControls(r, rp.craneSize);
    // Four bytes at least: gap, flag, step count and the length of an empty name.
    getDeltas(r, rp.presses, 4, frameOf, [&](ReplayPress& p) {
        p.inFrame = r.flag();
        p.stepsDone = r.index(0, r.varint());
        p.name = r.text();
    });
    getDeltas(r, rp.hashes, 9, stepOf, [&](ReplayHash& h) { h.hash = r.fixed(8); });
    getDeltas(r, rp.adToggles, 1, itself, [](std::uint32_t&) {});
    // One byte of gap and seven floats give 29.
    getDeltas(r, rp.poses, 29, stepOf, [&](ReplayPose& p) {
        for (float& v : p.position) v = r.f32();
        for (float& v : p.rotation) v = r.f32();
        for (float v : p.position)
            if (!std::isfinite(v)) Reader::bad("a pose off any map");
    });
    getDeltas(r, rp.checkpoints, 1, itself, [](std::uint32_t&) {});
    // Counts the shortest record, one without an aim: gap, flag, two counts and the kind. An aim
    // adds 24 bytes, which are checked as they are read.
    getDeltas(r, rp.winch, 5, frameOf, [&](ReplayWinch& c) {
        c.inFrame = r.flag();
        c.stepsDone = r.index(0, r.varint());
        c.pressesBefore = r.index(0, r.varint());
        c.kind = r.u8();
        // Relies on kWinchAim being the highest kind; a new kind above it would be refused here.
        if (c.kind > kWinchAim) Reader::bad("an unknown winch input " + std::to_string(c.kind));
        if (c.kind != kWinchAim) return;
        for (float& v : c.origin) v = r.f32();
        for (float& v : c.direction) v = r.f32();
        for (float v :
             {c.origin[0], c.origin[1], c.origin[2], c.direction[0], c.direction[1], c.direction[2]})
            if (!std::isfinite(v)) Reader::bad("a winch aim off any map");
    });
    // Leftover bytes mean that writer and reader disagree about the layout, even though the
    // checksum matched.
    if (r.left() != 0) Reader::bad(std::to_string(r.left()) + " bytes after the last record");
    return rp;
}

std::uint32_t ReplayFile::checksum(std::span<const std::uint8_t> bytes) {
    return crc32(bytes);
}

// An unreadable file and a damaged one both end in ReplayError, so callers need a single handler.
Replay ReplayFile::load(const std::string& path) {
    std::string error;
    const auto bytes = platform::readFile(path, &error);
    if (!bytes) throw ReplayError("the replay " + path + " cannot be read: " + error);
    return decode(*bytes);
}

}  // namespace loghaul::content
