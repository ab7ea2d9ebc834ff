#pragma once

// Class layouts known ahead of a stream: what a JSON dump or the game's own data becomes when
// written. A member of class type names another class of the schema, "X[]" an array of X.

#include <string>
#include <string_view>
#include <vector>

#include "data/nrbf/Graph.h"

namespace loghaul::nrbf {

struct ClassSpec {
    std::string name;
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;  // a Class type's library is set when the graph is built
    bool valueType = false;               // enumerations and structs: written inline, never null
};

class Schema {
  public:
    void add(ClassSpec spec) { classes_.push_back(std::move(spec)); }
    const ClassSpec* find(std::string_view name) const {
        for (const ClassSpec& c : classes_)
            if (c.name == name) return &c;
        return nullptr;
    }
    const std::vector<ClassSpec>& classes() const { return classes_; }

  private:
    std::vector<ClassSpec> classes_;
};

// The element class of an array class name ("X[]" gives "X"), or an empty view.
std::string_view arrayElementClass(std::string_view className);

}  // namespace loghaul::nrbf
