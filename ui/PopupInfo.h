#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Text;
}

namespace loghaul {

// A short message over the game: shown, held, faded out, hidden.
class PopupInfo : public platform::Component {
  public:
    platform::Ref<platform::Text> label;
    float show_time = 2;
    float flash_time = 1;

    // Holds in scaled time; a message still showing is not replaced.
    void Show(const std::string& text);
    // Fades in real time (also while paused); replaces a message still showing.
    void ShowTimeIndependent(const std::string& text);

  private:
    platform::Routine cr_Show();
    platform::Routine cr_ShowTimeIndependent();
    void setOpacity(float alpha);
};

}  // namespace loghaul
