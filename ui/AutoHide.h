#pragma once

#include "platform/core/Component.h"

namespace loghaul {

// A marker component: it has no fields and does nothing by itself.
class AutoHide : public platform::Component {};

}  // namespace loghaul
