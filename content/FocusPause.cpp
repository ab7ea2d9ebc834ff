/*
 * Pauses a level in play when the input service reports that the focus was lost. onStart
 * subscribes with this object as owner and onDestroy unsubscribes by it; focusChanged does the
 * pausing.
 */
#include "content/FocusPause.h"

#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

void FocusPause::onStart() {
    platform::Input* input = engine().find<platform::Input>();
    if (!input) {
        platform::Log::error(
            "FocusPause: no input service; the game will not pause when the window loses focus");
        return;
    }
    input->onFocusChanged.add([this](bool focused) { focusChanged(focused); }, this);
}

void FocusPause::onDestroy() {
    if (platform::Input* input = engine().find<platform::Input>()) input->onFocusChanged.removeOwner(this);
}

void FocusPause::focusChanged(bool focused) {
    // Gaining the focus does nothing here, and outside Play there is no running level to pause.
    if (focused || !GameMaster::instance || GameMaster::current().gameState != GameState::Play) return;
    if (!UIMaster::instance) {
        platform::Log::error("FocusPause: no UIMaster to pause the game");
        return;
    }
    platform::Log::info("The window lost the focus: the game is paused");
    // Through the HUD's pause button, as the key does, so that a replay has the press.
    platform::UiSystem* ui = engine().find<platform::UiSystem>();
    // The direct call is the fallback for when there is no UI system or the press does not go
    // through.
    if (!ui || !ui->press("PauseOn")) UIMaster::current().PauseOn();
}

}  // namespace loghaul::content
