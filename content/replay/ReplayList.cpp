/*
 * Fills a fixed row of menu buttons from the stored replays each time the component is enabled:
 * entry k goes to button k, and a click hands that entry's path to ReplayWatch.
 */
#include "content/replay/ReplayList.h"

#include "content/replay/ReplayStore.h"
#include "content/replay/ReplayWatch.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace loghaul::content {

std::string replayEntryLabel(const HudTexts::Replay& t, const ReplayEntry& e) {
    const std::string level = std::to_string(e.level);
    if (e.best) return HudTexts::fill(t.best, "level", level);
    // A result other than win or lose gets the words for a run that just ended.
    const std::string result = e.result == "win" ? t.win : e.result == "lose" ? t.lose : t.end;
    return HudTexts::fill(HudTexts::fill(e.freeride ? t.runFreeride : t.runLevel, "level", level), "result",
                          result);
}

void ReplayList::onEnable() {
    fill();
}

void ReplayList::fill() {
    const std::vector<ReplayEntry> all = ReplayStore::shared().list();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        platform::Button* b = entries[k].get();
        if (!b) continue;
        const bool used = k < all.size();
        b->gameObject().setActive(used);
        // The old click goes first, or each opening of the list would add one more request to the
        // button.
        b->onClick.removeOwner(this);
        if (!used) continue;
        if (platform::Text* t =
                b->gameObject().transform().child(0).gameObject().getComponent<platform::Text>())
            t->text = replayEntryLabel(texts, all[k]);
        // The path is copied into the click, since the list dies with this call.
        b->onClick.add([file = all[k].path] { ReplayWatch::request(file); }, this);
    }
    if (emptyNote) emptyNote->gameObject().setActive(all.empty());
}

}  // namespace loghaul::content
