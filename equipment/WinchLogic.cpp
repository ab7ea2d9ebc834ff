/*
 * Ropes the player's car to a touched anchor and drags the car toward it. Touches and the drag
 * button become WinchInput values; fromPlayer announces each to its listeners and passes it to
 * take, which a playback calls directly. The armed flag gates touches, an attach clears it, and
 * pulling needs the attached and drag flags together. The frame callback aims, draws the rope and
 * runs the motor sound, while the fixed step moves the body and lets go when the distance is out
 * of range.
 */
#include "equipment/WinchLogic.h"

#include <cstdio>
#include <string>

#include <glm/geometric.hpp>

#include "gameplay/GameMaster.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/LineRenderer.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul {

namespace {

std::string text(const glm::vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

}  // namespace

platform::Ref<WinchLogic> WinchLogic::_instance;

// The search repeats while the reference is empty; once it is filled, the scene argument is no
// longer looked at.
WinchLogic* WinchLogic::instance(const platform::Scene& scene) {
    if (!_instance) _instance = scene.findComponent<WinchLogic>();
    return _instance.get();
}

void WinchLogic::CanAttach(bool attach) {
    _canAttach = attach;
}

// Lets go quietly: unlike InvokeStopButton, it runs no click listeners. The old hit stays stored,
// but the rope and the pull ignore it while not attached.
void WinchLogic::StopDragging() {
    _canAttach = _attached = _updateDrag = false;
}

void WinchLogic::InvokeStopButton() {
    // Cleared before the listeners run, so a listener that asks for the winch's state already sees
    // it released.
    _canAttach = _attached = _updateDrag = false;
    if (stopButton)
        stopButton->onClick.raise();
    else
        platform::Log::warning("WinchLogic on '" + gameObject().name + "': no stop button to run");
}

void WinchLogic::onStart() {
    GameMaster* gm = GameMaster::instance;
    platform::GameObject* car = gm ? gm->playerCarGO.get() : nullptr;
    if (car) {
        _playerBody = car->getComponent<platform::Rigidbody>();
        _carController = car->getComponent<platform::VehicleController>();
    }
    if (!_playerBody)
        platform::Log::error(
            "WinchLogic: the game controller has no current car body; the winch cannot pull");
    _lineRenderer = getComponent<platform::LineRenderer>();
    if (!_lineRenderer)
        platform::Log::error("WinchLogic on '" + gameObject().name + "' has no line renderer for the rope");
    if (!_playerWinchPoint)
        platform::Log::error("WinchLogic on '" + gameObject().name + "' has no winch point");
    _attached = _updateDrag = _canAttach = false;
    _eventTrigger = dragButton ? dragButton->gameObject().getComponent<platform::EventTrigger>() : nullptr;
    if (!_eventTrigger) platform::Log::error("WinchLogic: the drag button has no pointer event trigger");
    dragForce = _playerBody ? _playerBody->mass() * 12 : 0;
    // Both ends start at the winch point, so the rope has no length until something is attached.
    _positions = {winchPoint(), winchPoint()};
    DrawWinch();
    DragButtonLogic();
}

void WinchLogic::DragButtonLogic() {
    if (!_eventTrigger) return;
    // A hold ends when the pointer leaves the button, which a lifting touch also reports.
    platform::Ref<WinchLogic> self(this);
    // The handlers hold a reference and test it, not a bare this, because the trigger sits on the
    // button and may outlive the winch.
    _eventTrigger->add(platform::EventTriggerType::PointerDown, [self](const platform::PointerEventData&) {
        if (self) self->fromPlayer({WinchInput::Kind::PullOn, {}});
    });
    _eventTrigger->add(platform::EventTriggerType::PointerExit, [self](const platform::PointerEventData&) {
        if (self) self->fromPlayer({WinchInput::Kind::PullOff, {}});
    });
}

void WinchLogic::fromPlayer(const WinchInput& input) {
    if (inputFromRecording) return;
    // Listeners hear of the input before it takes effect, so they still see the state it is about
    // to change.
    inputGiven.raise(input);
    take(input);
}

void WinchLogic::take(const WinchInput& input) {
    switch (input.kind) {
        case WinchInput::Kind::PullOn:
            // Set even with nothing attached; the pull then begins at the first fixed step after
            // an attach, if the button is still held.
            _updateDrag = true;
            break;
        case WinchInput::Kind::PullOff:
            _updateDrag = false;
            break;
        case WinchInput::Kind::Aim:
            aimAlong(input.aim);
            break;
    }
}

void WinchLogic::onFrame() {
    // Aiming comes before drawing, so a rope attached in this frame is also drawn in it.
    if (_canAttach && !inputFromRecording) aim();
    DrawWinch();
    updateSound();
}

void WinchLogic::updateSound() {
    platform::AudioSource* s = winchSound.get();
    if (!s) return;
    // A paused game pulls nothing, so the motor rests too.
    const bool pulling = _attached && _updateDrag && engine().time().timeScale > 0;
    if (pulling && !s->isPlaying()) {
        s->loop = true;
        s->play();
    } else if (!pulling && s->isPlaying()) {
        s->stop();
    }
}

void WinchLogic::aim() {
    auto* input = engine().find<platform::Input>();
    auto* physics = engine().find<platform::PhysicsWorld>();
    if (!input || !physics) return;
    platform::Camera* camera = platform::Camera::main(scene());
    if (!camera) {
        if (!warnedCamera_) platform::Log::error("WinchLogic: no main camera to aim through");
        warnedCamera_ = true;
        return;
    }
    const auto* ui = engine().find<platform::UiSystem>();
    for (const platform::Touch& touch : input->touches()) {
        const platform::Ray ray = camera->screenPointToRay(touch.position);
        // A touch that misses or lands on a widget leaves the anchor as it was.
        platform::RaycastHit hit;
        if (!physics->raycast(ray.origin, ray.direction, hit, kMaxDistance, inputMask)) continue;
        if (ui && ui->isPointerOverWidget(touch.fingerId)) continue;
        fromPlayer({WinchInput::Kind::Aim, ray});
    }
}

void WinchLogic::aimAlong(const platform::Ray& ray) {
    auto* physics = engine().find<platform::PhysicsWorld>();
    if (!physics) return;
    platform::RaycastHit hit;
    // The ray is cast again because an input carries only the ray, not the hit. A miss returns
    // before anything is stored, so the earlier anchor stays.
    if (!physics->raycast(ray.origin, ray.direction, hit, kMaxDistance, inputMask)) return;
    _ray = ray;
    _hit = hit;
    // Wherever such an object is touched, the rope goes to one fixed spot: an origin of (10, 2, 5)
    // with the default lift gives (10, 3, 5).
    if (hit.collider->gameObject().compareTag(kRopeTreeTag))
        _hit.point = hit.collider->transform().position() + deltaY;
    if (debugText) debugText->text = "hit" + text(_hit.point) + "\nstart" + text(_ray.origin);
    AttachWinch();
}

void WinchLogic::AttachWinch() {
    _hitObject = _hit.rigidbody ? &_hit.rigidbody->gameObject() : &_hit.collider->gameObject();
    platform::Log::info("The Winch's been attached to " + _hitObject->name);
    platform::RaycastHit ground;
    auto& physics = engine().get<platform::PhysicsWorld>();
    // With no ground within 3 m below, the anchor is lowered: a height of 8 becomes 5.5. The
    // rope's end and the distance checks use the lowered point too.
    if (!physics.raycast(_hit.point, {0, -1, 0}, ground, kGroundProbe, groundMask)) {
        _hit.point.y -= kGroundCorrection;
        platform::Log::info("Correction");
    }
    // One arming gives one attach; further touches do nothing until CanAttach(true) is called
    // again.
    _canAttach = false;
    _attached = true;
}

void WinchLogic::DrawWinch() {
    if (!isEnable) return;
    _positions[0] = winchPoint();
    _positions[1] = _attached ? _hit.point : winchPoint();
    if (!_lineRenderer) return;
    _lineRenderer->setPositionCount(2);
    _lineRenderer->setPosition(0, _positions[0]);
    _lineRenderer->setPosition(1, _positions[1]);
    _lineRenderer->startWidth = _lineRenderer->endWidth = kRopeWidth;
}

void WinchLogic::onFixedStep() {
    if (_updateDrag && _attached) {
        const glm::vec3 from = winchPoint();
        const float d = glm::distance(from, _hit.point);
        // Exactly 3 m and 50 m still pull. Leaving here when too close also keeps normalize below
        // from ever getting a zero vector.
        if (d > kMaxDistance || d < kMinDistance) {
            InvokeStopButton();
            return;
        }
        if (_playerBody) {
            // The wheels hold the body up with impulses that land after it has moved, in its
            // velocity: replacing the vertical part too would sink the car onto its belly. So the
            // pull sets the velocity along the ground and the suspension keeps the height.
            glm::vec3 v = glm::normalize(_hit.point - from) * kPullSpeed;
            // The direction is normalized before its height is replaced, so a steep rope pulls
            // slower along the ground: an anchor 3 m ahead and 4 m up gives 0.8 * 0.6 = 0.48 m/s.
            v.y = _playerBody->velocity().y;
            _playerBody->setVelocity(v);
        }
    }
    // Covers a car driven away without pulling. The near limit does not apply then, so a rope may
    // stay attached closer than 3 m.
    if (_attached && glm::distance(winchPoint(), _hit.point) > kMaxDistance) InvokeStopButton();
}

glm::vec3 WinchLogic::winchPoint() const {
    return _playerWinchPoint ? _playerWinchPoint->transform().position() : transform().position();
}

}  // namespace loghaul
