#pragma once

// The save tool's JSON form of an object graph:
//   object      {"$class": "<class name>", "<member>": <value>, ...} in recorded member order
//   enumeration {"$class": "<enum class>", "value__": <int>}
//   numbers     JSON numbers (a Single prints in its shortest round-trip form; NaN and the
//               infinities as the strings "NaN", "Infinity", "-Infinity")
//   Boolean     true/false; String a JSON string; null null
//   arrays      JSON arrays, except Byte arrays: {"$bytes": "<base64>"}
// JSON carries no types, so reading it back takes the class layouts from a schema.

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/nrbf/Graph.h"
#include "data/nrbf/Schema.h"

namespace loghaul::nrbf {

using Json = nlohmann::ordered_json;

// A JSON document that does not fit the schema, or a graph that has no JSON form; the message
// starts with the JSON path of the fault ("$.levelSettings[2].bonus: ...").
class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct JsonLimits {
    std::size_t maxValues = 1u << 22;  // values emitted, shared objects counted each time
    int maxDepth = 256;
};

Json toJson(const Graph& graph, const JsonLimits& limits = {});
// The root object's class decides the layouts; every member the schema lists must be present.
void fromJson(const Json& json, const Schema& schema, std::string_view library, Graph& out);
Graph fromJson(const Json& json, const Schema& schema, std::string_view library);

}  // namespace loghaul::nrbf
