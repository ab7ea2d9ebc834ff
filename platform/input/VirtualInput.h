#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform {

// Named axes and buttons fed by on-screen controls (joysticks, pedal buttons). An axis reads 0
// while nothing feeds it: a control that stops feeding one sets it back to 0 or unregisters it.
// Values apply at once; the pressed/released edges of buttons last until the end of the frame.
class VirtualInput {
  public:
    // Registers an axis at 0; returns false (and leaves it) when it already exists.
    bool registerAxis(const std::string& name);
    void unregisterAxis(const std::string& name);
    bool hasAxis(const std::string& name) const;
    // Clamped to [-1, 1]; registers the axis when needed.
    void setAxis(const std::string& name, float value);
    float axis(const std::string& name) const;
    std::vector<std::string> axisNames() const;

    void setButton(const std::string& name, bool held);
    bool button(const std::string& name) const;
    bool buttonDown(const std::string& name) const;  // became held this frame
    bool buttonUp(const std::string& name) const;    // was released this frame

    // Clears this frame's button edges (the input service calls it after each frame).
    void endFrame();

  private:
    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    std::map<std::string, float> axes_;
    std::map<std::string, ButtonState> buttons_;
};

}  // namespace platform
