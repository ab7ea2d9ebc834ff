#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/KeyNavigation.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UiRect.h"

namespace platform {

class Button;
class Canvas;
class GameObject;
class Input;
class RectTransform;
class Selectable;
class Widget;

// The widget event system, a service and a frame-loop system. At the start of each frame it takes
// the pointer events of the input service (every touch, the mouse as finger 0), finds the topmost
// widget under each pointer (canvas sort order, then hierarchy order: later draws on top) and
// delivers enter, down, up, click, exit and drag to the handlers (PointerHandlers.h). A touch that
// lifts also leaves: it gets up, then click, then exit. Handler exceptions are logged, not thrown.
class UiSystem : public EngineSystem {
  public:
    // Provides the service (and the input service, when missing) and registers both, once.
    static UiSystem& install(Engine& engine);

    UiSystem(Engine& engine, Input& input);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    Input& input() const { return input_; }
    glm::ivec2 screenSize() const;
    // A global size multiplier on every canvas (a player's interface-size setting).
    float interfaceScale() const { return interfaceScale_; }
    void setInterfaceScale(float scale);
    // Pixels a pointer must move from its press before a drag begins.
    float dragThreshold = 10;

    // Root canvases that are drawn, back to front.
    std::vector<Canvas*> canvasOrder() const;
    // Widgets that are drawn, back to front (what the renderer draws, in its order).
    std::vector<Widget*> drawOrder() const;
    // The topmost drawn widget that catches pointers at a screen point, or null.
    Widget* widgetAt(glm::vec2 screenPoint) const;
    bool isPointOverWidget(glm::vec2 screenPoint) const { return widgetAt(screenPoint) != nullptr; }
    // Whether the pointer (a touch's finger id) is over a widget: while it is down, and through the
    // rest of the frame in which it lifted.
    bool isPointerOverWidget(int pointerId) const;
    bool isPointerOverWidget() const;  // any pointer
    GameObject* hoveredObject(int pointerId) const;

    // A full press of the named object (the first active one of that name): enter, down, up, click
    // and exit at its centre, whatever covers it. Only when it is active, on an enabled canvas,
    // interactable (when it is a control) and has a pointer handler; false (and a log line) otherwise.
    bool press(const std::string& objectName);
    bool press(GameObject& object);
    // Whether press(o) would press it; `why` says why not.
    bool pressable(GameObject& o, std::string* why) const;
    // Every button's click, however it came (pointer, key, a press by name), before its listeners.
    Event<GameObject&> buttonClicked;
    int clicksUnderway = 0;  // button listeners running: a click inside one is part of it
    // A tap at a screen point, at once, on whatever is topmost there; returns the object hit (or
    // null). (Input::tap queues a tap for the next frame instead, seen by touch readers too.)
    GameObject* touch(glm::vec2 screenPoint);

    // Keys and pads (KeyNavigation.h): the focused button, and whether to draw its highlight (a
    // focus, with keys or a pad the last thing used).
    KeyNavigation& navigation() { return nav_; }
    Button* focused() const { return nav_.focused(); }
    bool focusVisible() const;
    // Whether this frame's keys or pad buttons worked the widgets.
    bool tookKeys() const { return nav_.tookInput(); }
    // Set while something else wants every key (a "press a key" prompt): the focus stays put.
    bool navigationHeld = false;
    // The controls that announced themselves and still exist.
    std::vector<Selectable*> selectables() const;

    // Pushes the screen size and interface scale to every canvas.
    void refreshLayout();
    // Canvases announce themselves when they wake (those made before the system are found by it).
    void addCanvas(Canvas& canvas);
    // Controls announce themselves when enabled, to have their state colours kept up to date.
    void addSelectable(Selectable& selectable);

    void beginFrame() override;
    void endFrame() override;

  private:
    struct Pointer {
        int id = 0;
        glm::vec2 position{0};
        glm::vec2 pressPosition{0};
        Ref<GameObject> hovered;
        std::vector<Ref<GameObject>> entered;  // hovered and its parents, that had enter
        Ref<GameObject> pressTarget;
        Ref<GameObject> dragTarget;
        bool pressed = false;
        bool dragging = false;
        bool eligibleForClick = false;
        bool ended = false;
        bool movedThisFrame = false;
    };
    static void collect(GameObject& o, RectTransform* rt, const UiRect& parentRect,
                        std::vector<Widget*>& out);
    PointerEventData data(const Pointer& p, glm::vec2 delta = {0, 0}) const;
    GameObject* hitObject(glm::vec2 screenPoint) const;
    void updateHover(Pointer& p, GameObject* hit);
    void down(Pointer& p, glm::vec2 pos, GameObject* hit);
    void move(Pointer& p, glm::vec2 pos, GameObject* hit);
    void up(Pointer& p, glm::vec2 pos, GameObject* hit, bool cancelled);
    int scriptPointerId();

    Engine& engine_;
    Input& input_;
    float interfaceScale_ = 1;
    glm::ivec2 lastScreen_{0};
    float lastScale_ = 0;
    std::map<int, Pointer> pointers_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<Selectable>> selectables_;
    int nextScriptPointer_ = -1000;
    KeyNavigation nav_{*this};
};

}  // namespace platform
