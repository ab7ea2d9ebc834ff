/*
 * Changes a tag and keeps the scene's tag lists in step; assigning the same value does nothing.
 */
#include "platform/core/Tag.h"

#include <ostream>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform {

Tag& Tag::operator=(std::string value) {
    if (value == value_) return *this;
    const std::string old = std::exchange(value_, std::move(value));
    // Comes after the exchange because retag reads the new value from the object.
    owner_.scene().retag(owner_, old);
    return *this;
}

std::ostream& operator<<(std::ostream& out, const Tag& tag) {
    return out << tag.str();
}

}  // namespace platform
