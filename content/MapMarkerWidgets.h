#pragma once

#include <string>

#include "ui/MapMarkers.h"

namespace platform {
class GameObject;
class RectTransform;
}  // namespace platform

namespace loghaul::content {

class ScreenKit;

// One map marker widget of `size` reference units, centred on its parent's middle, in the kind's
// own shape and colour: a yellow ring for the next checkpoint, a chequered square for the
// finish, an orange F for fuel, a blue + for repair, a violet diamond for rescue, a brown bar
// for a log. Letters only from 14 units up (the minimap's are too small to read them).
platform::RectTransform& makeMapMarker(ScreenKit& kit, platform::GameObject& parent, const std::string& name,
                                       MarkerKind kind, float size);

}  // namespace loghaul::content
