// The HUD's readouts: speed, gear, drivetrain tags, the objective line, and the lose screen's cause.
#include <cmath>

#include "data/DataContainer.h"
#include "gameplay/CheckPoint.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"
#include "ui/Masters.h"
#include "ui/UIMaster.h"

namespace loghaul {

namespace {

// Called on each frame, so it writes only when the text differs, and it skips a label that is not
// set.
void setText(const platform::Ref<platform::Text>& label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}

void setShown(const platform::Ref<platform::GameObject>& object, bool shown) {
    if (object && object->activeSelf() != shown) object->setActive(shown);
}

void replaceAll(std::string& s, const std::string& what, const std::string& with) {
    // The search resumes after the inserted text, so a value that contains the placeholder is not
    // replaced again without end. The searched text must not be empty, as that matches at every
    // position.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

}  // namespace

std::string HudTexts::fillIn(std::string pattern, int n, int total) {
    // With n = 2 and total = 5, the pattern "{n} / {total}" becomes "2 / 5".
    replaceAll(pattern, "{n}", std::to_string(n));
    replaceAll(pattern, "{total}", std::to_string(total));
    return pattern;
}

std::string HudTexts::fill(std::string pattern, const std::string& key, const std::string& value) {
    // The key is passed without its braces.
    replaceAll(pattern, "{" + key + "}", value);
    return pattern;
}

std::string UIMaster::Objective() const {
    const GameMaster& gm = GameMaster::current();
    if (DataContainer::current().gameMode == GameModes::FREERIDE) return texts.freeride;
    if (!gm.ls) return {};
    const LevelSettings& level = *gm.ls;
    // Loading comes before any driving goal: while it lasts, the target is not looked at.
    if (gm.loadLogs) return HudTexts::fillIn(texts.logs, gm.loggedCount(), level.logsCount);
    const platform::GameObject* target = gm.target.get();
    const std::vector<int>& route = level.checkPoints;
    if (target && target != gm.finishPoint()) {
        // Finds the target's place in the route, not its ind: for route {4, 7, 9} and a target
        // with ind 7, i is 1 and the line is filled with 2 of 3. A target matching no route entry
        // falls through to the finish lines.
        for (size_t i = 0; i < route.size(); ++i)
            for (const auto& cp : gm.checkPoints)
                if (cp && cp->ind == route[i] && &cp->gameObject() == target)
                    return HudTexts::fillIn(texts.checkpoint, static_cast<int>(i) + 1,
                                            static_cast<int>(route.size()));
    }
    return gm.cargoEnabled() ? texts.deliverToFinish : texts.toFinish;
}

std::string UIMaster::LoseCauseLine() const {
    const GameMaster& gm = GameMaster::current();
    auto it = texts.loseCauses.find(gm.loseCause);
    // A cause without its own line uses the one for None; if that is absent too, the result is
    // empty.
    if (it == texts.loseCauses.end()) it = texts.loseCauses.find(LoseCause::None);
    if (it == texts.loseCauses.end()) return {};
    return HudTexts::fillIn(it->second, gm.crashCounter, gm.crashLimit);
}

void UIMaster::updateReadouts() {
    const GameMaster& gm = GameMaster::current();
    // Nothing to read before the first car spawn.
    const platform::VehicleController* vc = gm.controller();
    // Returning here leaves the readouts with their last contents.
    if (!vc || !gm.ls) return;
    setText(speedText, std::to_string(std::lround(vc->speed)));
    // currentGear counts from 0, so 0 reads "D1". Reverse hides the number.
    setText(gearText, vc->reverseGear ? "R" : "D" + std::to_string(vc->currentGear + 1));
    setShown(lowGearTag, gm.lowGear);
    setShown(diffLockTag, gm.diffLock);
    const std::string objective = Objective();
    for (const auto& label : objectiveTexts) setText(label, objective);
}

}  // namespace loghaul
