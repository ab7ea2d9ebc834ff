#include "content/screens/SettingsScreen.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "content/screens/MenuScreens.h"
#include "content/screens/Screens.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Image.h"
#include "ui/SettingsPanel.h"
#include "ui/StartOver.h"

namespace loghaul::content {

using platform::GameObject;
using platform::InputSource;

namespace {

constexpr int kLayer = 55;  // over every screen it is opened from

std::string percent(float v) {
    return std::to_string(static_cast<int>(std::lround(v * 100))) + " %";
}

std::string sourceText(const InputSource& s) {
    std::string t = s.toString();
    if (!t.empty() && t[0] == '-') t.erase(0, 1);
    const auto dot = t.find('.');
    return dot == std::string::npos ? t : t.substr(dot + 1);
}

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
    platform::Text* prompt = nullptr;
    platform::Text* controlsHelp = nullptr;
    std::vector<BindSlot> slots;
};

void refresh(const SettingsPanel& p, const SettingsLabels& l) {
    l.music->text = percent(p.musicVolume());
    l.sound->text = percent(p.soundVolume());
    char scale[16];
    std::snprintf(scale, sizeof scale, "%.1fx", p.interfaceScale());
    l.scale->text = scale;
    l.fullscreen->text = std::string("FULLSCREEN: ") + (p.display().fullscreen ? "ON" : "OFF");
    l.vsync->text = std::string("VSYNC: ") + (p.display().vsync ? "ON" : "OFF");
    l.frameCap->text = "FRAME CAP: " + (p.display().frameCap > 0 ? std::to_string(p.display().frameCap)
                                                                 : std::string("NONE"));
    std::snprintf(scale, sizeof scale, "%.1fx", p.cameraSensitivity());
    l.cameraSpeed->text = scale;
    l.cameraInvert->text = std::string("INVERT CAMERA: ") + (p.cameraInverted() ? "ON" : "OFF");
    l.prompt->text = p.capturing() ? "Press a key or a pad control (Esc cancels)" : "";
    for (const BindSlot& b : l.slots) {
        const auto sources = p.sourcesOf(b.binding, b.gamepad);
        b.caption->text = b.slot < static_cast<int>(sources.size()) ? sourceText(sources[b.slot]) : "-";
    }
    if (l.controlsHelp) l.controlsHelp->text = SettingsPanel::controlsText(p.bindings());
}

// The first slot with that direction, or -1.
int slotOf(const std::vector<InputSource>& sources, bool negative) {
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].negative == negative) return static_cast<int>(i);
    return -1;
}

platform::Text* captionOf(platform::Button& b) {
    return b.gameObject().getComponentInChildren<platform::Text>(true);
}

void stepper(ScreenKit& k, GameObject& box, const std::string& name, const std::string& title, float y,
             platform::Text*& value, std::function<void()> down, std::function<void()> up) {
    k.label(box, name + "Title", title, {0, 1}, {20, y}, {220, 50}, look::kBody).horizontal =
        platform::TextHAlign::Left;
    k.button(box, name + "Down", "-", {0, 1}, {250, y}, {60, 50}, std::move(down));
    value = &k.label(box, name + "Text", "", {0, 1}, {320, y}, {110, 50}, look::kBody);
    k.button(box, name + "Up", "+", {0, 1}, {440, y}, {60, 50}, std::move(up));
}

}  // namespace

std::string bindButtonName(const std::string& binding, bool gamepad, int slot) {
    return std::string(gamepad ? "BindPad_" : "BindKey_") + binding + "_" + std::to_string(slot);
}

void buildSettingsScreen(Screens& s) {
    ScreenKit& k = s.kit;
    GameObject& root = k.screen(settings_names::Screen, kLayer);
    k.shade(root, {0.03f, 0.04f, 0.05f, 0.94f});
    GameObject* controllers = k.scene().find(screen_names::Controllers);
    SettingsPanel& panel = (controllers ? *controllers : root).addComponent<SettingsPanel>();
    panel.overlay = &root;
    platform::Ref<SettingsPanel> p = &panel;
    auto labels = std::make_shared<SettingsLabels>();

    k.label(root, "Title", "SETTINGS", {0.5f, 1}, {0, -20}, {700, 70}, look::kHeading).bold = true;

    // Left: sound, display, interface size.
    GameObject& opts =
        k.panel(root, "OptionsBox", {0, 1}, {30, -100}, {520, 528}, look::kDialog).gameObject();
    stepper(
        k, opts, "MusicVolume", "MUSIC", -12, labels->music,
        [p] { p->setMusicVolume(p->musicVolume() - SettingsPanel::kVolumeStep); },
        [p] { p->setMusicVolume(p->musicVolume() + SettingsPanel::kVolumeStep); });
    stepper(
        k, opts, "SoundVolume", "SOUND", -69, labels->sound,
        [p] { p->setSoundVolume(p->soundVolume() - SettingsPanel::kVolumeStep); },
        [p] { p->setSoundVolume(p->soundVolume() + SettingsPanel::kVolumeStep); });
    stepper(
        k, opts, "InterfaceScale", "INTERFACE SIZE", -126, labels->scale,
        [p] { p->setInterfaceScale(p->interfaceScale() - SettingsPanel::kScaleStep); },
        [p] { p->setInterfaceScale(p->interfaceScale() + SettingsPanel::kScaleStep); });
    labels->fullscreen = captionOf(k.button(opts, "ToggleFullscreen", "", {0, 1}, {20, -183}, {480, 50},
                                            [p] { p->setFullscreen(!p->display().fullscreen); }));
    labels->vsync = captionOf(k.button(opts, "ToggleVsync", "", {0, 1}, {20, -240}, {480, 50},
                                       [p] { p->setVsync(!p->display().vsync); }));
    labels->frameCap = captionOf(
        k.button(opts, "NextFrameCap", "", {0, 1}, {20, -297}, {480, 50}, [p] { p->nextFrameCap(); }));
    stepper(
        k, opts, "CameraSpeed", "CAMERA SPEED", -354, labels->cameraSpeed,
        [p] { p->setCameraSensitivity(p->cameraSensitivity() - SettingsPanel::kCameraSensitivityStep); },
        [p] { p->setCameraSensitivity(p->cameraSensitivity() + SettingsPanel::kCameraSensitivityStep); });
    labels->cameraInvert = captionOf(k.button(opts, "ToggleCameraInvert", "", {0, 1}, {20, -411}, {480, 50},
                                              [p] { p->setCameraInverted(!p->cameraInverted()); }));
    k.button(
        opts, "ResetSettings", "RESET TO DEFAULTS", {0, 1}, {20, -468}, {480, 50},
        [p] { p->resetToDefaults(); }, look::kBad);

    // Right: one row per action, its keyboard keys (forward and back) and its gamepad control.
    GameObject& binds =
        k.panel(root, "BindingsBox", {1, 1}, {-30, -100}, {660, 528}, look::kDialog).gameObject();
    k.label(binds, "KeysTitle", "KEYS", {0, 1}, {330, -4}, {190, 28}, look::kSmall, look::kAccent);
    k.label(binds, "PadTitle", "PAD", {0, 1}, {530, -4}, {120, 28}, look::kSmall, look::kAccent);
    const platform::InputBindings defaults = SettingsPanel::defaultBindings();
    float y = -32;
    for (const auto& b : defaults.all()) {
        k.label(binds, "Action_" + b.name, SettingsPanel::actionLabel(b.name), {0, 1}, {12, y}, {310, 23},
                look::kSmall)
            .horizontal = platform::TextHAlign::Left;
        std::vector<InputSource> keys, pads;
        for (const InputSource& src : b.sources)
            ((src.kind == InputSource::Kind::Key) ? keys : pads).push_back(src);
        auto add = [&](bool gamepad, int slot, float x, float w) {
            if (slot < 0) return;
            const std::string binding = b.name;
            platform::Button& btn =
                k.button(binds, bindButtonName(binding, gamepad, slot), "", {0, 1}, {x, y}, {w, 22},
                         [p, binding, gamepad, slot] { p->beginCapture(binding, gamepad, slot); });
            labels->slots.push_back({binding, gamepad, slot, captionOf(btn)});
        };
        add(false, slotOf(keys, false), 330, 92);
        add(false, slotOf(keys, true), 428, 92);
        add(true, pads.empty() ? -1 : 0, 530, 120);
        y -= 23.5f;
    }

    labels->prompt =
        &k.label(root, "CapturePrompt", "", {0.5f, 0}, {0, 100}, {900, 40}, look::kBody, look::kAccent);
    k.button(
        root, "CloseSettings", "BACK", {0.5f, 0}, {0, 20}, {300, 70}, [p] { p->close(); }, look::kAccent,
        look::kInk);

    // Bottom-left: start over, behind a second press; only from the start menu, not mid-level.
    GameObject& startOverGroup =
        k.panel(root, "StartOverGroup", {0, 0}, {30, 20}, {450, 70}, {0, 0, 0, 0}).gameObject();
    startOverGroup.getComponent<platform::Image>()->raycastTarget = false;
    platform::Ref<GameObject> ask =
        k.button(startOverGroup, "StartOver", "START OVER", {0, 0}, {0, 0}, {300, 70}, {}, look::kBad)
            .gameObject();
    platform::Ref<GameObject> confirm = k.button(startOverGroup, "ConfirmStartOver", "SURE? ERASE ALL",
                                                 {0, 0}, {0, 0}, {300, 70}, {}, look::kBad)
                                            .gameObject();
    platform::Ref<GameObject> cancel =
        k.button(startOverGroup, "CancelStartOver", "CANCEL", {0, 0}, {310, 0}, {140, 70}, {}).gameObject();
    auto askStage = [ask, confirm, cancel](bool asking) {
        ask->setActive(asking);
        confirm->setActive(!asking);
        cancel->setActive(!asking);
    };
    askStage(true);
    ask->getComponent<platform::Button>()->onClick.add([askStage] { askStage(false); });
    cancel->getComponent<platform::Button>()->onClick.add([askStage] { askStage(true); });
    confirm->getComponent<platform::Button>()->onClick.add([p, askStage] {
        startOver();
        // The options were stored settings too: the panel takes their first values again.
        p->load();
        askStage(true);
        p->close();
    });

    // Entry points: the start menu and the pause screen.
    platform::Ref<GameObject> startOverRef = startOverGroup;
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
    if (s.pause)
        k.button(*s.pause, "OpenSettings", "SETTINGS", {1, 1}, {-24, -24}, {240, 70}, openFrom(false));
    labels->controlsHelp = s.controlsHelp;

    panel.onChanged.add([p, labels] { refresh(*p, *labels); });
    refresh(panel, *labels);

    root.setActive(false);
    s.settings = &panel;
    s.settingsScreen = &root;
}

}  // namespace loghaul::content
