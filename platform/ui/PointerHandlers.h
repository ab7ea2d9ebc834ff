#pragma once

#include "platform/ui/PointerEventData.h"

namespace platform {

// Interfaces a component implements (beside Component) to hear pointer events on its object. The
// widget system calls every active, enabled component of the object that implements one. Events
// go to the first object, from the topmost widget under the pointer up through its parents, that
// has a handler for them; enter and exit go to every object on the way that the pointer entered
// or left.

class PointerEnterHandler {
  public:
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(const PointerEventData& e) = 0;
};

class PointerExitHandler {
  public:
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(const PointerEventData& e) = 0;
};

class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEventData& e) = 0;
};

// Goes to the object that took the press, wherever the pointer is when it lifts.
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEventData& e) = 0;
};

// A press and release on the same object.
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEventData& e) = 0;
};

class BeginDragHandler {
  public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(const PointerEventData& e) = 0;
};

// A drag starts once the pointer has moved dragThreshold pixels from where it went down, unless the
// handler asks to follow the pointer at once (sliders and scrollbars do).
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void onDrag(const PointerEventData& e) = 0;
    virtual bool dragsWithoutThreshold() const { return false; }
};

class EndDragHandler {
  public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(const PointerEventData& e) = 0;
};

}  // namespace platform
