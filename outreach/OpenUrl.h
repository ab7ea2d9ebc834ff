#pragma once

#include <string>

#include "platform/core/Component.h"

namespace loghaul {

// Opens one configured address through the platform's opener; bound to a button.
class OpenUrl : public platform::Component {
  public:
    std::string link;

    void OpenLink();
};

}  // namespace loghaul
