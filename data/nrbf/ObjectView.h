#pragma once

// Typed access to the objects of a read graph, for turning a save file back into the game's
// classes. A value of another type than the class declares, a member that is missing or an object
// of another class throws CastError, as a deserializer's invalid cast does.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/nrbf/Graph.h"

namespace loghaul::nrbf {

class CastError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The members of one class by name, looked up once per class layout and reused for every
// object that shares it.
class FieldMap {
  public:
    FieldMap(std::string_view className, std::vector<std::string_view> names);

    // Binds to `object`; CastError unless it is an object of the class with all the members.
    void bind(const Graph& g, NodeId object);
    const Value& operator[](std::size_t field) const { return graph_->values[first_ + index_[field]]; }
    std::string_view name(std::size_t field) const { return names_[field]; }
    std::string_view className() const { return className_; }

  private:
    std::string_view className_;
    std::vector<std::string_view> names_;
    std::vector<std::uint32_t> index_;
    std::uint32_t layout_ = kNoNode;
    const Graph* graph_ = nullptr;
    std::uint32_t first_ = 0;
};

// Turning a graph into objects may copy one string or array for every object that names it; the
// copies are charged to about what the graph itself holds, so a small file of shared values
// cannot expand beyond memory.
class CopyLimitError : public CastError {
  public:
    using CastError::CastError;
};

class CopyBudget {
  public:
    explicit CopyBudget(const Graph& g);
    // CopyLimitError when the copies so far and `bytes` more pass the limit.
    void spend(std::uint64_t bytes, std::string_view what);
    // The copy of a string or primitive array; nothing for null.
    void spendOn(const Graph& g, const Value& v, std::string_view what);

  private:
    std::uint64_t limit_;
    std::uint64_t left_;
};

// Conversions of one value; `what` names it in the error ("GameData.cars").
std::int32_t asInt32(const Value& v, std::string_view what);
float asSingle(const Value& v, std::string_view what);
bool asBoolean(const Value& v, std::string_view what);
// An enumeration value: an object of `enumClass` whose "value__" is an Int32.
std::int32_t asEnum(const Graph& g, const Value& v, std::string_view enumClass, std::string_view what);
// The same for many values of one enumeration: `checkedLayout` remembers the layout found right.
std::int32_t asEnum(const Graph& g, const Value& v, std::string_view enumClass, std::string_view what,
                    std::uint32_t& checkedLayout);
std::optional<std::string> asString(const Graph& g, const Value& v, std::string_view what);
// An array of objects (or values), kNoNode when null.
NodeId asArray(const Graph& g, const Value& v, std::string_view what);
// An object, kNoNode when null.
NodeId asObject(const Graph& g, const Value& v, std::string_view what);
std::optional<std::vector<std::int32_t>> asInt32Array(const Graph& g, const Value& v, std::string_view what);
std::optional<std::vector<std::uint8_t>> asByteArray(const Graph& g, const Value& v, std::string_view what);

}  // namespace loghaul::nrbf
