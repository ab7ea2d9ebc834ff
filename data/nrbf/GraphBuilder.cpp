/*
 * Fills a graph with objects and arrays whose classes are copied from a schema the first time they
 * are asked for. The builder keeps its own list of specs parallel to the graph's classes, so one
 * index serves both, and a list of array element types already registered. The constructor either
 * empties the graph or, for the same schema and library, keeps its layouts and rebuilds these
 * lists from them.
 */
#include "data/nrbf/GraphBuilder.h"

#include <bit>
#include <stdexcept>

namespace loghaul::nrbf {

// "Item[]" gives "Item", and "Item[][]" gives "Item[]"; a name without the suffix, or "[]" alone,
// gives an empty view. The result points into n's text and must not outlive it.
std::string_view arrayElementClass(std::string_view n) {
    if (n.size() > 2 && n.substr(n.size() - 2) == "[]") return n.substr(0, n.size() - 2);
    return {};
}

GraphBuilder::GraphBuilder(Graph& graph, const Schema& schema, std::string_view library)
    : graph_(graph), schema_(schema) {
    // Saving the same kind of file again reuses the class layouts already built.
    if (graph_.layoutSource == &schema && graph_.libraries.size() == 1 && graph_.libraries[0] == library) {
        graph_.clearObjects();
        library_ = 0;
        // The order has to follow the graph's classes, since classIndex returns a position in
        // specs_ as the graph's class index.
        for (const ClassLayout& c : graph_.classes) specs_.push_back(schema.find(c.name));
        for (std::uint32_t i = 0; i < graph_.elementTypes.size(); ++i)
            arrayTypes_.emplace_back(graph_.elementTypes[i].className, i);
        return;
    }
    graph_.clear();
    graph_.layoutSource = &schema;
    library_ = graph_.addLibrary(library);
}

std::uint32_t GraphBuilder::classIndex(std::string_view className) {
    for (std::size_t i = 0; i < specs_.size(); ++i)
        if (specs_[i]->name == className) return static_cast<std::uint32_t>(i);
    const ClassSpec* spec = schema_.find(className);
    if (!spec)
        throw std::invalid_argument("class " + std::string(className) + " is not one the save files hold");
    ClassLayout layout;
    layout.name = spec->name;
    layout.library = library_;
    layout.memberNames = spec->memberNames;
    layout.memberTypes = spec->memberTypes;
    // Library indices belong to one graph, so class members get the index this graph uses.
    for (MemberType& t : layout.memberTypes)
        if (t.binary == BinaryType::Class) t.library = library_;
    layout.valueType = spec->valueType;
    specs_.push_back(spec);
    return graph_.addClass(std::move(layout));
}

Value GraphBuilder::enumValue(std::uint32_t cls, std::int32_t v) {
    const NodeId n = graph_.addObject(cls);
    graph_.set(n, 0, Value::int32(v));
    return Value::ref(n);
}

NodeId GraphBuilder::classArray(std::string_view elementClass, std::uint32_t length) {
    for (const auto& [name, type] : arrayTypes_)
        if (name == elementClass) return graph_.addArray(type, length);
    classIndex(elementClass);  // the element class must be known
    const std::uint32_t type =
        graph_.addElementType(MemberType::ofClass(std::string(elementClass), library_));
    arrayTypes_.emplace_back(std::string(elementClass), type);
    return graph_.addArray(type, length);
}

NodeId GraphBuilder::int32Array(std::span<const std::int32_t> values) {
    // Pooled elements are little-endian, so on such a machine the values are copied as they lie in
    // memory. Elsewhere each is taken apart low byte first: 258 becomes 02 01 00 00.
    if constexpr (std::endian::native == std::endian::little) {
        return graph_.addPrimitiveArray(
            PrimitiveType::Int32, {reinterpret_cast<const std::uint8_t*>(values.data()), values.size() * 4});
    } else {
        std::vector<std::uint8_t> raw;
        raw.reserve(values.size() * 4);
        for (std::int32_t v : values)
            for (int k = 0; k < 4; ++k)
                raw.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
        return graph_.addPrimitiveArray(PrimitiveType::Int32, raw);
    }
}

}  // namespace loghaul::nrbf
