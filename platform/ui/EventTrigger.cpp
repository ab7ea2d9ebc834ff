/*
 * Keeps a list of typed entries and, for each pointer event, raises the callbacks of those whose
 * type matches.
 */
#include "platform/ui/EventTrigger.h"

namespace platform {

EventTrigger::Entry& EventTrigger::addEntry(EventTriggerType type) {
    entries_.push_back({type, {}});
    return entries_.back();
}

EventTrigger::Entry& EventTrigger::add(EventTriggerType type,
                                       std::function<void(const PointerEventData&)> fn) {
    Entry& e = addEntry(type);
    e.callback.add(std::move(fn));
    return e;
}

void EventTrigger::fire(EventTriggerType type, const PointerEventData& data) {
    // Entries added by a callback run from the next event on.
    const size_t n = entries_.size();
    // Goes by index because a callback may add entries, and push_back on a deque invalidates its
    // iterators.
    for (size_t i = 0; i < n && i < entries_.size(); ++i)
        if (entries_[i].eventID == type) entries_[i].callback.raise(data);
}

}  // namespace platform
