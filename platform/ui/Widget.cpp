/*
 * Finds what a widget needs from the object tree: its own rectangle, kept after the first lookup,
 * and the canvases above it, searched afresh on each call.
 */
#include "platform/ui/Widget.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {

RectTransform& Widget::rectTransform() {
    if (RectTransform* rt = rect_.get()) return *rt;
    RectTransform* rt = getComponent<RectTransform>();
    // Adding a missing component here is what lets the method return a reference rather than a
    // pointer.
    if (!rt) rt = &gameObject().addComponent<RectTransform>();
    rect_ = rt;
    return *rt;
}

void Widget::onAwake() {
    rectTransform();
}

bool Widget::isDrawn() const {
    if (!isActiveAndEnabled()) return false;
    bool underCanvas = false;
    for (const Transform* t = &gameObject().transform(); t; t = t->parent()) {
        // The walk continues past an enabled canvas, because a disabled one further up still hides
        // the widget.
        if (const auto* c = t->gameObject().getComponent<Canvas>()) {
            if (!c->enabled()) return false;
            underCanvas = true;
        }
    }
    return underCanvas;
}

Canvas* Widget::canvas() const {
    Canvas* found = nullptr;
    // Going all the way up leaves the outermost canvas in found, not the nearest.
    for (const Transform* t = &gameObject().transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) found = c;
    return found;
}

}  // namespace platform
