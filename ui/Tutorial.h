#pragma once

#include <string>
#include <vector>

#include "gameplay/GameState.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class InputBindings;
class Text;
enum class InputDevice;
}  // namespace platform

namespace loghaul {

// The tutorial panel: a list of messages shown one at a time, and the state to request once the
// last one is closed (the HUD's CloseTutorial does the closing). A message may name an action's
// controls: "{Throttle|the GAS pedal}" shows the keys bound to Throttle to a keyboard player, the pad
// controls to a pad player, and the words after the bar to a touch player (without a bar, a touch
// player sees the keys too). The text follows the device and the bindings while it shows.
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

    // A message with its placeholders filled for a device and bindings; an action with nothing bound
    // is named by its label (and logged when `logUnknown`).
    static std::string fill(const std::string& message, platform::InputDevice device,
                            const platform::InputBindings& bindings, bool logUnknown = false);

    void onFrame() override;

  private:
    void show(bool fresh);
};

}  // namespace loghaul
