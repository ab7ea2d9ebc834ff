#pragma once

// Writes an object graph as one MS-NRBF stream with the record choices of the format's reference
// writer: ids handed out from one counter in the order objects are met (the root 1, libraries
// included, inline value types negative), objects breadth first after the object that refers to
// them, a full class record on a class's first instance and ClassWithId after, each distinct
// string once, primitive arrays as ArraySinglePrimitive, null runs folded.
// A graph that breaks its own layouts (a member of the wrong primitive type, a null where a value
// type is declared) throws std::invalid_argument.

#include <cstdint>
#include <vector>

#include "data/nrbf/Graph.h"

namespace loghaul::nrbf {

// Appends the stream to `out`.
void writeStream(const Graph& graph, std::vector<std::uint8_t>& out);
std::vector<std::uint8_t> writeStream(const Graph& graph);

}  // namespace loghaul::nrbf
