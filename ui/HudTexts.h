#pragma once

#include <map>
#include <string>

#include "gameplay/LoseCause.h"

namespace loghaul {

// The HUD's and the lose screen's sentences, as the designer words them (content/data/hud.json).
// "{n}" and "{total}" stand for the two numbers a line counts.
struct HudTexts {
    std::string checkpoint;       // the route's next checkpoint: "Checkpoint {n} of {total}"
    std::string toFinish;         // past the last checkpoint, or a level without a route
    std::string deliverToFinish;  // the same with a load on the bed
    std::string logs;             // a loading level: "Logs {n} / {total}"
    std::string freeride;
    // One line per cause; crashLimit counts the crashes and the limit.
    std::map<LoseCause, std::string> loseCauses;
    // At a checkpoint, against the level's best run: "{t}" is the seconds between them.
    std::string ghostAhead;
    std::string ghostBehind;

    static std::string fillIn(std::string pattern, int n, int total);
};

}  // namespace loghaul
