/*
 * Converts an object graph to JSON and back. On the way out, the graph is measured against the
 * limits first and then walked from its root, each object becoming a JSON object that names its
 * class in "$class". On the way in, the schema drives the walk: every member's declared type
 * decides which JSON is accepted, and GraphBuilder receives the nodes as they are converted.
 * Mismatches found by these checks throw a JsonError that starts with the path of the value, such
 * as "$.items[2]".
 */
#include "data/nrbf/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "data/nrbf/Base64.h"
#include "data/nrbf/GraphBuilder.h"
#include "data/nrbf/JsonText.h"
#include "data/nrbf/Utf8.h"

namespace loghaul::nrbf {
namespace {

// JSON numbers have no form for these values, so they travel as strings; FromJson::primitive
// accepts the same three spellings for Single and Double.
Json nonFinite(double d) {
    if (std::isnan(d)) return "NaN";
    return d > 0 ? "Infinity" : "-Infinity";
}

// The shortest decimal that reads back as this float, held as the double it denotes, so that the
// JSON printer (shortest form for doubles) prints that decimal.
Json singleJson(float f) {
    if (!std::isfinite(f)) return nonFinite(f);
    // Whole values become JSON integers, so 3.0f is held as 3. The bound stays below 2^53, up to
    // which a double holds every integer exactly. Negative zero is left out because an integer
    // would lose its sign.
    if (f == std::trunc(f) && std::fabs(f) < 9.0e15f && !(f == 0 && std::signbit(f)))
        return static_cast<std::int64_t>(f);
    char buf[32];
    // Widening 0.1f directly would give 0.10000000149011612. Going through its shortest text,
    // "0.1", gives the double nearest to 0.1, which prints as 0.1 and still reads back as the same
    // float.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

}  // namespace

// The JSON type follows from the primitive type. Unsigned bits are already zero-extended and go
// out unchanged, while the default case needs asSigned to bring back the sign. A Decimal's text is
// in a string node of the graph, which is why the graph is passed along. Char and Decimal come out
// as strings, but FromJson::primitive refuses both.
Json primitiveJson(const Graph& g, const Value& v) {
    switch (v.type) {
        case PrimitiveType::Boolean:
            return v.asBool();
        case PrimitiveType::Single:
            return singleJson(v.asSingle());
        case PrimitiveType::Double: {
            const double d = v.asDouble();
            if (!std::isfinite(d)) return nonFinite(d);
            return d;
        }
        case PrimitiveType::Byte:
        case PrimitiveType::UInt16:
        case PrimitiveType::UInt32:
        case PrimitiveType::UInt64:
            return v.bits;
        case PrimitiveType::Char: {
            std::string s;
            appendUtf8(s, static_cast<std::uint32_t>(v.bits));
            return s;
        }
        case PrimitiveType::Decimal:
            return std::string(g.string(v.node));
        default:
            return v.asSigned();
    }
}

namespace {

// Walks the graph by mutual recursion: value() follows a reference into node(), and node() calls
// value() for each member or element. A node reached through two references is written out in full
// at both places, so the JSON does not show that it was shared. The walk has no depth check of its
// own and relies on toJson having measured the graph.
class ToJson {
  public:
    explicit ToJson(const Graph& g) : g_(g) {}

    Json value(const Value& v) {
        switch (v.kind) {
            case Value::Kind::Null:
                return nullptr;
            case Value::Kind::Primitive:
                return primitiveJson(g_, v);
            case Value::Kind::Node:
                return node(v.node);
        }
        return nullptr;
    }

    // The graph has been measured: its references, depth and member names are sound.
    Json node(NodeId id) {
        const Node& n = g_.nodes[id];
        switch (n.kind) {
            case NodeKind::String:
                return std::string(g_.string(id));
            case NodeKind::PrimitiveArray:
                return primitiveArray(id);
            case NodeKind::Array: {
                Json a = Json::array();
                const auto items = g_.items(id);
                for (const Value& v : items) a.push_back(value(v));
                return a;
            }
            case NodeKind::Object: {
                const ClassLayout& c = g_.layout(id);
                Json o = Json::object();
                o["$class"] = c.name;
                const auto items = g_.items(id);
                // Values are matched to names by position: item i of an object belongs to member
                // name i of its layout.
                for (std::size_t i = 0; i < items.size(); ++i) o[c.memberNames[i]] = value(items[i]);
                return o;
            }
        }
        return nullptr;
    }

  private:
    Json primitiveArray(NodeId id) {
        const Node& n = g_.nodes[id];
        const auto raw = g_.raw(id);
        // Bytes are packed as base64 in a one-member object, which is much shorter than a list of
        // numbers. The "$bytes" key lets FromJson::primitiveArray tell this form from a plain
        // array.
        if (n.primitive == PrimitiveType::Byte) return Json{{"$bytes", encodeBase64(raw)}};
        const int size = primitiveSize(n.primitive);
        Json a = Json::array();
        for (std::size_t i = 0; i + static_cast<std::size_t>(size) <= raw.size();
             i += static_cast<std::size_t>(size)) {
            std::uint64_t bits = 0;
            // The elements are little-endian, so the bytes are taken from the highest down: 02 01
            // 00 00 becomes 0x00000102, which is 258. This works the same on any machine and
            // leaves the bits zero-extended, as Value expects.
            for (int k = size - 1; k >= 0; --k) bits = bits << 8 | raw[i + static_cast<std::size_t>(k)];
            a.push_back(primitiveJson(g_, Value::primitive(n.primitive, bits)));
        }
        return a;
    }

    const Graph& g_;
};

// Builds nodes from JSON under the control of the schema. The path grows with each member and
// index purely for error messages, and the depth grows by one for each object inside another,
// whether it is a member or an array element.
class FromJson {
  public:
    FromJson(GraphBuilder& b) : b_(b) {}

    // Converts one object and returns its node. The "$class" must equal the class the caller
    // expects, exactly; a different class is refused even if the schema has it. The members must
    // match the schema both ways: an unknown name and an absent member are both errors, so a
    // member that holds null still has to be written as null. The depth limit bounds the
    // recursion: the root is at depth 0 and objects down to depth 64 are accepted.
    NodeId object(const Json& j, std::string_view className, const std::string& path, int depth) {
        if (depth > 64) fail(path, "nested too deeply");
        if (!j.is_object()) fail(path, "expected an object of class " + std::string(className));
        auto cls = j.find("$class");
        if (cls == j.end() || !cls->is_string()) fail(path, "the object has no \"$class\"");
        if (cls->get_ref<const std::string&>() != className)
            fail(path, "expected class " + std::string(className) + ", found " + cls->get<std::string>());
        std::uint32_t index = 0;
        try {
            // The builder reports an unknown class with std::invalid_argument, which is turned
            // into a JsonError here so that the message carries the path.
            index = b_.classIndex(className);
        } catch (const std::invalid_argument&) {
            fail(path, "class " + std::string(className) + " is not one the save files hold");
        }
        // Converting members can register further classes and grow the builder's list. This
        // reference survives that because the list holds pointers to the specs, not the specs
        // themselves.
        const ClassSpec& spec = b_.spec(index);
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "$class" && std::find(spec.memberNames.begin(), spec.memberNames.end(),
                                                  it.key()) == spec.memberNames.end())
                fail(path, "class " + spec.name + " has no member \"" + it.key() + "\"");
        // The node is added before its members, so an object's index is lower than those of the
        // objects inside it. Its slots start as null and are filled through the index, because
        // nested additions may move the pools and invalidate any reference into them.
        const NodeId node = b_.object(index);
        for (std::size_t i = 0; i < spec.memberNames.size(); ++i) {
            const std::string mpath = path + "." + spec.memberNames[i];
            auto m = j.find(spec.memberNames[i]);
            if (m == j.end()) fail(mpath, "missing");
            const Value v = value(*m, spec.memberTypes[i], mpath, depth);
            b_.graph().set(node, static_cast<std::uint32_t>(i), v);
        }
        return node;
    }

  private:
    [[noreturn]] static void fail(const std::string& path, const std::string& what) {
        throw JsonError(path + ": " + what);
    }

    // Picks the conversion from the declared type, not from what the JSON looks like. Strings,
    // arrays and class members may be null; primitives and value types may not.
    Value value(const Json& j, const MemberType& t, const std::string& path, int depth) {
        switch (t.binary) {
            case BinaryType::Primitive:
                return primitive(j, t.primitive, path);
            case BinaryType::String:
                if (j.is_null()) return Value::null();
                if (!j.is_string()) fail(path, "expected a string or null");
                return b_.string(j.get_ref<const std::string&>());
            case BinaryType::PrimitiveArray:
                return primitiveArray(j, t.primitive, path);
            case BinaryType::Class: {
                // An array of objects is declared as a class whose name ends in "[]", so the
                // suffix has to be tested before the name is taken for a single object's class.
                const std::string_view element = arrayElementClass(t.className);
                if (!element.empty()) return classArray(j, element, path, depth);
                if (j.is_null()) {
                    if (isValueType(t.className)) fail(path, "a " + t.className + " cannot be null");
                    return Value::null();
                }
                return Value::ref(object(j, t.className, path, depth + 1));
            }
            default:
                fail(path, "members of this kind cannot be built from JSON");
        }
    }

    // Asking for the spec also adds the class layout to the graph if it was not there yet. A class
    // the schema lacks counts as a reference type here.
    bool isValueType(std::string_view className) {
        try {
            return b_.spec(b_.classIndex(className)).valueType;
        } catch (const std::invalid_argument&) {
            return false;
        }
    }

    Value classArray(const Json& j, std::string_view element, const std::string& path, int depth) {
        if (j.is_null()) return Value::null();
        if (!j.is_array()) fail(path, "expected an array or null");
        // The limit is the largest signed 32-bit value, which also keeps the casts of the length
        // and of each index exact.
        if (j.size() > 0x7fffffffu) fail(path, "array too long");
        const bool valueType = isValueType(element);
        const NodeId a = b_.classArray(element, static_cast<std::uint32_t>(j.size()));
        for (std::size_t i = 0; i < j.size(); ++i) {
            const std::string epath = path + "[" + std::to_string(i) + "]";
            if (j[i].is_null()) {
                if (valueType) fail(epath, "a " + std::string(element) + " cannot be null");
                // New array slots are already null, so a null element needs no store.
                continue;
            }
            const NodeId e = object(j[i], element, epath, depth + 1);
            b_.graph().set(a, static_cast<std::uint32_t>(i), Value::ref(e));
        }
        return Value::ref(a);
    }

    Value primitiveArray(const Json& j, PrimitiveType p, const std::string& path) {
        if (j.is_null()) return Value::null();
        const int size = primitiveSize(p);
        if (size == 0) fail(path, "arrays of " + std::string(primitiveName(p)) + " cannot be built");
        // A Byte array may come as {"$bytes": ...} or as a plain array of numbers; other primitive
        // types have only the second form. The object must hold "$bytes" and nothing else.
        if (p == PrimitiveType::Byte && j.is_object()) {
            auto b = j.find("$bytes");
            if (j.size() != 1 || b == j.end() || !b->is_string())
                fail(path, "expected {\"$bytes\": \"<base64>\"}");
            auto bytes = decodeBase64(b->get_ref<const std::string&>());
            if (!bytes) fail(path, "\"$bytes\" is not valid base64");
            return Value::ref(b_.byteArray(*bytes));
        }
        if (!j.is_array()) fail(path, "expected an array of " + std::string(primitiveName(p)) + " or null");
        std::vector<std::uint8_t> raw;
        raw.reserve(j.size() * static_cast<std::size_t>(size));
        for (std::size_t i = 0; i < j.size(); ++i) {
            const Value v = primitive(j[i], p, path + "[" + std::to_string(i) + "]");
            // The low byte goes first, the reverse of how ToJson::primitiveArray gathers them: an
            // Int16 of -2 has bits 0xFFFE and is stored as FE FF.
            for (int k = 0; k < size; ++k) raw.push_back(static_cast<std::uint8_t>(v.bits >> (8 * k)));
        }
        return Value::ref(b_.primitiveArray(p, raw));
    }

    // Booleans and floating-point types return from the first switch. The second gives each
    // integer type its range, and the code after it checks the number and cuts the bits to the
    // type's width. Numbers are not taken from strings, apart from the three names of non-finite
    // values.
    static Value primitive(const Json& j, PrimitiveType p, const std::string& path) {
        switch (p) {
            case PrimitiveType::Boolean:
                if (!j.is_boolean()) fail(path, "expected true or false");
                return Value::boolean(j.get<bool>());
            case PrimitiveType::Single:
            case PrimitiveType::Double: {
                double d = 0;
                if (j.is_string()) {
                    const auto& s = j.get_ref<const std::string&>();
                    if (s == "NaN")
                        d = std::numeric_limits<double>::quiet_NaN();
                    else if (s == "Infinity")
                        d = std::numeric_limits<double>::infinity();
                    else if (s == "-Infinity")
                        d = -std::numeric_limits<double>::infinity();
                    else
                        fail(path, "expected a number");
                } else if (j.is_number()) {
                    d = j.get<double>();
                    // The narrowing cast below is defined only for values within a float's range,
                    // so 1e39 is refused here. Infinity given by name does not pass through this
                    // check.
                    if (p == PrimitiveType::Single && std::fabs(d) > std::numeric_limits<float>::max())
                        fail(path, "out of the range of a Single");
                } else {
                    fail(path, "expected a number");
                }
                return p == PrimitiveType::Single ? Value::single(static_cast<float>(d)) : Value::real(d);
            }
            default:
                break;
        }
        // The upper bound is unsigned because UInt64 reaches beyond the signed range. The lower
        // bound stays 0 for the unsigned types, which is what refuses negative numbers for them.
        std::int64_t lo = 0;
        std::uint64_t hi = 0;
        switch (p) {
            case PrimitiveType::Byte:
                hi = 0xff;
                break;
            case PrimitiveType::SByte:
                lo = -128, hi = 127;
                break;
            case PrimitiveType::Int16:
                lo = -32768, hi = 32767;
                break;
            case PrimitiveType::UInt16:
                hi = 0xffff;
                break;
            case PrimitiveType::Int32:
                lo = std::numeric_limits<std::int32_t>::min(), hi = 0x7fffffff;
                break;
            case PrimitiveType::UInt32:
                hi = 0xffffffffu;
                break;
            case PrimitiveType::Int64:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime:
                lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
                break;
            case PrimitiveType::UInt64:
                hi = std::numeric_limits<std::uint64_t>::max();
                break;
            default:
                fail(path, std::string(primitiveName(p)) + " values cannot be built from JSON");
        }
        const std::string range = " (" + std::string(primitiveName(p)) + ")";
        std::uint64_t bits = 0;
        // The JSON library keeps unsigned, signed and floating numbers apart, and each needs its
        // own comparison. The signed case compares with hi only when s is positive, since a
        // negative number cast to unsigned would look huge.
        if (j.is_number_unsigned()) {
            const auto u = j.get<std::uint64_t>();
            if (u > hi) fail(path, "out of range" + range);
            bits = u;
        } else if (j.is_number_integer()) {
            const auto s = j.get<std::int64_t>();
            if (s < lo || (s > 0 && static_cast<std::uint64_t>(s) > hi)) fail(path, "out of range" + range);
            bits = static_cast<std::uint64_t>(s);
        } else if (j.is_number_float()) {
            const double d = j.get<double>();
            // A number written with a fraction or an exponent is accepted if it is whole: 1e3
            // gives 1000, while 1.5 is refused.
            if (d != std::trunc(d)) fail(path, "expected a whole number" + range);
            if (d < static_cast<double>(lo) || d > static_cast<double>(hi))
                fail(path, "out of range" + range);
            // Converting a negative double straight to an unsigned type is undefined, so it goes
            // through the signed type first.
            bits = d < 0 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(d))
                         : static_cast<std::uint64_t>(d);
        } else {
            fail(path, "expected a whole number" + range);
        }
        const int size = primitiveSize(p);
        // Value keeps bits zero-extended, so the sign bits above the type's width are cleared: -1
        // as an Int16 becomes 0xFFFF, and asSigned turns it back into -1. Eight-byte types skip
        // this because a shift by 64 is undefined.
        if (size < 8) bits &= (std::uint64_t{1} << (8 * size)) - 1;
        return Value::primitive(p, bits);
    }

    GraphBuilder& b_;
};

}  // namespace

// A graph without a root gives JSON null, and the limits are not consulted in that case.
Json toJson(const Graph& graph, const JsonLimits& limits) {
    if (graph.root == kNoNode) return nullptr;
    jsonTextSize(graph, limits);  // refuses what would not fit, before anything is built
    ToJson t(graph);
    return t.node(graph.root);
}

// The two checks on the root come before the builder, so failing them leaves out untouched.
// Creating the builder empties out, and the root is set last: if a later step throws, out holds a
// partial graph whose root is still kNoNode. The root's own "$class" is passed as the expected
// class, so any class in the schema can be the root.
void fromJson(const Json& json, const Schema& schema, std::string_view library, Graph& out) {
    if (!json.is_object()) throw JsonError("$: expected the root object");
    auto cls = json.find("$class");
    if (cls == json.end() || !cls->is_string()) throw JsonError("$: the root object has no \"$class\"");
    GraphBuilder b(out, schema, library);
    FromJson f(b);
    out.root = f.object(json, cls->get<std::string>(), "$", 0);
}

// Builds into a new graph, so it cannot reuse class layouts; the overload above does when it is
// given the same graph again with the same schema and library.
Graph fromJson(const Json& json, const Schema& schema, std::string_view library) {
    Graph g;
    fromJson(json, schema, library, g);
    return g;
}

}  // namespace loghaul::nrbf
