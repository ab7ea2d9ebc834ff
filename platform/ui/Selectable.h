#pragma once

#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerHandlers.h"

namespace platform {

class Widget;

struct StateColours {
    glm::vec4 normal{1, 1, 1, 1};
    glm::vec4 highlighted{0.96f, 0.96f, 0.96f, 1};
    glm::vec4 pressed{0.78f, 0.78f, 0.78f, 1};
    glm::vec4 disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

// Base of the controls a pointer operates (buttons, sliders, scrollbars, toggles): the
// interactable flag and the state colour it puts on its target widget's tint.
class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler {
  public:
    bool interactable = true;
    StateColours colours;
    // The widget the state colour goes on; the first widget of this object when not set.
    Ref<Widget> targetGraphic;
    // Keys and pads: the control focused first on its screen, and the one Escape or pad B presses
    // (a screen's back or cancel button).
    bool defaultFocus = false;
    bool backButton = false;

    // Interactable, active and enabled.
    bool isInteractable() const;
    bool isPressed() const { return pointerDown_ && pointerInside_; }
    bool isHovered() const { return pointerInside_; }
    glm::vec4 stateColour() const;
    // Writes the state colour to the target widget (the widget system does it every frame).
    void refreshTint();

    void onEnable() override;
    void onDisable() override;
    void onPointerEnter(const PointerEventData& e) override;
    void onPointerExit(const PointerEventData& e) override;
    void onPointerDown(const PointerEventData& e) override;
    void onPointerUp(const PointerEventData& e) override;

  private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

}  // namespace platform
