/*
 * Builds NRBF streams record by record and checks what the reader makes of them. A table of
 * malformed streams pairs each with the text and byte offset its error must carry. The valid
 * streams are compared as JSON, and many are also written and read again to show that the graph
 * survives. The last tests concern the JSON side: a limit on the expansion of shared objects, and
 * the form of single-precision numbers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "data/nrbf/Json.h"
#include "data/nrbf/Reader.h"
#include "data/nrbf/Writer.h"
#include "tests/data/StreamBytes.h"

using namespace loghaul::nrbf;
using loghaul::test::StreamBytes;

namespace {

// The root class "A" (id 1, library 2) with members of type Object, each value a record.
StreamBytes rootWithObjects(std::vector<std::string_view> members) {
    // Leaves the stream open after the class record: the caller appends one value for each member,
    // in order, and then the end record.
    StreamBytes s;
    s.header().library(2).objectClass(1, "A", std::move(members), 2);
    return s;
}

// The stream is made by a function, and the offset is worked out from the finished stream, so a
// case can point from the front or back from the end.
struct BadStream {
    const char* name;
    std::function<StreamBytes()> make;
    // Part of the message is enough; the test looks for it inside the full text.
    const char* message;
    std::function<std::size_t(const StreamBytes&)> offset;  // where the error must point
};

std::size_t at(std::size_t o) {
    return o;
}

std::vector<BadStream> badStreams() {
    // The header is one type byte and four 32-bit integers: 1 + 16 = 17. The root id is at offset
    // 1 and the major version at 9. The lambdas take this by value because they outlive the
    // function.
    const std::size_t afterHeader = 17;
    return {
        {"Empty", [] { return StreamBytes(); }, "empty stream", [](auto&) { return at(0); }},
        {"NoHeader", [] { return StreamBytes().u8(5).i32(1); }, "not an MS-NRBF stream",
         [](auto&) { return at(0); }},
        {"OtherVersion", [] { return StreamBytes().u8(0).i32(1).i32(-1).i32(2).i32(0).end(); },
         "unsupported format version 2.0", [](auto&) { return at(9); }},
        {"UnknownRecordType", [] { return StreamBytes().header().u8(99); }, "record type 99",
         [=](auto&) { return afterHeader; }},
        {"MethodCall", [] { return StreamBytes().header().u8(21); }, "remoting",
         [=](auto&) { return afterHeader; }},
        {"ValueRecordAtTop", [] { return StreamBytes().header().ref(1); }, "not valid between objects",
         [=](auto&) { return afterHeader; }},
        {"TruncatedInMembers",
         [] {
             // Two members are declared and one value follows, so the reader runs out at the very
             // end of the stream.
             return StreamBytes().header().library(2).intClass(1, "A", {"x", "y"}, 2).i32(5);
         },
         "truncated stream", [](auto& s) { return s.size(); }},
        {"NoMessageEnd", [] { return StreamBytes().header().library(2).intClass(1, "A", {"x"}, 2).i32(5); },
         "truncated stream", [](auto& s) { return s.size(); }},
        {"DanglingReference",
         [] {
             auto s = rootWithObjects({"x"});
             // A reference takes 5 bytes and the end record 1, so size - 6 is where the reference
             // starts.
             return s.ref(7).end();
         },
         "reference to object id 7, which no record defines", [](auto& s) { return s.size() - 6; }},
        {"RootIdNamesNothing",
         [] { return StreamBytes().header(5).library(2).intClass(1, "A", {}, 2).end(); },
         "the root id 5 names no record", [](auto&) { return at(1); }},
        {"SelfCycle",
         [] {
             auto s = rootWithObjects({"self"});
             // The library record takes 9 bytes, which puts the root class at 17 + 9 = 26. The
             // error names the object on the cycle, not the reference that closes it.
             return s.ref(1).end();
         },
         "forming a cycle", [](auto&) { return at(26); }},
        {"TwoObjectCycle",
         [] {
             auto s = rootWithObjects({"next"});
             s.ref(3);
             // Object 3 reuses the layout of class record 1. Its record takes 1 + 4 + 4 bytes, the
             // reference 5 and the end 1, hence size - 15.
             return s.u8(1).i32(3).i32(1).ref(1).end();
         },
         "object id 3 refers back to object id 1", [](auto& s) { return s.size() - 15; }},
        {"PrimitiveArrayOfMaxLength",
         [] { return StreamBytes().header().u8(15).i32(1).i32(0x7fffffff).u8(8).end(); },
         "array of 2147483647 elements runs past the end", [=](auto&) { return afterHeader; }},
        {"ObjectArrayOfMaxLength",
         [] { return StreamBytes().header().u8(16).i32(1).i32(0x7fffffff).u8(14).i32(0x7fffffff).end(); },
         "exceeds what a stream of this size can hold", [=](auto&) { return afterHeader; }},
        {"NegativeLength", [] { return StreamBytes().header().u8(15).i32(1).i32(-1).u8(8).end(); },
         "is negative", [=](auto&) { return afterHeader + 5; }},
        {"StringOfMaxLength",
         [] {
             // The length is stored seven bits to a byte, lowest first: four times 0xff gives 28
             // set bits, and 0x07 adds three more, which makes 2^31 - 1. It is a legal length, so
             // the check against the remaining bytes must refuse it.
             return StreamBytes().header().u8(6).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0x07).end();
         },
         "a string of 2147483647 bytes runs past the end", [=](auto&) { return afterHeader + 5; }},
        {"LengthBeyond31Bits",
         [] {
             // With 0x0f as the last byte the length has 32 set bits, which is one bit too many
             // whatever the stream holds.
             return StreamBytes().header().u8(6).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0x0f).end();
         },
         "exceeds 2^31-1", [=](auto&) { return afterHeader + 5; }},
        {"MemberCountOfMaxLength",
         [] { return StreamBytes().header().library(2).u8(5).i32(1).lps("A").i32(0x7fffffff).end(); },
         "the member count of 2147483647 runs past the end", [](auto&) { return at(33); }},
        {"DuplicateId",
         [] {
             // The second record takes 13 bytes and the end 1, so the error points at the start of
             // the repeat, not at the first use of the id.
             return StreamBytes()
                 .header()
                 .library(2)
                 .intClass(1, "A", {"x"}, 2)
                 .i32(0)
                 .u8(1)
                 .i32(1)
                 .i32(1)
                 .i32(0)
                 .end();
         },
         "object id 1 is defined twice", [](auto& s) { return s.size() - 14; }},
        {"ZeroId", [] { return StreamBytes().header().u8(6).i32(0).lps("x").end(); },
         "object id 0 is reserved", [=](auto&) { return afterHeader; }},
        {"UnknownMetadataId", [] { return StreamBytes().header().u8(1).i32(1).i32(9).end(); },
         "metadata id 9 names no earlier class record", [=](auto&) { return afterHeader + 5; }},
        {"UndeclaredLibrary", [] { return StreamBytes().header().intClass(1, "A", {"x"}, 5).i32(1).end(); },
         "library id 5 is not declared", [](auto& s) { return s.size() - 9; }},
        {"LibraryDeclaredTwice", [] { return StreamBytes().header().library(2).library(2).end(); },
         "library id 2 is declared twice", [](auto&) { return at(27); }},
        {"NullRunOverflowsArray",
         [] { return StreamBytes().header().u8(16).i32(1).i32(2).u8(13).u8(3).end(); },
         "a run of 3 nulls overflows the array", [=](auto&) { return afterHeader + 9; }},
        {"NullRunAsMember",
         [] {
             auto s = rootWithObjects({"x"});
             // A run stands for several values, while a member has room for one. The run and the
             // end record together take 3 bytes.
             return s.u8(13).u8(2).end();
         },
         "a run of nulls outside an array", [](auto& s) { return s.size() - 3; }},
        {"InvalidUtf8", [] { return StreamBytes().header().u8(6).i32(1).lps("ab\xff").end(); },
         "not valid UTF-8", [=](auto&) { return afterHeader + 8; }},
        {"RankTwoArray",
         [] { return StreamBytes().header().u8(7).i32(1).u8(2).i32(2).i32(1).i32(1).u8(0).u8(8).end(); },
         "arrays of rank 2 are not supported", [=](auto&) { return afterHeader + 6; }},
        {"InvalidBinaryType",
         [] {
             // From the class record at 26: type 1, id 4, name 2, member count 4 and member name 2
             // bytes, so the binary type is at 39.
             return StreamBytes()
                 .header()
                 .library(2)
                 .u8(5)
                 .i32(1)
                 .lps("A")
                 .i32(1)
                 .lps("x")
                 .u8(9)
                 .i32(2)
                 .end();
         },
         "invalid binary type 9", [](auto&) { return at(39); }},
        {"InvalidPrimitiveType",
         [] {
             // The same layout as the case before, but 39 now holds the valid binary type 0 and
             // the primitive type at 40 is the bad one.
             return StreamBytes()
                 .header()
                 .library(2)
                 .u8(5)
                 .i32(1)
                 .lps("A")
                 .i32(1)
                 .lps("x")
                 .u8(0)
                 .u8(4)
                 .i32(2)
                 .end();
         },
         "invalid primitive type 4", [](auto&) { return at(40); }},
        {"DuplicateMemberName",
         [] {
             // The error points at the class record as a whole, at 26, not at the second name.
             return StreamBytes().header().library(2).intClass(1, "A", {"x", "x"}, 2).i32(1).i32(2).end();
         },
         "member name 'x' appears twice", [](auto&) { return at(26); }},
        {"DeepInlineNesting",
         [] {
             auto s = rootWithObjects({"v"});
             // Value V starts at 44, after the root's 18 bytes, and takes 18 itself, so the
             // records that reuse its layout start at 62.
             s.u8(5).i32(-2).lps("V").i32(1).lps("v").u8(2).i32(2);
             // Each record takes 9 bytes and is the value of the one before. Counting V as the
             // first nested level, the record at 62 + 9 * 63 is the 65th, the first over the
             // limit.
             for (int i = 3; i < 103; ++i) s.u8(1).i32(-i).i32(-2);
             s.u8(10);
             return s.end();
         },
         "records nested deeper than 64 levels", [](auto&) { return at(62 + 9 * 63); }},
        {"DeepReferenceChain",
         [] {
             auto s = rootWithObjects({"next"});
             s.ref(2);
             // Each object refers to the next, so the depth comes from references between records
             // that are not themselves nested. The root is level 1 and object i is level i; the
             // records start at 52 and take 14 bytes, so 52 + 14 * 255 is object 257.
             for (int i = 2; i <= 300; ++i) s.u8(1).i32(i).i32(1).ref(i + 1);
             s.u8(1).i32(301).i32(1).u8(10);
             return s.end();
         },
         "objects nested deeper than 256 levels", [](auto&) { return at(52 + 14 * 255); }},
    };
}

}  // namespace

class NrbfBadStream : public ::testing::TestWithParam<BadStream> {};

TEST_P(NrbfBadStream, FailsWithTheOffsetAndTheCause) {
    const BadStream& c = GetParam();
    const StreamBytes s = c.make();
    try {
        readStream(s.bytes());
        // Reading without an error must fail here, since the checks are in the handler.
        FAIL() << "read without error";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        EXPECT_EQ(e.offset(), c.offset(s)) << e.what();
        // The text must start with the same offset that the exception carries as a number.
        EXPECT_EQ(std::string(e.what()).rfind("offset " + std::to_string(e.offset()) + ": ", 0), 0u)
            << e.what();
    }
}

// The case name becomes part of the test name, so it must be unique and free of spaces and
// hyphens.
INSTANTIATE_TEST_SUITE_P(Reader, NrbfBadStream, ::testing::ValuesIn(badStreams()),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

std::string dump(const StreamBytes& s) {
    return toJson(readStream(s.bytes())).dump();
}

// Writing what was read and reading it again keeps the graph.
void expectRewriteKeeps(const StreamBytes& s) {
    const Graph g = readStream(s.bytes());
    // Compares the JSON and not the bytes, which leaves the writer free to choose other ids or
    // another order of records.
    EXPECT_EQ(toJson(readStream(writeStream(g))).dump(), toJson(g).dump());
}

}  // namespace

TEST(NrbfReader, ResolvesReferencesInEitherDirection) {
    // The array (id 2) comes before the root that refers to it, the string (id 3) after.
    StreamBytes s;
    // The array has two 32-bit integers, 7 and -1. The header names 1 as the root, so coming first
    // does not make the array the root.
    s.header(1).library(4).u8(15).i32(2).i32(2).u8(8).i32(7).i32(-1);
    s.objectClass(1, "A", {"a", "b"}, 4).ref(3).ref(2);
    s.u8(6).i32(3).lps("later").end();
    EXPECT_EQ(dump(s), R"({"$class":"A","a":"later","b":[7,-1]})");
    expectRewriteKeeps(s);
}

TEST(NrbfReader, BindsClassesWhateverTheLibraryAndAcceptsLibrariesBetweenValues) {
    auto s = rootWithObjects({"v"});
    // The library record stands where the value of v is expected. It must be taken in without
    // using up the member, and the class after it becomes the value.
    s.library(3, "Some.Other, Version=9.9.9.9").intClass(-5, "B", {"x"}, 3).i32(42).end();
    EXPECT_EQ(dump(s), R"({"$class":"A","v":{"$class":"B","x":42}})");
    const Graph g = readStream(s.bytes());
    EXPECT_EQ(g.libraries.size(), 2u);
    EXPECT_TRUE(g.classes[1].valueType);  // it came inline
    expectRewriteKeeps(s);
}

TEST(NrbfReader, ReadsUntypedAndSystemClassRecords) {
    StreamBytes s;
    // Member a is a single and b an object. The closing -2 is the four raw bytes of a, not an id.
    s.header().u8(4).i32(1).lps("System.Sys").i32(2).lps("a").lps("b").u8(0).u8(2).u8(11).i32(-2);
    // This class record lists its members without types, so each value below has to bring its own.
    s.u8(3).i32(-2).lps("C").i32(2).lps("p").lps("q").i32(3);
    // The first value is a 64-bit 5, given as two halves, and the second is a boolean.
    s.u8(8).u8(9).i32(5).i32(0).u8(8).u8(1).u8(1);
    s.end();
    // Library 3 is not declared: an untyped class record still names one.
    EXPECT_THROW(readStream(s.bytes()), FormatError);

    StreamBytes t;
    t.header().u8(4).i32(1).lps("System.Sys").i32(2).lps("a").lps("b").u8(0).u8(2).u8(11);
    t.i32(0x3fc00000);  // 1.5f
    // The same class record, now with its library declared just before it, between the values of a
    // and b.
    t.library(3).u8(3).i32(-2).lps("C").i32(2).lps("p").lps("q").i32(3);
    t.u8(8).u8(9).i32(5).i32(0).u8(8).u8(1).u8(1);
    t.end();
    EXPECT_EQ(dump(t), R"({"$class":"System.Sys","a":1.5,"b":{"$class":"C","p":5,"q":true}})");
    expectRewriteKeeps(t);
}

TEST(NrbfReader, ReadsEveryPrimitiveAsAMemberPrimitiveTyped) {
    auto s = rootWithObjects({"i64", "d", "c", "dec", "u16", "neg"});
    // Each value starts with 8 and its primitive type. The 64-bit integer is written low half
    // first, so -2 and -1 together make -2.
    s.u8(8).u8(9).i32(-2).i32(-1);
    s.u8(8).u8(6).i32(0).i32(0x3ff80000);  // 1.5
    s.u8(8).u8(3).u8(0xc3).u8(0xa9);       // é
    // A decimal travels as text and stays a string in the JSON, so the last zero of 12.50 is kept.
    s.u8(8).u8(5).lps("12.50");
    s.u8(8).u8(14).u8(0xff).u8(0xff);
    s.u8(8).u8(7).u8(0xfe).u8(0xff);
    s.end();
    EXPECT_EQ(dump(s), R"({"$class":"A","i64":-2,"d":1.5,"c":"é","dec":"12.50","u16":65535,"neg":-2})");
    expectRewriteKeeps(s);
}

TEST(NrbfReader, ReadsStringArraysNullRunsAndSharedStrings) {
    StreamBytes s;
    // The 300 elements are one string, two nulls, a reference to that string and 296 nulls. The
    // second run needs the record with a 32-bit count, since 296 does not fit in a byte.
    s.header().u8(17).i32(1).i32(300).u8(6).i32(2).lps("x").u8(13).u8(2).ref(2).u8(14).i32(296).end();
    const Graph g = readStream(s.bytes());
    const Json j = toJson(g);
    ASSERT_EQ(j.size(), 300u);
    EXPECT_EQ(j[0], "x");
    EXPECT_TRUE(j[1].is_null() && j[2].is_null());
    EXPECT_EQ(j[3], "x");
    EXPECT_TRUE(j[299].is_null());
    // Written back the same way: the string once, then a reference, nulls folded into runs.
    EXPECT_EQ(writeStream(g), s.bytes());
}

TEST(NrbfReader, NullRootAndTrailingBytes) {
    StreamBytes s;
    // Root id 0 stands for a null graph. Two stray bytes follow the end record.
    s.header(0).end().u8(0xab).u8(0xcd);
    Graph g;
    // The result is the number of bytes read up to and including the end record, so a caller can
    // tell that something follows.
    EXPECT_EQ(readStream(s.bytes(), g), s.size() - 2);
    EXPECT_EQ(g.root, kNoNode);
    EXPECT_TRUE(toJson(g).is_null());
    EXPECT_EQ(writeStream(g), std::vector<std::uint8_t>(s.bytes().begin(), s.bytes().end() - 2));
}

TEST(NrbfReader, AcceptsAChainJustWithinTheDepthLimit) {
    auto s = rootWithObjects({"next"});
    s.ref(2);
    // Objects 2 to 199 each refer to the next and object 200 ends the chain with a null, which
    // makes 200 levels against a limit of 256.
    for (int i = 2; i < 200; ++i) s.u8(1).i32(i).i32(1).ref(i + 1);
    s.u8(1).i32(200).i32(1).u8(10).end();
    const Graph g = readStream(s.bytes());
    EXPECT_EQ(g.nodes.size(), 200u);
    expectRewriteKeeps(s);
}

TEST(NrbfReader, SharedObjectsAreNotACycle) {
    auto s = rootWithObjects({"a", "b"});
    // Both members refer to object 2, which is defined after them. Meeting an object twice is an
    // error only while it is still open on the current path, and the JSON repeats it.
    s.ref(2).ref(2).u8(15).i32(2).i32(1).u8(8).i32(3).end();
    EXPECT_EQ(dump(s), R"({"$class":"A","a":[3],"b":[3]})");
}

TEST(NrbfJson, ExpansionOfSharedObjectsIsBounded) {
    // Each object refers twice to the next: 2^40 values when expanded.
    auto s = rootWithObjects({"l", "r"});
    s.ref(2).ref(2);
    // Object k is reached along 2^(k-1) paths, so object 40 alone would appear 2^39 times, with
    // two nulls in each.
    for (int i = 2; i < 40; ++i) s.u8(1).i32(i).i32(1).ref(i + 1).ref(i + 1);
    s.u8(1).i32(40).i32(1).u8(10).u8(10).end();
    // Reading must succeed, as the graph has only 40 nodes; the limit belongs to the dump.
    const Graph g = readStream(s.bytes());
    EXPECT_THROW(toJson(g), JsonError);
}

TEST(NrbfJson, SinglesPrintInTheirShortestForm) {
    StreamBytes s;
    s.header().library(2).u8(5).i32(1).lps("F").i32(4).lps("a").lps("b").lps("c").lps("d");
    // The types come in two passes: four binary types that say primitive, then four primitive
    // types that say single.
    for (int i = 0; i < 4; ++i) s.u8(0);
    for (int i = 0; i < 4; ++i) s.u8(11);
    s.i32(2);
    float values[] = {37.4f, 100.0f, -0.0f, 1e-7f};
    for (float f : values) {
        std::uint32_t u;
        // Copies the bits, since a cast would convert the number instead.
        std::memcpy(&u, &f, 4);
        s.i32(static_cast<std::int32_t>(u));
    }
    s.end();
    // Widened to a double, 37.4f would print as 37.400001525878906. A whole number has no decimal
    // point, but negative zero keeps its sign.
    EXPECT_EQ(dump(s), R"({"$class":"F","a":37.4,"b":100,"c":-0.0,"d":1e-07})");
}
