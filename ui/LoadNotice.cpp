/*
 * Fills a text box with the waiting messages each time the component is enabled, and hides the box
 * on request.
 */
#include "ui/LoadNotice.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/storage/KeptAside.h"
#include "platform/ui/Text.h"

namespace loghaul {

void LoadNotice::onEnable() {
    // Box and label are checked before the messages are taken, so none are taken without a place
    // to show them.
    if (!box || !label || !platform::KeptAside::hasMessages()) return;
    std::string text;
    for (const std::string& m : platform::KeptAside::takeMessages()) text += (text.empty() ? "" : "\n\n") + m;
    label->text = text;
    box->setActive(true);
}

void LoadNotice::Close() {
    if (box) box->setActive(false);
}

}  // namespace loghaul
