#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"

namespace platform {

class RectTransform;

enum class CanvasScaleMode {
    ConstantPixelSize,    // one canvas unit = scaleFactor pixels
    ScaleWithScreenSize,  // the reference resolution is stretched to the screen (see matchWidthOrHeight)
};

// A screen-space overlay: the root of a tree of widgets drawn over the 3D view. The root canvas
// covers the whole screen; its Transform is placed so that world positions below it are screen
// pixels (origin bottom-left). Canvases draw in ascending sortOrder (equal orders: the one that
// first became active draws first), widgets within one in hierarchy order. A canvas below another is part
// of the outer one's tree; disabling any Canvas component hides and disables its whole tree.
class Canvas : public Component {
  public:
    int sortOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1280, 720};
    // 0: scale by width, 1: by height, between: a blend of the two in log space.
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1;  // ConstantPixelSize
    // Whether keys and pads move a focus among its buttons (off for a driving HUD, whose keys drive).
    bool keyNavigation = true;
    // The least room, in canvas units, its widgets need: the scale (the interface scale included)
    // stops growing where the canvas would get smaller than this. 0: no limit on that axis.
    glm::vec2 minimumSize{0};

    void onAwake() override;

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    RectTransform& rectTransform();

    // Screen pixels per canvas unit, the global interface scale included.
    float scale() const;
    // The canvas's size in its own units: the screen divided by scale().
    glm::vec2 size() const;
    glm::ivec2 screenSize() const { return screen_; }
    float interfaceScale() const { return interfaceScale_; }
    // The widget system calls this for every canvas when the screen or the interface scale changes.
    void setScreen(glm::ivec2 screenPixels, float interfaceScale);
    // Puts a root canvas's Transform where its screen says.
    void place();

  private:
    float computeScale() const;
    glm::ivec2 screen_{1280, 720};
    float interfaceScale_ = 1;
    // scale() is asked for by every layout: remember it for the inputs it was made from.
    struct ScaleInputs {
        glm::ivec2 screen;
        float interfaceScale, scaleFactor, match;
        glm::vec2 reference, minimum;
        CanvasScaleMode mode;
        bool operator==(const ScaleInputs&) const = default;
    };
    mutable ScaleInputs scaleInputs_{};
    mutable float scale_ = -1;
    uint64_t placedStamp_ = 0;
    float placedScale_ = -1;
    glm::ivec2 placedScreen_{0};
};

}  // namespace platform
