/*
 * Makes windows take turns on screen, and sends the rate prompt through the same turns. A request
 * is either presented at once or joins a waiting list, from which the late frame picks when the
 * current window is gone. No closing event reaches the queue: it learns of the end by asking the
 * overlay's showing callback.
 */
#include "ui/OverlayQueue.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace loghaul {

void OverlayQueue::request(Overlay overlay) {
    if (!overlay.show || !overlay.showing) {
        platform::Log::error("OverlayQueue: '" + overlay.name + "' cannot be shown or watched; dropped");
        return;
    }
    // Asked again while it waits or shows (a win fills its screen twice): once is enough.
    const auto same = [&](const Overlay& o) { return o.name == overlay.name; };
    if ((onScreen() && same(*current_)) || std::any_of(waiting_.begin(), waiting_.end(), same)) return;
    if (overlay.kind == Kind::Ad && !onScreen()) {
        present(overlay);
        return;
    }
    waiting_.push_back(std::move(overlay));
}

bool OverlayQueue::present(Overlay& overlay) {
    overlay.show();
    // Asked straight after show, so an overlay that does not report itself by then counts as
    // declined and is not kept.
    if (!overlay.showing()) return false;
    current_ = std::move(overlay);
    return true;
}

std::string OverlayQueue::current() const {
    return current_ ? current_->name : std::string();
}

void OverlayQueue::onLateFrame() {
    if (onScreen()) return;
    current_.reset();
    while (!waiting_.empty()) {
        // min_element returns the first of equals, which keeps the order of asking: a prompt, ad A
        // and ad B leave as A, B, prompt.
        auto next =
            std::min_element(waiting_.begin(), waiting_.end(), [](const Overlay& a, const Overlay& b) {
                return static_cast<int>(a.kind) < static_cast<int>(b.kind);
            });
        // Taken out of the list before it is shown, since show may lead to a new request that
        // changes waiting_.
        Overlay o = std::move(*next);
        waiting_.erase(next);
        if (present(o)) return;
    }
}

void QueuedRatePrompt::show() {
    if (held) return;
    if (!dialog) {
        platform::Log::warning("QueuedRatePrompt: no dialog configured");
        return;
    }
    if (!queue) {
        dialog->show();
        return;
    }
    platform::Ref<platform::RateUsDialog> d = dialog;
    queue->request({"RateUs", OverlayQueue::Kind::Prompt,
                    [d] {
                        if (d) d->show();
                    },
                    [d] { return d && d->isShowing(); }});
}

bool QueuedRatePrompt::rated() const {
    return dialog && dialog->rated();
}

}  // namespace loghaul
