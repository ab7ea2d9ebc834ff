/*
 * Decides each frame whether the rig focuses on the crane's base, then turns touches and look axes
 * into camera turns. Focus is settled before the check for play, so leaving play also releases it.
 * Between frames dragFinger_ remembers the one finger that holds the view, with -1 for none.
 */
#include "content/CameraControls.h"

#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "ui/SettingsPanel.h"

namespace loghaul::content {

bool CameraControls::playing() const {
    return GameMaster::instance && GameMaster::current().gameState == GameState::Play;
}

bool CameraControls::craneControl() const {
    // Crane control counts as on while this button is active in the hierarchy; until the button is
    // found, the search is repeated on each call and the answer is no.
    if (!craneClose_) {
        platform::GameObject* button = scene().find("CloseCraneControls", true);
        if (!button) return false;
        craneClose_ = *button;
    }
    return craneClose_->activeInHierarchy() && !craneClose_->destroyPending();
}

void CameraControls::onFrame() {
    if (!rig) return;
    auto* input = engine().find<platform::Input>();
    const bool crane = playing() && craneControl();
    if (crane && craneBase && !rig->hasFocus())
        rig->setFocus(craneView, *craneBase);
    else if (!crane && rig->hasFocus())
        rig->clearFocus();
    if (!input || !playing()) {
        rig->setLookBack(false);
        dragFinger_ = -1;
        return;
    }
    follow(*input, crane);
}

void CameraControls::follow(platform::Input& input, bool crane) {
    const float sensitivity = settings ? settings->cameraSensitivity() : 1.0f;
    const float sign = settings && settings->cameraInverted() ? -1.0f : 1.0f;
    // The sign reverses both axes: 10 pixels at sensitivity 2, inverted, turn by -6 degrees.
    const float perPixel = kDegreesPerPixel * sensitivity * sign;
    auto* ui = engine().find<platform::UiSystem>();
    for (const platform::Touch& t : input.touches()) {
        // Only a touch's first phase can claim the view, so a finger that began on a widget cannot
        // take it by sliding off.
        if (t.phase == platform::TouchPhase::Began && dragFinger_ < 0 &&
            !(ui && ui->isPointOverWidget(t.position)))
            dragFinger_ = t.fingerId;
        if (t.fingerId != dragFinger_) continue;
        // Screen y points up: dragging up looks up, which lowers the eye.
        rig->turn(t.deltaPosition.x * perPixel, -t.deltaPosition.y * perPixel);
        if (t.phase == platform::TouchPhase::Ended || t.phase == platform::TouchPhase::Canceled)
            dragFinger_ = -1;
    }
    // A finger that vanished without a final phase would otherwise keep the view claimed and block
    // later drags.
    if (dragFinger_ >= 0 && !input.findTouch(dragFinger_)) dragFinger_ = -1;
    // In crane control the stick and the look-back button are the crane's.
    if (crane) {
        rig->setLookBack(false);
        return;
    }
    // A held stick gives a rate, hence deltaTime; a drag's delta is already a distance.
    const float perSecond = kStickDegreesPerSecond * sensitivity * sign * engine().time().deltaTime;
    rig->turn(input.axis("LookAround") * perSecond, -input.axis("LookUpDown") * perSecond);
    rig->setLookBack(input.button("LookBack"));
}

}  // namespace loghaul::content
