/*
 * Maps a pointer position on the track to a value from 0 to 1 and shows that value through the
 * handle's anchors. Presses and drags go through follow() to setValue(), which snaps, lays out the
 * handle and then raises the event if the value changed. offset_ is set on press and reused by the
 * drags that follow, so a grabbed handle keeps its distance to the pointer.
 */
#include "platform/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// NaN and infinities become 0. With 5 steps, 0.6 becomes 2.4, rounds to 2 and gives 0.5.
float Scrollbar::snap(float v) const {
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, 0.0f, 1.0f);
    if (numberOfSteps > 1) {
        const float steps = static_cast<float>(numberOfSteps - 1);
        v = std::nearbyint(v * steps) / steps;
    }
    return v;
}

void Scrollbar::set(float v, bool notify) {
    const float before = value_;
    value_ = snap(v);
    updateVisuals();
    if (notify && value_ != before) onValueChanged.raise(value_);
}

void Scrollbar::setValue(float v) {
    set(v, true);
}

void Scrollbar::setValueWithoutNotify(float v) {
    set(v, false);
}

void Scrollbar::updateVisuals() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    const int axis = slideAxis(direction);
    const float s = std::clamp(size, 0.0f, 1.0f);
    const float v = slideReversed(direction) ? 1 - value_ : value_;
    h->anchorMin = {0, 0};
    h->anchorMax = {1, 1};
    h->anchorMin[axis] = v * (1 - s);
    h->anchorMax[axis] = v * (1 - s) + s;
}

void Scrollbar::onEnable() {
    Selectable::onEnable();
    updateVisuals();
}

RectTransform* Scrollbar::track() {
    if (RectTransform* h = handleRect.get())
        if (Transform* p = h->transform().parent())
            if (auto* rt = p->gameObject().getComponent<RectTransform>()) return rt;
    return getComponent<RectTransform>();
}

void Scrollbar::follow(glm::vec2 screenPoint) {
    RectTransform* t = track();
    if (!t) return;
    const int axis = slideAxis(direction);
    const UiRect r = t->rect();
    const float length = r.size()[axis];
    const float handle = length * std::clamp(size, 0.0f, 1.0f);
    const float travel = length - handle;
    // A handle as long as the track has nowhere to go, and dividing by zero travel is avoided.
    if (travel <= 0) return;
    const float at = t->screenToLocal(screenPoint)[axis] - offset_[axis];
    // The value follows the handle's centre: on a track of 100 with a handle of 20, a point 50
    // from the start gives (50 - 10) / 80 = 0.5.
    float v = (at - r.min()[axis] - handle * 0.5f) / travel;
    if (slideReversed(direction)) v = 1 - v;
    setValue(v);
}

void Scrollbar::onPointerDown(const PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (!isInteractable()) return;
    if (!grabSlideHandle(handleRect.get(), track(), e.position, offset_)) follow(e.position);
}

void Scrollbar::onDrag(const PointerEventData& e) {
    if (isInteractable()) follow(e.position);
}

}  // namespace platform
