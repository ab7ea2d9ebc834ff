// Reading and writing the two save files in memory: a 40-level "GameData.dat" and a profile with a
// 256 x 256 fog map, the shapes the game saves. "Read" and "Write" are the game's own path
// (DataSerializer::decode and DataSerializer::record, as a save does it without the file): a
// Write makes the stream ready for the file, a Read turns a file's bytes into the game's classes.
// The profile has its own stream writer and reader (GameData::toStream, fromStream): its Write
// leaves the fog map where it is, borrowed by the stream (the one copy of its bytes is the
// system's, in the file write: see Save), and its Read copies the fog once, into the game's
// array. "ViaGraph" is the general path the profile took before (and GameData.dat takes): the
// classes turned into an object graph and its stream written in one buffer, or the stream read
// into a graph and turned into the classes. "Graph" is the stream alone (the reader copying every
// array). The targets are 25 times the reference serializer's speed on the same shapes
// (vs_reference: how many times faster than it). Profile1024 is a 1024 x 1024 fog; its write
// should take at most 1.5 times one copy of the fog's bytes (vs_copy, measured in the same run, and
// FogCopy). WriteOneBuffer is the profile's Write with the stream then copied into one buffer. "Save" and
// "Load" are the whole save to a file and back (DataSerializer's WriteToBinaryFile, ReadFromBinaryFile)
// against the general path to the same file (ViaGraph), in the folder TMPDIR names (its file system's flush
// is part of a save). "Worst" are the hostile files of the memory tests: the reader, the save tool's dump and
// the game's loaders on each, which read them or refuse them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/DataSerializer.h"
#include "data/GameData.h"
#include "data/GameDataObject.h"
#include "data/SaveFormat.h"
#include "data/nrbf/JsonText.h"
#include "data/nrbf/Reader.h"
#include "data/nrbf/Writer.h"
#include "platform/storage/AtomicFile.h"
#include "tests/data/WorstCases.h"
#include "MedianTime.h"

namespace {

using namespace loghaul;

GameDataObject fortyLevels() {
    GameDataObject o;
    o.firstRun = false;
    o.currentLevel = 17;
    o.userCash = 12345;
    o.controlType = ControlTypes::ARROW;
    o.upgradesData = std::make_shared<UpgradesData>(UpgradesData{3, 2, 1});
    o.levelSettings.emplace();
    for (int i = 0; i < 40; ++i) {
        auto l = std::make_shared<LevelSettings>();
        l->state = i < 18 ? LevelState::Clear : (i == 18 ? LevelState::Open : LevelState::Close);
        l->night = i % 4 == 3;
        l->enableCrashes = i % 2 == 1;
        l->crashCount = 3 + i % 3;
        l->loadLogs = i % 3 == 0;
        l->logsCount = l->loadLogs ? 2 + i % 5 : 0;
        l->enableCargo = !l->loadLogs;
        l->cargoType = i % 2 ? CargoType::BARRELS : CargoType::LOGS;
        l->startPointNum = 1 + i % 7;
        l->finishPointNum = 1 + (i + 2) % 7;
        l->bonus = 200 + 50 * i;
        l->timeLimit = i % 3 == 2 ? 300 + 10 * i : 0;
        for (int k = 0; k < 6; ++k) l->checkPoints.push_back(1 + (i + 3 * k) % 20);
        l->tutorial = "Level " + std::to_string(i + 1) +
                      ": drive to the marked point along the forest road and mind the mud on the way.";
        o.levelSettings->push_back(std::move(l));
    }
    return o;
}

GameData profile256() {
    GameData g;
    g.playerLevel = 3;
    g.highestLevel = 5;
    g.steeringType = 1;
    g.tutorialCompleted = 1;
    g.cars.emplace();
    const CarType types[] = {CarType::UAZ,
                             CarType::KRAZ,
                             CarType::LoggingTruck,
                             CarType::FuelTruck,
                             CarType::LoggingTractor,
                             CarType::TimberHarvester,
                             CarType::TowTruck,
                             CarType::MAZLoggingTrack,
                             CarType::Kirovets};
    for (int i = 0; i < 9; ++i)
        g.cars->push_back(std::make_shared<PlayerCar>(types[i], i * 2500, i == 0, 63.5f, 88.25f));
    g.carPositions.emplace(9, Vector3Serializer(123.456f, 17.5f, -88.125f));
    g.carRotations.emplace(9, QuaternionSerializer(0.01f, 0.7071068f, -0.02f, 0.7068f));
    g.fogOfWar = std::make_shared<std::vector<std::uint8_t>>(256 * 256, 255);
    for (std::size_t i = 0; i < g.fogOfWar->size(); i += 7) (*g.fogOfWar)[i] = 0;
    return g;
}

// The reference serializer on the same shapes, measured on this machine.
constexpr double kReferenceGameData40ReadUs = 350, kReferenceGameData40WriteUs = 383;
constexpr double kReferenceProfile256ReadUs = 77, kReferenceProfile256WriteUs = 30;

GameData profile(int side) {
    GameData g = profile256();
    g.fogOfWar = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(side) * side, 255);
    for (std::size_t i = 0; i < g.fogOfWar->size(); i += 7) (*g.fogOfWar)[i] = 0;
    return g;
}

// How many times faster than the reference, from the loop's own wall time (the counters are
// per repetition, so the medians can be compared).
void versus(benchmark::State& state, double referenceUs, double loopSeconds) {
    const double us =
        loopSeconds * 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["vs_reference"] = referenceUs / us;
}

template <class T>
std::vector<std::uint8_t> streamOf(const T& o) {
    nrbf::Graph g;
    T::toGraph(o, g, SaveFormat::libraryName());
    return nrbf::writeStream(g);
}

template <class T>
double readModel(benchmark::State& state, const T& o) {
    const auto bytes = streamOf(o);
    const std::string name = "bench";
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto back = DataSerializer::decode<T>(bytes, name);
        benchmark::DoNotOptimize(back);
    }
    const std::chrono::duration<double> loop = std::chrono::steady_clock::now() - start;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    return loop.count();
}

template <class T>
double writeModel(benchmark::State& state, const T& o) {
    nrbf::GatheredStream out;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DataSerializer::record(o, out);
        benchmark::DoNotOptimize(out.bytes.data());
    }
    const std::chrono::duration<double> loop = std::chrono::steady_clock::now() - start;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
    return loop.count();
}

// The general path: the stream read into a graph (borrowing its large arrays) and the graph
// turned into the classes; the classes into a graph and its stream written in one buffer.
template <class T>
double readViaGraph(benchmark::State& state, const T& o) {
    const auto bytes = streamOf(o);
    nrbf::Graph g;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        nrbf::readStreamBorrowing(bytes, g);
        auto back = T::fromGraph(g, g.root);
        benchmark::DoNotOptimize(back);
    }
    const std::chrono::duration<double> loop = std::chrono::steady_clock::now() - start;
    return loop.count();
}

template <class T>
void writeViaGraphOnce(const T& o, nrbf::Graph& g, std::vector<std::uint8_t>& out) {
    out.clear();
    T::toGraph(o, g, SaveFormat::libraryName());
    nrbf::writeStream(g, out);
}

template <class T>
double writeViaGraph(benchmark::State& state, const T& o) {
    nrbf::Graph g;
    std::vector<std::uint8_t> out;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        writeViaGraphOnce(o, g, out);
        benchmark::DoNotOptimize(out.data());
    }
    const std::chrono::duration<double> loop = std::chrono::steady_clock::now() - start;
    return loop.count();
}

template <class T>
void readGraph(benchmark::State& state, const T& o) {
    const auto bytes = streamOf(o);
    nrbf::Graph g;
    for (auto _ : state) {
        nrbf::readStream(bytes, g);
        benchmark::DoNotOptimize(g.root);
    }
}

template <class T>
void writeGraph(benchmark::State& state, const T& o) {
    nrbf::Graph g;
    T::toGraph(o, g, SaveFormat::libraryName());
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        out.clear();
        nrbf::writeStream(g, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void GameData40_Read(benchmark::State& s) {
    versus(s, kReferenceGameData40ReadUs, readModel(s, fortyLevels()));
}
void GameData40_Write(benchmark::State& s) {
    versus(s, kReferenceGameData40WriteUs, writeModel(s, fortyLevels()));
}
void GameData40_ReadGraph(benchmark::State& s) {
    readGraph(s, fortyLevels());
}
void GameData40_WriteGraph(benchmark::State& s) {
    writeGraph(s, fortyLevels());
}
void Profile256_Read(benchmark::State& s) {
    versus(s, kReferenceProfile256ReadUs, readModel(s, profile256()));
}
void Profile256_Write(benchmark::State& s) {
    versus(s, kReferenceProfile256WriteUs, writeModel(s, profile256()));
}
// The Write and the stream then put in one buffer of its own, the fog map's bytes copied in: what
// the Write would cost if the file took one buffer.
void Profile256_WriteOneBuffer(benchmark::State& s) {
    const GameData o = profile256();
    nrbf::GatheredStream out;
    std::vector<std::uint8_t> buffer;
    std::vector<std::span<const std::uint8_t>> pieces;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : s) {
        DataSerializer::record(o, out);
        pieces.clear();
        out.pieces(pieces);
        buffer.clear();
        for (const auto& p : pieces) buffer.insert(buffer.end(), p.begin(), p.end());
        benchmark::DoNotOptimize(buffer.data());
    }
    const std::chrono::duration<double> loop = std::chrono::steady_clock::now() - start;
    versus(s, kReferenceProfile256WriteUs, loop.count());
}
void Profile256_ReadViaGraph(benchmark::State& s) {
    versus(s, kReferenceProfile256ReadUs, readViaGraph(s, profile256()));
}
void Profile256_WriteViaGraph(benchmark::State& s) {
    versus(s, kReferenceProfile256WriteUs, writeViaGraph(s, profile256()));
}
void Profile1024_Read(benchmark::State& s) {
    readModel(s, profile(1024));
}
// The write, then the write and one copy of the fog's bytes in alternation: vs_copy.
void Profile1024_Write(benchmark::State& s) {
    const GameData o = profile(1024);
    writeModel(s, o);
    nrbf::GatheredStream out;
    std::vector<std::uint8_t> copy;
    std::vector<double> ratios;
    for (int r = 0; r < 9; ++r) {
        const double write = medianNs(
            [&] {
                DataSerializer::record(o, out);
                benchmark::DoNotOptimize(out.bytes.data());
            },
            5, 10);
        const double copied = medianNs(
            [&] {
                copy.assign(o.fogOfWar->begin(), o.fogOfWar->end());
                benchmark::DoNotOptimize(copy.data());
            },
            5, 10);
        ratios.push_back(write / copied);
    }
    std::nth_element(ratios.begin(), ratios.begin() + 4, ratios.end());
    s.counters["vs_copy"] = ratios[4];
}
// One copy of a fog's bytes into a reused buffer.
void FogCopy(benchmark::State& s) {
    const std::vector<std::uint8_t> fog = *profile(static_cast<int>(s.range(0))).fogOfWar;
    std::vector<std::uint8_t> copy;
    for (auto _ : s) {
        copy.assign(fog.begin(), fog.end());
        benchmark::DoNotOptimize(copy.data());
    }
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations() * fog.size()));
}
void Profile256_ReadGraph(benchmark::State& s) {
    readGraph(s, profile256());
}
void Profile256_WriteGraph(benchmark::State& s) {
    writeGraph(s, profile256());
}

std::string saveFile(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("loghaul-bench-") + name)).string();
}

// The whole save of a profile with a fog of range(0) squared, to a file.
void Profile_Save(benchmark::State& s) {
    const GameData o = profile(static_cast<int>(s.range(0)));
    const std::string path = saveFile("save.dat");
    for (auto _ : s) DataSerializer::WriteToBinaryFile(path, o);
    std::filesystem::remove(path);
}
// The same save as the general path made it: one buffer with the fog copied in, then the file.
void Profile_SaveViaGraph(benchmark::State& s) {
    const GameData o = profile(static_cast<int>(s.range(0)));
    const std::string path = saveFile("save-via-graph.dat");
    nrbf::Graph g;
    std::vector<std::uint8_t> out;
    for (auto _ : s) {
        writeViaGraphOnce(o, g, out);
        if (!platform::writeFileAtomically(path, out)) s.SkipWithError("cannot write");
    }
    std::filesystem::remove(path);
}
// Only the fog's bytes written to a file the same way: what a save cannot go below.
void FogSave(benchmark::State& s) {
    const GameData o = profile(static_cast<int>(s.range(0)));
    const std::string path = saveFile("fog.dat");
    for (auto _ : s)
        if (!platform::writeFileAtomically(path, *o.fogOfWar)) s.SkipWithError("cannot write");
    std::filesystem::remove(path);
}
void Profile_Load(benchmark::State& s) {
    const std::string path = saveFile("load.dat");
    DataSerializer::WriteToBinaryFile(path, profile(static_cast<int>(s.range(0))));
    for (auto _ : s) benchmark::DoNotOptimize(DataSerializer::ReadFromBinaryFile<GameData>(path));
    std::filesystem::remove(path);
}
void Profile_LoadViaGraph(benchmark::State& s) {
    const std::string path = saveFile("load-via-graph.dat");
    DataSerializer::WriteToBinaryFile(path, profile(static_cast<int>(s.range(0))));
    nrbf::Graph g;
    for (auto _ : s) {
        const auto bytes = DataSerializer::fileBytes(path);
        nrbf::readStreamBorrowing(bytes, g);
        benchmark::DoNotOptimize(GameData::fromGraph(g, g.root));
    }
    std::filesystem::remove(path);
}

const loghaul::test::WorstCase& worst(const benchmark::State& state) {
    static const auto cases = loghaul::test::worstCases();
    return cases[static_cast<std::size_t>(state.range(0))];
}

void Worst_Read(benchmark::State& state) {
    const auto& c = worst(state);
    state.SetLabel(c.name);
    nrbf::Graph g;
    for (auto _ : state) {
        try {
            nrbf::readStream(c.bytes, g);
        } catch (const nrbf::FormatError&) {
        }
        benchmark::DoNotOptimize(g.root);
    }
}

void Worst_Dump(benchmark::State& state) {
    const auto& c = worst(state);
    state.SetLabel(c.name);
    nrbf::Graph g;
    std::size_t written = 0;
    for (auto _ : state) {
        try {
            nrbf::readStream(c.bytes, g);
            nrbf::writeJson(
                g, [&](std::string_view piece) { written += piece.size(); },
                nrbf::JsonLimits::forStream(c.bytes.size()));
        } catch (const std::runtime_error&) {
        }
        benchmark::DoNotOptimize(written);
    }
}

void Worst_Load(benchmark::State& state) {
    const auto& c = worst(state);
    state.SetLabel(c.name);
    nrbf::Graph g;
    for (auto _ : state) {
        try {
            nrbf::readStream(c.bytes, g);
            benchmark::DoNotOptimize(GameDataObject::fromGraph(g, g.root));
        } catch (const std::runtime_error&) {
        }
        try {
            nrbf::readStream(c.bytes, g);
            benchmark::DoNotOptimize(GameData::fromGraph(g, g.root));
        } catch (const std::runtime_error&) {
        }
    }
}

}  // namespace

BENCHMARK(Worst_Read)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(Worst_Dump)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(Worst_Load)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(GameData40_Read)->Unit(benchmark::kMicrosecond);
BENCHMARK(GameData40_Write)->Unit(benchmark::kMicrosecond);
BENCHMARK(GameData40_ReadGraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(GameData40_WriteGraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(Profile256_Read)->Unit(benchmark::kMicrosecond);
BENCHMARK(Profile256_Write)->Unit(benchmark::kMicrosecond);
BENCHMARK(Profile256_ReadGraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(Profile256_WriteGraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(Profile256_WriteOneBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(Profile256_ReadViaGraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(Profile256_WriteViaGraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(Profile1024_Read)->Unit(benchmark::kMicrosecond);
BENCHMARK(Profile1024_Write)->Unit(benchmark::kMicrosecond);
BENCHMARK(FogCopy)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(Profile_Save)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(Profile_SaveViaGraph)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(FogSave)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(Profile_Load)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(Profile_LoadViaGraph)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
