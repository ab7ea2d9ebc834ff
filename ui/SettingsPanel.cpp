/*
 * Holds the player's options in memory, mirrors them in the settings store and pushes them to the
 * audio, interface, input and window. load() fills the fields from the store, corrects
 * out-of-range values and applies everything; later a setter stores its value, applies it where
 * another system needs it, and raises onChanged last so that listeners read the new state.
 * Rebinding runs from onFrame(): beginCapture() waits, readCapture() takes the press, and a
 * control held elsewhere becomes a question for confirmSwap() or declineSwap(). A capture and a
 * question are never pending together.
 */
#include "ui/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/storage/Settings.h"
#include "platform/ui/UiSystem.h"

namespace loghaul {

using platform::GamepadAxis;
using platform::GamepadButton;
using platform::InputBindings;
using platform::InputSource;
using platform::Key;

namespace {

bool isPad(const InputSource& s) {
    return s.kind != InputSource::Kind::Key;
}

// std::clamp lets NaN through, so a non-finite value is caught first and becomes full volume.
float clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}

// What a binding is called in the controls list, in its order.
const std::vector<std::pair<std::string, std::string>>& actionNames() {
    // The first of each pair must match a name in defaultBindings(); a binding absent from here
    // still shows, after these, under its raw name.
    static const std::vector<std::pair<std::string, std::string>> names = {
        {"Throttle", "Throttle"},
        {"Brake", "Brake"},
        {"Steer", "Steer"},
        {"GearUp", "Gear up"},
        {"GearDown", "Gear down"},
        {"LowGear", "Low gear"},
        {"DiffLock", "Diff lock"},
        {"Horn", "Horn"},
        {"Headlights", "Headlights"},
        {"Winch", "Winch"},
        {"CameraView", "Camera view"},
        {"LookBack", "Look back"},
        {"LookAround", "Look around"},
        {"LookUpDown", "Look up/down"},
        {"Crane", "Crane controls"},
        {"RotationStickHor", "Crane turn"},
        {"Boom1", "Boom 1"},
        {"Boom2", "Boom 2"},
        {"RotationHandHor", "Grapple turn"},
        {"Grapple", "Grapple open/close"},
        {"Pause", "Pause"},
    };
    return names;
}

// "W", "-A" for keys; "LeftX", "-A" for pad controls (the device is in the column).
std::string shortName(const InputSource& s) {
    // The sign comes off before the cut at the first dot, which would drop it along with the
    // prefix, and goes back on at the end.
    std::string text = s.toString();
    const bool neg = !text.empty() && text[0] == '-';
    if (neg) text.erase(0, 1);
    const auto dot = text.find('.');
    if (dot != std::string::npos) text.erase(0, dot + 1);
    return (neg ? "-" : "") + text;
}

}  // namespace

std::vector<float> SettingsPanel::interfaceScales() {
    std::vector<float> out;
    // The small tolerance lets the last step, 0.8 + 7 * 0.1, count as 1.5 despite float error,
    // which gives eight values.
    for (int i = 0; kMinScale + i * kScaleStep <= kMaxScale + 1e-4f; ++i)
        out.push_back(std::round((kMinScale + i * kScaleStep) * 100.0f) / 100.0f);
    return out;
}

const std::vector<int>& SettingsPanel::frameCaps() {
    static const std::vector<int> caps = {30, 60, 120, 144, 0};
    return caps;
}

InputBindings SettingsPanel::defaultBindings() {
    // The order in a list sets the slot numbers, counted per device: for Steer, D is key slot 0
    // and A key slot 2, while LeftX is pad slot 0. A true flag marks a source that pushes its axis
    // the negative way.
    auto k = [](Key key, bool neg = false) { return InputSource::key(key, neg); };
    auto b = [](GamepadButton pb, bool neg = false) { return InputSource::pad(pb, neg); };
    auto a = [](GamepadAxis pa, bool neg = false) { return InputSource::pad(pa, neg); };
    InputBindings d;
    d.bindAxis("Throttle", {k(Key::W), k(Key::Up), a(GamepadAxis::RightTrigger)});
    d.bindAxis("Brake", {k(Key::S), k(Key::Down), a(GamepadAxis::LeftTrigger)});
    d.bindAxis("Steer",
               {k(Key::D), k(Key::Right), k(Key::A, true), k(Key::Left, true), a(GamepadAxis::LeftX)});
    d.bindButton("GearUp", {k(Key::E), b(GamepadButton::RightShoulder)});
    d.bindButton("GearDown", {k(Key::Q), b(GamepadButton::LeftShoulder)});
    d.bindButton("LowGear", {k(Key::Z), b(GamepadButton::DPadDown)});
    d.bindButton("DiffLock", {k(Key::X), b(GamepadButton::LeftStick)});
    d.bindButton("Horn", {k(Key::H), b(GamepadButton::Y)});
    d.bindButton("Headlights", {k(Key::N), b(GamepadButton::DPadUp)});
    d.bindButton("Winch", {k(Key::V), b(GamepadButton::RightStick)});
    d.bindButton("CameraView", {k(Key::B), b(GamepadButton::Back)});
    // The look controls work while driving; in crane control the stick and B are the crane's.
    d.bindButton("LookBack", {k(Key::Tab), b(GamepadButton::B)});
    d.bindAxis("LookAround", {a(GamepadAxis::RightX)});
    d.bindAxis("LookUpDown", {a(GamepadAxis::RightY)});
    d.bindButton("Crane", {k(Key::C), b(GamepadButton::X)});
    d.bindAxis("RotationStickHor", {k(Key::L), k(Key::J, true), a(GamepadAxis::RightX)});
    d.bindAxis("Boom1", {k(Key::I), k(Key::K, true), a(GamepadAxis::RightY)});
    d.bindAxis("Boom2", {k(Key::T), k(Key::G, true), a(GamepadAxis::LeftY)});
    d.bindAxis("RotationHandHor",
               {k(Key::O), k(Key::U, true), b(GamepadButton::DPadRight), b(GamepadButton::DPadLeft, true)});
    d.bindAxis("Grapple", {k(Key::R), k(Key::F, true), b(GamepadButton::B), b(GamepadButton::A, true)});
    d.bindButton("Pause", {k(Key::Escape), b(GamepadButton::Start)});
    return d;
}

DisplayChoices SettingsPanel::loadDisplay(const platform::Settings& s) {
    // The struct's own defaults serve as fallbacks. A cap outside the panel's list, such as 75, is
    // kept; -5 becomes 0, uncapped.
    DisplayChoices d;
    d.fullscreen = s.getInt(kFullscreenKey, d.fullscreen ? 1 : 0) != 0;
    d.vsync = s.getInt(kVsyncKey, d.vsync ? 1 : 0) != 0;
    d.frameCap = std::clamp(s.getInt(kFrameCapKey, d.frameCap), 0, 1000);
    return d;
}

std::string SettingsPanel::controlsText(const InputBindings& bindings) {
    std::string text;
    auto line = [&](const InputBindings::Binding& b, const std::string& label) {
        std::string keys, pad;
        for (const InputSource& s : b.sources) {
            std::string& into = isPad(s) ? pad : keys;
            if (!into.empty()) into += " ";
            into += shortName(s);
        }
        text += label + ": " + (keys.empty() ? "-" : keys) + "  |  Pad " + (pad.empty() ? "-" : pad) + "\n";
    };
    std::map<std::string, bool> listed;
    for (const auto& [name, label] : actionNames()) {
        if (const InputBindings::Binding* b = bindings.find(name)) {
            line(*b, label);
            listed[name] = true;
        }
    }
    for (const InputBindings::Binding& b : bindings.all())
        if (!listed.count(b.name)) line(b, b.name);
    if (!text.empty()) text.pop_back();
    return text;
}

std::string SettingsPanel::boundName(const InputBindings& bindings, const std::string& binding,
                                     bool gamepad) {
    const InputBindings::Binding* b = bindings.find(binding);
    // An unknown binding gives the same empty string as one with nothing bound on this device;
    // Tutorial::fill() then falls back to the action's label.
    if (!b) return {};
    std::vector<std::string> names;
    for (const InputSource& s : b->sources) {
        if (isPad(s) != gamepad) continue;
        // An axis's two directions are one control here: "D / A", not "D / -A".
        std::string n = shortName(s);
        if (!n.empty() && n.front() == '-') n.erase(0, 1);
        // With the sign gone, a control bound in both directions would appear twice.
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " / ") + n;
    return out;
}

std::string SettingsPanel::actionLabel(const std::string& binding) {
    for (const auto& [name, label] : actionNames())
        if (name == binding) return label;
    return binding;
}

// One hook for all panels, returned by reference so the app can assign it. load() calls it on
// waking, so a hook set later sees the choices only at the next load or display change.
std::function<void(const DisplayChoices&)>& SettingsPanel::displayHook() {
    static std::function<void(const DisplayChoices&)> hook;
    return hook;
}

std::function<bool()>& SettingsPanel::vsyncHook() {
    static std::function<bool()> hook;
    return hook;
}

bool SettingsPanel::vsyncGranted() const {
    const auto& hook = vsyncHook();
    return hook ? hook() : display_.vsync;
}

// The store is not owned: it must outlive the panel, and be set before onAwake() for its values to
// be read then.
platform::Settings& SettingsPanel::settings() const {
    return store ? *store : platform::Settings::shared();
}

void SettingsPanel::onAwake() {
    load();
}

// Reads without writing back, so a corrected value stays as it was in the store until its setter
// runs. The fields and bindings are complete before anything is applied, and listeners hear of it
// once, at the end.
void SettingsPanel::load() {
    platform::Settings& s = settings();
    music_ = clamp01(s.getFloat(kMusicKey, 1.0f));
    sound_ = clamp01(s.getFloat(kSoundKey, 1.0f));
    const float scale = s.getFloat(kScaleKey, 1.0f);
    scale_ = std::isfinite(scale) ? std::clamp(scale, kMinScale, kMaxScale) : 1.0f;
    display_ = loadDisplay(s);
    const float camera = s.getFloat(kCameraSensitivityKey, 1.0f);
    cameraSensitivity_ =
        std::isfinite(camera) ? std::clamp(camera, kMinCameraSensitivity, kMaxCameraSensitivity) : 1.0f;
    cameraInvert_ = s.getInt(kCameraInvertKey, 0) != 0;

    // Start from the defaults even on a reload: resetToDefaults() relies on this to drop the
    // player's rebindings.
    bindings_ = defaultBindings();
    if (s.has(kBindingsKey)) {
        InputBindings stored;
        if (!stored.fromString(s.getString(kBindingsKey)))
            platform::Log::warning(
                "SettingsPanel: some stored bindings could not be read; they keep their defaults");
        // Stored bindings replace the defaults one by one, so an action added later keeps its default.
        for (const InputBindings::Binding& b : stored.all()) {
            // A stored name with no default is ignored; a known one replaces the keys and the pad
            // controls together.
            if (!bindings_.find(b.name)) continue;
            if (b.kind == InputBindings::Kind::Axis)
                bindings_.bindAxis(b.name, b.sources);
            else
                bindings_.bindButton(b.name, b.sources);
        }
    }
    applyAudio();
    applyScale();
    applyBindings();
    applyDisplay();
    onChanged.raise();
}

void SettingsPanel::open() {
    if (!overlay) {
        platform::Log::error("SettingsPanel: no overlay to show");
        return;
    }
    overlay->setActive(true);
    onChanged.raise();
}

void SettingsPanel::close() {
    capture_.reset();
    swap_.reset();
    if (overlay) overlay->setActive(false);
}

bool SettingsPanel::isOpen() const {
    return overlay && overlay->activeSelf();
}

void SettingsPanel::setMusicVolume(float v) {
    music_ = clamp01(v);
    settings().setFloat(kMusicKey, music_);
    applyAudio();
    changed();
}

void SettingsPanel::setSoundVolume(float v) {
    sound_ = clamp01(v);
    settings().setFloat(kSoundKey, sound_);
    applyAudio();
    changed();
}

void SettingsPanel::setInterfaceScale(float s) {
    // NaN and infinity leave the scale as it is. Otherwise 1.234 becomes 1.23 and 2.0 becomes 1.5.
    if (!std::isfinite(s)) return;
    // Steps of 0.1 stay exact in the file and in the label.
    scale_ = std::clamp(std::round(s * 100.0f) / 100.0f, kMinScale, kMaxScale);
    settings().setFloat(kScaleKey, scale_);
    applyScale();
    changed();
}

void SettingsPanel::setFullscreen(bool on) {
    display_.fullscreen = on;
    settings().setInt(kFullscreenKey, on ? 1 : 0);
    applyDisplay();
    changed();
}

void SettingsPanel::setVsync(bool on) {
    display_.vsync = on;
    settings().setInt(kVsyncKey, on ? 1 : 0);
    applyDisplay();
    changed();
}

void SettingsPanel::setFrameCap(int fps) {
    display_.frameCap = std::clamp(fps, 0, 1000);
    settings().setInt(kFrameCapKey, display_.frameCap);
    applyDisplay();
    changed();
}

void SettingsPanel::nextFrameCap() {
    const auto& caps = frameCaps();
    // From 60 this goes to 120, from 0 back to 30; a cap missing from the list, such as 75, also
    // restarts at 30.
    auto it = std::find(caps.begin(), caps.end(), display_.frameCap);
    setFrameCap(it == caps.end() || it + 1 == caps.end() ? caps.front() : *(it + 1));
}

void SettingsPanel::setCameraSensitivity(float v) {
    if (!std::isfinite(v)) return;
    cameraSensitivity_ =
        std::clamp(std::round(v * 100.0f) / 100.0f, kMinCameraSensitivity, kMaxCameraSensitivity);
    settings().setFloat(kCameraSensitivityKey, cameraSensitivity_);
    changed();
}

void SettingsPanel::setCameraInverted(bool on) {
    cameraInvert_ = on;
    settings().setInt(kCameraInvertKey, on ? 1 : 0);
    changed();
}

// A position in this list is the slot number used by rebind() and the swap question.
std::vector<InputSource> SettingsPanel::sourcesOf(const std::string& binding, bool gamepad) const {
    std::vector<InputSource> out;
    if (const InputBindings::Binding* b = bindings_.find(binding))
        for (const InputSource& s : b->sources)
            if (isPad(s) == gamepad) out.push_back(s);
    return out;
}

bool SettingsPanel::rebind(const std::string& binding, bool gamepad, int slot, const InputSource& to) {
    const InputBindings::Binding* b = bindings_.find(binding);
    // A refused call changes nothing. Whether another slot already holds the control is not
    // checked here; readCapture() does that first.
    if (!b || slot < 0 || isPad(to) != gamepad) {
        platform::Log::warning("SettingsPanel: cannot bind " + to.toString() + " to '" + binding + "'");
        return false;
    }
    // Works on a copy, since binding again may replace the list that b points into.
    std::vector<InputSource> sources = b->sources;
    // Slots count the sources of one device: for Throttle {W, Up, RightTrigger}, key slot 1 is Up
    // and pad slot 0 is RightTrigger.
    int seen = 0;
    bool replaced = false;
    for (InputSource& s : sources) {
        if (isPad(s) != gamepad) continue;
        if (seen++ == slot) {
            // The slot keeps its direction: the key that steered left still steers left.
            s = InputSource{to.kind, to.code, s.negative};
            replaced = true;
            break;
        }
    }
    // A slot past the end adds the control after the others, with the sign it came with.
    if (!replaced) sources.push_back(to);
    if (b->kind == InputBindings::Kind::Axis)
        bindings_.bindAxis(binding, sources);
    else
        bindings_.bindButton(binding, sources);
    // The whole set is stored, not just this binding; confirmSwap() counts on that to save a
    // control its holder let go.
    settings().setString(kBindingsKey, bindings_.toString());
    applyBindings();
    changed();
    return true;
}

// A new capture replaces a waiting one and drops an open question; an unknown name leaves both as
// they were. The frame number lets readCapture() skip the press that started it.
void SettingsPanel::beginCapture(const std::string& binding, bool gamepad, int slot) {
    if (!bindings_.find(binding)) {
        platform::Log::warning("SettingsPanel: no binding '" + binding + "' to capture");
        return;
    }
    swap_.reset();
    capture_ = Capture{binding, gamepad, slot, engine().time().frameCount};
    changed();
}

void SettingsPanel::resetToDefaults() {
    capture_.reset();
    swap_.reset();
    platform::Settings& s = settings();
    // With the keys gone, load() finds nothing stored and falls back to the defaults, then applies
    // them and raises onChanged.
    for (const char* key : {kMusicKey, kSoundKey, kFullscreenKey, kScaleKey, kFrameCapKey, kVsyncKey,
                            kBindingsKey, kCameraSensitivityKey, kCameraInvertKey})
        s.deleteKey(key);
    load();
}

void SettingsPanel::onFrame() {
    // Runs before the hold is set, so a capture that ends in this frame also releases the menu in
    // it. An open swap question does not hold the menu, so the player can move to an answer.
    readCapture();
    // While a key is awaited the arrows and Enter are that key, not a move of the menu's focus.
    if (auto* ui = engine().find<platform::UiSystem>()) ui->navigationHeld = capturing();
}

void SettingsPanel::readCapture() {
    if (!capture_ && !swap_) return;
    auto* input = engine().find<platform::Input>();
    if (!input) return;
    // The Enter or pad A that began the capture is not its answer.
    if (capture_ && capture_->frame == engine().time().frameCount) return;
    const std::optional<InputSource> pressed = input->firstPressedThisFrame();
    if (!pressed) return;
    if (swap_) {
        // Escape is "no" to the swap question too.
        if (!isPad(*pressed) && pressed->code == platform::index(Key::Escape)) declineSwap();
        return;
    }
    // Tested before the device check so that Escape also ends a pad capture; it follows that
    // Escape can never be captured.
    if (!isPad(*pressed) && pressed->code == platform::index(Key::Escape)) {
        capture_.reset();
        changed();
        return;
    }
    // A press on the other device leaves the capture waiting.
    if (isPad(*pressed) != capture_->gamepad) return;
    // Copied because the reset destroys the original. The sign below is left positive: rebind()
    // gives a replaced slot its old direction.
    const Capture c = *capture_;
    capture_.reset();
    const InputSource source{pressed->kind, pressed->code, false};
    // Looks for a holder on this device, the same binding's other slots included, and stops at the
    // first. With the default keys, pressing D for Throttle key slot 0 finds Steer key slot 0 and
    // asks; nothing is rebound yet.
    for (const InputBindings::Binding& b : bindings_.all()) {
        const std::vector<InputSource> held = sourcesOf(b.name, c.gamepad);
        for (size_t i = 0; i < held.size(); ++i) {
            if (held[i].kind != source.kind || held[i].code != source.code) continue;
            if (b.name == c.binding && static_cast<int>(i) == c.slot) {
                changed();  // the slot has it already
                return;
            }
            swap_ = SwapQuestion{c.binding, c.gamepad, c.slot, source, b.name, static_cast<int>(i)};
            changed();
            return;
        }
    }
    rebind(c.binding, c.gamepad, c.slot, source);
}

std::string SettingsPanel::swapText() const {
    if (!swap_) return {};
    return std::string(swap_->gamepad ? "Pad " : "") + shortName(swap_->source) + " is bound to " +
           actionLabel(swap_->holder) + ". Swap?";
}

void SettingsPanel::confirmSwap() {
    if (!swap_) return;
    // Copied before the reset, and the old control is read before either rebind() can change it.
    // With W on Throttle and D on Steer, the holder Steer first gets W, then Throttle gets D; each
    // slot keeps its own direction.
    const SwapQuestion q = *swap_;
    swap_.reset();
    const std::vector<InputSource> mine = sourcesOf(q.binding, q.gamepad);
    if (q.slot < static_cast<int>(mine.size())) {
        rebind(q.holder, q.gamepad, q.holderSlot, mine[q.slot]);
    } else if (const InputBindings::Binding* holder = bindings_.find(q.holder)) {
        // Nothing to give back: the holder just lets it go.
        std::vector<InputSource> sources = holder->sources;
        // Counts just this device's sources, so the index means the same as in rebind(). The
        // change reaches the store and the input through the rebind() below.
        int seen = 0;
        std::erase_if(sources,
                      [&](const InputSource& s) { return isPad(s) == q.gamepad && seen++ == q.holderSlot; });
        if (holder->kind == InputBindings::Kind::Axis)
            bindings_.bindAxis(q.holder, sources);
        else
            bindings_.bindButton(q.holder, sources);
    }
    rebind(q.binding, q.gamepad, q.slot, q.source);
}

void SettingsPanel::declineSwap() {
    swap_.reset();
    changed();
}

void SettingsPanel::applyAudio() {
    if (auto* audio = engine().find<platform::AudioSystem>()) {
        audio->setMusicVolume(music_);
        audio->setSoundVolume(sound_);
    }
}

void SettingsPanel::applyScale() {
    if (auto* ui = engine().find<platform::UiSystem>()) ui->setInterfaceScale(scale_);
}

void SettingsPanel::applyBindings() {
    auto* input = engine().find<platform::Input>();
    if (!input) return;
    // Binds by name into the input's own set; bindings there under other names are left alone.
    for (const InputBindings::Binding& b : bindings_.all()) {
        if (b.kind == InputBindings::Kind::Axis)
            input->bindings().bindAxis(b.name, b.sources);
        else
            input->bindings().bindButton(b.name, b.sources);
    }
}

void SettingsPanel::applyDisplay() {
    if (auto& hook = displayHook()) hook(display_);
}

void SettingsPanel::changed() {
    onChanged.raise();
}

}  // namespace loghaul
