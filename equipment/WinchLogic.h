#pragma once

// Still to be filled by the winch's owner: arming, the touch ray and anchor, the rope drawing, the
// pull toward the anchor, the 3 m and 50 m releases, the stop and drag buttons. What is here is
// the flag the game controller sets at every level start.

#include "platform/core/Component.h"

namespace loghaul {

// The winch that pulls a stuck car toward an anchor.
class WinchLogic : public platform::Component {
  public:
    // The rope is redrawn each frame only while set; the level start sets it.
    bool isEnable = false;
};

}  // namespace loghaul
