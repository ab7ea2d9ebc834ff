/*
 * Builds the settings overlay and keeps its texts in step with SettingsPanel, which holds the
 * values. Control runs in a loop: a press calls a setter on the panel, the panel's onChanged runs
 * refresh(), and refresh() rewrites the captions from the panel's state. The widgets therefore
 * store no settings of their own. The handlers share one SettingsLabels through a shared_ptr,
 * which must be filled before the first refresh(). Rebinding a control takes the same route
 * through beginCapture() and, when a question is pending, the swap dialog.
 */
#include "content/screens/SettingsScreen.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "content/replay/GhostRun.h"
#include "content/screens/MenuScreens.h"
#include "content/screens/Screens.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/SettingsPanel.h"
#include "ui/StartOver.h"

namespace loghaul::content {

using platform::GameObject;
using platform::InputSource;

namespace {

constexpr int kLayer = 55;  // over every screen it is opened from

// Rounds instead of cutting off: 0.456 reads 46 %, and a volume left just under 0.7 by repeated
// float steps still reads 70 %, not 69 %.
std::string percent(float v) {
    return std::to_string(static_cast<int>(std::lround(v * 100))) + " %";
}

// Shortens a source to fit a narrow bind button: a leading minus goes, then everything up to the
// first dot. A text such as "-Pad.LeftX" would become "LeftX"; one without a dot is kept whole.
// The minus can go because the column already shows the direction.
std::string sourceText(const InputSource& s) {
    std::string t = s.toString();
    if (!t.empty() && t[0] == '-') t.erase(0, 1);
    const auto dot = t.find('.');
    return dot == std::string::npos ? t : t.substr(dot + 1);
}

// Ties one bind button's caption to a source: `slot` is the index in the list that sourcesOf()
// returns for this binding and device, not the column the button stands in.
struct BindSlot {
    std::string binding;
    bool gamepad = false;
    int slot = 0;
    platform::Text* caption = nullptr;
};

// The labels the panel refreshes after every change.
struct SettingsLabels {
    platform::Text* music = nullptr;
    platform::Text* sound = nullptr;
    platform::Text* scale = nullptr;
    platform::Text* fullscreen = nullptr;
    platform::Text* vsync = nullptr;
    platform::Text* frameCap = nullptr;
    platform::Text* cameraSpeed = nullptr;
    platform::Text* cameraInvert = nullptr;
    platform::Text* ghost = nullptr;
    platform::Text* prompt = nullptr;
    // Belongs to the pause screen, not to this one, and may be null.
    platform::Text* controlsHelp = nullptr;
    platform::GameObject* swapDialog = nullptr;
    platform::Text* swapText = nullptr;
    std::vector<BindSlot> slots;
};

// Redraws everything rather than tracking what changed, so one function serves every setting.
// Apart from controlsHelp the pointers are used unchecked, so they must all be set before the
// first call.
void refresh(const SettingsPanel& p, const SettingsLabels& l) {
    l.music->text = percent(p.musicVolume());
    l.sound->text = percent(p.soundVolume());
    char scale[16];
    std::snprintf(scale, sizeof scale, "%.1fx", p.interfaceScale());
    l.scale->text = scale;
    l.fullscreen->text = std::string("FULLSCREEN: ") + (p.display().fullscreen ? "ON" : "OFF");
    // Shows what was granted, not what was asked for, and explains a difference. Asked on but
    // refused reads "VSYNC: OFF (not available)"; asked off but forced reads "VSYNC: ON (driver's
    // choice)".
    const bool granted = p.vsyncGranted();
    l.vsync->text = std::string("VSYNC: ") + (granted ? "ON" : "OFF");
    if (granted != p.display().vsync) l.vsync->text += granted ? " (driver's choice)" : " (not available)";
    l.frameCap->text = "FRAME CAP: " + (p.display().frameCap > 0 ? std::to_string(p.display().frameCap)
                                                                 : std::string("NONE"));
    std::snprintf(scale, sizeof scale, "%.1fx", p.cameraSensitivity());
    l.cameraSpeed->text = scale;
    l.cameraInvert->text = std::string("INVERT CAMERA: ") + (p.cameraInverted() ? "ON" : "OFF");
    // The stored flag means "off", so any value other than 1 leaves the ghost on.
    const bool ghostOff = platform::Settings::shared().getInt(GhostRun::kOffSetting) == 1;
    l.ghost->text = std::string("GHOST OF YOUR BEST RUN: ") + (ghostOff ? "OFF" : "ON");
    l.prompt->text = p.capturing() ? "Press a key or a pad control (Esc cancels)" : "";
    for (const BindSlot& b : l.slots) {
        const auto sources = p.sourcesOf(b.binding, b.gamepad);
        // The buttons are fixed when the screen is built, while the source list can be shorter:
        // with one source left, slot 1 shows "-".
        b.caption->text = b.slot < static_cast<int>(sources.size()) ? sourceText(sources[b.slot]) : "-";
    }
    // The dialog follows the panel's pending question; its YES and NO buttons never hide it
    // themselves.
    l.swapDialog->setActive(p.swapQuestion().has_value());
    l.swapText->text = p.swapText();
    if (l.controlsHelp) l.controlsHelp->text = SettingsPanel::controlsText(p.bindings());
}

platform::Text* captionOf(platform::Button& b) {
    return b.gameObject().getComponentInChildren<platform::Text>(true);
}

// Lays out one row from the box's top left corner: title from 16 to 186, minus from 190 to 246,
// value from 252 to 352, plus from 358 to 414. `value` is a reference to the caller's pointer, so
// the new text lands straight in SettingsLabels; it stays empty until refresh() fills it.
void stepper(ScreenKit& k, GameObject& box, const std::string& name, const std::string& title, float y,
             platform::Text*& value, std::function<void()> down, std::function<void()> up) {
    k.label(box, name + "Title", title, {0, 1}, {16, y}, {170, 50}, look::kBody).horizontal =
        platform::TextHAlign::Left;
    k.button(box, name + "Down", "-", {0, 1}, {190, y}, {56, 50}, std::move(down));
    value = &k.label(box, name + "Text", "", {0, 1}, {252, y}, {100, 50}, look::kBody);
    k.button(box, name + "Up", "+", {0, 1}, {358, y}, {56, 50}, std::move(up));
}

}  // namespace

// Gives each bind button a name that can be worked out from its parts: "Gas", keyboard, slot 0
// becomes "BindKey_Gas_0".
std::string bindButtonName(const std::string& binding, bool gamepad, int slot) {
    return std::string(gamepad ? "BindPad_" : "BindKey_") + binding + "_" + std::to_string(slot);
}

void buildSettingsScreen(Screens& s) {
    ScreenKit& k = s.kit;
    GameObject& root = k.screen(settings_names::Screen, kLayer);
    k.shade(root, {0.03f, 0.04f, 0.05f, 0.94f});
    // The panel goes on the controllers object because the root is switched off at the end of this
    // function; the root is the fallback when there is no such object.
    GameObject* controllers = k.scene().find(screen_names::Controllers);
    SettingsPanel& panel = (controllers ? *controllers : root).addComponent<SettingsPanel>();
    panel.overlay = &root;
    platform::Ref<SettingsPanel> p = &panel;
    // Shared, because the click and change handlers below go on using the labels after this
    // function returns.
    auto labels = std::make_shared<SettingsLabels>();

    // The panel keeps the reference shape, centred: a taller window leaves room above and below.
    GameObject& frame = k.scene().create("SettingsFrame", &root.transform());
    frame.addComponent<platform::RectTransform>().place({0.5f, 0.5f}, {0, 0}, ScreenKit::kFullRoom);

    k.label(frame, "Title", "SETTINGS", {0.5f, 1}, {0, -16}, {700, 60}, look::kHeading).bold = true;

    // Left: sound, display, interface size.
    GameObject& opts =
        k.panel(frame, "OptionsBox", {0, 1}, {30, -90}, {440, 480}, look::kDialog).gameObject();
    // Four steppers, five toggles and the reset, packed to fit the box at 1280 x 720 (and 800 x 600).
    stepper(
        k, opts, "MusicVolume", "MUSIC", -10, labels->music,
        [p] { p->setMusicVolume(p->musicVolume() - SettingsPanel::kVolumeStep); },
        [p] { p->setMusicVolume(p->musicVolume() + SettingsPanel::kVolumeStep); });
    // The handlers ask for one step more or less without checking the range, which is left to the
    // setter.
    stepper(
        k, opts, "SoundVolume", "SOUND", -66, labels->sound,
        [p] { p->setSoundVolume(p->soundVolume() - SettingsPanel::kVolumeStep); },
        [p] { p->setSoundVolume(p->soundVolume() + SettingsPanel::kVolumeStep); });
    stepper(
        k, opts, "InterfaceScale", "INTERFACE SIZE", -122, labels->scale,
        [p] { p->setInterfaceScale(p->interfaceScale() - SettingsPanel::kScaleStep); },
        [p] { p->setInterfaceScale(p->interfaceScale() + SettingsPanel::kScaleStep); });
    stepper(
        k, opts, "CameraSpeed", "CAMERA SPEED", -178, labels->cameraSpeed,
        [p] { p->setCameraSensitivity(p->cameraSensitivity() - SettingsPanel::kCameraSensitivityStep); },
        [p] { p->setCameraSensitivity(p->cameraSensitivity() + SettingsPanel::kCameraSensitivityStep); });
    // The steppers end 178 + 50 = 228 units down. Six rows 40 high follow every 41 units from 234,
    // so the last ends at 439 + 40 = 479 in a box of 480: another row needs a new layout.
    labels->fullscreen = captionOf(k.button(opts, "ToggleFullscreen", "", {0, 1}, {16, -234}, {408, 40},
                                            [p] { p->setFullscreen(!p->display().fullscreen); }));
    // Flips the requested value, not the granted one, so after a refused request the next press
    // asks for off.
    labels->vsync = captionOf(k.button(opts, "ToggleVsync", "", {0, 1}, {16, -275}, {408, 40},
                                       [p] { p->setVsync(!p->display().vsync); }));
    labels->frameCap = captionOf(
        k.button(opts, "NextFrameCap", "", {0, 1}, {16, -316}, {408, 40}, [p] { p->nextFrameCap(); }));
    labels->cameraInvert = captionOf(k.button(opts, "ToggleCameraInvert", "", {0, 1}, {16, -357}, {408, 40},
                                              [p] { p->setCameraInverted(!p->cameraInverted()); }));
    // This option is written straight to the settings store instead of through the panel, so
    // nothing raises onChanged and the handler has to refresh the labels itself.
    labels->ghost = captionOf(k.button(opts, "ToggleGhost", "", {0, 1}, {16, -398}, {408, 40}, [p, labels] {
        platform::Settings& st = platform::Settings::shared();
        st.setInt(GhostRun::kOffSetting, st.getInt(GhostRun::kOffSetting) == 1 ? 0 : 1);
        if (p) refresh(*p, *labels);
    }));
    k.button(
        opts, "ResetSettings", "RESET TO DEFAULTS", {0, 1}, {16, -439}, {408, 40},
        [p] { p->resetToDefaults(); }, look::kBad);

    // Right: one row per action, every key and pad control it has. Keys for the axis's other
    // direction (steering left, the grapple closing) have columns of their own.
    GameObject& binds =
        k.panel(frame, "BindingsBox", {1, 1}, {-30, -90}, {760, 480}, look::kDialog).gameObject();
    // Key columns start at 200, 278, 356 and 434 and the last ends at 508; pad columns start at
    // 520 and 636 and end at 748, inside the 760 wide box.
    constexpr float kKeyX = 200, kKeyW = 74, kKeyStep = 78, kPadX = 520, kPadW = 112, kPadStep = 116;
    // Rows start 32 units down, so 21 fit: the last ends at 32 + 20 * 20.5 + 19 = 461, and one
    // more would reach 481.5 in a box of 480.
    constexpr float kRowStep = 20.5f, kRowH = 19;
    auto header = [&](const char* name, const char* text, float x, float w) {
        k.label(binds, name, text, {0, 1}, {x, -6}, {w, 22}, look::kSmall, look::kAccent);
    };
    // A heading spans two columns and the gap between them: 2 * 78 - 4 = 152, which is 74 + 4 +
    // 74.
    header("KeysTitle", "KEYS", kKeyX, 2 * kKeyStep - 4);
    header("OppositeTitle", "OPPOSITE", kKeyX + 2 * kKeyStep, 2 * kKeyStep - 4);
    header("PadTitle", "PAD", kPadX, 2 * kPadStep - 4);
    // The rows and slots come from the default bindings, so the layout does not depend on what the
    // player has changed; refresh() then fills in the current sources by slot.
    const platform::InputBindings defaults = SettingsPanel::defaultBindings();
    float y = -32;
    for (const auto& b : defaults.all()) {
        k.label(binds, "Action_" + b.name, SettingsPanel::actionLabel(b.name), {0, 1}, {12, y}, {184, kRowH},
                look::kSmall)
            .horizontal = platform::TextHAlign::Left;
        // Two separate counts: keys and pads number the sources for the panel, forward and back
        // number the columns on screen. The latter are indexed by the gamepad flag, 0 for keys and
        // 1 for pads.
        int keys = 0, pads = 0, forward[2] = {0, 0}, back[2] = {0, 0};
        for (const InputSource& src : b.sources) {
            const bool gamepad = src.kind != InputSource::Kind::Key;
            // Advances even for a source that finds no column below, so the slots after it still
            // match their place in the list.
            const int slot = gamepad ? pads++ : keys++;
            int& column = (src.negative ? back : forward)[gamepad];
            // Two columns each way; a third source would go unlisted.
            if (column >= 2) {
                platform::Log::error("Settings: no room for " + src.toString() + " of " + b.name);
                continue;
            }
            // Take three keys, the second of them negative: they get slots 0, 1 and 2, but stand
            // at x 200, 356 and 278, since the negative one moves to the OPPOSITE columns.
            const float x = gamepad ? kPadX + (src.negative ? 1 : column) * kPadStep
                                    : kKeyX + (column + (src.negative ? 2 : 0)) * kKeyStep;
            ++column;
            // The handler needs its own copy of the name, as the default bindings are gone once
            // the screen is built.
            const std::string binding = b.name;
            platform::Button& btn =
                k.button(binds, bindButtonName(binding, gamepad, slot), "", {0, 1}, {x, y},
                         {gamepad ? kPadW : kKeyW, kRowH},
                         [p, binding, gamepad, slot] { p->beginCapture(binding, gamepad, slot); });
            labels->slots.push_back({binding, gamepad, slot, captionOf(btn)});
        }
        y -= kRowStep;
    }

    labels->prompt =
        &k.label(frame, "CapturePrompt", "", {0.5f, 0}, {0, 100}, {900, 40}, look::kBody, look::kAccent);
    k.button(
         frame, "CloseSettings", "BACK", {1, 0}, {-30, 20}, {300, 70}, [p] { p->close(); }, look::kAccent,
         look::kInk)
        .backButton = true;

    // Bottom-left: start over, behind a second press; only from the start menu, not mid-level.
    GameObject& startOverGroup =
        k.panel(frame, "StartOverGroup", {0, 0}, {30, 20}, {450, 70}, {0, 0, 0, 0}).gameObject();
    // The group serves as a container with a fully transparent image, which would otherwise still
    // catch pointers over its 450 x 70 area.
    startOverGroup.getComponent<platform::Image>()->raycastTarget = false;
    // These three start without handlers, because theirs go through askStage, which needs all
    // three buttons to exist.
    platform::Ref<GameObject> ask =
        k.button(startOverGroup, "StartOver", "START OVER", {0, 0}, {0, 0}, {300, 70}, {}, look::kBad)
            .gameObject();
    platform::Ref<GameObject> confirm = k.button(startOverGroup, "ConfirmStartOver", "SURE? ERASE ALL",
                                                 {0, 0}, {0, 0}, {300, 70}, {}, look::kBad)
                                            .gameObject();
    platform::Ref<GameObject> cancel =
        k.button(startOverGroup, "CancelStartOver", "CANCEL", {0, 0}, {310, 0}, {140, 70}, {}).gameObject();
    // START OVER and its confirmation share one spot, so exactly one of them is active at a time;
    // CANCEL fills the remaining 140 units beside the confirmation.
    auto askStage = [ask, confirm, cancel](bool asking) {
        ask->setActive(asking);
        confirm->setActive(!asking);
        cancel->setActive(!asking);
    };
    askStage(true);
    ask->getComponent<platform::Button>()->onClick.add([askStage] { askStage(false); });
    cancel->getComponent<platform::Button>()->onClick.add([askStage] { askStage(true); });
    // The order matters: load() has to read the store after startOver() has changed it, or the
    // panel would keep showing the old options.
    confirm->getComponent<platform::Button>()->onClick.add([p, askStage] {
        startOver();
        // The options were stored settings too: the panel takes their first values again.
        p->load();
        askStage(true);
        p->close();
    });

    // Asked when a captured control is bound elsewhere; over everything else on the panel.
    GameObject& swap = k.scene().create("SwapConfirm", &root.transform());
    swap.addComponent<platform::RectTransform>().stretch();
    // Covers the whole window and catches pointers, so the settings underneath cannot be pressed
    // while the question is open.
    k.shade(swap, {0, 0, 0, 0.6f});
    GameObject& swapBox =
        k.panel(swap, "SwapBox", {0.5f, 0.5f}, {0, 0}, {640, 220}, look::kDialog).gameObject();
    labels->swapDialog = &swap;
    labels->swapText = &k.label(swapBox, "SwapText", "", {0.5f, 1}, {0, -20}, {600, 70}, look::kBody);
    k.button(
        swapBox, "ConfirmSwap", "YES, SWAP", {0, 0}, {40, 30}, {260, 70}, [p] { p->confirmSwap(); },
        look::kAccent, look::kInk);
    k.button(swapBox, "DeclineSwap", "NO", {1, 0}, {-40, 30}, {260, 70}, [p] { p->declineSwap(); });

    // Entry points: the start menu and the pause screen.
    platform::Ref<GameObject> startOverRef = startOverGroup;
    // Makes a click handler for one entry point. Resetting the stage before opening drops a
    // confirmation left half way on an earlier visit, so the erase button is never the first thing
    // shown.
    auto openFrom = [p, startOverRef, askStage](bool canStartOver) {
        return [p, startOverRef, askStage, canStartOver] {
            startOverRef->setActive(canStartOver);
            askStage(true);
            p->open();
        };
    };
    if (s.startMenu)
        k.button(*s.startMenu, "OpenSettings", "SETTINGS", {0.5f, 0.5f}, {0, -190}, {360, 80},
                 openFrom(true));
    // Uses the same object name as the start menu's button, so a lookup by "OpenSettings" has two
    // candidates.
    if (s.pause)
        k.button(*s.pause, "OpenSettings", "SETTINGS", {1, 1}, {-24, -24}, {240, 70}, openFrom(false));
    // Copied once, so the help text must exist by now; one assigned to Screens later would not be
    // updated.
    labels->controlsHelp = s.controlsHelp;

    panel.onChanged.add([p, labels] { refresh(*p, *labels); });
    // The first refresh fills the captions created empty above and hides the swap dialog, which is
    // active until then.
    refresh(panel, *labels);

    root.setActive(false);
    s.settings = &panel;
    s.settingsScreen = &root;
}

}  // namespace loghaul::content
