#pragma once

namespace loghaul {

// Starts the game over as from a first start: every stored setting goes (the player's options
// with them), the profile gets its first roster, gold and an unexplored map, the levels lock
// again behind the first one, and gold and upgrades go back to nothing. The cleared state is
// written at once, so a restart of the game finds it too.
void startOver();

}  // namespace loghaul
