#pragma once

// A stream's object graph, independent of the record choices that carried it: class instances
// with their members in recorded order, arrays, primitive arrays and strings, linked by node
// index. Everything lives in a few flat pools, so reading or building a graph allocates little.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/nrbf/Types.h"

namespace loghaul::nrbf {

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = 0xffffffffu;

// The declared type of a member or of an array's elements.
struct MemberType {
    BinaryType binary = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive and PrimitiveArray
    std::string className;                          // SystemClass and Class
    int library = -1;                               // Class: index into Graph::libraries

    static MemberType of(PrimitiveType p) { return {BinaryType::Primitive, p, {}, -1}; }
    static MemberType string() { return {BinaryType::String, PrimitiveType::None, {}, -1}; }
    static MemberType primitiveArray(PrimitiveType p) { return {BinaryType::PrimitiveArray, p, {}, -1}; }
    static MemberType ofClass(std::string name, int library) {
        return {BinaryType::Class, PrimitiveType::None, std::move(name), library};
    }
    bool operator==(const MemberType&) const = default;
};

struct ClassLayout {
    std::string name;
    int library = -1;  // index into Graph::libraries; -1 for a system class
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;  // empty when the record carried no types
    bool valueType = false;               // instances are written inline, not by reference

    bool typed() const { return memberTypes.size() == memberNames.size(); }
    // Index of the member, or -1.
    int find(std::string_view member) const;
};

struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, Node };
    // No member initialisers: a value-initialised Value ({}, or a new pool slot) is all zero,
    // which is null, and pools of them are cleared by memset.
    Kind kind;
    PrimitiveType type;
    NodeId node;         // Kind::Node; for a Decimal, the string node with its text
    std::uint64_t bits;  // a primitive's little-endian bits, zero-extended

    static Value null() { return {Kind::Null, PrimitiveType::None, 0, 0}; }
    static Value ref(NodeId n) { return {Kind::Node, PrimitiveType::None, n, 0}; }
    static Value primitive(PrimitiveType t, std::uint64_t bits) {
        return {Kind::Primitive, t, kNoNode, bits};
    }
    static Value boolean(bool v) { return primitive(PrimitiveType::Boolean, v ? 1 : 0); }
    static Value byte(std::uint8_t v) { return primitive(PrimitiveType::Byte, v); }
    static Value int32(std::int32_t v) {
        return primitive(PrimitiveType::Int32, static_cast<std::uint32_t>(v));
    }
    static Value single(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return primitive(PrimitiveType::Single, u);
    }
    static Value real(double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        return primitive(PrimitiveType::Double, u);
    }

    bool isNull() const { return kind == Kind::Null; }
    bool isNode() const { return kind == Kind::Node; }
    bool is(PrimitiveType t) const { return kind == Kind::Primitive && type == t; }
    bool asBool() const { return bits != 0; }
    std::int32_t asInt32() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)); }
    float asSingle() const {
        std::uint32_t u = static_cast<std::uint32_t>(bits);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    double asDouble() const {
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    // Integer primitives, sign-extended where the type is signed.
    std::int64_t asSigned() const;
};

enum class NodeKind : std::uint8_t { Object, Array, PrimitiveArray, String };

struct Node {
    NodeKind kind = NodeKind::Object;
    PrimitiveType primitive = PrimitiveType::None;  // PrimitiveArray
    std::uint32_t type = 0;   // Object: index into classes; Array: into elementTypes; see kBorrowed
    std::uint32_t first = 0;  // Object, Array: into values; PrimitiveArray: into bytes; String: into text
    std::uint32_t count = 0;  // members, elements, bytes or string bytes
};

class Graph {
  public:
    std::vector<std::string> libraries;
    std::vector<ClassLayout> classes;
    std::vector<MemberType> elementTypes;
    std::vector<Node> nodes;
    std::vector<Value> values;
    std::vector<std::uint8_t> bytes;
    std::string text;
    std::vector<std::span<const std::uint8_t>> borrowed;  // of the primitive arrays marked kBorrowed
    NodeId root = kNoNode;

    // Node::type of a primitive array whose elements are in `borrowed` (at Node::first).
    static constexpr std::uint32_t kBorrowed = 1;

    // Building. Indices stay valid as the graph grows; references into the pools do not.
    int addLibrary(std::string_view name);  // the existing index when the name is known
    std::uint32_t addClass(ClassLayout layout);
    std::uint32_t addElementType(MemberType type);
    NodeId addObject(std::uint32_t classIndex) {  // every member null
        return addSlots(NodeKind::Object, classIndex,
                        static_cast<std::uint32_t>(classes[classIndex].memberNames.size()));
    }
    NodeId addArray(std::uint32_t elementType, std::uint32_t length) {  // every element null
        return addSlots(NodeKind::Array, elementType, length);
    }
    NodeId addPrimitiveArray(PrimitiveType type, std::span<const std::uint8_t> raw);
    // A primitive array whose elements stay where they are (little-endian, as in a stream): they
    // must outlive every use of the graph and its nodes. Saves a large array without a copy.
    NodeId addBorrowedPrimitiveArray(PrimitiveType type, std::span<const std::uint8_t> raw);
    NodeId addString(std::string_view s);
    void set(NodeId objectOrArray, std::uint32_t index, Value v) {
        values[nodes[objectOrArray].first + index] = v;
    }

    // Reading.
    const Node& node(NodeId id) const { return nodes[id]; }
    const ClassLayout& layout(NodeId object) const { return classes[nodes[object].type]; }
    const MemberType& elementType(NodeId array) const { return elementTypes[nodes[array].type]; }
    std::span<const Value> items(NodeId objectOrArray) const {
        const Node& n = nodes[objectOrArray];
        return {values.data() + n.first, n.count};
    }
    std::string_view string(NodeId s) const { return {text.data() + nodes[s].first, nodes[s].count}; }
    std::span<const std::uint8_t> raw(NodeId primitiveArray) const {
        const Node& n = nodes[primitiveArray];
        if (n.type == kBorrowed) [[unlikely]]
            return borrowed[n.first];
        return {bytes.data() + n.first, n.count};
    }
    // Bytes of every primitive array, pooled or borrowed.
    std::size_t arrayBytes() const;
    // Element count of a primitive array.
    std::uint32_t primitiveCount(NodeId primitiveArray) const;
    // Primitive arrays keep their elements little-endian, as the stream does.

    void clear();
    // Empties the nodes and pools but keeps the libraries, classes and element types.
    void clearObjects();
    // Empties everything and gives the memory back.
    void release() { *this = Graph(); }
    // Heap held by the pools, used or not.
    std::size_t poolBytes() const {
        return nodes.capacity() * sizeof(Node) + values.capacity() * sizeof(Value) + bytes.capacity() +
               text.capacity();
    }

    // Set by GraphBuilder: the schema its class layouts came from, so a rebuild can keep them.
    const void* layoutSource = nullptr;

  private:
    NodeId addSlots(NodeKind kind, std::uint32_t type, std::uint32_t count) {
        const auto first = static_cast<std::uint32_t>(values.size());
        if (count > 0xfffffff0u - first) tooLarge();
        nodes.push_back({kind, PrimitiveType::None, type, first, count});
        if (count <= 16 && values.capacity() - values.size() >= count)
            for (std::uint32_t i = 0; i < count; ++i) values.emplace_back();  // inline, unlike resize
        else
            values.resize(values.size() + count);
        return static_cast<NodeId>(nodes.size() - 1);
    }
    [[noreturn]] static void tooLarge();
};

}  // namespace loghaul::nrbf
