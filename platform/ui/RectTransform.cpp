#include "platform/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include <glm/trigonometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace platform {

bool RectTransform::isRootCanvas() const {
    const Canvas* c = getComponent<Canvas>();
    return c && c->isRootCanvas();
}

UiRect RectTransform::parentRect() {
    Transform* p = transform().parent();
    if (!p) return {};
    if (auto* rt = p->gameObject().getComponent<RectTransform>()) return rt->rect();
    return {};
}

UiRect RectTransform::rect() {
    glm::vec2 size;
    if (isRootCanvas()) {
        pivot = glm::vec2(0.5f);
        size = getComponent<Canvas>()->size();
    } else {
        size = parentRect().size() * (anchorMax - anchorMin) + sizeDelta;
    }
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::syncPosition() {
    if (Canvas* c = getComponent<Canvas>(); c && c->isRootCanvas()) {
        c->place();
        return;
    }
    const UiRect pr = parentRect();
    const glm::vec3 local3 = transform().localPosition();
    const glm::vec2 local(local3.x, local3.y);
    // Someone moved the Transform itself since the last layout: keep that move.
    if (hasWritten_ && local != written_) anchored_ += local - written_;
    const glm::vec2 target = pr.min() + pr.size() * (anchorMin + (anchorMax - anchorMin) * pivot) + anchored_;
    if (!hasWritten_ || target != local) transform().setLocalPosition({target.x, target.y, local3.z});
    written_ = target;
    hasWritten_ = true;
}

void RectTransform::refresh() {
    std::vector<RectTransform*> chain;
    for (Transform* t = &transform(); t; t = t->parent()) {
        auto* rt = t->gameObject().getComponent<RectTransform>();
        if (!rt) break;
        chain.push_back(rt);
        if (rt->isRootCanvas()) break;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->syncPosition();
}

glm::vec2 RectTransform::anchoredPosition() {
    refresh();
    return anchored_;
}

void RectTransform::setAnchoredPosition(glm::vec2 p) {
    refresh();
    anchored_ = p;
    syncPosition();
}

glm::vec2 RectTransform::offsetMin() {
    return anchoredPosition() - sizeDelta * pivot;
}

glm::vec2 RectTransform::offsetMax() {
    return anchoredPosition() + sizeDelta * (glm::vec2(1) - pivot);
}

void RectTransform::setOffsets(glm::vec2 min, glm::vec2 max) {
    sizeDelta = max - min;
    setAnchoredPosition(min + sizeDelta * pivot);
}

void RectTransform::place(glm::vec2 anchorAndPivot, glm::vec2 position, glm::vec2 size) {
    anchorMin = anchorMax = pivot = anchorAndPivot;
    sizeDelta = size;
    setAnchoredPosition(position);
}

void RectTransform::stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    setOffsets({left, bottom}, {-right, -top});
}

glm::vec2 RectTransform::screenPivot() {
    refresh();
    const glm::vec3 p = transform().position();
    return {p.x, p.y};
}

glm::vec2 RectTransform::screenScale() {
    refresh();
    const glm::vec3 s = transform().lossyScale();
    return {s.x, s.y};
}

float RectTransform::screenRotation() {
    refresh();
    const glm::vec3 x = transform().transformDirection({1, 0, 0});
    if (std::abs(x.x) < 1e-12f && std::abs(x.y) < 1e-12f) return 0;
    float deg = glm::degrees(std::atan2(x.y, x.x));
    if (deg < 0) deg += 360;
    return deg;
}

UiRect RectTransform::screenRect() {
    const glm::vec2 pivotAt = screenPivot();
    const glm::vec2 scale = screenScale();
    const UiRect r = rect();
    const glm::vec2 min = pivotAt + r.min() * scale;
    const glm::vec2 size = r.size() * glm::abs(scale);
    return {std::min(min.x, min.x + r.width * scale.x), std::min(min.y, min.y + r.height * scale.y), size.x,
            size.y};
}

std::array<glm::vec2, 4> RectTransform::screenCorners() {
    refresh();
    const UiRect r = rect();
    const glm::vec2 local[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
    std::array<glm::vec2, 4> out;
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 w = transform().transformPoint({local[i].x, local[i].y, 0});
        out[static_cast<size_t>(i)] = {w.x, w.y};
    }
    return out;
}

glm::vec2 RectTransform::screenToLocal(glm::vec2 p) {
    refresh();
    const glm::vec3 l = transform().inverseTransformPoint({p.x, p.y, transform().position().z});
    return {l.x, l.y};
}

bool RectTransform::containsScreenPoint(glm::vec2 p) {
    return rect().contains(screenToLocal(p));
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = &gameObject().transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) found = c;
    return found;
}

}  // namespace platform
