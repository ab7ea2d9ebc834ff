#pragma once

#include "platform/core/Component.h"

namespace platform {

// Where the player hears from: spatial sources are attenuated by their distance to this object
// and panned by its right-hand direction. The main camera carries it; when several are active
// the one on the main camera wins, then the first found.
class AudioListener : public Component {};

}  // namespace platform
