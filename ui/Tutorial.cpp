/*
 * Shows one message of a list at a time and fills in the names of the controls it mentions.
 * UpdateTutorText() and NextMessage() pick the message, show() writes it, and onFrame() calls
 * show() again while the message has placeholders, so the text follows the last device used and
 * any rebinding.
 */
#include "ui/Tutorial.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"
#include "ui/SettingsPanel.h"

namespace loghaul {

std::string Tutorial::fill(const std::string& message, platform::InputDevice device,
                           const platform::InputBindings& bindings, bool logUnknown) {
    std::string out;
    size_t at = 0;
    while (at < message.size()) {
        const size_t open = message.find('{', at);
        // An unclosed brace is not a placeholder: the rest of the message is copied as it stands.
        const size_t close = open == std::string::npos ? open : message.find('}', open);
        if (close == std::string::npos) {
            out += message.substr(at);
            break;
        }
        out += message.substr(at, open - at);
        const std::string inside = message.substr(open + 1, close - open - 1);
        const size_t bar = inside.find('|');
        const std::string action = inside.substr(0, bar);
        std::string text;
        if (device == platform::InputDevice::Pointer && bar != std::string::npos) {
            text = inside.substr(bar + 1);
        } else {
            // By default {Throttle} becomes "W / Up" on keys and {Steer} becomes "pad LeftX" on a
            // pad.
            const bool pad = device == platform::InputDevice::Pad;
            text = SettingsPanel::boundName(bindings, action, pad);
            if (text.empty()) {
                if (logUnknown) platform::Log::warning("Tutorial: nothing bound to '" + action + "'");
                text = SettingsPanel::actionLabel(action);
            } else if (pad) {
                text = "pad " + text;
            }
        }
        out += text;
        at = close + 1;
    }
    return out;
}

void Tutorial::show(bool fresh) {
    if (!textField) return;
    // currentMessage must be a valid index whenever the list is not empty; UpdateTutorText()
    // restarts it at 0 and NextMessage() stops at the last.
    std::string message = tutText.empty() ? std::string() : tutText[static_cast<size_t>(currentMessage)];
    if (message.find('{') != std::string::npos) {
        // fresh is off for the calls from onFrame(), so an unbound action is logged once per
        // showing, not every frame.
        if (auto* input = engine().find<platform::Input>())
            message = fill(message, input->lastDevice(), input->bindings(), fresh);
    }
    if (textField->text != message) textField->text = message;
}

void Tutorial::UpdateTutorText(const std::vector<std::string>& tutorial) {
    tutText = tutorial;
    currentMessage = 0;
    // An empty list leaves a blank panel whose close button goes straight on to nextState.
    if (tutText.empty()) platform::Log::warning("Tutorial: empty message list");
    show(true);
}

void Tutorial::NextMessage() {
    if (!hasNextMessage()) return;
    ++currentMessage;
    show(true);
}

void Tutorial::onFrame() {
    // Only messages that name controls change with the device or a rebinding.
    if (currentMessage < static_cast<int>(tutText.size()) &&
        tutText[static_cast<size_t>(currentMessage)].find('{') != std::string::npos)
        show(false);
}

}  // namespace loghaul
