/*
 * Checks that JSON text written piece by piece equals, character for character, the dump of the
 * JSON tree built from the same graph. The tree's dump is the reference throughout: streamed text,
 * the precomputed size and the byte limit are all measured against it. Inputs are a hand-built
 * graph of awkward values, the stored vector files, and a small graph whose root refers to one
 * object twice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/nrbf/Json.h"
#include "data/nrbf/JsonText.h"
#include "data/nrbf/Reader.h"
#include "tests/data/VectorFiles.h"

using namespace loghaul::nrbf;
using namespace std::string_literals;

namespace {

// Each piece is copied as it arrives, so the result depends on the order of the calls but not on
// how the text is split.
std::string streamed(const Graph& g, const JsonLimits& limits = {}) {
    std::string text;
    writeJson(
        g, [&](std::string_view piece) { text.append(piece); }, limits);
    return text;
}

// One object of every kind of value the JSON form has, with text that needs escaping.
Graph awkwardGraph() {
    Graph g;
    ClassLayout c;
    c.name = "Odd \"class\"\n";
    const std::vector<Value> values{
        Value::boolean(true),
        Value::byte(255),
        Value::int32(-7),
        Value::single(0.1f),
        Value::single(std::numeric_limits<float>::quiet_NaN()),
        Value::single(-0.0f),
        Value::real(1e300),
        Value::real(-std::numeric_limits<double>::infinity()),
        Value::primitive(PrimitiveType::Int64, static_cast<std::uint64_t>(-5)),
        Value::primitive(PrimitiveType::UInt64, ~std::uint64_t{0}),
        Value::primitive(PrimitiveType::Char, 0x263a),
        Value::null(),
    };
    // Twelve plain values take m0 to m11; the four extra members, m12 to m15, hold the references
    // set below.
    for (std::size_t i = 0; i < values.size() + 4; ++i) c.memberNames.push_back("m" + std::to_string(i));
    c.memberNames[0] = "tab\there";
    const auto cls = g.addClass(c);
    const NodeId o = g.addObject(cls);
    for (std::size_t i = 0; i < values.size(); ++i) g.set(o, static_cast<std::uint32_t>(i), values[i]);
    const auto n = static_cast<std::uint32_t>(values.size());
    // The s suffix keeps the text after the embedded NUL, and the space before "end" stops the hex
    // escape from swallowing the e.
    g.set(o, n, Value::ref(g.addString("q\"b\\s/\x01\x1f\x7f \xc3\xa9 end\0z"s)));
    const std::uint8_t raw[] = {1, 2, 3, 4, 5};
    g.set(o, n + 1, Value::ref(g.addPrimitiveArray(PrimitiveType::Byte, raw)));
    g.set(o, n + 2, Value::ref(g.addPrimitiveArray(PrimitiveType::Int16, raw)));
    const NodeId a = g.addArray(g.addElementType({}), 3);
    g.set(a, 1, Value::ref(g.addString("")));
    g.set(o, n + 3, Value::ref(a));
    g.root = o;
    return g;
}

}  // namespace

TEST(JsonText, IsTheJsonTreesDumpCharacterForCharacter) {
    const Graph odd = awkwardGraph();
    EXPECT_EQ(streamed(odd), toJson(odd).dump());
    EXPECT_EQ(jsonTextSize(odd), toJson(odd).dump().size());
    for (const auto& name : loghaul::test::vectorNames()) {
        // The file's bytes are a temporary that dies with this statement, so the graph must own
        // whatever it keeps.
        const Graph g = readStream(loghaul::test::readBytes(loghaul::test::vectorPath(name + ".dat")));
        EXPECT_EQ(streamed(g), toJson(g).dump()) << name;
    }
}

TEST(JsonText, ASharedObjectCountsAtEveryUseAndTheLimitRefusesBeforeWriting) {
    Graph g;
    ClassLayout c;
    c.name = "Pair";
    c.memberNames = {"a", "b"};
    const auto cls = g.addClass(c);
    const NodeId root = g.addObject(cls), shared = g.addObject(cls);
    g.set(root, 0, Value::ref(shared));
    g.set(root, 1, Value::ref(shared));
    g.root = root;
    const std::string text = toJson(g).dump();
    EXPECT_EQ(jsonTextSize(g), text.size());

    JsonLimits tight;
    // One byte short of the full text must fail; the exact size, tried last, must pass, so the
    // limit is inclusive.
    tight.maxBytes = text.size() - 1;
    std::string out;
    try {
        writeJson(
            g, [&](std::string_view piece) { out.append(piece); }, tight);
        ADD_FAILURE() << "no error";
    } catch (const JsonError& e) {
        EXPECT_STREQ(e.what(),
                     ("$: the file expands beyond " + std::to_string(tight.maxBytes) + " bytes").c_str());
    }
    // Not even a first piece may reach the callback when the limit refuses.
    EXPECT_TRUE(out.empty());
    EXPECT_THROW(toJson(g, tight), JsonError);
    tight.maxBytes = text.size();
    EXPECT_EQ(streamed(g, tight), text);
}
