/*
 * Turns anchors, pivot, sizeDelta and anchored position into a rectangle in local space and a
 * local position on the Transform. refresh() gathers the chain of parents up to the root canvas
 * and runs layoutFrom() from the top down, since a rectangle can be computed only once its
 * parent's is current. The public getters refresh first, so a change to the public fields shows at
 * the next read without a separate call. Parent, canvas, widget and child lookups are cached and
 * renewed when a component count or a Transform pointer differs from the remembered one.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include <glm/trigonometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widget.h"

namespace platform {

// The count is compared as well as the pointer, because a RectTransform can be added to the same
// parent later.
RectTransform* RectTransform::parentRectTransform() {
    const Transform* p = transform().parent();
    if (p != cachedParent_ || (p && p->gameObject().components().size() != parentComponents_)) {
        cachedParent_ = p;
        parentComponents_ = p ? p->gameObject().components().size() : 0;
        parentRt_ = p ? p->gameObject().getComponent<RectTransform>() : nullptr;
    }
    return parentRt_.get();
}

// ownComponents_ starts at the largest size_t, which no real count equals, so the first call fills
// the cache.
void RectTransform::refreshOwn() {
    if (gameObject().components().size() == ownComponents_) return;
    ownComponents_ = gameObject().components().size();
    canvas_ = getComponent<Canvas>();
    widgets_.clear();
    for (Widget* w : gameObject().getComponents<Widget>()) widgets_.emplace_back(w);
}

Canvas* RectTransform::ownCanvas() {
    refreshOwn();
    return canvas_.get();
}

const std::vector<Ref<Widget>>& RectTransform::ownWidgets() {
    refreshOwn();
    return widgets_;
}

// Slot i belongs to a position in the child list, not to a child. After a reorder the stored
// transform no longer matches and the link is looked up again.
RectTransform* RectTransform::childRect(size_t i, const Transform* t) {
    if (i >= children_.size()) children_.resize(i + 1);
    ChildLink& link = children_[i];
    const size_t n = t->gameObject().components().size();
    if (link.transform != t || link.components != n)
        link = {t, n, t->gameObject().getComponent<RectTransform>()};
    return link.rect.get();
}

// A canvas below another canvas is not a root and is laid out like an ordinary rectangle.
bool RectTransform::isRootCanvas() {
    if (!ownCanvas()) return false;
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

// `pr` must already be up to date. With a parent 200 wide starting at -100, anchors 0 to 1, pivot
// 0.5 and sizeDelta -20, the width is 180, rect_ runs from -90 to 90 and the pivot lands at 0 plus
// the anchored position.
void RectTransform::layoutFrom(const UiRect& pr) {
    if (isRootCanvas()) {
        pivot = glm::vec2(0.5f);
        // canvas_ is current here because isRootCanvas() went through ownCanvas().
        const glm::vec2 size = canvas_->size();
        rect_ = {-0.5f * size.x, -0.5f * size.y, size.x, size.y};
        canvas_->place();
        return;
    }
    const glm::vec2 size = pr.size() * (anchorMax - anchorMin) + sizeDelta;
    rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    const glm::vec3 local3 = transform().localPosition();
    const glm::vec2 local(local3.x, local3.y);
    // Someone moved the Transform itself since the last layout: keep that move.
    if (hasWritten_ && local != written_) anchored_ += local - written_;
    const glm::vec2 target = pr.min() + pr.size() * (anchorMin + (anchorMax - anchorMin) * pivot) + anchored_;
    // The write is skipped when nothing moved, and z is passed through because layout works in x
    // and y alone.
    if (!hasWritten_ || target != local) transform().setLocalPosition({target.x, target.y, local3.z});
    // Remembered so that the next layout can tell an outside move of the Transform from its own
    // write.
    written_ = target;
    hasWritten_ = true;
}

UiRect RectTransform::rect() {
    refresh();
    return rect_;
}

// The chain holds at most 32 rectangles and ends early at a root canvas. The topmost one gets an
// empty parent rectangle, which a root canvas ignores because it takes its size from the canvas.
void RectTransform::refresh() {
    RectTransform* chain[32];
    int n = 0;
    for (RectTransform* r = this; r && n < 32; r = r->parentRectTransform()) {
        chain[n++] = r;
        if (r->isRootCanvas()) break;
    }
    UiRect pr{};
    for (int i = n - 1; i >= 0; --i) {
        chain[i]->layoutFrom(pr);
        pr = chain[i]->rect_;
    }
}

glm::vec2 RectTransform::anchoredPosition() {
    refresh();
    return anchored_;
}

// The first refresh absorbs a pending move of the Transform. Without it, the second would add that
// move on top of `p`.
void RectTransform::setAnchoredPosition(glm::vec2 p) {
    refresh();
    anchored_ = p;
    refresh();
}

glm::vec2 RectTransform::offsetMin() {
    return anchoredPosition() - sizeDelta * pivot;
}

glm::vec2 RectTransform::offsetMax() {
    return anchoredPosition() + sizeDelta * (glm::vec2(1) - pivot);
}

// Inverse of offsetMin() and offsetMax(): with pivot 0.5, offsets -40 and 60 give sizeDelta 100
// and position 10. sizeDelta must be set first, as the position is derived from it.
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
    // Margins count inwards, hence the signs: left 10 and right 20 give sizeDelta -30, so a parent
    // 300 wide leaves 270.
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
    // The local x axis has no direction on screen here, so there is no angle to measure.
    if (std::abs(x.x) < 1e-12f && std::abs(x.y) < 1e-12f) return 0;
    float deg = glm::degrees(std::atan2(x.y, x.x));
    if (deg < 0) deg += 360;
    return deg;
}

UiRect RectTransform::screenRect() {
    refresh();
    const glm::vec3 p = transform().position();
    const glm::vec3 sc = transform().lossyScale();
    const glm::vec2 scale(sc.x, sc.y);
    const UiRect& r = rect_;
    const glm::vec2 a = glm::vec2(p.x, p.y) + r.min() * scale;
    const glm::vec2 b = glm::vec2(p.x, p.y) + r.max() * scale;
    // A negative scale swaps the two corners; min and abs keep the origin at the lower left and
    // the size positive.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

std::array<glm::vec2, 4> RectTransform::screenCorners() {
    refresh();
    const UiRect r = rect_;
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
    // The pivot's own z is used so that the point lies in the depth plane of the pivot.
    const glm::vec3 l = transform().inverseTransformPoint({p.x, p.y, transform().position().z});
    return {l.x, l.y};
}

bool RectTransform::containsScreenPoint(glm::vec2 p) {
    refresh();
    return hitLaidOut(p);
}

// Skips the refresh, so the caller must have laid the chain out already, as UiSystem::widgetAt()
// does through drawOrder().
bool RectTransform::hitLaidOut(glm::vec2 p) {
    const glm::vec3 l = transform().inverseTransformPoint({p.x, p.y, transform().position().z});
    return rect_.contains({l.x, l.y});
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = &gameObject().transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) found = c;
    // The walk does not stop at the first canvas, so the outermost one wins.
    return found;
}

}  // namespace platform
