#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Camera;
class Light;
}  // namespace platform

namespace loghaul {

// Day and night. Day: the sun at full strength, the sky behind the scene, the night lamps hidden.
// Night: a dim sun, the camera's plain background colour, the lamps shown. A career level follows
// its night flag; freeride starts at day and fades to night and back every changeTimeout seconds.
// It watches the game state every frame; nobody calls it.
class DayTimeMaster : public platform::Component {
  public:
    // Set only by singleton().
    static DayTimeMaster* instance;
    static DayTimeMaster& current() {
        return platform::requiredInstance(instance, "DayTimeMaster in the scene");
    }

    // Configuration.
    platform::Ref<platform::Light> directLight;  // the sun
    platform::Ref<platform::Camera> cam;         // the game camera
    bool autoChange = false;
    float changeTimeout = 900;
    platform::Ref<platform::GameObject> nightLights;

    // State.
    double _timer = 0;  // double: a float countdown of 0.02 s frames from 900 s ends 0.24 s early
    bool nightNow = false;

    void NightOn(bool smooth);
    void NightOff(bool smooth);
    platform::Routine SmoothLightOff();  // dusk, 12 s
    platform::Routine SmoothLightOn();   // dawn, 12 s

    bool fading() const { return fade_ != 0; }

    // Keeps the first DayTimeMaster as instance; a later one destroys its own object.
    void singleton();

    void onFrame() override;
    void onDisable() override;  // its routines stop with it
    void onDestroy() override;

  private:
    void showNight(bool night);  // background and lamps
    void startFade(platform::Routine fade);
    void stopFade();
    platform::RoutineId fade_ = 0;
};

}  // namespace loghaul
