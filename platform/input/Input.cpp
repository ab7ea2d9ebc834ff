/*
 * Collects device events into a queue and turns them into a per-frame picture of touches, mouse,
 * keys and pads. The feeding calls append to pending_, and also keep a feed-side view (fingers
 * down, mouse position, left button) that runs ahead of what readers see. advance() runs once per
 * frame number: it ages the old state, replays the queue in order, then works out touch deltas and
 * the last device used, and raises focus changes last. The reading methods only look at that
 * result. Named axes and buttons combine the virtual controls with the bound keys and pad
 * controls.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/Log.h"

namespace platform {

// Repeats of the same state leave no edge. A press and release within one frame leave held false
// but both down and up true, so a quick tap is not lost.
void Input::Edge::press(bool on) {
    if (on == held) return;
    held = on;
    (on ? down : up) = true;
}

// A second call returns the service already on the engine and does not register it again.
// Constructing an Input directly does not add it to the frame loop.
Input& Input::install(Engine& engine) {
    if (Input* existing = engine.find<Input>()) return *existing;
    Input& input = engine.emplace<Input>(engine);
    engine.addSystem(input);
    return input;
}

Input::Input(Engine& engine) : engine_(engine) {}

Input::~Input() {
    engine_.removeSystem(*this);
}

void Input::setScreenSize(int width, int height) {
    // A rejected size leaves the previous one in place. An accepted one applies at once, not
    // through the queue.
    if (width <= 0 || height <= 0) {
        Log::warning("Input: ignored a screen size of " + std::to_string(width) + "x" +
                     std::to_string(height));
        return;
    }
    screen_ = {width, height};
}

int Input::freeFingerId() const {
    // Starts at 1 because 0 is the mouse's finger. With 1, 2 and 4 down it returns 3.
    for (int id = 1;; ++id)
        if (std::find(fedFingers_.begin(), fedFingers_.end(), id) == fedFingers_.end()) return id;
}

void Input::touchBegin(int id, glm::vec2 p) {
    // Recorded while feeding, not in advance(), so freeFingerId() already knows about touches
    // still in the queue.
    if (std::find(fedFingers_.begin(), fedFingers_.end(), id) == fedFingers_.end()) fedFingers_.push_back(id);
    pending_.push_back({Pending::Kind::TouchBegin, id, p});
}

void Input::touchMove(int id, glm::vec2 p) {
    pending_.push_back({Pending::Kind::TouchMove, id, p});
}

void Input::touchEnd(int id, glm::vec2 p) {
    // The id is free again at once, even though its end is still queued. A new touch may reuse it
    // before the next frame.
    std::erase(fedFingers_, id);
    pending_.push_back({Pending::Kind::TouchEnd, id, p});
}

void Input::touchCancel(int id) {
    std::erase(fedFingers_, id);
    pending_.push_back({Pending::Kind::TouchCancel, id});
}

// Both events land in the same advance(), so readers see one touch already in phase Ended, with a
// Down and an Up among the pointer events. Two taps fed before one frame get the same id.
int Input::tap(glm::vec2 p) {
    const int id = freeFingerId();
    touchBegin(id, p);
    touchEnd(id, p);
    return id;
}

void Input::mouseMove(glm::vec2 p) {
    fedMouse_ = p;
    pending_.push_back({Pending::Kind::MouseMove, 0, p});
    // The finger follows the mouse only while the left button is down; a hovering mouse makes no
    // touch.
    if (mouseIsTouch_ && fedLeftHeld_) touchMove(kMouseFinger, p);
}

void Input::mouseButton(MouseButton b, bool down) {
    pending_.push_back({Pending::Kind::MouseButton, 0, fedMouse_, index(b), down});
    // The mouse event above is queued for any button, but only a real change of the left one may
    // begin or end the finger.
    if (b != MouseButton::Left || down == fedLeftHeld_) return;
    // Tracked even when the mouse does not act as a touch, so the repeat check above stays right.
    fedLeftHeld_ = down;
    if (!mouseIsTouch_) return;
    if (down)
        touchBegin(kMouseFinger, fedMouse_);
    else
        touchEnd(kMouseFinger, fedMouse_);
}

void Input::mouseWheel(float delta) {
    // Summed, so several wheel steps between two frames arrive as one delta.
    pendingWheel_ += delta;
}

void Input::keyEvent(Key k, bool down) {
    // Count is the size of keys_, so as an index it would lie just past the end.
    if (k == Key::Unknown || k == Key::Count) return;
    pending_.push_back({Pending::Kind::Key, 0, {}, index(k), down});
}

void Input::focusChanged(bool focused) {
    pending_.push_back({Pending::Kind::Focus, 0, {}, 0, focused});
}

void Input::gamepadConnected(int pad) {
    pending_.push_back({Pending::Kind::PadConnect, pad});
}

void Input::gamepadDisconnected(int pad) {
    pending_.push_back({Pending::Kind::PadDisconnect, pad});
}

void Input::gamepadButton(int pad, GamepadButton b, bool down) {
    if (b == GamepadButton::Count) return;
    pending_.push_back({Pending::Kind::PadButton, pad, {}, index(b), down});
}

void Input::gamepadAxis(int pad, GamepadAxis a, float value) {
    // Like the button check, this keeps the code a valid index into the pad's array. The value is
    // queued raw and limited when applied.
    if (a == GamepadAxis::Count) return;
    pending_.push_back({Pending::Kind::PadAxis, pad, {}, index(a), false, value});
}

// Ended and cancelled touches stay in touches_ until the next frame, so an id alone may match a
// finished one. Those are passed over, which lets the same finger begin again within a frame.
Touch* Input::liveTouch(int id) {
    for (Touch& t : touches_)
        if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

// Applies one queued touch event to touches_ and records the matching pointer event. Events that
// don't fit the finger's state are logged and then ignored, or taken as a move.
void Input::applyTouch(const Pending& p) {
    Touch* t = liveTouch(p.id);
    switch (p.kind) {
        case Pending::Kind::TouchBegin:
            if (t) {
                Log::warning("Input: finger " + std::to_string(p.id) + " began twice; taken as a move");
                t->position = p.position;
                // A finger that lands and moves in one frame stays Began, so readers don't miss
                // the landing.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                pointerEvents_.push_back({PointerEvent::Kind::Move, p.id, p.position});
                return;
            }
            touches_.push_back({p.id, p.position, {0, 0}, TouchPhase::Began});
            // Must grow together with touches_. Starting from the landing point, a touch that
            // begins at (10, 10) and moves to (13, 10) in the same frame gets a delta of (3, 0).
            lastPositions_.push_back(p.position);
            pointerEvents_.push_back({PointerEvent::Kind::Down, p.id, p.position});
            return;
        case Pending::Kind::TouchMove:
            if (!t) {
                Log::warning("Input: a move of finger " + std::to_string(p.id) +
                             ", which is not down, ignored");
                return;
            }
            // A report without movement leaves the phase as it is and makes no event.
            if (t->position == p.position) return;
            t->position = p.position;
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            pointerEvents_.push_back({PointerEvent::Kind::Move, p.id, p.position});
            return;
        case Pending::Kind::TouchEnd:
        case Pending::Kind::TouchCancel:
            if (!t) {
                Log::warning("Input: an end of finger " + std::to_string(p.id) +
                             ", which is not down, ignored");
                return;
            }
            // A cancel carries no position, so the touch keeps its last known one.
            if (p.kind == Pending::Kind::TouchEnd) t->position = p.position;
            t->phase = p.kind == Pending::Kind::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
            pointerEvents_.push_back(
                {p.kind == Pending::Kind::TouchEnd ? PointerEvent::Kind::Up : PointerEvent::Kind::Cancel,
                 p.id, t->position});
            return;
        default:
            return;
    }
}

void Input::advance() {
    const int64_t frame = engine_.time().frameCount;
    // Later calls in the same frame return here; otherwise they would clear edges that other
    // readers still need.
    if (frame == advancedFrame_) return;
    advancedFrame_ = frame;

    // Age last frame's state.
    for (size_t i = touches_.size(); i-- > 0;) {
        // The loop runs from the back, so erasing does not shift entries still to be checked. Both
        // lists lose the same index to stay parallel.
        if (touches_[i].phase == TouchPhase::Ended || touches_[i].phase == TouchPhase::Canceled) {
            touches_.erase(touches_.begin() + static_cast<long>(i));
            lastPositions_.erase(lastPositions_.begin() + static_cast<long>(i));
        }
    }
    for (size_t i = 0; i < touches_.size(); ++i) {
        // Holds unless an event below moves or ends the touch.
        touches_[i].phase = TouchPhase::Stationary;
        lastPositions_[i] = touches_[i].position;
    }
    pointerEvents_.clear();
    pressedOrder_.clear();
    for (auto& k : keys_) k.clearEdges();
    for (auto& m : mouse_) m.clearEdges();
    for (auto& [id, pad] : pads_) {
        for (auto& b : pad.buttons) b.clearEdges();
        // Saved before the new axis values arrive; sourceDown() and sourceUp() compare the two.
        pad.previousAxes = pad.axes;
    }
    wheel_ = std::exchange(pendingWheel_, 0.0f);

    // The queue is emptied before it is replayed, so anything a focus listener feeds below waits
    // for the next frame.
    const auto pending = std::exchange(pending_, {});
    std::vector<bool> focusChanges;
    for (const Pending& p : pending) {
        switch (p.kind) {
            case Pending::Kind::TouchBegin:
            case Pending::Kind::TouchMove:
            case Pending::Kind::TouchEnd:
            case Pending::Kind::TouchCancel:
                applyTouch(p);
                break;
            case Pending::Kind::Key: {
                Edge& e = keys_[static_cast<size_t>(p.code)];
                // Must look at held before press() changes it, so that key repeats are not listed
                // as new presses.
                if (p.on && !e.held) pressedOrder_.push_back(InputSource::key(static_cast<Key>(p.code)));
                e.press(p.on);
                break;
            }
            case Pending::Kind::MouseMove:
                mousePos_ = p.position;
                break;
            case Pending::Kind::MouseButton:
                // The position at the time of the click, as the button event carries it.
                mousePos_ = p.position;
                mouse_[static_cast<size_t>(p.code)].press(p.on);
                break;
            case Pending::Kind::PadConnect:
                // Looking the id up creates a pad at rest; one that is already known keeps its
                // state.
                pads_[p.id];
                break;
            case Pending::Kind::PadDisconnect:
                // Its held buttons vanish with it and report no release.
                pads_.erase(p.id);
                break;
            case Pending::Kind::PadButton: {
                // Also creates the pad if its connection was never fed.
                Edge& e = pads_[p.id].buttons[static_cast<size_t>(p.code)];
                if (p.on && !e.held)
                    pressedOrder_.push_back(InputSource::pad(static_cast<GamepadButton>(p.code)));
                e.press(p.on);
                break;
            }
            case Pending::Kind::PadAxis: {
                // Infinite and NaN values count as centred; the clamp alone would let NaN through.
                float v = std::isfinite(p.value) ? std::clamp(p.value, -1.0f, 1.0f) : 0.0f;
                Pad& pad = pads_[p.id];
                const float before = pad.axes[static_cast<size_t>(p.code)];
                pad.axes[static_cast<size_t>(p.code)] = v;
                // An axis counts as pressed when it passes half way: 0.4 to 0.7 does, 0.7 to 0.9
                // does not.
                if (std::abs(v) > 0.5f && std::abs(before) <= 0.5f)
                    pressedOrder_.push_back(InputSource::pad(static_cast<GamepadAxis>(p.code), v < 0));
                break;
            }
            case Pending::Kind::Focus:
                // Compared event by event, so losing and regaining focus within one frame tells
                // listeners both, in order.
                if (p.on != focused_) focusChanges.push_back(p.on);
                focused_ = p.on;
                break;
        }
    }
    for (size_t i = 0; i < touches_.size(); ++i)
        touches_[i].deltaPosition = touches_[i].position - lastPositions_[i];
    // The newest key or pad press decides here, but a touch or click in the same frame overrides
    // it below.
    if (!pressedOrder_.empty())
        lastDevice_ =
            pressedOrder_.back().kind == InputSource::Kind::Key ? InputDevice::Keys : InputDevice::Pad;
    const bool pointerDown =
        std::any_of(pointerEvents_.begin(), pointerEvents_.end(),
                    [](const PointerEvent& e) { return e.kind == PointerEvent::Kind::Down; });
    if (pointerDown || std::any_of(mouse_.begin(), mouse_.end(), [](const Edge& m) { return m.down; }))
        lastDevice_ = InputDevice::Pointer;
    // Listeners see this frame's input already applied.
    for (bool f : focusChanges) onFocusChanged.raise(f);
}

void Input::endFrame() {
    // Only the virtual controls have work at the end of a frame; device edges last until the next
    // advance().
    virtual_.endFrame();
}

const Touch& Input::touch(int i) const {
    if (i < 0 || i >= touchCount()) throw std::out_of_range("touch index " + std::to_string(i));
    return touches_[static_cast<size_t>(i)];
}

// Unlike liveTouch(), this also finds touches that ended or were cancelled this frame.
const Touch* Input::findTouch(int id) const {
    const Touch* found = nullptr;
    for (const Touch& t : touches_)
        if (t.fingerId == id) found = &t;  // the newest, when a finger ended and began again
    return found;
}

bool Input::anyKey() const {
    // Checking down as well catches a key pressed and released within the same frame.
    return std::any_of(keys_.begin(), keys_.end(), [](const Edge& e) { return e.held || e.down; });
}

std::vector<int> Input::gamepads() const {
    // The map is ordered, so ids come out ascending.
    std::vector<int> out;
    for (auto& [id, p] : pads_) out.push_back(id);
    return out;
}

// An id that is not connected reads as not held, and the edge queries below behave alike.
bool Input::padButton(int pad, GamepadButton b) const {
    for (auto& [id, p] : pads_)
        if ((pad == kAnyPad || pad == id) && p.buttons[static_cast<size_t>(b)].held) return true;
    return false;
}

bool Input::padButtonDown(int pad, GamepadButton b) const {
    for (auto& [id, p] : pads_)
        if ((pad == kAnyPad || pad == id) && p.buttons[static_cast<size_t>(b)].down) return true;
    return false;
}

bool Input::padButtonUp(int pad, GamepadButton b) const {
    for (auto& [id, p] : pads_)
        if ((pad == kAnyPad || pad == id) && p.buttons[static_cast<size_t>(b)].up) return true;
    return false;
}

float Input::padAxis(int pad, GamepadAxis a) const {
    // Stays 0 when no pad matches. The sign is kept, and on equal magnitudes the lower pad id
    // wins. No dead zone is applied here.
    float best = 0;
    for (auto& [id, p] : pads_) {
        const float v = p.axes[static_cast<size_t>(a)];
        if ((pad == kAnyPad || pad == id) && std::abs(v) > std::abs(best)) best = v;
    }
    return best;
}

std::optional<InputSource> Input::firstPressedThisFrame() const {
    if (pressedOrder_.empty()) return std::nullopt;
    return pressedOrder_.front();
}

// Rescales what lies beyond the dead zone so the value rises from 0 without a jump. At 0.2, an
// input of 0.6 gives 0.4 / 0.8 = 0.5 and a full 1 stays 1.
float Input::deadZoned(float v) const {
    const float m = std::abs(v);
    if (m <= deadZone_) return 0;
    return std::copysign(std::min(1.0f, (m - deadZone_) / (1.0f - deadZone_)), v);
}

float Input::sourceValue(const InputSource& s) const {
    const float sign = s.negative ? -1.0f : 1.0f;
    switch (s.kind) {
        case InputSource::Kind::Key:
            return keys_[static_cast<size_t>(s.code)].held ? sign : 0.0f;
        case InputSource::Kind::PadButton:
            return padButton(kAnyPad, static_cast<GamepadButton>(s.code)) ? sign : 0.0f;
        case InputSource::Kind::PadAxis:
            // For an axis the negative flag reverses direction: with a dead zone of 0.2, a raw
            // -0.6 becomes -0.5 and then 0.5.
            return deadZoned(padAxis(kAnyPad, static_cast<GamepadAxis>(s.code))) * sign;
    }
    return 0;
}

bool Input::sourceHeld(const InputSource& s, bool previous) const {
    switch (s.kind) {
        case InputSource::Kind::Key:
            return keys_[static_cast<size_t>(s.code)].held;
        case InputSource::Kind::PadButton:
            return padButton(kAnyPad, static_cast<GamepadButton>(s.code));
        case InputSource::Kind::PadAxis: {
            const float sign = s.negative ? -1.0f : 1.0f;
            for (auto& [id, p] : pads_) {
                const auto i = static_cast<size_t>(s.code);
                // Half way is the same threshold that advance() uses for presses, and the dead
                // zone plays no part. Multiplying by the sign lets one test serve both directions.
                if ((previous ? p.previousAxes[i] : p.axes[i]) * sign > 0.5f) return true;
            }
            return false;
        }
    }
    return false;
}

bool Input::sourceDown(const InputSource& s) const {
    switch (s.kind) {
        case InputSource::Kind::Key:
            return keys_[static_cast<size_t>(s.code)].down;
        case InputSource::Kind::PadButton:
            return padButtonDown(kAnyPad, static_cast<GamepadButton>(s.code));
        case InputSource::Kind::PadAxis:
            // An axis stores no edges, so a press is being past half way now but not in the
            // previous frame. With several pads, a second stick pushed while the first is held
            // gives no new press.
            return sourceHeld(s) && !sourceHeld(s, true);
    }
    return false;
}

bool Input::sourceUp(const InputSource& s) const {
    switch (s.kind) {
        case InputSource::Kind::Key:
            return keys_[static_cast<size_t>(s.code)].up;
        case InputSource::Kind::PadButton:
            return padButtonUp(kAnyPad, static_cast<GamepadButton>(s.code));
        case InputSource::Kind::PadAxis:
            return !sourceHeld(s) && sourceHeld(s, true);
    }
    return false;
}

float Input::axis(const std::string& name) const {
    // The virtual control is the starting value; a bound source replaces it only with a strictly
    // larger magnitude.
    float best = virtual_.axis(name);
    const InputBindings::Binding* b = bindings_.find(name);
    if (!b) return best;
    // Digital controls pushing opposite ways cancel out; analog ones compete by magnitude.
    bool plus = false, minus = false;
    for (const InputSource& s : b->sources) {
        if (s.kind == InputSource::Kind::PadAxis) {
            const float v = sourceValue(s);
            if (std::abs(v) > std::abs(best)) best = v;
        } else if (sourceValue(s) != 0) {
            (s.negative ? minus : plus) = true;
        }
    }
    // Several keys for one direction still count as 1. With both directions held this is 0, so a
    // stick at 0.3 still gives 0.3, while one key alone beats it with 1.
    const float digital = (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f);
    if (std::abs(digital) > std::abs(best)) best = digital;
    return std::clamp(best, -1.0f, 1.0f);
}

bool Input::button(const std::string& name) const {
    if (virtual_.button(name)) return true;
    const InputBindings::Binding* b = bindings_.find(name);
    // A name without a binding is simply not held.
    return b && std::any_of(b->sources.begin(), b->sources.end(), [&](auto& s) { return sourceHeld(s); });
}

bool Input::buttonDown(const std::string& name) const {
    if (virtual_.buttonDown(name)) return true;
    const InputBindings::Binding* b = bindings_.find(name);
    // Each source has its own edge, so pressing a second bound key while the first is held reports
    // down again.
    return b && std::any_of(b->sources.begin(), b->sources.end(), [&](auto& s) { return sourceDown(s); });
}

bool Input::buttonUp(const std::string& name) const {
    if (virtual_.buttonUp(name)) return true;
    const InputBindings::Binding* b = bindings_.find(name);
    // In the same way, releasing one of two held keys reports up while button() is still true.
    return b && std::any_of(b->sources.begin(), b->sources.end(), [&](auto& s) { return sourceUp(s); });
}

}  // namespace platform
