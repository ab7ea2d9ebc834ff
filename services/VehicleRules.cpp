/*
 * Plugs the game's grip, mud and overturn rules into a vehicle controller through its callbacks.
 * onEnable finds the controller, sets its overturn limits and registers the handlers; from then on
 * the controller calls them, and they read rain, mud, grip, checkpoints and winch from GameMaster
 * at each call. hooked_ remembers the controller that was hooked, so onDisable detaches from that
 * one even if the configured reference has changed since.
 */
#include "services/VehicleRules.h"

#include <limits>

#include "equipment/WinchLogic.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/GameMaster.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/Wheel.h"

namespace loghaul {

using platform::Log;
using platform::VehicleController;

void VehicleRules::onEnable() {
    VehicleController* vc =
        controller ? controller.get() : gameObject().getComponentInChildren<VehicleController>(true);
    if (!vc) {
        Log::error("VehicleRules on '" + gameObject().name + "': no vehicle controller to hook into");
        return;
    }
    vc->overturnAngle = kOverturnAngle;
    vc->overturnMaxSpeed = kOverturnMaxSpeed;
    vc->overturnResetDelay = kOverturnDelay;
    // The lambdas capture this, so each is registered with this as its owner; removeOwner in
    // onDisable relies on that to take them out before they can outlive the component.
    vc->beforeWheelsStep.add([this](platform::Wheel& w) { WheelGrip(w); }, this);
    vc->exhaustUpdate.add([this](VehicleController& car) { MudSpray(car); }, this);
    vc->onOverturnReset.add([this](VehicleController& car) { OnOverturnReset(car); }, this);
    // A single slot, not a list: assigning replaces whatever was set, and onDisable empties it.
    vc->overturnResetPosition = [this](VehicleController& car) { return ResetPosition(car); };
    hooked_ = vc;
}

void VehicleRules::onDisable() {
    if (VehicleController* vc = hooked_.get()) {
        vc->beforeWheelsStep.removeOwner(this);
        vc->exhaustUpdate.removeOwner(this);
        vc->onOverturnReset.removeOwner(this);
        vc->overturnResetPosition = nullptr;
    }
    hooked_.reset();
}

void VehicleRules::WheelGrip(platform::Wheel& wheel) {
    GameMaster* gm = GameMaster::instance;
    if (!gm) return;
    float& forward = wheel.forwardFriction.stiffness;
    float& sideways = wheel.sidewaysFriction.stiffness;
    // Multiplies what the wheel brings in, so the ground's own stiffness must be set afresh before
    // each call; otherwise a grip of 1.2 would grow to 1.44 on the second pass.
    forward *= gm->grip;
    sideways *= gm->grip;
    // Later rules replace earlier ones: mud outweighs rain, rain the tyre upgrade.
    if (gm->rain) forward = sideways = kRainStiffness;
    if (gm->inDirt) {
        // Without a hooked controller the speed counts as 0, which selects the slow value. In rain
        // and mud at 20 km/h the stiffness goes to 0.5 and then 0.33; at exactly 15 it ends at
        // 0.2.
        const float speed = hooked_ ? hooked_->speed : 0.0f;
        forward = sideways = speed > kMudFastSpeed ? kMudFastStiffness : kMudSlowStiffness;
    }
}

void VehicleRules::MudSpray(VehicleController& car) {
    GameMaster* gm = GameMaster::instance;
    platform::AudioSource* mud = gm ? gm->MudAudioSource.get() : nullptr;
    const bool inDirt = gm && gm->inDirt;
    const float speed = car.speed;
    const float gas = car.gasInput;
    // Entry 0 is left alone; with fewer than two entries the loop does nothing, for the sound as
    // well.
    for (size_t k = 1; k < car.exhaust.size(); ++k) {
        platform::ParticleEmitter* spray = car.exhaust[k].get();
        if (!spray) continue;
        if (!inDirt) {
            if (spray->isPlaying()) {
                spray->stop();
                if (mud) mud->stop();
            }
            continue;
        }
        if (speed >= kSprayMaxSpeed) {
            if (spray->isPlaying()) spray->stop();
            continue;
        }
        if (speed > 0 && gas > kThrottleOn && mud && !mud->isPlaying()) mud->play();
        if (!spray->isPlaying() && speed > 0) spray->play();
        // Throttle above 0.05 gives a dense spray of small particles, 25 against 5 at lower
        // throttle, where they are larger and start faster.
        if (gas > kThrottleOn) {
            spray->emissionRate = 25;
            spray->startSpeed = 4;
            spray->startSize = 0.5f;
        } else {
            spray->emissionRate = 5;
            spray->startSpeed = 5;
            spray->startSize = 0.7f;
        }
        if (spray->isPlaying() && speed < 0.1f) {
            spray->stop();
            if (mud) mud->stop();
        }
    }
}

glm::vec3 VehicleRules::ResetPosition(VehicleController& car) const {
    const glm::vec3 here = car.transform().position();
    GameMaster* gm = GameMaster::instance;
    const CheckPoint* nearest = nullptr;
    // Starting from infinity lets the first existing checkpoint win. Distances of 30, 12 and 12
    // pick the second, as the strict comparison does not replace an equal one.
    float best = std::numeric_limits<float>::infinity();
    if (gm)
        for (const auto& ref : gm->checkPoints) {
            const CheckPoint* cp = ref.get();
            if (!cp) continue;
            const float d = glm::distance(here, cp->transform().position());
            if (d < best) {
                best = d;
                nearest = cp;
            }
        }
    if (!nearest) {
        Log::warning("VehicleRules: no checkpoint to put the overturned car at; set upright where it lies");
        return here + glm::vec3(0, 1.5f, 0);
    }
    return nearest->transform().position();
}

void VehicleRules::OnOverturnReset(VehicleController&) {
    GameMaster* gm = GameMaster::instance;
    // The scene's winch is the fallback both when GameMaster is missing and when it has no winch
    // set.
    WinchLogic* winch = gm && gm->winch ? gm->winch.get() : WinchLogic::instance(scene());
    if (winch)
        winch->InvokeStopButton();
    else
        Log::warning("VehicleRules: no winch to let go after the overturn reset");
}

}  // namespace loghaul
