#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/InputBindings.h"

namespace platform {
class Settings;
}

namespace loghaul {

// The display choices the app applies to its window and frame loop.
struct DisplayChoices {
    bool fullscreen = false;
    bool vsync = true;
    int frameCap = 60;  // frames per second; 0: no cap
    bool operator==(const DisplayChoices&) const = default;
};

// The player's options: volumes, display, interface scale and the key and gamepad bindings, kept
// in the stored settings under "settings." keys. It adds no game state: opening it shows its
// overlay over whatever screen is up, closing hides it again.
class SettingsPanel : public platform::Component {
  public:
    static constexpr const char* kMusicKey = "settings.musicVolume";
    static constexpr const char* kSoundKey = "settings.soundVolume";
    static constexpr const char* kFullscreenKey = "settings.fullscreen";
    static constexpr const char* kScaleKey = "settings.interfaceScale";
    static constexpr const char* kFrameCapKey = "settings.frameCap";
    static constexpr const char* kVsyncKey = "settings.vsync";
    static constexpr const char* kBindingsKey = "settings.bindings";
    static constexpr const char* kCameraSensitivityKey = "settings.cameraSensitivity";
    static constexpr const char* kCameraInvertKey = "settings.cameraInvert";

    // Below 0.8 the smallest texts get hard to read; above 1.5 little of the map is left.
    static constexpr float kMinScale = 0.8f;
    static constexpr float kMaxScale = 1.5f;
    static constexpr float kScaleStep = 0.1f;
    static constexpr float kVolumeStep = 0.1f;
    // Every interface scale the panel steps through, smallest first.
    static std::vector<float> interfaceScales();
    static constexpr float kMinCameraSensitivity = 0.2f;
    static constexpr float kMaxCameraSensitivity = 3.0f;
    static constexpr float kCameraSensitivityStep = 0.1f;
    // The frame caps the panel steps through (0: uncapped).
    static const std::vector<int>& frameCaps();

    // The bindings a new player starts with; a standard controller's names (SDL's mapping).
    static platform::InputBindings defaultBindings();
    // The stored display choices (defaults for missing or unreadable keys).
    static DisplayChoices loadDisplay(const platform::Settings& store);
    // A compact list of the controls, one binding a line: "Steer: D / A  |  Pad LeftX".
    static std::string controlsText(const platform::InputBindings& bindings);

    // The controls of one device bound to an action, as the controls list names them: "W / Up".
    static std::string boundName(const platform::InputBindings& bindings, const std::string& binding,
                                 bool gamepad);
    // What an action is called on screen ("Gear up" for "GearUp"); unknown names as they stand.
    static std::string actionLabel(const std::string& binding);

    // The app's hook that applies display choices (fullscreen, vsync, frame cap) to its window.
    static std::function<void(const DisplayChoices&)>& displayHook();
    // The app's hook that says whether the driver syncs to the display now (empty: as chosen).
    static std::function<bool()>& vsyncHook();

    // The store used; null: platform::Settings::shared().
    platform::Settings* store = nullptr;
    // The overlay shown while the panel is open.
    platform::GameObject* overlay = nullptr;
    // Raised after any value or binding changed (labels refresh from it).
    platform::Event<> onChanged;

    // Reads every stored value and applies it to the audio, the widgets, the input and the app.
    void load();

    void open();
    void close();
    bool isOpen() const;

    float musicVolume() const { return music_; }
    float soundVolume() const { return sound_; }
    float interfaceScale() const { return scale_; }
    const DisplayChoices& display() const { return display_; }
    // Whether frames wait for the display: what the driver granted, which may differ from the choice.
    bool vsyncGranted() const;
    const platform::InputBindings& bindings() const { return bindings_; }
    // How fast a drag or the look stick turns the camera (1: as shipped), and whether it turns the
    // other way.
    float cameraSensitivity() const { return cameraSensitivity_; }
    bool cameraInverted() const { return cameraInvert_; }

    void setMusicVolume(float v);
    void setSoundVolume(float v);
    void setInterfaceScale(float s);
    void setFullscreen(bool on);
    void setVsync(bool on);
    void setFrameCap(int fps);
    // The next cap of frameCaps() (wrapping).
    void nextFrameCap();
    void setCameraSensitivity(float s);
    void setCameraInverted(bool on);

    // Waits for the next key (keyboard slot) or pad control (gamepad slot) and makes it the
    // binding's `slot`-th source of that device. Escape cancels a keyboard capture. A control that
    // another slot already holds is not taken at once: the panel asks whether to swap the two.
    void beginCapture(const std::string& binding, bool gamepad, int slot = 0);
    void cancelCapture() { capture_.reset(); }
    bool capturing() const { return capture_.has_value(); }

    // A captured control that another slot holds, waiting for a yes or no.
    struct SwapQuestion {
        std::string binding;  // the slot being set
        bool gamepad = false;
        int slot = 0;
        platform::InputSource source;  // what was pressed
        std::string holder;            // the slot that has it now
        int holderSlot = 0;
    };
    const std::optional<SwapQuestion>& swapQuestion() const { return swap_; }
    // "D is bound to Steer. Swap?"
    std::string swapText() const;
    // Yes: each slot takes the other's control. No: both keep theirs.
    void confirmSwap();
    void declineSwap();
    // Replaces the slot-th source of that device in `binding` (or adds one); false when unknown.
    bool rebind(const std::string& binding, bool gamepad, int slot, const platform::InputSource& to);
    // The bindings, volumes, scale and display back to their first values.
    void resetToDefaults();

    // The sources of a binding on one device, in order.
    std::vector<platform::InputSource> sourcesOf(const std::string& binding, bool gamepad) const;

    void onAwake() override;
    void onFrame() override;

  private:
    struct Capture {
        std::string binding;
        bool gamepad = false;
        int slot = 0;
        int64_t frame = 0;  // the frame it began in
    };
    platform::Settings& settings() const;
    void readCapture();
    void applyAudio();
    void applyScale();
    void applyBindings();
    void applyDisplay();
    void changed();

    float music_ = 1, sound_ = 1, scale_ = 1;
    float cameraSensitivity_ = 1;
    bool cameraInvert_ = false;
    DisplayChoices display_;
    platform::InputBindings bindings_ = defaultBindings();
    std::optional<Capture> capture_;
    std::optional<SwapQuestion> swap_;
};

}  // namespace loghaul
