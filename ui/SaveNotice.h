#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace loghaul {

// Tells the player that the game could not save, and why, once per problem (SaveProblems): a
// small banner over every screen for a few seconds of real time, since the result screens pause
// the game. Sits on an object that stays active; shows and hides `banner`.
class SaveNotice : public platform::Component {
  public:
    platform::Ref<platform::GameObject> banner;
    platform::Ref<platform::Text> label;
    float showSeconds = 6;

    void onFrame() override;

  private:
    float left_ = 0;
};

}  // namespace loghaul
