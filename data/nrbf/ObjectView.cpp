/*
 * Turns values of a graph into C++ values and throws CastError when the stored type is not the
 * expected one. FieldMap resolves member names to positions for a class layout; after bind, its
 * fields can be read and passed to the conversion functions, which check each value. Null strings,
 * arrays and objects come back as an empty optional or kNoNode, while null is an error for
 * numbers, Booleans and enumerations. CopyBudget is separate: a caller charges it for the strings
 * and arrays it copies.
 */
#include "data/nrbf/ObjectView.h"

#include <bit>

namespace loghaul::nrbf {
namespace {

[[noreturn]] void cast(std::string_view what, std::string_view expected) {
    throw CastError(std::string(what) + " is not " + std::string(expected));
}

}  // namespace

// The class name and member names are kept as views, so their text must outlive the map. A field's
// number is its position in `names`.
FieldMap::FieldMap(std::string_view className, std::vector<std::string_view> names)
    : className_(className), names_(std::move(names)), index_(names_.size(), 0) {}

void FieldMap::bind(const Graph& g, NodeId object) {
    if (object >= g.nodes.size() || g.nodes[object].kind != NodeKind::Object) cast(className_, "an object");
    const Node& n = g.nodes[object];
    // Objects of the layout bound last skip the name search and only move first_ below.
    if (&g != graph_ || n.type != layout_) {
        const ClassLayout& c = g.classes[n.type];
        if (c.name != className_)
            throw CastError("an object of class " + c.name + " where " + std::string(className_) +
                            " belongs");
        for (std::size_t i = 0; i < names_.size(); ++i) {
            // Members are usually where the game's own files put them.
            const int at = i < c.memberNames.size() && c.memberNames[i] == names_[i] ? static_cast<int>(i)
                                                                                     : c.find(names_[i]);
            if (at < 0) throw CastError(std::string(className_) + " has no member " + std::string(names_[i]));
            index_[i] = static_cast<std::uint32_t>(at);
        }
        graph_ = &g;
        layout_ = n.type;
    }
    // Fields are read at first_ + index_[field], so this must change with every object, even when
    // the layout is the same.
    first_ = n.first;
}

std::int32_t asInt32(const Value& v, std::string_view what) {
    if (!v.is(PrimitiveType::Int32)) cast(what, "an Int32");
    return v.asInt32();
}

float asSingle(const Value& v, std::string_view what) {
    if (!v.is(PrimitiveType::Single)) cast(what, "a Single");
    return v.asSingle();
}

bool asBoolean(const Value& v, std::string_view what) {
    if (!v.is(PrimitiveType::Boolean)) cast(what, "a Boolean");
    return v.asBool();
}

std::int32_t asEnum(const Graph& g, const Value& v, std::string_view enumClass, std::string_view what) {
    if (!v.isNode() || g.nodes[v.node].kind != NodeKind::Object)
        cast(what, std::string("a ") + std::string(enumClass));
    const ClassLayout& c = g.layout(v.node);
    if (c.name != enumClass || c.memberNames.size() != 1 || c.memberNames[0] != "value__")
        cast(what, std::string("a ") + std::string(enumClass));
    return asInt32(g.items(v.node)[0], what);
}

std::int32_t asEnum(const Graph& g, const Value& v, std::string_view enumClass, std::string_view what,
                    std::uint32_t& checkedLayout) {
    // A layout that passed the full check needs only the Int32 check. Start checkedLayout with a
    // value that is no layout index, or the first object escapes the check of its class.
    if (v.isNode() && g.nodes[v.node].kind == NodeKind::Object && g.nodes[v.node].type == checkedLayout)
        return asInt32(g.values[g.nodes[v.node].first], what);
    const std::int32_t value = asEnum(g, v, enumClass, what);
    checkedLayout = g.nodes[v.node].type;
    return value;
}

std::optional<std::string> asString(const Graph& g, const Value& v, std::string_view what) {
    // Null gives no string at all, which stays distinct from an empty one.
    if (v.isNull()) return std::nullopt;
    if (!v.isNode() || g.nodes[v.node].kind != NodeKind::String) cast(what, "a String");
    return std::string(g.string(v.node));
}

NodeId asArray(const Graph& g, const Value& v, std::string_view what) {
    if (v.isNull()) return kNoNode;
    if (!v.isNode() || g.nodes[v.node].kind != NodeKind::Array) cast(what, "an array");
    return v.node;
}

NodeId asObject(const Graph& g, const Value& v, std::string_view what) {
    if (v.isNull()) return kNoNode;
    if (!v.isNode() || g.nodes[v.node].kind != NodeKind::Object) cast(what, "an object");
    return v.node;
}

std::optional<std::vector<std::int32_t>> asInt32Array(const Graph& g, const Value& v, std::string_view what) {
    if (v.isNull()) return std::nullopt;
    if (!v.isNode() || g.nodes[v.node].kind != NodeKind::PrimitiveArray ||
        g.nodes[v.node].primitive != PrimitiveType::Int32)
        cast(what, "an array of Int32");
    const auto raw = g.raw(v.node);
    std::vector<std::int32_t> out(raw.size() / 4);
    if constexpr (std::endian::native == std::endian::little) {
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!out.empty()) std::memcpy(out.data(), raw.data(), out.size() * 4);
    } else {
        // Elements are little-endian in the graph: 02 01 00 00 becomes 258. The top byte is made
        // unsigned first, so its shift cannot run into the sign bit.
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<std::int32_t>(raw[4 * i] | raw[4 * i + 1] << 8 | raw[4 * i + 2] << 16 |
                                               static_cast<std::uint32_t>(raw[4 * i + 3]) << 24);
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> asByteArray(const Graph& g, const Value& v, std::string_view what) {
    if (v.isNull()) return std::nullopt;
    if (!v.isNode() || g.nodes[v.node].kind != NodeKind::PrimitiveArray ||
        g.nodes[v.node].primitive != PrimitiveType::Byte)
        cast(what, "an array of Byte");
    const auto raw = g.raw(v.node);
    return std::vector<std::uint8_t>(raw.begin(), raw.end());
}

// The limit is the graph's own size plus 1 MiB. left_ is set from limit_, which works because
// limit_ is declared first.
CopyBudget::CopyBudget(const Graph& g)
    : limit_(g.nodes.size() * sizeof(Node) + g.values.size() * sizeof(Value) + g.text.size() +
             g.arrayBytes() + (std::uint64_t{1} << 20)),
      left_(limit_) {}

void CopyBudget::spend(std::uint64_t bytes, std::string_view what) {
    // Comparing before subtracting keeps the unsigned remainder from wrapping. With 100 left, 60
    // passes and leaves 40; another 60 throws and the 40 stay.
    if (bytes > left_)
        throw CopyLimitError(std::string(what) + ": the save expands beyond " + std::to_string(limit_) +
                             " bytes when loaded");
    left_ -= bytes;
}

void CopyBudget::spendOn(const Graph& g, const Value& v, std::string_view what) {
    // Objects, value arrays and primitives cost nothing here; only strings and primitive arrays
    // are charged.
    if (v.isNode() && v.node < g.nodes.size() &&
        (g.nodes[v.node].kind == NodeKind::String || g.nodes[v.node].kind == NodeKind::PrimitiveArray))
        spend(g.nodes[v.node].count, what);
}

}  // namespace loghaul::nrbf
