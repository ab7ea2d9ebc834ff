/*
 * Runs a window with two choices and remembers the first in the settings: rate() stores the flag
 * that keeps show() from opening the window again, while later() stores nothing, so the window can
 * return.
 */
#include "platform/ui/RateUsPrompt.h"

#include "platform/core/Log.h"
#include "platform/net/UrlOpener.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"

namespace platform {

Settings& RateUsDialog::store() const {
    return settings ? *settings : Settings::shared();
}

void RateUsDialog::onStart() {
    // A second start would add the listeners twice.
    if (bound_) return;
    bound_ = true;
    if (rateButton) rateButton->onClick.add([this] { rate(); }, this);
    if (laterButton) laterButton->onClick.add([this] { later(); }, this);
    // Closes a window that was already active although the flag is stored.
    if (window && window->activeSelf() && rated()) hide();
}

bool RateUsDialog::rated() const {
    return store().getInt(kRatedKey, 0) == 1;
}

bool RateUsDialog::isShowing() const {
    return window && window->activeSelf();
}

void RateUsDialog::show() {
    if (rated()) return;
    window->setActive(true);
}

void RateUsDialog::rate() {
    // Stored before the page is opened, so a missing address or a failed open still counts as
    // rated.
    store().setInt(kRatedKey, 1);
    hide();
    if (storeAddress.empty()) {
        Log::warning("rate prompt: no store address configured");
        return;
    }
    if (!UrlOpener::open(storeAddress)) Log::warning("rate prompt: the store page could not be opened");
}

void RateUsDialog::later() {
    hide();
}

void RateUsDialog::hide() {
    if (window) window->setActive(false);
}

}  // namespace platform
