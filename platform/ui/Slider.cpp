/*
 * Keeps a number between two limits and converts it to and from a share of the track. Pointer
 * input becomes a share in follow(), then a value through setNormalizedValue() and set(), which
 * lays out fill and handle before raising the event. offset_ carries the grab point from the press
 * to the drags after it.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// The limits are sorted first, since std::clamp needs them in order and minValue may exceed
// maxValue. NaN and infinities become the lower limit.
float Slider::clampValue(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::nearbyint(v);
    return v;
}

// Clamped again on reading, because the limits are public and may have changed since value_ was
// stored.
float Slider::value() const {
    return clampValue(value_);
}

void Slider::set(float v, bool notify) {
    const float before = value();
    value_ = clampValue(v);
    updateVisuals();
    if (notify && value_ != before) onValueChanged.raise(value_);
}

void Slider::setValue(float v) {
    set(v, true);
}

void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

// Also works with swapped limits: from 20 to 10, the value 15 gives -5 / -10 = 0.5. Equal limits
// return 0 instead of dividing by zero.
float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float n) {
    setValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f));
}

// At 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed. The handle's two anchors coincide
// along the axis, so its length there comes from its sizeDelta alone.
void Slider::updateVisuals() {
    const int axis = slideAxis(direction);
    const bool rev = slideReversed(direction);
    const float n = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin = {0, 0};
        f->anchorMax = {1, 1};
        if (rev)
            f->anchorMin[axis] = 1 - n;
        else
            f->anchorMax[axis] = n;
    }
    if (RectTransform* h = handleRect.get()) {
        h->anchorMin = {0, 0};
        h->anchorMax = {1, 1};
        h->anchorMin[axis] = h->anchorMax[axis] = rev ? 1 - n : n;
    }
}

void Slider::onEnable() {
    Selectable::onEnable();
    updateVisuals();
}

// The parent of the handle is preferred, then that of the fill, then the slider's own rectangle.
RectTransform* Slider::track() {
    for (RectTransform* part : {handleRect.get(), fillRect.get()})
        if (part)
            if (Transform* p = part->transform().parent())
                if (auto* rt = p->gameObject().getComponent<RectTransform>()) return rt;
    return getComponent<RectTransform>();
}

void Slider::follow(glm::vec2 screenPoint) {
    RectTransform* t = track();
    if (!t) return;
    const int axis = slideAxis(direction);
    const UiRect r = t->rect();
    const float length = r.size()[axis];
    if (length <= 0) return;
    float n = (t->screenToLocal(screenPoint)[axis] - offset_[axis] - r.min()[axis]) / length;
    if (slideReversed(direction)) n = 1 - n;
    setNormalizedValue(n);
}

void Slider::onPointerDown(const PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (!isInteractable()) return;
    // A press on the handle stores the grab offset and leaves the value alone.
    if (!grabSlideHandle(handleRect.get(), track(), e.position, offset_)) follow(e.position);
}

void Slider::onDrag(const PointerEventData& e) {
    if (isInteractable()) follow(e.position);
}

}  // namespace platform
