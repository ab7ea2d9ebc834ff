/*
 * Polls for a save problem on each frame and counts the banner down in real time; a new message
 * replaces the text and restarts the full count.
 */
#include "ui/SaveNotice.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/storage/SaveProblems.h"
#include "platform/ui/Text.h"

namespace loghaul {

void SaveNotice::onFrame() {
    if (!banner || !label) return;
    if (std::string message = platform::SaveProblems::takeMessage(); !message.empty()) {
        label->text = message;
        banner->setActive(true);
        left_ = showSeconds;
        return;
    }
    if (left_ <= 0) return;
    left_ -= engine().time().unscaledDeltaTime;
    if (left_ <= 0) banner->setActive(false);
}

}  // namespace loghaul
