#pragma once

// The older flow's pictures, drawn in code: the star rows for 0 to 3 stars, the locked mark and
// the locked button's face. A sprite is a shared picture an Image shows.

#include <memory>
#include <vector>

#include "platform/util/RgbaImage.h"

namespace loghaul {

using Sprite = std::shared_ptr<const platform::RgbaImage>;

namespace legacy_sprites {

// Three star places, `count` of them gold.
Sprite stars(int count);
// The star pictures by count, 0 to 3.
std::vector<Sprite> starRow();
Sprite lockedMark();
Sprite lockedButton();

}  // namespace legacy_sprites

}  // namespace loghaul
