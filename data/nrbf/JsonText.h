#pragma once

// The save tool's JSON form (see Json.h) as text, written piece by piece: the same characters as
// toJson(graph).dump(), in memory that does not grow with the output. A shared object is written
// at every use, so the text is measured first and refused when it would pass the limit.

#include <cstdint>
#include <functional>
#include <string_view>

#include "data/nrbf/Json.h"

namespace loghaul::nrbf {

// Bytes of the text, shared objects counted at every use; JsonError for a graph without a JSON
// form or past limits.maxBytes ("$: the file expands beyond N bytes").
std::uint64_t jsonTextSize(const Graph& graph, const JsonLimits& limits = {});
// Measures first: nothing is written when the graph is refused.
void writeJson(const Graph& graph, const std::function<void(std::string_view)>& out,
               const JsonLimits& limits = {});

}  // namespace loghaul::nrbf
