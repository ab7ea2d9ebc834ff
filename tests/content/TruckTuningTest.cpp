/*
 * Checks how the truck's JSON tuning is read, from the shipped file through load and from literal
 * text through parse. Keys that are absent must fall back to the values of a default-constructed
 * TruckTuning, and a mistake must throw a TruckTuningError.
 */
#include <gtest/gtest.h>

#include "content/data/LevelCatalogueFile.h"
#include "content/data/TruckTuning.h"

using namespace loghaul::content;

TEST(TruckTuning, TheShippedFileLoads) {
    const TruckTuning t = TruckTuning::load(LevelCatalogueFile::defaultDirectory() / "truck.json");
    EXPECT_GT(t.mass, 1000);
    EXPECT_GT(t.engineTorque, 0);
    EXPECT_GT(t.trailerMass, 0);
}

TEST(TruckTuning, KeysLeftOutKeepTheirDefaults) {
    const TruckTuning t = TruckTuning::parse(R"({"truck": {"maxSpeed": 55}, "crane": {"sensitivity": 2}})");
    EXPECT_EQ(t.maxSpeed, 55);
    EXPECT_EQ(t.craneSensitivity, 2);
    // Compared with a fresh TruckTuning and not with numbers, so changing a default does not break
    // this test.
    EXPECT_EQ(t.mass, TruckTuning{}.mass);
    EXPECT_EQ(t.trailerMass, TruckTuning{}.trailerMass);
    EXPECT_EQ(TruckTuning::parse("{}").engineTorque, TruckTuning{}.engineTorque);
    const TruckTuning e = TruckTuning::parse(R"({"engineSound": {"maxPitch": 2, "idleVolume": 0.3}})");
    EXPECT_EQ(e.engineMaxPitch, 2);
    EXPECT_FLOAT_EQ(e.engineIdleVolume, 0.3f);
    EXPECT_EQ(e.engineFullVolume, TruckTuning{}.engineFullVolume);
}

TEST(TruckTuning, MistakesAreErrorsThatNameTheKey) {
    const struct {
        const char* json;
        const char* names;
    } cases[] = {
        {R"({"truck": {"mas": 8000}})", "truck.mas"},
        {R"({"truck": {"mass": "heavy"}})", "truck.mass"},
        {R"({"truck": {"mass": -1}})", "truck.mass"},
        {R"({"truck": {"maxSpeed": 0}})", "truck.maxSpeed"},
        {R"({"trailer": {"mass": true}})", "trailer.mass"},
        {R"({"engineSound": {"maxPich": 2}})", "engineSound.maxPich"},
        {R"({"trucks": {}})", "trucks"},
        {R"({"truck": 5})", "truck"},
        {R"([1, 2])", "object"},
        {R"({"truck": {)", "JSON"},
    };
    // Misspelt keys must fail like bad values do: a "mas" passed over in silence would leave the
    // default mass in force. The message must hold both the dotted key and the source name given
    // to parse.
    for (const auto& c : cases) {
        try {
            TruckTuning::parse(c.json, "test.json");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const TruckTuningError& e) {
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("test.json"), std::string::npos) << e.what();
        }
    }
}
