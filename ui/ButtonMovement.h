#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/ui/PointerHandlers.h"

namespace loghaul {

// Sinks its button while it is held.
class ButtonMovement : public platform::Component,
                       public platform::PointerDownHandler,
                       public platform::PointerUpHandler {
  public:
    glm::vec2 pressedOffset{0, -3};

    void onPointerDown(const platform::PointerEventData& e) override;
    void onPointerUp(const platform::PointerEventData& e) override;
    // A button hidden while held gets no pointer-up: it is put back here instead.
    void onDisable() override;

    bool held() const { return held_; }

  private:
    void release();
    bool held_ = false;
    glm::vec2 applied_{0};
};

}  // namespace loghaul
