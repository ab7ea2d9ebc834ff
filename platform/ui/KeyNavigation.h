#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Object.h"
#include "platform/ui/Button.h"

namespace platform {

class Input;
class UiSystem;

// Keys and pads on the widgets: a focused button, moved by the arrows, the D-pad and Tab to the
// nearest button in that direction, pressed by Enter or pad A as a click would press it; Escape
// or pad B press the screen's back button. Only buttons a click at their centre would reach count
// (so a dialog's shade keeps the focus out of the screen below it), on canvases that take key
// navigation. The widget system runs it at the start of each frame, after the pointers.
class KeyNavigation {
  public:
    explicit KeyNavigation(UiSystem& ui) : ui_(ui) {}

    Button* focused() const { return focused_.get(); }
    void setFocus(Button* button) { focused_ = button; }
    // Whether this frame's keys or pad buttons worked the widgets (others should leave them alone).
    bool tookInput() const { return took_; }

    // Every button the focus may go to, in reading order (top row first, left to right).
    std::vector<Button*> candidates() const;
    // The button the focus goes to on a screen where it has none.
    Button* pickDefault(const std::vector<Button*>& list) const;
    // Where an arrow from `from` toward `direction` moves the focus; null when nothing lies that way.
    Button* nearest(const std::vector<Button*>& list, Button* from, glm::vec2 direction) const;
    void frame(Input& input, bool held);

  private:
    bool reachable(Button& b, const std::vector<class Widget*>& order) const;
    bool valid(Button* b) const;
    Button* backButton(const std::vector<Button*>& list) const;
    void press(Button& b);

    UiSystem& ui_;
    Ref<Button> focused_;
    bool took_ = false;
};

// A control's centre on the screen, in pixels.
glm::vec2 screenCentre(class GameObject& o);

}  // namespace platform
