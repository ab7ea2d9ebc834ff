/*
 * Turns a pointer position into a stick deflection and feeds it to the virtual input axes. Press
 * and drag go through follow(), which measures from the rect's centre, and then apply(), which
 * moves the handle and sets the axes; release applies zero.
 */
#include "platform/ui/Joystick.h"

#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"

namespace platform {

VirtualInput* Joystick::axes() {
    if (Input* in = engine().find<Input>()) return &in->virtualInput();
    // Logged once per joystick, as apply() runs on every drag event.
    if (!warned_) Log::error("Joystick on '" + gameObject().name + "': no input service to feed");
    warned_ = true;
    return nullptr;
}

void Joystick::apply(glm::vec2 d) {
    // Unused axes are cleared before the clamp, so a pull along one can't shorten the other.
    if (!useHorizontal) d.x = 0;
    if (!useVertical) d.y = 0;
    const float r = range > 0 ? range : 1;
    // With a range of 100, an offset of (300, 400) is cut to (60, 80) and gives the value (0.6,
    // 0.8).
    if (glm::length(d) > r) d = glm::normalize(d) * r;
    value_ = d / r;
    if (RectTransform* h = handle.get()) h->setAnchoredPosition(d);
    if (VirtualInput* v = axes()) {
        if (useHorizontal) v->setAxis(horizontalAxis, value_.x);
        if (useVertical) v->setAxis(verticalAxis, value_.y);
    }
}

void Joystick::follow(glm::vec2 screenPoint) {
    auto* rt = getComponent<RectTransform>();
    if (!rt) return;
    apply(rt->screenToLocal(screenPoint) - rt->rect().centre());
}

void Joystick::onEnable() {
    held_ = false;
    apply({0, 0});
}

void Joystick::onStart() {
    // onEnable() may have run before the axis names were set, so the zero is sent again under the
    // current names, unless a press already holds the stick.
    if (!held_) apply({0, 0});
}

void Joystick::onDisable() {
    held_ = false;
    value_ = {0, 0};
    if (RectTransform* h = handle.get()) h->setAnchoredPosition({0, 0});
    // Not through axes(), which would log an error if the input service is absent.
    if (Input* in = engine().find<Input>()) {
        if (useHorizontal) in->virtualInput().unregisterAxis(horizontalAxis);
        if (useVertical) in->virtualInput().unregisterAxis(verticalAxis);
    }
}

void Joystick::onPointerDown(const PointerEventData& e) {
    held_ = true;
    follow(e.position);
}

void Joystick::onDrag(const PointerEventData& e) {
    if (held_) follow(e.position);
}

void Joystick::onPointerUp(const PointerEventData&) {
    held_ = false;
    apply({0, 0});
}

}  // namespace platform
