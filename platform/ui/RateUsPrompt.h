#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {

class Button;
class Settings;

// The rate-the-app prompt: a window asking the player to rate the game in its store. Once the
// player has rated, show() keeps it hidden for good.
class RateUsPrompt : public Component {
  public:
    virtual void show() = 0;
    virtual bool rated() const = 0;
};

// The local prompt: a dialog of widgets configured on it. "Rate" opens the store page and
// remembers the rating in the stored settings (ratedKey = 1); "Later" only closes it.
class RateUsDialog : public RateUsPrompt {
  public:
    static constexpr const char* kRatedKey = "rated";

    Ref<GameObject> window;
    Ref<Button> rateButton;
    Ref<Button> laterButton;
    // The store page; empty: rating only remembers, it opens nothing.
    std::string storeAddress;
    // The store the flag is kept in; the application's shared store when not set.
    Settings* settings = nullptr;

    void show() override;
    bool rated() const override;
    bool isShowing() const;
    void rate();
    void later();

    void onStart() override;

  private:
    Settings& store() const;
    void hide();
    bool bound_ = false;
};

}  // namespace platform
