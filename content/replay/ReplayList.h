#pragma once

// The menu's list of replays: the newest runs, then each level's best, one button each; filled
// from the data folder's replays whenever the list opens.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "ui/HudTexts.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace loghaul::content {

struct ReplayEntry;

// An entry's line in the list, in the words of content/data/hud.json.
std::string replayEntryLabel(const HudTexts::Replay& texts, const ReplayEntry& entry);

class ReplayList : public platform::Component {
  public:
    static constexpr int kShown = 8;
    std::vector<platform::Ref<platform::Button>> entries;  // kShown, top to bottom
    platform::Ref<platform::Text> emptyNote;
    HudTexts::Replay texts;

    void onEnable() override;

  private:
    void fill();
};

}  // namespace loghaul::content
