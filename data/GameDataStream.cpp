// The profile file's stream straight from and into GameData, without an object graph.
//
// The writer lays the records out exactly as nrbf::writeStream does for GameData::toGraph's graph
// (the same ids, record choices and null runs; the reference writer's files have that layout
// too), with each class record's bytes prepared once. The reader takes only that layout, any
// library name, and checks every byte of it; on anything else it declines, and the general
// reader decides. What it takes, the general reader takes too and reads the same way: the layout
// has no shared objects, no cycles and a fixed depth, and its records are far smaller than the
// general reader's memory budget for their bytes.

#include <bit>
#include <cstring>
#include <stdexcept>

#include "data/GameData.h"
#include "data/SaveFormat.h"
#include "data/nrbf/Reader.h"
#include "data/nrbf/Types.h"
#include "data/nrbf/Utf8.h"

namespace loghaul {
namespace {

using F = SaveFormat;
using nrbf::BinaryType;

// The writer numbers the root 1 and the library 2, the first things it meets.
constexpr std::int32_t kRootId = 1, kLibraryId = 2;
constexpr std::uint8_t kClassWithId = 1, kClassWithMembersAndTypes = 5, kBinaryArray = 7,
                       kMemberReference = 9, kObjectNull = 10, kMessageEnd = 11, kBinaryLibrary = 12,
                       kNullRun256 = 13, kNullRun = 14, kArraySinglePrimitive = 15;
constexpr std::uint8_t kHeader[] = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0};

void putLps(std::vector<std::uint8_t>& out, std::string_view s) {
    auto n = static_cast<std::uint32_t>(s.size());
    do {
        std::uint8_t b = n & 0x7f;
        n >>= 7;
        if (n) b |= 0x80;
        out.push_back(b);
    } while (n);
    out.insert(out.end(), s.begin(), s.end());
}
void putInt(std::vector<std::uint8_t>& out, std::int32_t v) {
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
}

// What follows a record's id: a class record with member types, or an array's element class.
struct Records {
    std::vector<std::uint8_t> gameData, playerCar, carType, vector3, quaternion;
    std::vector<std::uint8_t> carArray, vector3Array, quaternionArray;
    std::size_t all = 0;  // all of them together

    static std::vector<std::uint8_t> classRecord(std::string_view name) {
        const nrbf::ClassSpec& c = *F::schema().find(name);
        std::vector<std::uint8_t> out;
        putLps(out, c.name);
        putInt(out, static_cast<std::int32_t>(c.memberNames.size()));
        for (const std::string& m : c.memberNames) putLps(out, m);
        for (const nrbf::MemberType& t : c.memberTypes) out.push_back(static_cast<std::uint8_t>(t.binary));
        for (const nrbf::MemberType& t : c.memberTypes) {
            if (t.binary == BinaryType::Primitive || t.binary == BinaryType::PrimitiveArray) {
                out.push_back(static_cast<std::uint8_t>(t.primitive));
            } else if (t.binary == BinaryType::Class) {
                putLps(out, t.className);
                putInt(out, kLibraryId);
            }
        }
        putInt(out, kLibraryId);
        return out;
    }
    // After "BinaryArray, id, single, rank 1, length": a class element type.
    static std::vector<std::uint8_t> arrayOf(std::string_view name) {
        std::vector<std::uint8_t> out{static_cast<std::uint8_t>(BinaryType::Class)};
        putLps(out, name);
        putInt(out, kLibraryId);
        return out;
    }
    Records()
        : gameData(classRecord(F::kGameData)),
          playerCar(classRecord(F::kPlayerCar)),
          carType(classRecord(F::kCarType)),
          vector3(classRecord(F::kVector3Serializer)),
          quaternion(classRecord(F::kQuaternionSerializer)),
          carArray(arrayOf(F::kPlayerCar)),
          vector3Array(arrayOf(F::kVector3Serializer)),
          quaternionArray(arrayOf(F::kQuaternionSerializer)) {
        for (const auto* r : {&gameData, &playerCar, &carType, &vector3, &quaternion, &carArray,
                              &vector3Array, &quaternionArray})
            all += r->size();
    }
};

const Records& records() {
    static const Records r;
    return r;
}

// Appends at a pointer into room made beforehand.
struct Out {
    std::uint8_t* p;
    void u8(std::uint8_t v) { *p++ = v; }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u32(std::uint32_t v) {
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
        std::memcpy(p, &v, 4);
        p += 4;
    }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void put(const void* bytes, std::size_t n) {
        std::memcpy(p, bytes, n);
        p += n;
    }
    void put(const std::vector<std::uint8_t>& bytes) { put(bytes.data(), bytes.size()); }
    void lps(std::string_view s) {
        p += nrbf::writeLengthPrefix(static_cast<std::uint32_t>(s.size()), p);
        put(s.data(), s.size());
    }
    // The class record on a class's first object, a reference to it after.
    void object(std::int32_t id, std::int32_t& meta, const std::vector<std::uint8_t>& record) {
        if (meta == 0) {
            u8(kClassWithMembersAndTypes);
            i32(id);
            put(record);
            meta = id;
        } else {
            u8(kClassWithId);
            i32(id);
            i32(meta);
        }
    }
    void arrayHeader(std::int32_t id, std::size_t length, const std::vector<std::uint8_t>& elementType) {
        u8(kBinaryArray);
        i32(id);
        u8(0);  // single-dimensional
        i32(1);
        i32(static_cast<std::int32_t>(length));
        put(elementType);
    }
    void nulls(std::uint32_t& run) {
        if (run == 1) {
            u8(kObjectNull);
        } else if (run > 1 && run < 256) {
            u8(kNullRun256);
            u8(static_cast<std::uint8_t>(run));
        } else if (run >= 256) {
            u8(kNullRun);
            i32(static_cast<std::int32_t>(run));
        }
        run = 0;
    }
};

// Reads and checks; any difference from the expected layout ends the read (ok false).
struct In {
    const std::uint8_t* p;
    const std::uint8_t* end;
    bool ok = true;
    // The general reader refuses a stream whose graph would take more than its budget: the
    // graph's objects and values are counted here at well over what they cost it, so a stream
    // taken here never comes near that budget (nor does what this reader makes of it).
    std::uint64_t budget = 0;

    void charge(std::uint64_t objects, std::uint64_t values, std::uint64_t bytes = 0) {
        const std::uint64_t cost = objects * kCostPerObject + values * kCostPerValue + bytes;
        if (cost > budget) ok = false;
        budget -= ok ? cost : 0;
    }
    static constexpr std::uint64_t kCostPerObject = 192, kCostPerValue = 64;

    std::size_t left() const { return static_cast<std::size_t>(end - p); }
    bool has(std::size_t n) {
        if (left() < n) ok = false;
        return ok;
    }
    std::uint8_t u8() {
        if (!has(1)) return 0;
        return *p++;
    }
    std::uint32_t u32() {
        if (!has(4)) return 0;
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
        p += 4;
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32() { return std::bit_cast<float>(u32()); }
    bool boolean() { return u8() != 0; }
    void byte(std::uint8_t v) {
        if (u8() != v) ok = false;
    }
    void int32(std::int32_t v) {
        if (i32() != v) ok = false;
    }
    void bytes(const void* b, std::size_t n) {
        if (!has(n)) return;
        if (std::memcmp(p, b, n) != 0) ok = false;
        p += n;
    }
    void bytes(const std::vector<std::uint8_t>& b) { bytes(b.data(), b.size()); }
    // A length-prefixed UTF-8 string, its length read as the general reader reads it.
    void text() {
        std::uint32_t len = 0;
        for (int i = 0;; ++i) {
            const std::uint8_t b = u8();
            if (!ok) return;
            if (i == 4) {
                if (b > 0x07) ok = false;
                len |= static_cast<std::uint32_t>(b) << 28;
                break;
            }
            len |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (!has(len)) return;
        if (nrbf::firstInvalidUtf8({reinterpret_cast<const char*>(p), len}) != std::string_view::npos)
            ok = false;
        p += len;
    }
    // A non-negative length whose items, at `unit` bytes at least each, fit in what is left.
    std::size_t length(std::size_t unit) {
        const std::int32_t n = i32();
        if (n < 0 || static_cast<std::uint64_t>(n) * unit > left()) ok = false;
        return ok ? static_cast<std::size_t>(n) : 0;
    }
    void object(std::int32_t id, std::int32_t& meta, const std::vector<std::uint8_t>& record) {
        if (meta == 0) {
            byte(kClassWithMembersAndTypes);
            int32(id);
            bytes(record);
            meta = id;
        } else {
            byte(kClassWithId);
            int32(id);
            int32(meta);
        }
    }
    void arrayHeader(std::int32_t id, const std::vector<std::uint8_t>& elementType, std::size_t& items,
                     std::size_t unit) {
        byte(kBinaryArray);
        int32(id);
        byte(0);
        int32(1);
        items = length(unit);
        bytes(elementType);
    }
};

}  // namespace

void GameData::toStream(const GameData& o, nrbf::GatheredStream& out, std::string_view library) {
    const Records& r = records();
    constexpr std::size_t kMaxItems = 0x1fffffff;  // ids stay below 2^31
    const std::size_t cars = o.cars ? o.cars->size() : 0;
    const std::size_t positions = o.carPositions ? o.carPositions->size() : 0;
    const std::size_t rotations = o.carRotations ? o.carRotations->size() : 0;
    if (cars > kMaxItems || positions > kMaxItems || rotations > kMaxItems)
        throw std::invalid_argument("too many objects for one stream");
    if (o.fogOfWar && o.fogOfWar->size() > 0x7fffffffu) throw std::length_error("object graph too large");
    if (library.size() > 0x7fffffffu) throw std::invalid_argument("string longer than 2^31-1 bytes");
    // Every record at its longest.
    const std::size_t bound = 128 + library.size() + r.all + 9 * 4 + 3 * 20 + cars * (5 + 9 + 9 + 4 + 36) +
                              positions * (9 + 12) + rotations * (9 + 16);
    out.clear();
    out.bytes.resize(bound);
    Out w{out.bytes.data()};
    w.put(kHeader, sizeof kHeader);
    w.u8(kBinaryLibrary);
    w.i32(kLibraryId);
    w.lps(library);
    w.u8(kClassWithMembersAndTypes);
    w.i32(kRootId);
    w.put(r.gameData);
    for (std::int32_t v :
         {o.currentCar, o.playerLevel, o.missionLevel, o.highestLevel, o.steeringType, o.tutorialCompleted,
          o.tutorialCompletedLogging, o.tutorialCompletedTow, o.menuSteeringChoose})
        w.i32(v);
    // Ids in the order the objects are met: the root's arrays, then what they hold.
    std::int32_t next = kLibraryId + 1;
    auto member = [&](bool present) {
        if (!present) {
            w.u8(kObjectNull);
            return 0;
        }
        w.u8(kMemberReference);
        w.i32(next);
        return next++;
    };
    const std::int32_t carsId = member(o.cars.has_value());
    const std::int32_t positionsId = member(o.carPositions.has_value());
    const std::int32_t rotationsId = member(o.carRotations.has_value());
    const std::int32_t fogId = member(o.fogOfWar != nullptr);
    const std::int32_t firstCar = next;
    if (o.cars) {
        w.arrayHeader(carsId, cars, r.carArray);
        std::uint32_t run = 0;
        for (const auto& c : *o.cars) {
            if (!c) {
                ++run;
                continue;
            }
            w.nulls(run);
            w.u8(kMemberReference);
            w.i32(next++);
        }
        w.nulls(run);
    }
    if (o.carPositions) {
        w.arrayHeader(positionsId, positions, r.vector3Array);
        std::int32_t meta = 0;
        for (const Vector3Serializer& v : *o.carPositions) {
            w.object(-next++, meta, r.vector3);
            w.f32(v.x);
            w.f32(v.y);
            w.f32(v.z);
        }
    }
    if (o.carRotations) {
        w.arrayHeader(rotationsId, rotations, r.quaternionArray);
        std::int32_t meta = 0;
        for (const QuaternionSerializer& q : *o.carRotations) {
            w.object(-next++, meta, r.quaternion);
            w.f32(q.x);
            w.f32(q.y);
            w.f32(q.z);
            w.f32(q.w);
        }
    }
    if (o.fogOfWar) {
        w.u8(kArraySinglePrimitive);
        w.i32(fogId);
        w.i32(static_cast<std::int32_t>(o.fogOfWar->size()));
        w.u8(static_cast<std::uint8_t>(nrbf::PrimitiveType::Byte));
        out.borrow(*o.fogOfWar, static_cast<std::size_t>(w.p - out.bytes.data()));
    }
    if (o.cars) {
        std::int32_t id = firstCar, carMeta = 0, typeMeta = 0;
        for (const auto& c : *o.cars) {
            if (!c) continue;
            w.object(id++, carMeta, r.playerCar);
            w.object(-next++, typeMeta, r.carType);
            w.i32(static_cast<std::int32_t>(c->type));
            w.i32(c->engineUpgrade);
            w.i32(c->brakeUpgrade);
            w.i32(c->steerUpgrade);
            w.f32(c->tankVolume);
            w.f32(c->MAXTANKVOLUME);
            w.f32(c->durability);
            w.f32(c->MAXDURABILITY);
            w.i32(c->price);
            w.u8(c->bought ? 1 : 0);
            w.u8(c->current ? 1 : 0);
        }
    }
    w.u8(kMessageEnd);
    out.bytes.resize(static_cast<std::size_t>(w.p - out.bytes.data()));
}

std::shared_ptr<GameData> GameData::fromStream(std::span<const std::uint8_t> bytes) {
    const Records& r = records();
    In in{bytes.data(), bytes.data() + bytes.size()};
    const nrbf::ReadLimits limits;
    in.budget = limits.memoryPerByte * bytes.size() + limits.memoryBase;
    in.bytes(kHeader, sizeof kHeader);
    in.byte(kBinaryLibrary);
    in.int32(kLibraryId);
    const std::size_t libraryAt = bytes.size() - in.left();
    in.text();
    // The root and its arrays, the root's members, the class layouts and the library's name.
    in.charge(5, 13, (std::uint64_t{64} << 10) + 2 * (bytes.size() - in.left() - libraryAt));
    in.byte(kClassWithMembersAndTypes);
    in.int32(kRootId);
    in.bytes(r.gameData);
    if (!in.ok) return nullptr;
    auto o = std::make_shared<GameData>();
    for (std::int32_t* v : {&o->currentCar, &o->playerLevel, &o->missionLevel, &o->highestLevel,
                            &o->steeringType, &o->tutorialCompleted, &o->tutorialCompletedLogging,
                            &o->tutorialCompletedTow, &o->menuSteeringChoose})
        *v = in.i32();
    std::int32_t next = kLibraryId + 1;
    auto member = [&] {
        const std::uint8_t tag = in.u8();
        if (tag == kObjectNull) return 0;
        if (tag != kMemberReference) in.ok = false;
        in.int32(next);
        return next++;
    };
    const std::int32_t carsId = member();
    const std::int32_t positionsId = member();
    const std::int32_t rotationsId = member();
    const std::int32_t fogId = member();
    if (!in.ok) return nullptr;
    const std::int32_t firstCar = next;
    std::size_t length = 0;
    std::vector<bool> carThere;  // the cars are made when their records come, after the arrays
    if (carsId) {
        // A reference or a single null per element: runs of nulls are left to the general reader.
        in.arrayHeader(carsId, r.carArray, length, 1);
        in.charge(0, length);
        if (!in.ok) return nullptr;
        carThere.reserve(length);
        for (std::size_t i = 0; i < length && in.ok; ++i) {
            const std::uint8_t tag = in.u8();
            carThere.push_back(tag != kObjectNull);
            if (tag == kObjectNull) continue;
            if (tag != kMemberReference) in.ok = false;
            in.int32(next++);
        }
        // Each car with its type: two objects and twelve values.
        in.charge(2 * static_cast<std::uint64_t>(next - firstCar),
                  12 * static_cast<std::uint64_t>(next - firstCar));
    }
    if (positionsId) {
        in.arrayHeader(positionsId, r.vector3Array, length, 9 + 12);
        in.charge(length, 4 * length);
        if (!in.ok) return nullptr;
        o->carPositions.emplace();
        o->carPositions->reserve(length);
        std::int32_t meta = 0;
        for (std::size_t i = 0; i < length && in.ok; ++i) {
            in.object(-next++, meta, r.vector3);
            const float x = in.f32(), y = in.f32(), z = in.f32();
            o->carPositions->emplace_back(x, y, z);
        }
    }
    if (rotationsId) {
        in.arrayHeader(rotationsId, r.quaternionArray, length, 9 + 16);
        in.charge(length, 5 * length);
        if (!in.ok) return nullptr;
        o->carRotations.emplace();
        o->carRotations->reserve(length);
        std::int32_t meta = 0;
        for (std::size_t i = 0; i < length && in.ok; ++i) {
            in.object(-next++, meta, r.quaternion);
            const float x = in.f32(), y = in.f32(), z = in.f32(), w = in.f32();
            o->carRotations->emplace_back(x, y, z, w);
        }
    }
    if (fogId) {
        in.byte(kArraySinglePrimitive);
        in.int32(fogId);
        const std::size_t n = in.length(1);
        in.byte(static_cast<std::uint8_t>(nrbf::PrimitiveType::Byte));
        if (!in.has(n)) return nullptr;
        o->fogOfWar = std::make_shared<std::vector<std::uint8_t>>(in.p, in.p + n);
        in.p += n;
    }
    if (carsId) {
        o->cars.emplace();
        o->cars->reserve(carThere.size());
        std::int32_t id = firstCar, carMeta = 0, typeMeta = 0;
        for (const bool there : carThere) {
            if (!there || !in.ok) {
                o->cars->push_back(nullptr);
                continue;
            }
            in.object(id++, carMeta, r.playerCar);
            in.object(-next++, typeMeta, r.carType);
            const auto type = static_cast<CarType>(in.i32());
            const std::int32_t engine = in.i32(), brake = in.i32(), steer = in.i32();
            const float tank = in.f32(), maxTank = in.f32(), durability = in.f32(), maxDurability = in.f32();
            const std::int32_t price = in.i32();
            const bool bought = in.boolean(), current = in.boolean();
            o->cars->push_back(std::make_shared<PlayerCar>(type, engine, brake, steer, tank, maxTank,
                                                           durability, maxDurability, price, bought,
                                                           current));
        }
    }
    in.byte(kMessageEnd);
    return in.ok ? o : nullptr;
}

}  // namespace loghaul
