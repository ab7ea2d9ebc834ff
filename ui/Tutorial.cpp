#include "ui/Tutorial.h"

#include "platform/core/Log.h"
#include "platform/ui/Text.h"

namespace loghaul {

void Tutorial::UpdateTutorText(const std::vector<std::string>& tutorial) {
    tutText = tutorial;
    currentMessage = 0;
    // An empty list leaves a blank panel whose close button goes straight on to nextState.
    if (tutText.empty()) platform::Log::warning("Tutorial: empty message list");
    textField->text = tutText.empty() ? std::string() : tutText.front();
}

void Tutorial::NextMessage() {
    if (!hasNextMessage()) return;
    ++currentMessage;
    textField->text = tutText[static_cast<size_t>(currentMessage)];
}

}  // namespace loghaul
