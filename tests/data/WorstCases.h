#pragma once

// Hand-made hostile save files: small streams whose graphs, member tables or JSON expansions would
// be far larger than the file if the reader and the dump took them at their word. Shared by the
// memory tests and the benchmarks.

#include <cstdint>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/GameDataObject.h"
#include "data/SaveFormat.h"
#include "data/nrbf/Writer.h"
#include "tests/data/StreamBytes.h"

namespace loghaul::test {

struct WorstCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// A chain of objects, each with two members naming the next one: the dump would repeat the
// long member names 2^depth times.
inline std::vector<std::uint8_t> sharedDeepChain(int depth, std::size_t nameLength) {
    StreamBytes s;
    s.header(1).library(2);
    const std::string a = "a" + std::string(nameLength - 1, 'x');
    const std::string b = "b" + std::string(nameLength - 1, 'x');
    s.objectClass(1, "Node", {a, b}, 2);
    for (int level = 1; level < depth; ++level) {
        if (level > 1) s.u8(1).i32(level).i32(1);  // ClassWithId, the layout of object 1
        s.ref(level + 1).ref(level + 1);
    }
    s.u8(1).i32(depth).i32(1);
    s.u8(8).u8(8).i32(7).u8(10);  // an Int32 and a null
    return s.end().bytes();
}

// One object holding a long string, referred to by every element of a wide array.
inline std::vector<std::uint8_t> sharedLongString(std::size_t length, std::int32_t uses) {
    StreamBytes s;
    s.header(1).library(2);
    s.objectClass(1, "Holder", {"items"}, 2);
    s.u8(16).i32(2).i32(uses);  // ArraySingleObject
    s.u8(5).i32(3).lps("Text").i32(1).lps("text").u8(1).i32(2);
    s.u8(6).i32(4).lps(std::string(length, 't'));
    for (std::int32_t i = 1; i < uses; ++i) s.ref(3);
    return s.end().bytes();
}

// An inline object of a class with `members` Boolean members behind an Object one, whose first
// member is another such object, nested as deep as inline records may go; the stream stops there.
inline std::vector<std::uint8_t> wideInlineObjects(std::int32_t members) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    StreamBytes s;
    s.header(1).library(2);
    s.u8(5).i32(1).lps("Wide").i32(members);
    for (std::int32_t i = 0; i < members; ++i) {
        const std::string name{digits[i & 63], digits[(i >> 6) & 63], digits[(i >> 12) & 63]};
        s.lps(name);
    }
    s.u8(2);
    for (std::int32_t i = 1; i < members; ++i) s.u8(0);
    for (std::int32_t i = 1; i < members; ++i) s.u8(1);
    s.i32(2);
    for (int level = 2; level <= 64; ++level) s.u8(1).i32(level).i32(1);
    return s.bytes();
}

// An object array as long as the old value budget allowed, all nulls in one run, beside a string
// that makes the file large enough for that budget to be huge.
inline std::vector<std::uint8_t> bigNullArray(std::size_t padding) {
    StreamBytes s;
    s.header(1).library(2);
    s.u8(5).i32(1).lps("Holder").i32(2).lps("pad").lps("items").u8(1).u8(2).i32(2);
    s.u8(6).i32(2).lps(std::string(padding, 'p'));
    const std::size_t size = s.size() + 20;
    const auto length = static_cast<std::int32_t>(8 * size + (1u << 20) - 64);
    s.u8(16).i32(3).i32(length).u8(14).i32(length);
    return s.end().bytes();
}

// "GameData.dat" whose levels all share one long tutorial text, or one long checkpoint list.
inline std::vector<std::uint8_t> levelsSharing(bool text, int levels, std::size_t length) {
    GameDataObject o;
    o.upgradesData = std::make_shared<UpgradesData>();
    o.levelSettings.emplace();
    for (int i = 0; i < levels; ++i) o.levelSettings->push_back(std::make_shared<LevelSettings>());
    (*o.levelSettings)[0]->tutorial = std::string(text ? length : 0, 'w');
    if (!text) (*o.levelSettings)[0]->checkPoints.assign(length, 3);
    nrbf::Graph g;
    GameDataObject::toGraph(o, g, SaveFormat::libraryName());
    const nrbf::NodeId array = g.items(g.root)[5].node;
    const auto items = g.items(array);
    const int member = g.layout(items[0].node).find(text ? "tutorial" : "checkPoints");
    const nrbf::Value shared = g.items(items[0].node)[static_cast<std::size_t>(member)];
    for (const nrbf::Value& level : items) g.set(level.node, static_cast<std::uint32_t>(member), shared);
    return nrbf::writeStream(g);
}

// A profile whose roster is one car named by every element of a long array.
inline std::vector<std::uint8_t> rosterOfOneCar(int uses) {
    GameData d;
    d.cars.emplace();
    for (int i = 0; i < uses; ++i)
        d.cars->push_back(std::make_shared<PlayerCar>(CarType::UAZ, 0, true, 1.f, 1.f));
    nrbf::Graph g;
    GameData::toGraph(d, g, SaveFormat::libraryName());
    const nrbf::NodeId array = g.items(g.root)[9].node;
    const nrbf::Value first = g.items(array)[0];
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(uses); ++i) g.set(array, i, first);
    return nrbf::writeStream(g);
}

inline std::vector<WorstCase> worstCases() {
    return {
        {"SharedDeepChain", sharedDeepChain(20, 1000)},
        {"SharedLongString", sharedLongString(1u << 20, 100000)},
        {"WideInlineObjects", wideInlineObjects(200000)},
        {"BigNullArray", bigNullArray(1u << 20)},
        {"LevelsSharingATutorial", levelsSharing(true, 20000, 512u << 10)},
        {"LevelsSharingCheckpoints", levelsSharing(false, 20000, 128u << 10)},
        {"RosterOfOneCar", rosterOfOneCar(300000)},
    };
}

}  // namespace loghaul::test
