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
    // The replay screens: the menu's list, the result screens' button, the playback's status
    // line. "{level}", "{result}", "{speed}", "{camera}", "{outcome}", "{recorded}" and "{why}"
    // stand for what they name.
    struct Replay {
        std::string open, title, empty, back, watch;
        std::string runLevel, runFreeride, win, lose, end, best;
        std::string playing, paused, chaseCamera, freeCamera, over, overDiffers, stopped;
    } replay;

    static std::string fillIn(std::string pattern, int n, int total);
    // The pattern with each "{key}" replaced by the value.
    static std::string fill(std::string pattern, const std::string& key, const std::string& value);
};

}  // namespace loghaul
