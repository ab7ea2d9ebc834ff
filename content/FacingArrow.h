#pragma once

#include "platform/core/Component.h"

namespace loghaul::content {

// The shape of a pointing arrow, on a child of the object whose forward axis gives the heading.
// It tips the arrow's nose down by `tilt` and rolls its flat face toward the main camera, so the
// low chase camera sees an arrow shape whatever the heading, never an edge.
class FacingArrow : public platform::Component {
  public:
    float tilt = 35;  // degrees

    void onLateFrame() override;
};

}  // namespace loghaul::content
