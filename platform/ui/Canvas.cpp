/*
 * Works out how many screen pixels one canvas unit takes, and places the root canvas's Transform
 * by it. setScreen() stores the screen and interface scale, then calls place(), which takes its
 * scale from scale(). Both skip work when nothing they depend on has changed.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace platform {

void Canvas::onAwake() {
    // Called for its side effect: it adds the RectTransform when the object has none.
    rectTransform();
    if (UiSystem* ui = engine().find<UiSystem>()) {
        ui->addCanvas(*this);
        setScreen(ui->screenSize(), ui->interfaceScale());
    } else {
        place();
    }
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = gameObject().transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* found = this;
    for (const Transform* t = gameObject().transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) found = c;
    return found;
}

RectTransform& Canvas::rectTransform() {
    if (auto* rt = getComponent<RectTransform>()) return *rt;
    return gameObject().addComponent<RectTransform>();
}

float Canvas::scale() const {
    const ScaleInputs in{screen_,     interfaceScale_, scaleFactor, matchWidthOrHeight, referenceResolution,
                         minimumSize, scaleMode};
    // The settings are public fields that change without notice, so they are compared on each
    // call. The initial -1 forces the first computation, as computeScale() never returns less than
    // 1e-4.
    if (scale_ < 0 || !(in == scaleInputs_)) {
        scaleInputs_ = in;
        scale_ = computeScale();
    }
    return scale_;
}

float Canvas::computeScale() const {
    float s = scaleFactor;
    if (scaleMode == CanvasScaleMode::ScaleWithScreenSize && referenceResolution.x > 0 &&
        referenceResolution.y > 0) {
        // Averaging in log space makes doubling and halving cancel out. A 2560x720 screen against
        // 1280x720 gives w = 1 and h = 0, so a match of 0.5 yields 2^0.5, about 1.41.
        const float w = std::log2(static_cast<float>(screen_.x) / referenceResolution.x);
        const float h = std::log2(static_cast<float>(screen_.y) / referenceResolution.y);
        const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        s = std::exp2(w + (h - w) * m);
    }
    s *= interfaceScale_;
    // A minimumSize.x of 1600 on a 1280 pixel screen caps s at 0.8, which keeps the canvas 1600
    // units wide.
    if (minimumSize.x > 0) s = std::min(s, screen_.x / minimumSize.x);
    if (minimumSize.y > 0) s = std::min(s, screen_.y / minimumSize.y);
    // The floor keeps size() from dividing by zero.
    return std::isfinite(s) && s > 1e-4f ? s : 1e-4f;
}

glm::vec2 Canvas::size() const {
    return glm::vec2(screen_) / scale();
}

void Canvas::setScreen(glm::ivec2 screenPixels, float interfaceScale) {
    // At least one pixel each way, since computeScale() takes the logarithm of both.
    screen_ = glm::max(screenPixels, glm::ivec2(1));
    interfaceScale_ = std::isfinite(interfaceScale) && interfaceScale > 0 ? interfaceScale : 1.0f;
    place();
}

void Canvas::place() {
    Transform& t = transform();
    const float s = scale();
    // Nothing moved it (or a parent) since it was placed for this screen and scale.
    if (placedScale_ == s && placedScreen_ == screen_ && placedStamp_ != 0 && t.changeStamp() == placedStamp_)
        return;
    if (!isRootCanvas()) return;
    const glm::vec3 centre(screen_.x * 0.5f, screen_.y * 0.5f, 0);
    if (t.position() != centre) t.setPosition(centre);
    if (t.rotation() != glm::quat(1, 0, 0, 0)) t.setRotation(glm::quat(1, 0, 0, 0));
    glm::vec3 parentScale = t.parent() ? t.parent()->lossyScale() : glm::vec3(1);
    for (int i = 0; i < 3; ++i)
        if (std::abs(parentScale[i]) < 1e-9f) parentScale[i] = 1;
    // Cancels the parent's scale: s = 2 below a parent scaled by 4 needs a local 0.5.
    const glm::vec3 local(s / parentScale.x, s / parentScale.y, 1 / parentScale.z);
    if (t.localScale() != local) t.setLocalScale(local);
    placedScale_ = s;
    placedScreen_ = screen_;
    // Read after the writes above, so that they don't count as a later move.
    placedStamp_ = t.changeStamp();
}

}  // namespace platform
