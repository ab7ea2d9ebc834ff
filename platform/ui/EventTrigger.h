#pragma once

#include <deque>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerHandlers.h"

namespace platform {

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag
};

// A list of pointer-event entries, each with its own callbacks, on one object. Entries of the same
// type all run, in the order they were added. (It takes drags too, so an object with an
// EventTrigger is the target of drags over it.)
class EventTrigger : public Component,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler {
  public:
    struct Entry {
        EventTriggerType eventID;
        Event<const PointerEventData&> callback;
    };

    // Appends an entry (references stay valid while entries are added).
    Entry& addEntry(EventTriggerType type);
    // Appends an entry holding one callback.
    Entry& add(EventTriggerType type, std::function<void(const PointerEventData&)> fn);
    const std::deque<Entry>& entries() const { return entries_; }
    std::deque<Entry>& entries() { return entries_; }

    void onPointerEnter(const PointerEventData& e) override { fire(EventTriggerType::PointerEnter, e); }
    void onPointerExit(const PointerEventData& e) override { fire(EventTriggerType::PointerExit, e); }
    void onPointerDown(const PointerEventData& e) override { fire(EventTriggerType::PointerDown, e); }
    void onPointerUp(const PointerEventData& e) override { fire(EventTriggerType::PointerUp, e); }
    void onPointerClick(const PointerEventData& e) override { fire(EventTriggerType::PointerClick, e); }
    void onBeginDrag(const PointerEventData& e) override { fire(EventTriggerType::BeginDrag, e); }
    void onDrag(const PointerEventData& e) override { fire(EventTriggerType::Drag, e); }
    void onEndDrag(const PointerEventData& e) override { fire(EventTriggerType::EndDrag, e); }

  private:
    void fire(EventTriggerType type, const PointerEventData& e);
    std::deque<Entry> entries_;
};

}  // namespace platform
