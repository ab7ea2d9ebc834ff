/*
 * Shows a square of the world as a picture that can be panned and zoomed, with the truck's marker
 * on it. Input changes a zoom factor and a pan offset, both clamped, and the layout step turns
 * them into the picture's size and position and the marker's place. Movement uses unscaled time,
 * so it works while the game's clock is stopped.
 */
#include "ui/MapView.h"

#include <algorithm>

#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"

namespace loghaul {

using platform::GamepadAxis;
using platform::GamepadButton;
using platform::Key;

void MapView::zoomBy(float factor) {
    zoom_ = std::clamp(zoom_ * factor, minZoom, maxZoom);
    // A zero pan clamps the old offset to the new size: going from zoom 2 to 1 with baseSize 700
    // cuts the reach from 700 to 350, so a pan of 600 becomes 350.
    panBy(glm::vec2(0));
}

void MapView::panBy(glm::vec2 delta) {
    // The picture's edge may come no further in than the middle of the screen.
    const float reach = baseSize * zoom_ / 2;
    pan_ = glm::clamp(pan_ + delta, glm::vec2(-reach), glm::vec2(reach));
    layout();
}

glm::vec2 MapView::toMap(const glm::vec3& world) const {
    // The square maps to 0..1 and is then centred: its middle gives 0.5 and lands on (0, 0).
    // Positions outside the square are not clamped.
    const glm::vec2 n = (glm::vec2(world.x, world.z) - worldMin) / worldSize;
    return (n - 0.5f) * baseSize;
}

void MapView::onEnable() {
    layout();
}

void MapView::layout() {
    if (!picture) return;
    picture->sizeDelta = glm::vec2(baseSize * zoom_);
    picture->setAnchoredPosition(pan_);
    GameMaster* gm = GameMaster::instance;
    if (truckMarker && gm && gm->playerCarGO) {
        const platform::Transform& car = gm->playerCarGO->transform();
        // toMap answers for zoom 1, so the current zoom is applied here.
        truckMarker->setAnchoredPosition(toMap(car.position()) * zoom_);
        // Screen angles grow anticlockwise; the car's yaw clockwise from north.
        truckMarker->transform().setLocalEulerAngles({0, 0, -car.eulerAngles().y});
    }
}

// After the frame's other key readers, which leave Escape to the map while it shows.
void MapView::onLateFrame() {
    platform::Input* input = engine().find<platform::Input>();
    if (!input || !close) return;
    if (input->keyDown(Key::Escape) || input->keyDown(Key::M) || input->padButtonDown(0, GamepadButton::B))
        close();
}

void MapView::onFrame() {
    platform::Input* input = engine().find<platform::Input>();
    const float dt = engine().time().unscaledDeltaTime;
    if (input) {
        glm::vec2 move(0);
        // The keys move the view, so the picture goes the opposite way: Left shifts it right. The
        // stick is subtracted below for the same reason.
        if (input->key(Key::Left)) move.x += 1;
        if (input->key(Key::Right)) move.x -= 1;
        if (input->key(Key::Up)) move.y -= 1;
        if (input->key(Key::Down)) move.y += 1;
        move -= glm::vec2(input->padAxis(0, GamepadAxis::LeftX), input->padAxis(0, GamepadAxis::LeftY));
        if (move != glm::vec2(0)) panBy(move * panSpeed * dt);
        if (input->keyDown(Key::Equals) || input->keyDown(Key::KeypadPlus) ||
            input->padButtonDown(0, GamepadButton::RightShoulder))
            zoomBy(1.5f);
        if (input->keyDown(Key::Minus) || input->keyDown(Key::KeypadMinus) ||
            input->padButtonDown(0, GamepadButton::LeftShoulder))
            zoomBy(1 / 1.5f);
        if (input->mouseWheelDelta() > 0) zoomBy(1.25f);
        if (input->mouseWheelDelta() < 0) zoomBy(1 / 1.25f);
    }
    // Runs even without input, because the truck may have moved.
    layout();
}

}  // namespace loghaul
