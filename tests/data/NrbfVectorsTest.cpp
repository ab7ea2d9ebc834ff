/*
 * Checks the reader, the writer and the JSON builder against reference saves stored as a .dat
 * stream with a .json text of the same name. The streams must dump to the recorded JSON, and both
 * the JSON and the graph that was read must write back to the exact bytes.
 */
#include <gtest/gtest.h>

#include "data/SaveFormat.h"
#include "data/nrbf/Json.h"
#include "data/nrbf/Reader.h"
#include "data/nrbf/Writer.h"
#include "tests/data/VectorFiles.h"

using namespace loghaul;
using namespace loghaul::nrbf;
using loghaul::test::readBytes;
using loghaul::test::readText;
using loghaul::test::vectorPath;

class NrbfVectors : public ::testing::TestWithParam<std::string> {};

TEST_P(NrbfVectors, DumpsToTheRecordedJsonText) {
    const auto bytes = readBytes(vectorPath(GetParam() + ".dat"));
    ASSERT_FALSE(bytes.empty());
    Graph g;
    // The whole file must be used up, with nothing after the end record.
    EXPECT_EQ(readStream(bytes, g), bytes.size());
    const Json expected = Json::parse(readText(vectorPath(GetParam() + ".json")));
    // The recorded text is parsed and dumped again, so its spacing does not matter.
    EXPECT_EQ(toJson(g).dump(), expected.dump());
}

TEST_P(NrbfVectors, BuildingTheJsonWritesTheReferenceBytes) {
    const auto bytes = readBytes(vectorPath(GetParam() + ".dat"));
    const Graph original = readStream(bytes);
    // The builder is given a single library, so a vector that names more could not be rebuilt from
    // its JSON.
    ASSERT_EQ(original.libraries.size(), 1u);
    const Json json = Json::parse(readText(vectorPath(GetParam() + ".json")));
    const Graph built = fromJson(json, SaveFormat::schema(), original.libraries[0]);
    const auto written = writeStream(built);
    // Comes before the byte comparison because a difference in JSON is far easier to read.
    EXPECT_EQ(toJson(readStream(written)).dump(), json.dump());
    EXPECT_EQ(written, bytes);
}

TEST_P(NrbfVectors, RewritingTheReadGraphGivesTheSameBytes) {
    const auto bytes = readBytes(vectorPath(GetParam() + ".dat"));
    EXPECT_EQ(writeStream(readStream(bytes)), bytes);
}

INSTANTIATE_TEST_SUITE_P(Saves, NrbfVectors, ::testing::ValuesIn(loghaul::test::vectorNames()),
                         [](const auto& info) {
                             std::string n = info.param;
                             // Test names may not contain hyphens: "profile-1" becomes
                             // "profile_1".
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });
