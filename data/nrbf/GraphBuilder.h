#pragma once

// Builds a graph whose classes come from a schema, all in one library.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/nrbf/Graph.h"
#include "data/nrbf/Schema.h"

namespace loghaul::nrbf {

class GraphBuilder {
  public:
    // `graph` is cleared; its capacity is reused.
    GraphBuilder(Graph& graph, const Schema& schema, std::string_view library);

    // Class index in the graph for a schema class; std::invalid_argument when the schema lacks it.
    std::uint32_t classIndex(std::string_view className);
    const ClassSpec& spec(std::uint32_t classIndex) const { return *specs_[classIndex]; }

    NodeId object(std::uint32_t classIndex) { return graph_.addObject(classIndex); }
    NodeId object(std::string_view className) { return graph_.addObject(classIndex(className)); }
    // An enumeration value: an object of the class with its one member "value__".
    Value enumValue(std::uint32_t classIndex, std::int32_t v);
    // An array of objects of a schema class, every element null.
    NodeId classArray(std::string_view elementClass, std::uint32_t length);
    NodeId int32Array(std::span<const std::int32_t> values);
    NodeId byteArray(std::span<const std::uint8_t> bytes) {
        return graph_.addPrimitiveArray(PrimitiveType::Byte, bytes);
    }
    // The bytes stay where they are: they must outlive every use of the graph (a save of them).
    NodeId borrowedByteArray(std::span<const std::uint8_t> bytes) {
        return graph_.addBorrowedPrimitiveArray(PrimitiveType::Byte, bytes);
    }
    NodeId primitiveArray(PrimitiveType type, std::span<const std::uint8_t> littleEndian) {
        return graph_.addPrimitiveArray(type, littleEndian);
    }
    Value string(std::string_view s) { return Value::ref(graph_.addString(s)); }

    Graph& graph() { return graph_; }

  private:
    Graph& graph_;
    const Schema& schema_;
    int library_;
    std::vector<const ClassSpec*> specs_;  // by graph class index
    std::vector<std::pair<std::string, std::uint32_t>> arrayTypes_;
};

}  // namespace loghaul::nrbf
