/*
 * Turns input events into enter, exit, down, up, click and drag calls on scene objects, and lays
 * out and orders the widgets. beginFrame() advances the input, updates the canvases if the screen
 * or scale changed, and feeds each event to down(), move() or up() with the object hit at that
 * point. Hit testing goes through drawOrder(), which lays out the tree as it collects widgets.
 * State between events lives in one Pointer per id, while press() and touch() run the same down
 * and up steps on a temporary one. endFrame() refreshes the tints of the active controls.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <exception>

#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeName.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Widget.h"

namespace platform {
namespace {

GameObject* parentOf(GameObject* o) {
    Transform* p = o->transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// Handlers are interfaces beside Component, so they are found by dynamic_cast. Disabled components
// do not count, which lets the search in findHandler() go on to a parent.
template <class H>
bool hasHandler(GameObject& o) {
    for (Component* c : o.getComponents<Component>())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c)) return true;
    return false;
}

// The first object from `o` up through its parents with an active handler of type H.
template <class H>
GameObject* findHandler(GameObject* o) {
    for (; o; o = parentOf(o))
        if (hasHandler<H>(*o)) return o;
    return nullptr;
}

// Calls every active handler of type H on the object; a throwing handler is logged and skipped.
template <class H, class F>
void execute(GameObject* o, const char* what, F&& call) {
    if (!o) return;
    // The components are listed before the first call because a handler may add, remove or destroy
    // some of them.
    std::vector<Ref<Component>> list;
    for (Component* c : o->getComponents<Component>()) list.emplace_back(c);
    for (const Ref<Component>& r : list) {
        Component* c = r.get();
        // Tested just before each call, so a component that an earlier handler disabled or
        // destroyed is left out.
        if (!c || !c->isActiveAndEnabled()) continue;
        H* h = dynamic_cast<H*>(c);
        if (!h) continue;
        try {
            call(*h);
        } catch (const std::exception& e) {
            Log::error(typeName(typeid(*c)) + "." + what + " on '" + o->name + "': " + e.what());
        }
    }
}

}  // namespace

// Lays out each rect from its parent's on the way down, so one pass serves the whole tree.
void UiSystem::collect(GameObject& o, RectTransform* rt, const UiRect& parentRect,
                       std::vector<Widget*>& out) {
    // An inactive object ends the walk for its whole subtree, and so does a disabled canvas below.
    if (!o.activeInHierarchy()) return;
    // Stays empty for an object without a RectTransform, so its children are laid out against an
    // empty rectangle at the origin.
    UiRect inner{};
    if (rt) {
        if (const Canvas* c = rt->ownCanvas(); c && !c->enabled()) return;
        rt->layoutFrom(parentRect);
        inner = rt->rect_;
        // An object's widgets go in before those of its children, which therefore draw on top.
        for (const Ref<Widget>& w : rt->ownWidgets())
            if (Widget* widget = w.get(); widget && widget->enabled()) out.push_back(widget);
    } else {
        if (const auto* c = o.getComponent<Canvas>(); c && !c->enabled()) return;
        for (Widget* w : o.getComponents<Widget>())
            if (w->enabled()) out.push_back(w);
    }
    const auto& kids = o.transform().children();
    for (size_t i = 0; i < kids.size(); ++i) {
        // With a RectTransform the child's lookup comes from the cache; a plain object has none
        // and searches each time.
        RectTransform* child =
            rt ? rt->childRect(i, kids[i]) : kids[i]->gameObject().getComponent<RectTransform>();
        collect(kids[i]->gameObject(), child, inner, out);
    }
}

// May be called repeatedly: an existing system is returned. Input comes first because the
// constructor needs a reference to it.
UiSystem& UiSystem::install(Engine& engine) {
    Input& input = Input::install(engine);
    if (UiSystem* existing = engine.find<UiSystem>()) return *existing;
    UiSystem& ui = engine.emplace<UiSystem>(engine, input);
    engine.addSystem(ui);
    return ui;
}

// Picks up canvases and controls already in the scene. Controls enabled later add themselves in
// Selectable::onEnable().
UiSystem::UiSystem(Engine& engine, Input& input) : engine_(engine), input_(input) {
    for (Canvas* c : engine_.scene().findComponents<Canvas>(true)) addCanvas(*c);
    for (Selectable* s : engine_.scene().findComponents<Selectable>(true)) addSelectable(*s);
}

// Duplicates are dropped, since a control calls this each time it is enabled.
void UiSystem::addSelectable(Selectable& selectable) {
    for (const Ref<Selectable>& s : selectables_)
        if (s.get() == &selectable) return;
    selectables_.emplace_back(&selectable);
}

void UiSystem::addCanvas(Canvas& canvas) {
    for (const Ref<Canvas>& c : canvases_)
        if (c.get() == &canvas) return;
    canvases_.emplace_back(&canvas);
}

UiSystem::~UiSystem() {
    // Pairs with addSystem() in install(), so that the engine does not keep a reference to a
    // destroyed system.
    engine_.removeSystem(*this);
}

glm::ivec2 UiSystem::screenSize() const {
    return input_.screenSize();
}

void UiSystem::setInterfaceScale(float scale) {
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too. The
    // bounds themselves are excluded.
    if (!(scale > 0.05f && scale < 20.0f)) {
        Log::warning("Interface scale " + std::to_string(scale) + " ignored (allowed: 0.05 to 20)");
        return;
    }
    interfaceScale_ = scale;
    refreshLayout();
}

void UiSystem::refreshLayout() {
    // beginFrame() compares against these two values to decide whether another layout is needed.
    lastScreen_ = screenSize();
    lastScale_ = interfaceScale_;
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    for (const Ref<Canvas>& c : canvases_) c->setScreen(lastScreen_, lastScale_);
}

// Canvases nested in another are left out here, because collect() reaches them through their root
// and would otherwise list their widgets twice.
std::vector<Canvas*> UiSystem::canvasOrder() const {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& r : canvases_)
        if (Canvas* c = r.get();
            c && c->isActiveAndEnabled() && !c->gameObject().destroyPending() && c->isRootCanvas())
            out.push_back(c);
    // Stable, so canvases with equal sortOrder keep the order in which they were registered.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

// Also brings the layout of the collected rectangles up to date, which widgetAt() depends on.
std::vector<Widget*> UiSystem::drawOrder() const {
    std::vector<Widget*> out;
    for (Canvas* c : canvasOrder()) collect(c->gameObject(), &c->rectTransform(), {}, out);
    return out;
}

// Searches from the last drawn widget backwards, so the topmost one wins. A widget that is not a
// raycastTarget lets the pointer through to what lies beneath.
Widget* UiSystem::widgetAt(glm::vec2 p) const {
    const std::vector<Widget*> order = drawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->rectTransform().hitLaidOut(p)) return *it;
    return nullptr;
}

GameObject* UiSystem::hitObject(glm::vec2 p) const {
    Widget* w = widgetAt(p);
    return w ? &w->gameObject() : nullptr;
}

// False for an id without a pointer. A pointer that ended this frame still answers with what it
// was over.
bool UiSystem::isPointerOverWidget(int pointerId) const {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return false;
    return static_cast<bool>(it->second.hovered);
}

bool UiSystem::isPointerOverWidget() const {
    return std::any_of(pointers_.begin(), pointers_.end(),
                       [](auto& kv) { return static_cast<bool>(kv.second.hovered); });
}

GameObject* UiSystem::hoveredObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.hovered.get();
}

// A snapshot: `hovered`, `pressed` and `dragging` hold what the pointer has at the moment of the
// call, so callers update those first.
PointerEventData UiSystem::data(const Pointer& p, glm::vec2 delta) const {
    PointerEventData d;
    d.pointerId = p.id;
    d.position = p.position;
    d.delta = delta;
    d.pressPosition = p.pressPosition;
    d.hovered = p.hovered.get();
    d.pressed = p.pressTarget.get();
    d.dragging = p.dragging;
    d.clickCount = 1;
    return d;
}

// Hovering covers the hit object and its parents. Moving from button A to button B in the same
// panel finds the panel as the nearest common object, so A gets an exit, B gets an enter, and the
// panel and its parents get neither.
void UiSystem::updateHover(Pointer& p, GameObject* hit) {
    std::vector<GameObject*> chain;
    for (GameObject* o = hit; o; o = parentOf(o)) chain.push_back(o);
    std::vector<GameObject*> old;
    for (const Ref<GameObject>& r : p.entered)
        if (GameObject* o = r.get()) old.push_back(o);
    GameObject* common = nullptr;
    for (GameObject* o : chain)
        if (std::find(old.begin(), old.end(), o) != old.end()) {
            common = o;
            break;
        }
    // The new chain is stored before any handler runs.
    p.entered.clear();
    for (GameObject* o : chain) p.entered.emplace_back(o);
    // Taken before p.hovered changes, so exit handlers see the object being left; enter handlers
    // get the new one.
    const PointerEventData leaving = data(p);
    p.hovered = hit;
    for (GameObject* o : old) {
        // With nothing in common this is null and never matches, so the whole old chain is left.
        if (o == common) break;
        execute<PointerExitHandler>(o, "onPointerExit", [&](auto& h) { h.onPointerExit(leaving); });
    }
    const PointerEventData entering = data(p);
    for (GameObject* o : chain) {
        if (o == common) break;
        execute<PointerEnterHandler>(o, "onPointerEnter", [&](auto& h) { h.onPointerEnter(entering); });
    }
}

// Hover is updated first, so a control knows the pointer is inside before its press arrives;
// Selectable::isPressed() needs both.
void UiSystem::down(Pointer& p, glm::vec2 pos, GameObject* hit) {
    p.position = p.pressPosition = pos;
    updateHover(p, hit);
    p.pressed = true;
    p.dragging = false;
    p.eligibleForClick = true;
    GameObject* target = findHandler<PointerDownHandler>(hit);
    if (target) {
        // Set before data() is called, so the event already names the object as pressed.
        p.pressTarget = target;
        const PointerEventData d = data(p);
        execute<PointerDownHandler>(target, "onPointerDown", [&](auto& h) { h.onPointerDown(d); });
    } else {
        // Without a down handler the press still remembers an object that takes clicks, so up()
        // can deliver the click.
        p.pressTarget = findHandler<PointerClickHandler>(hit);
    }
    // Searched separately from the press target, so the drag may belong to a parent of the pressed
    // object.
    p.dragTarget = findHandler<DragHandler>(hit);
}

// Hover follows the pointer at each move; the drag part runs only for a held press that found a
// drag handler.
void UiSystem::move(Pointer& p, glm::vec2 pos, GameObject* hit) {
    const glm::vec2 delta = pos - p.position;
    p.position = pos;
    updateHover(p, hit);
    GameObject* dt = p.dragTarget.get();
    if (!p.pressed || !dt) return;
    if (!p.dragging) {
        bool noThreshold = false;
        for (Component* c : dt->getComponents<Component>())
            if (auto* h = dynamic_cast<DragHandler*>(c);
                h && c->isActiveAndEnabled() && h->dragsWithoutThreshold())
                noThreshold = true;
        // Distance is measured from the press point, not the last position, so slow movement adds
        // up to a drag. One active handler that waives the threshold is enough to skip it.
        if (!noThreshold && glm::length(pos - p.pressPosition) < dragThreshold) return;
        p.dragging = true;
        const PointerEventData d = data(p, delta);
        execute<BeginDragHandler>(dt, "onBeginDrag", [&](auto& h) { h.onBeginDrag(d); });
        // A drag taken by another object than the press ends the press, and its click.
        if (GameObject* pt = p.pressTarget.get(); pt != dt) {
            const PointerEventData u = data(p, delta);
            execute<PointerUpHandler>(pt, "onPointerUp", [&](auto& h) { h.onPointerUp(u); });
            p.eligibleForClick = false;
            p.pressTarget.reset();
        }
    }
    // The move that starts a drag also delivers a first onDrag, right after onBeginDrag. The data
    // is built again because the press target may just have been cleared.
    const PointerEventData d = data(p, delta);
    execute<DragHandler>(dt, "onDrag", [&](auto& h) { h.onDrag(d); });
}

// Handlers run in a fixed order: up, then click, then end of drag. A cancelled pointer gets the
// first and last but no click. A drag handled by the pressed object itself does not cancel the
// click.
void UiSystem::up(Pointer& p, glm::vec2 pos, GameObject* hit, bool cancelled) {
    const glm::vec2 delta = pos - p.position;
    p.position = pos;
    updateHover(p, hit);
    const PointerEventData d = data(p, delta);
    GameObject* pt = p.pressTarget.get();
    execute<PointerUpHandler>(pt, "onPointerUp", [&](auto& h) { h.onPointerUp(d); });
    // The release must resolve to the same click handler as the press, so sliding off a button
    // before letting go does not click it.
    if (!cancelled && p.eligibleForClick && pt && findHandler<PointerClickHandler>(hit) == pt)
        execute<PointerClickHandler>(pt, "onPointerClick", [&](auto& h) { h.onPointerClick(d); });
    if (p.dragging)
        execute<EndDragHandler>(p.dragTarget.get(), "onEndDrag", [&](auto& h) { h.onEndDrag(d); });
    // Reset after the handlers ran, as the click and end-drag tests above still need these flags.
    p.pressed = p.dragging = p.eligibleForClick = false;
    p.pressTarget.reset();
    p.dragTarget.reset();
    // A lifted touch leaves what it was over, but still counts as over it for the rest of the frame.
    Ref<GameObject> over = p.hovered;
    updateHover(p, nullptr);
    p.hovered = over;
    // The entry stays until the next beginFrame() erases it, and further moves or releases for it
    // are ignored.
    p.ended = true;
}

// `why` must not be null and is written only when the answer is false.
bool UiSystem::pressable(GameObject& o, std::string* why) const {
    if (!o.activeInHierarchy()) {
        *why = "inactive";
        return false;
    }
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (const auto* c = t->gameObject().getComponent<Canvas>(); c && !c->enabled()) {
            *why = "its canvas is disabled";
            return false;
        }
    // The first two searches follow the order down() uses to pick its target; an object that only
    // handles the release is accepted as well.
    GameObject* target = findHandler<PointerDownHandler>(&o);
    if (!target) target = findHandler<PointerClickHandler>(&o);
    if (!target) target = findHandler<PointerUpHandler>(&o);
    // Its own controls, and those of the object the press would reach (a label's button).
    for (GameObject* g : {&o, target})
        for (Selectable* s : g ? g->getComponents<Selectable>() : std::vector<Selectable*>{})
            if (!s->isInteractable()) {
                *why = "not interactable";
                return false;
            }
    if (!target) {
        *why = "nothing on it takes pointer events";
        return false;
    }
    return true;
}

// Counts down, giving each simulated press an id of its own.
int UiSystem::scriptPointerId() {
    return nextScriptPointer_--;
}

// Several objects may share a name: the first active one is pressed. `any` only serves the log,
// telling an inactive object from a missing one.
bool UiSystem::press(const std::string& name) {
    GameObject* found = nullptr;
    bool any = false;
    for (const auto& o : engine_.scene().objects()) {
        if (o->name != name || o->destroyPending()) continue;
        any = true;
        if (o->activeInHierarchy()) {
            found = o.get();
            break;
        }
    }
    if (!found) {
        Log::info("press '" + name + "': " + (any ? "not pressed (inactive)" : "no object of that name"));
        return false;
    }
    return press(*found);
}

// The object is passed as the hit without a hit test, so a widget covering it does not stop the
// press. The Pointer is local and never enters pointers_, so the hover queries do not see it.
bool UiSystem::press(GameObject& o) {
    std::string why;
    if (!pressable(o, &why)) {
        Log::info("press '" + o.name + "': not pressed (" + why + ")");
        return false;
    }
    glm::vec2 at;
    if (auto* rt = o.getComponent<RectTransform>()) {
        const auto c = rt->screenCorners();
        // The mean of the four corners is the centre, also for a rotated rectangle.
        at = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    } else {
        const glm::vec3 w = o.transform().position();
        at = {w.x, w.y};
    }
    Pointer p;
    p.id = scriptPointerId();
    down(p, at, &o);
    up(p, at, &o, false);
    return true;
}

// Unlike press(), this goes through hit testing and so reaches whatever is on top at that point.
GameObject* UiSystem::touch(glm::vec2 at) {
    Pointer p;
    p.id = scriptPointerId();
    GameObject* hit = hitObject(at);
    // Held in a Ref because the handlers run before it is returned and may destroy the object.
    Ref<GameObject> result = hit;
    down(p, at, hit);
    // Tested again, since the down handlers may have moved or hidden what was hit; a click needs
    // the same target at both ends.
    up(p, at, hitObject(at), false);
    return result.get();
}

// The order matters: the canvases get the new screen size before any hit test, and pointers that
// ended last frame go before new events arrive.
void UiSystem::beginFrame() {
    input_.advance();
    if (screenSize() != lastScreen_ || interfaceScale_ != lastScale_) refreshLayout();
    std::erase_if(pointers_, [](const auto& kv) { return kv.second.ended; });
    for (auto& [id, p] : pointers_) p.movedThisFrame = false;
    for (const PointerEvent& e : input_.pointerEvents()) {
        if (e.kind == PointerEvent::Kind::Down) {
            Pointer& p = pointers_[e.pointerId];
            // A second Down for an id that is still held first ends the earlier press as
            // cancelled, so its object gets an up but no click.
            if (p.pressed) up(p, p.position, hitObject(p.position), true);
            p = Pointer{};
            p.id = e.pointerId;
            p.movedThisFrame = true;
            down(p, e.position, hitObject(e.position));
            continue;
        }
        auto it = pointers_.find(e.pointerId);
        // Moves and releases without an earlier Down are dropped, as are those after the pointer
        // has ended.
        if (it == pointers_.end() || it->second.ended) continue;
        Pointer& p = it->second;
        p.movedThisFrame = true;
        if (e.kind == PointerEvent::Kind::Move)
            move(p, e.position, hitObject(e.position));
        else
            up(p, e.position, hitObject(e.position), e.kind == PointerEvent::Kind::Cancel);
    }
    // A held pointer that did not move still enters and leaves widgets that move or hide under it.
    for (auto& [id, p] : pointers_)
        if (!p.ended && !p.movedThisFrame) updateHover(p, hitObject(p.position));
    // Runs after the pointer events, so navigation sees the state they left behind.
    nav_.frame(input_, navigationHeld);
}

// Focus is hidden while the pointer was the last device used, and for a button that could not be
// pressed.
bool UiSystem::focusVisible() const {
    Button* b = nav_.focused();
    return b && input_.lastDevice() != InputDevice::Pointer && b->isInteractable() &&
           b->gameObject().activeInHierarchy();
}

std::vector<Selectable*> UiSystem::selectables() const {
    std::vector<Selectable*> out;
    for (const Ref<Selectable>& r : selectables_)
        if (Selectable* s = r.get(); s && !s->gameObject().destroyPending()) out.push_back(s);
    return out;
}

void UiSystem::endFrame() {
    // Destroyed controls are removed first, because the loop below dereferences the rest without a
    // null test.
    std::erase_if(selectables_, [](const Ref<Selectable>& s) { return !s; });
    // Repeated here so that direct changes to `interactable` or `colours` show without a pointer
    // event.
    for (const Ref<Selectable>& s : selectables_)
        if (s->isActiveAndEnabled()) s->refreshTint();
}

}  // namespace platform
