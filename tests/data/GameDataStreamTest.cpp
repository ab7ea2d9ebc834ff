// The profile's own stream writer and reader against the general ones: the same bytes out, and
// nothing read that the general reader would read otherwise or refuse.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/DataSerializer.h"
#include "data/GameData.h"
#include "data/SaveFormat.h"
#include "data/nrbf/Reader.h"
#include "data/nrbf/Writer.h"
#include "tests/data/Mutations.h"
#include "tests/data/VectorFiles.h"
#include "tests/support/TempFolder.h"

using namespace loghaul;

namespace {

struct Shape {
    std::string name;
    GameData data;
    std::string library = std::string(SaveFormat::kDefaultLibrary);
};

GameData roster(int cars) {
    GameData g;
    g.currentCar = 2;
    g.playerLevel = -7;
    g.highestLevel = 0x7fffffff;
    g.menuSteeringChoose = 1;
    g.cars.emplace();
    for (int i = 0; i < cars; ++i)
        g.cars->push_back(std::make_shared<PlayerCar>(static_cast<CarType>(i % 9), i, 2, 3, 10.5f * i, 100,
                                                      -0.0f, 1e30f, 2500 * i, i % 2 == 0, i == 1));
    g.carPositions.emplace(static_cast<std::size_t>(cars), Vector3Serializer(1.5f, -2.25f, 3e-39f));
    g.carRotations.emplace(static_cast<std::size_t>(cars),
                           QuaternionSerializer(0, 0.7071068f, 0, 0.7071068f));
    g.fogOfWar = std::make_shared<std::vector<std::uint8_t>>(64 * 64, 255);
    for (std::size_t i = 0; i < g.fogOfWar->size(); i += 5) (*g.fogOfWar)[i] = static_cast<std::uint8_t>(i);
    return g;
}

std::vector<Shape> shapes() {
    std::vector<Shape> s;
    s.push_back({"nothing", GameData{}});
    GameData empty;
    empty.cars.emplace();
    empty.carPositions.emplace();
    empty.carRotations.emplace();
    empty.fogOfWar = std::make_shared<std::vector<std::uint8_t>>();
    s.push_back({"empty arrays", empty});
    s.push_back({"one car", roster(1)});
    s.push_back({"nine cars", roster(9)});
    GameData fogOnly;
    fogOnly.fogOfWar = std::make_shared<std::vector<std::uint8_t>>(256 * 256, 7);
    s.push_back({"fog only", fogOnly});
    GameData noFog = roster(3);
    noFog.fogOfWar = nullptr;
    noFog.carRotations.reset();
    s.push_back({"no fog, no rotations", noFog});
    GameData gaps = roster(5);
    (*gaps.cars)[0] = nullptr;
    (*gaps.cars)[2] = nullptr;
    s.push_back({"single null cars", gaps});
    GameData runs = roster(4);
    runs.cars->insert(runs.cars->begin() + 1, 2, nullptr);
    runs.cars->insert(runs.cars->begin() + 4, 255, nullptr);
    runs.cars->insert(runs.cars->end(), 300, nullptr);
    s.push_back({"runs of null cars", runs});
    s.push_back({"long library name", roster(2), std::string(200, 'L') + ", Version=\xc3\xa9"});
    s.push_back({"empty library name", roster(2), ""});
    return s;
}

std::vector<std::uint8_t> generalBytes(const GameData& o, std::string_view library) {
    nrbf::Graph g;
    GameData::toGraph(o, g, library);
    return nrbf::writeStream(g);
}

// The general path on a stream: the object, or null when it refuses the stream.
std::shared_ptr<GameData> generalRead(std::span<const std::uint8_t> bytes, bool* refused) {
    *refused = false;
    try {
        nrbf::Graph g;
        nrbf::readStreamBorrowing(bytes, g);
        if (g.root != nrbf::kNoNode) return GameData::fromGraph(g, g.root);
    } catch (const std::runtime_error&) {
        *refused = true;
    }
    return nullptr;
}

// Two objects are the same when the general writer writes the same bytes for them.
std::vector<std::uint8_t> canonical(const GameData& o) {
    return generalBytes(o, "L");
}

// What the fast reader takes from `bytes`, the general path takes too, and reads the same way.
void expectAgreement(std::span<const std::uint8_t> bytes, const std::string& what) {
    const auto fast = GameData::fromStream(bytes);
    if (!fast) return;
    bool refused = false;
    const auto general = generalRead(bytes, &refused);
    ASSERT_FALSE(refused) << what << ": the fast reader took a stream the general one refuses";
    ASSERT_TRUE(general) << what;
    ASSERT_EQ(canonical(*fast), canonical(*general)) << what;
}

}  // namespace

TEST(GameDataStream, WritesTheGeneralWritersBytesForEveryShape) {
    for (const Shape& s : shapes()) {
        nrbf::GatheredStream stream;
        GameData::toStream(s.data, stream, s.library);
        EXPECT_EQ(stream.contiguous(), generalBytes(s.data, s.library)) << s.name;
        // The fog map is not copied into the stream's own bytes.
        const std::size_t fog = s.data.fogOfWar ? s.data.fogOfWar->size() : 0;
        EXPECT_EQ(stream.bytes.size() + fog, stream.size()) << s.name;
    }
}

TEST(GameDataStream, ReadsEveryShapeItWritesAsTheGeneralReaderDoes) {
    for (const Shape& s : shapes()) {
        const auto bytes = generalBytes(s.data, s.library);
        const auto fast = GameData::fromStream(bytes);
        // Runs of nulls are left to the general reader; the game writes none.
        ASSERT_EQ(fast != nullptr, s.name != "runs of null cars") << s.name;
        if (!fast) continue;
        EXPECT_EQ(canonical(*fast), canonical(s.data)) << s.name;
        expectAgreement(bytes, s.name);
    }
}

TEST(GameDataStream, ReadsTheReferenceWritersProfilesAndDeclinesTheOtherFiles) {
    for (const std::string& name : loghaul::test::vectorNames()) {
        const auto bytes = loghaul::test::readBytes(loghaul::test::vectorPath(name + ".dat"));
        ASSERT_FALSE(bytes.empty()) << name;
        const bool profile = name.rfind("profile", 0) == 0;
        EXPECT_EQ(GameData::fromStream(bytes) != nullptr, profile) << name;
        expectAgreement(bytes, name);
    }
}

TEST(GameDataStream, DamagedProfilesAreTakenOnlyWhenTheGeneralReaderTakesThemTheSame) {
    std::vector<std::vector<std::uint8_t>> originals;
    for (const char* name : {"profile-0", "profile-1"})
        originals.push_back(loghaul::test::readBytes(loghaul::test::vectorPath(std::string(name) + ".dat")));
    originals.push_back(generalBytes(roster(9), SaveFormat::kDefaultLibrary));
    std::mt19937 rng(77);
    int taken = 0;
    for (const auto& original : originals) {
        // Every cut, and every byte set to a few other values.
        for (std::size_t n = 0; n < original.size(); ++n) {
            EXPECT_EQ(GameData::fromStream(std::span(original.data(), n)), nullptr) << "cut at " << n;
            auto changed = original;
            for (const std::uint8_t v : {0x00, 0x01, 0x80, 0xff}) {
                if (original[n] == v) continue;
                changed[n] = v;
                expectAgreement(changed, "byte " + std::to_string(n) + " set to " + std::to_string(v));
                taken += GameData::fromStream(changed) != nullptr;
            }
        }
        for (int i = 0; i < 3000; ++i) {
            const auto input = loghaul::test::mutate(original, rng);
            expectAgreement(input, "mutation " + std::to_string(i));
        }
    }
    // Values changed in place are read; the test would prove nothing if none were.
    EXPECT_GT(taken, 1000);
}

// A file of little but single nulls: a graph the general reader's memory budget refuses, which
// this reader must not take either.
TEST(GameDataStream, DeclinesWhatTheGeneralReadersMemoryBudgetRefuses) {
    for (const std::size_t n : {std::size_t{1000}, std::size_t{1} << 20}) {
        GameData nulls;
        nulls.cars.emplace(n, nullptr);
        auto bytes = generalBytes(nulls, "L");
        // The writer folds the nulls into one run record before the message end: one null each instead.
        ASSERT_EQ(bytes[bytes.size() - 6], 14);
        bytes.resize(bytes.size() - 6);
        bytes.insert(bytes.end(), n, 10);
        bytes.push_back(11);
        bool refused = false;
        const auto general = generalRead(bytes, &refused);
        EXPECT_EQ(refused, n > 1000) << n;
        EXPECT_EQ(GameData::fromStream(bytes) != nullptr, !refused) << n;
        expectAgreement(bytes, std::to_string(n) + " nulls");
    }
}

TEST(GameDataStream, SavesThroughTheSerializerReadBackTheSame) {
    TempFolder dir;
    const std::string path = (dir / "profile.dat").string();
    for (const Shape& s : shapes()) {
        DataSerializer::WriteToBinaryFile(path, s.data);
        EXPECT_EQ(loghaul::test::readBytes(path), generalBytes(s.data, SaveFormat::libraryName())) << s.name;
        const auto back = DataSerializer::ReadFromBinaryFile<GameData>(path);
        ASSERT_TRUE(back) << s.name;
        EXPECT_EQ(canonical(*back), canonical(s.data)) << s.name;
    }
}
