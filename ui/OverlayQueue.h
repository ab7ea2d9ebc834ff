#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/RateUsPrompt.h"

namespace loghaul {

// The windows that come over a screen and wait for the player (an ad, the rate prompt): one at a
// time. What is asked for waits until the one on screen has closed; of the waiting ones, ads go
// first, then prompts, each kind in the order asked. An ad with nothing on screen comes at once (it
// stops the game's clock, so it must not be a frame late); a prompt waits for the end of the frame,
// so an ad asked for in the same moment (a result screen asks for the prompt first) goes before it.
class OverlayQueue : public platform::Component {
  public:
    enum class Kind { Ad, Prompt };
    struct Overlay {
        std::string name;
        Kind kind = Kind::Prompt;
        // Puts it on screen; it may decline (no ad ready, already rated), and the next one comes.
        std::function<void()> show;
        // Whether it is still on screen.
        std::function<bool()> showing;
    };

    // Dropped when one of that name already waits or shows.
    void request(Overlay overlay);
    // The name of the overlay on screen, or empty.
    std::string current() const;
    int waiting() const { return static_cast<int>(waiting_.size()); }

    void onLateFrame() override;

  private:
    bool onScreen() const { return current_ && current_->showing(); }
    // Shows it; true when it came on screen.
    bool present(Overlay& overlay);
    std::vector<Overlay> waiting_;
    std::optional<Overlay> current_;
};

// The rate prompt, shown through the queue.
class QueuedRatePrompt : public platform::RateUsPrompt {
  public:
    platform::Ref<OverlayQueue> queue;
    platform::Ref<platform::RateUsDialog> dialog;
    // Set while a replay plays: a playback asks for no rating.
    bool held = false;

    void show() override;
    bool rated() const override;
};

}  // namespace loghaul
