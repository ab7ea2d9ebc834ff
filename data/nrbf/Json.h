#pragma once

// The save tool's JSON form of an object graph:
//   object      {"$class": "<class name>", "<member>": <value>, ...} in recorded member order
//   enumeration {"$class": "<enum class>", "value__": <int>}
//   numbers     JSON numbers (a Single prints in its shortest round-trip form; NaN and the
//               infinities as the strings "NaN", "Infinity", "-Infinity")
//   Boolean     true/false; String a JSON string; null null
//   arrays      JSON arrays, except Byte arrays: {"$bytes": "<base64>"}
// JSON carries no types, so reading it back takes the class layouts from a schema.

#include <cstdint>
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
    // Characters of the text (shared objects counted at every use): a small stream of shared
    // objects can stand for more text than memory holds.
    std::uint64_t maxBytes = std::uint64_t{16} << 20;
    int maxDepth = 256;

    // For the dump of a stream of this size: as much text as such a file could hold unshared.
    static JsonLimits forStream(std::size_t streamBytes) {
        JsonLimits l;
        l.maxBytes = 64 * static_cast<std::uint64_t>(streamBytes) + (std::uint64_t{64} << 20);
        return l;
    }
};

// JsonError, before anything is built, for a graph whose text would pass limits.maxBytes.
Json toJson(const Graph& graph, const JsonLimits& limits = {});
// One primitive value (a Decimal's text is in the graph).
Json primitiveJson(const Graph& graph, const Value& v);
// The root object's class decides the layouts; every member the schema lists must be present.
void fromJson(const Json& json, const Schema& schema, std::string_view library, Graph& out);
Graph fromJson(const Json& json, const Schema& schema, std::string_view library);

}  // namespace loghaul::nrbf
