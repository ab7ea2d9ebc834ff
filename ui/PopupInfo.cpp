/*
 * Shows a message that fades out and then switches its own object off. One variant counts game
 * time and ignores a new text while active; the other counts unscaled time and replaces the old
 * text.
 */
#include "ui/PopupInfo.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

namespace loghaul {

void PopupInfo::setOpacity(float alpha) {
    label->colour = {1, 1, 1, std::clamp(alpha, 0.0f, 1.0f)};
}

void PopupInfo::Show(const std::string& text) {
    if (gameObject().activeSelf()) return;
    gameObject().setActive(true);
    stopAllRoutines();
    label->text = text;
    startRoutine(cr_Show());
}

void PopupInfo::ShowTimeIndependent(const std::string& text) {
    gameObject().setActive(true);
    label->text = text;
    // An earlier countdown left running would switch the object off under the new text.
    stopAllRoutines();
    label->text = text;
    startRoutine(cr_ShowTimeIndependent());
}

platform::Routine PopupInfo::cr_Show() {
    setOpacity(1);
    float remaining = show_time;
    co_await platform::wait::seconds(show_time);
    while (remaining > 0) {
        co_await platform::wait::frame();
        remaining -= engine().time().deltaTime;
        setOpacity(remaining / flash_time);
    }
    gameObject().setActive(false);
}

platform::Routine PopupInfo::cr_ShowTimeIndependent() {
    setOpacity(1);
    float remaining = show_time;
    co_await platform::wait::frame();
    while (remaining > 0) {
        co_await platform::wait::frame();
        remaining -= engine().time().unscaledDeltaTime;
        // Clamping keeps the text opaque until remaining falls below flash_time: with flash_time
        // 0.5, 1 s left gives 2, drawn as 1, and 0.25 s left gives 0.5.
        setOpacity(remaining / flash_time);
    }
    gameObject().setActive(false);
}

}  // namespace loghaul
