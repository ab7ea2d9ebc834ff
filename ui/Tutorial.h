#pragma once

#include <string>
#include <vector>

#include "gameplay/GameState.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Text;
}

namespace loghaul {

// The tutorial panel: a list of messages shown one at a time, and the state to request once the
// last one is closed (the HUD's CloseTutorial does the closing).
class Tutorial : public platform::Component {
  public:
    platform::Ref<platform::Text> textField;
    std::vector<std::string> tutText;
    GameState nextState = GameState::StartMenu;
    int currentMessage = 0;

    // Loads a message list and shows its first message.
    void UpdateTutorText(const std::vector<std::string>& tutorial);
    // Shows the next message, if there is one.
    void NextMessage();

    bool hasNextMessage() const { return currentMessage + 1 < static_cast<int>(tutText.size()); }
};

}  // namespace loghaul
