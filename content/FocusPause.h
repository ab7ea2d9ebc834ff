#pragma once

#include "platform/core/Component.h"

namespace loghaul::content {

// A windowed game pauses when its window loses the focus while a level is played, as the HUD's
// pause button would; it stays paused when the focus comes back, until the player resumes.
// Only the game in a window has it: headless runs, the autopilot and scenarios never lose a focus.
class FocusPause : public platform::Component {
  public:
    void onStart() override;
    void onDestroy() override;

  private:
    void focusChanged(bool focused);
};

}  // namespace loghaul::content
