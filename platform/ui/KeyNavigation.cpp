/*
 * Moves a focus among the buttons by keys and pads, and presses them through the widget system.
 * Each frame() reads the input, gathers the candidates() from the laid-out widgets, and replaces a
 * focus that is no longer among them before acting on the key. Back is handled first, then Enter,
 * Tab and the arrows, and one frame performs at most one of these. tookInput() reports on the
 * latest frame() only.
 */
#include "platform/ui/KeyNavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"

namespace platform {

namespace {

// One canvas with keyNavigation off, at the object or anywhere above it, rules the object out,
// even if a nearer canvas has it on.
bool onNavigableCanvas(GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (const auto* c = t->gameObject().getComponent<Canvas>(); c && !c->keyNavigation) return false;
    return true;
}

bool within(GameObject* o, GameObject& ancestor) {
    for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

// A button without a Widget on its own object, or whose widget has no canvas, counts as order 0.
int sortOrderOf(Button& b) {
    const Widget* w = b.getComponent<Widget>();
    const Canvas* c = w ? w->canvas() : nullptr;
    return c ? c->sortOrder : 0;
}

}  // namespace

glm::vec2 screenCentre(GameObject& o) {
    if (auto* rt = o.getComponent<RectTransform>()) {
        // The mean of the four corners is the centre even when the rect is rotated.
        const auto c = rt->screenCorners();
        return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    }
    const glm::vec3 w = o.transform().position();
    return {w.x, w.y};
}

bool KeyNavigation::reachable(Button& b, const std::vector<Widget*>& order) const {
    const glm::vec2 at = screenCentre(b.gameObject());
    // Walks from the last drawn widget, the topmost, and lets the first raycast target under the
    // button's centre decide. A hit on a child of the button, such as its label, counts as the
    // button; anything else covers it.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->rectTransform().hitLaidOut(at))
            return within(&(*it)->gameObject(), b.gameObject());
    return false;
}

std::vector<Button*> KeyNavigation::candidates() const {
    std::vector<Button*> out;
    std::vector<Widget*> order;
    bool ordered = false;
    for (Selectable* s : ui_.selectables()) {
        auto* b = dynamic_cast<Button*>(s);
        if (!b || !b->isInteractable() || !b->gameObject().activeInHierarchy()) continue;
        if (!onNavigableCanvas(b->gameObject())) continue;
        // Fetched once, and only when some button has passed the cheaper tests.
        if (!ordered) order = ui_.drawOrder();
        ordered = true;
        if (reachable(*b, order)) out.push_back(b);
    }
    // Reading order: rows from the top (centres within a few pixels share a row), then left to right.
    std::vector<std::pair<glm::vec2, Button*>> placed;
    for (Button* b : out) placed.emplace_back(screenCentre(b->gameObject()), b);
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        if (std::abs(a.first.y - b.first.y) > 4) return a.first.y > b.first.y;
        return a.first.x < b.first.x;
    });
    out.clear();
    for (const auto& p : placed) out.push_back(p.second);
    return out;
}

bool KeyNavigation::valid(Button* b) const {
    if (!b || !b->isInteractable() || !b->gameObject().activeInHierarchy()) return false;
    if (!onNavigableCanvas(b->gameObject())) return false;
    return reachable(*b, ui_.drawOrder());
}

Button* KeyNavigation::pickDefault(const std::vector<Button*>& list) const {
    if (list.empty()) return nullptr;
    // The topmost screen's own default first: a dialog's over its screen's.
    Button* best = nullptr;
    // The strict comparison keeps the earlier button in reading order when sort orders are equal.
    // With no defaultFocus in the list, the first button gets the focus.
    for (Button* b : list)
        if (b->defaultFocus && (!best || sortOrderOf(*b) > sortOrderOf(*best))) best = b;
    return best ? best : list.front();
}

Button* KeyNavigation::nearest(const std::vector<Button*>& list, Button* from, glm::vec2 dir) const {
    if (!from) return nullptr;
    const glm::vec2 c = screenCentre(from->gameObject());
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* b : list) {
        if (b == from) continue;
        const glm::vec2 d = screenCentre(b->gameObject()) - c;
        const float along = d.x * dir.x + d.y * dir.y;
        // Skips what lies behind, level with, or within a pixel of the starting centre.
        if (along <= 1) continue;
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Only what lies roughly that way (within about 60 degrees); the nearest, sideways distance
        // counting double.
        if (across > 1.7f * along) continue;
        // Going right, a button at offset (100, 0) scores 100 and one at (60, 30) scores 60 + 2 *
        // 30 = 120, so the farther but straighter one wins. One at (50, 90) was dropped above, as
        // 90 exceeds 1.7 * 50 = 85.
        const float score = along + 2 * across;
        if (score < bestScore) {
            best = b;
            bestScore = score;
        }
    }
    return best;
}

Button* KeyNavigation::backButton(const std::vector<Button*>& list) const {
    Button* best = nullptr;
    for (Button* b : list)
        if (b->backButton && (!best || sortOrderOf(*b) > sortOrderOf(*best))) best = b;
    return best;
}

// A press usually changes the screen: the focus moves to the new one at once, so the next key
// already moves it there.
void KeyNavigation::press(Button& b) {
    took_ = true;
    ui_.press(b.gameObject());
    // The click may have hidden, disabled or covered the focused button; if it is still valid, the
    // focus stays.
    if (!valid(focused_.get())) focused_ = pickDefault(candidates());
}

void KeyNavigation::frame(Input& input, bool held) {
    // Cleared before the early returns, so that a held or idle frame doesn't report the previous
    // one's input.
    took_ = false;
    if (held) return;
    auto pressed = [&input](Key k, GamepadButton pad) {
        return input.keyDown(k) || input.padButtonDown(Input::kAnyPad, pad);
    };
    glm::vec2 dir{0};
    // Later tests override earlier ones: Up and Right in the same frame move right, never
    // diagonally.
    if (pressed(Key::Up, GamepadButton::DPadUp)) dir = {0, 1};
    if (pressed(Key::Down, GamepadButton::DPadDown)) dir = {0, -1};
    if (pressed(Key::Left, GamepadButton::DPadLeft)) dir = {-1, 0};
    if (pressed(Key::Right, GamepadButton::DPadRight)) dir = {1, 0};
    const bool tab = input.keyDown(Key::Tab);
    const bool enter = input.keyDown(Key::Enter) || input.keyDown(Key::KeypadEnter) ||
                       input.padButtonDown(Input::kAnyPad, GamepadButton::A);
    const bool back = input.keyDown(Key::Escape) || input.padButtonDown(Input::kAnyPad, GamepadButton::B);
    const bool acting = dir != glm::vec2(0) || tab || enter || back;
    // With keys in use the focus follows the screens, so the highlight shows where Enter goes.
    if (!acting && (input.lastDevice() == InputDevice::Pointer || valid(focused_.get()))) return;

    const std::vector<Button*> list = candidates();
    // An empty focus is stale too.
    const bool stale = std::find(list.begin(), list.end(), focused_.get()) == list.end();
    if (stale) focused_ = pickDefault(list);
    if (back) {
        // Without a back button took_ stays false, leaving the key to others.
        if (Button* b = backButton(list)) press(*b);
        return;
    }
    if (list.empty()) return;
    // Comes before the stale check, so Enter on a new screen presses the default just picked.
    if (enter) {
        if (Button* b = focused_.get()) press(*b);
        return;
    }
    // A key that finds the focus on another screen only shows it there.
    if (stale) {
        // Stays false when the focus was only refreshed without a key.
        took_ = acting;
        return;
    }
    if (tab) {
        const auto at = std::find(list.begin(), list.end(), focused_.get()) - list.begin();
        const long n = static_cast<long>(list.size());
        const bool shift = input.key(Key::LeftShift) || input.key(Key::RightShift);
        // Adding n before the second remainder wraps backwards, as % keeps the sign in C++: with
        // five buttons, Shift+Tab from 0 gives -1, then 4, and Tab from 4 gives 0.
        focused_ = list[static_cast<size_t>(((at + (shift ? -1 : 1)) % n + n) % n)];
        took_ = true;
        return;
    }
    if (dir != glm::vec2(0)) {
        // Set even when no button lies that way, so an arrow at the edge still counts as used.
        took_ = true;
        if (Button* next = nearest(list, focused_.get(), dir)) focused_ = next;
    }
}

}  // namespace platform
