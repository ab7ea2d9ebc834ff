#pragma once

#include <array>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/ui/UiRect.h"

namespace platform {

class Canvas;
class Widget;

// The rectangle of a widget inside its parent's rectangle. Anchors (0..1 of the parent) say which
// part of the parent it follows, the pivot (0..1 of itself) is the point that sits at the anchored
// position, and sizeDelta is the size beyond the anchors' span:
//   size             = parentSize * (anchorMax - anchorMin) + sizeDelta
//   pivot position   = parentMin + parentSize * (anchorMin + (anchorMax - anchorMin) * pivot)
//                      + anchoredPosition        (in the parent's local space)
// The object's Transform carries the result: its local position is the pivot position, so its
// world position on a screen-space canvas is in screen pixels, and rotating or scaling it turns or
// scales the widget. Moving the Transform directly moves the anchored position along with it.
// A parent without a RectTransform counts as an empty rectangle at its origin.
class RectTransform : public Component {
  public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100, 100};

    glm::vec2 anchoredPosition();
    void setAnchoredPosition(glm::vec2 p);

    // Corner offsets from the anchors (left-bottom and right-top).
    glm::vec2 offsetMin();
    glm::vec2 offsetMax();
    void setOffsets(glm::vec2 min, glm::vec2 max);

    // Layout shortcuts. Anchors and pivot the same point (e.g. {1, 1}: top-right corner).
    void place(glm::vec2 anchorAndPivot, glm::vec2 position, glm::vec2 size);
    // Fills the parent, inset by the given margins.
    void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // Own rectangle in local space, the pivot at the origin.
    UiRect rect();
    glm::vec2 size() { return rect().size(); }

    // On screen (pixels, origin bottom-left, y up). screenRect is the rectangle before rotation
    // (the renderer turns it by screenRotation about screenPivot); screenCorners are exact
    // (bottom-left, top-left, top-right, bottom-right).
    UiRect screenRect();
    std::array<glm::vec2, 4> screenCorners();
    glm::vec2 screenPivot();
    float screenRotation();   // degrees, counter-clockwise on screen
    glm::vec2 screenScale();  // screen pixels per local unit
    bool containsScreenPoint(glm::vec2 p);
    glm::vec2 screenToLocal(glm::vec2 p);  // into this rect's local space

    // The canvas at the root of this widget's chain, or null when there is none.
    Canvas* rootCanvas() const;
    // Brings the Transforms of this object and its parents up to date with the layout.
    void refresh();

  private:
    friend class UiSystem;
    friend class KeyNavigation;
    // Parent and canvas lookups, cached until the hierarchy or the components change.
    RectTransform* parentRectTransform();
    Canvas* ownCanvas();
    const std::vector<Ref<Widget>>& ownWidgets();
    // The RectTransform of child `i` (transform `t`), or null.
    RectTransform* childRect(size_t i, const Transform* t);
    bool isRootCanvas();
    void refreshOwn();
    // Lays this rect out in its parent's rect and puts the Transform where it belongs.
    void layoutFrom(const UiRect& parentRect);
    bool hitLaidOut(glm::vec2 screenPoint);

    glm::vec2 anchored_{0};
    glm::vec2 written_{0};
    bool hasWritten_ = false;
    UiRect rect_;
    const Transform* cachedParent_ = nullptr;
    size_t parentComponents_ = 0;
    Ref<RectTransform> parentRt_;
    size_t ownComponents_ = static_cast<size_t>(-1);
    Ref<Canvas> canvas_;
    std::vector<Ref<Widget>> widgets_;
    struct ChildLink {
        const Transform* transform = nullptr;
        size_t components = 0;
        Ref<RectTransform> rect;
    };
    std::vector<ChildLink> children_;
};

}  // namespace platform
