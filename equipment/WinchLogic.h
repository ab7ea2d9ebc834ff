#pragma once

#include <array>
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/math/Ray.h"
#include "platform/physics/RaycastHit.h"

namespace platform {
class AudioSource;
class Button;
class EventTrigger;
class LineRenderer;
class Rigidbody;
class Text;
class VehicleController;
}  // namespace platform

namespace loghaul {

// The player's hand on the winch that no button click carries: the drag button taken or let go,
// and a touch that aims at an anchor (its ray through the camera, once it has passed the checks).
struct WinchInput {
    enum class Kind : std::uint8_t { PullOff = 0, PullOn = 1, Aim = 2 };
    Kind kind = Kind::PullOff;
    platform::Ray aim;  // Aim only
};

// The winch that pulls a stuck car toward an anchor. Idle -> armed (CanAttach(true)) -> attached
// (a touch on a target) -> pulling (the drag button held); it lets go by itself closer than 3 m
// or farther than 50 m from the anchor.
class WinchLogic : public platform::Component {
  public:
    static constexpr float kMinDistance = 3;   // m
    static constexpr float kMaxDistance = 50;  // m: also the reach of a touch
    static constexpr float kPullSpeed = 0.8f;  // m/s
    static constexpr float kGroundProbe = 3;   // m below an anchor
    static constexpr float kGroundCorrection = 2.5f;
    static constexpr float kRopeWidth = 0.1f;
    static constexpr const char* kRopeTreeTag = "RopeTree";

    // Set on the first frame to the car body's mass x 12 (the pull does not read it).
    float dragForce = 0;
    // The hold-to-pull button; it must carry an EventTrigger.
    platform::Ref<platform::Button> dragButton;
    // Its click listeners run whenever the winch lets go by itself.
    platform::Ref<platform::Button> stopButton;
    unsigned inputMask = 0;   // layers a touch can anchor to
    unsigned groundMask = 0;  // layers that count as ground below an anchor
    // The rope's start on the car.
    platform::Ref<platform::GameObject> _playerWinchPoint;
    // The rope is redrawn each frame only while set; the level start sets it.
    bool isEnable = false;
    // Shows the last touch hit (a diagnostic); may be left unset.
    platform::Ref<platform::Text> debugText;
    // Lift of the anchor above a "RopeTree" object's origin.
    glm::vec3 deltaY{0, 1, 0};
    // The winch motor, looping while it pulls; may be left unset.
    platform::Ref<platform::AudioSource> winchSound;

    // The winch of the scene (searched for in `scene` on first use).
    static WinchLogic* instance(const platform::Scene& scene);
    bool Attached() const { return _attached; }
    bool canAttach() const { return _canAttach; }
    bool dragging() const { return _updateDrag; }
    // The anchor point (valid while attached).
    const glm::vec3& anchor() const { return _hit.point; }
    platform::Rigidbody* playerBody() const { return _playerBody.get(); }

    // Each input the player gives, as the winch takes it (a run's recording listens).
    platform::Event<const WinchInput&> inputGiven;
    // While set the winch ignores the pointer and the touches: a playback gives it the recorded
    // inputs through take().
    bool inputFromRecording = false;
    // Takes an input as if the player gave it now.
    void take(const WinchInput& input);

    void CanAttach(bool attach);
    void StopDragging();
    // Lets go and runs the stop button's click listeners.
    void InvokeStopButton();

    void onStart() override;
    void onFrame() override;
    void onFixedStep() override;

  private:
    void DrawWinch();
    void AttachWinch();
    void DragButtonLogic();
    void aim();
    void fromPlayer(const WinchInput& input);
    void aimAlong(const platform::Ray& ray);
    void updateSound();
    glm::vec3 winchPoint() const;

    static platform::Ref<WinchLogic> _instance;
    platform::RaycastHit _hit;
    platform::Ray _ray;
    platform::Ref<platform::LineRenderer> _lineRenderer;
    std::array<glm::vec3, 2> _positions{};
    bool _attached = false;
    bool _updateDrag = false;
    bool _canAttach = false;
    platform::Ref<platform::Rigidbody> _playerBody;
    platform::Ref<platform::EventTrigger> _eventTrigger;
    platform::Ref<platform::VehicleController> _carController;
    platform::Ref<platform::GameObject> _hitObject;
    bool warnedCamera_ = false;
};

}  // namespace loghaul
