/*
 * Appends classes, arrays and strings to a graph's flat pools and reads sizes and signed values
 * back. A node refers to its data by a 32-bit offset and count, so adding an array or a string
 * first checks the sizes, then records the pool's current end as the offset, then appends the
 * data.
 */
#include "data/nrbf/Graph.h"

#include <stdexcept>

namespace loghaul::nrbf {

int ClassLayout::find(std::string_view member) const {
    for (size_t i = 0; i < memberNames.size(); ++i)
        if (memberNames[i] == member) return static_cast<int>(i);
    return -1;
}

// Casting to the declared width restores the sign that zero-extended bits do not show: an Int16
// with bits 0xFFFE gives -2.
std::int64_t Value::asSigned() const {
    switch (type) {
        case PrimitiveType::SByte:
            return static_cast<std::int8_t>(bits);
        case PrimitiveType::Int16:
            return static_cast<std::int16_t>(bits);
        case PrimitiveType::Int32:
            return static_cast<std::int32_t>(bits);
        default:
            return static_cast<std::int64_t>(bits);
    }
}

int Graph::addLibrary(std::string_view name) {
    for (size_t i = 0; i < libraries.size(); ++i)
        if (libraries[i] == name) return static_cast<int>(i);
    libraries.emplace_back(name);
    return static_cast<int>(libraries.size() - 1);
}

// Appends without looking for a class of the same name; GraphBuilder::classIndex searches before
// it calls this.
std::uint32_t Graph::addClass(ClassLayout layout) {
    classes.push_back(std::move(layout));
    return static_cast<std::uint32_t>(classes.size() - 1);
}

std::uint32_t Graph::addElementType(MemberType type) {
    for (size_t i = 0; i < elementTypes.size(); ++i)
        if (elementTypes[i] == type) return static_cast<std::uint32_t>(i);
    elementTypes.push_back(std::move(type));
    return static_cast<std::uint32_t>(elementTypes.size() - 1);
}

// Node keeps offsets and counts in 32 bits; past this limit the casts that follow could cut them
// short.
static void checkPool(size_t size, size_t extra) {
    if (size + extra > 0xfffffff0u) throw std::length_error("object graph too large");
}

void Graph::tooLarge() {
    throw std::length_error("object graph too large");
}

NodeId Graph::addPrimitiveArray(PrimitiveType type, std::span<const std::uint8_t> raw) {
    checkPool(bytes.size(), raw.size());
    nodes.push_back({NodeKind::PrimitiveArray, type, 0, static_cast<std::uint32_t>(bytes.size()),
                     static_cast<std::uint32_t>(raw.size())});
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    return static_cast<NodeId>(nodes.size() - 1);
}

NodeId Graph::addBorrowedPrimitiveArray(PrimitiveType type, std::span<const std::uint8_t> raw) {
    // The elements take no room in the byte pool, so only their own length has to fit. Node::first
    // is then an index into borrowed, not a byte offset.
    checkPool(0, raw.size());
    nodes.push_back({NodeKind::PrimitiveArray, type, kBorrowed, static_cast<std::uint32_t>(borrowed.size()),
                     static_cast<std::uint32_t>(raw.size())});
    borrowed.push_back(raw);
    return static_cast<NodeId>(nodes.size() - 1);
}

std::size_t Graph::arrayBytes() const {
    std::size_t n = bytes.size();
    for (const auto& b : borrowed) n += b.size();
    return n;
}

NodeId Graph::addString(std::string_view s) {
    checkPool(text.size(), s.size());
    nodes.push_back({NodeKind::String, PrimitiveType::None, 0, static_cast<std::uint32_t>(text.size()),
                     static_cast<std::uint32_t>(s.size())});
    text.append(s);
    return static_cast<NodeId>(nodes.size() - 1);
}

// Node::count is in bytes here: 12 bytes of Int32 make 3 elements. A type of size 0 gives 0
// instead of a division by zero.
std::uint32_t Graph::primitiveCount(NodeId primitiveArray) const {
    const Node& n = nodes[primitiveArray];
    const int size = primitiveSize(n.primitive);
    return size > 0 ? n.count / static_cast<std::uint32_t>(size) : 0;
}

void Graph::clear() {
    libraries.clear();
    classes.clear();
    elementTypes.clear();
    layoutSource = nullptr;
    clearObjects();
}

// The pools keep their capacity for the next graph. The root is reset because its node is gone.
void Graph::clearObjects() {
    nodes.clear();
    values.clear();
    bytes.clear();
    text.clear();
    borrowed.clear();
    root = kNoNode;
}

}  // namespace loghaul::nrbf
