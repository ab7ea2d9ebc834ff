#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/vehicle/Wheel.h"

namespace platform {

class Rigidbody;
class PhysicsWorld;
class RaycastWheels;
class TrailerHitch;
class VehicleController;

// A towed body on its own wheels (no engine, no steering). Hitched to a VehicleController, it
// brakes with it. Its wheels' stiffness passes through beforeWheelsStep like the tractor's; the
// tractor's own hook is called for them too, so one grip rule covers the whole rig.
class Trailer : public Component {
  public:
    Trailer();
    ~Trailer() override;

    std::vector<Wheel> wheels;
    // Share of the tractor's brake torque its wheels get.
    float brakeShare = 0.6f;
    float handbrakeTorque = 8000;
    float referenceFriction = 0.6f;
    float rollingResistance = 0.015f;
    Event<Wheel&> beforeWheelsStep;

    // Couples the trailer to `tractor` at `coupling` (trailer-local). Adds a TrailerHitch to this
    // object (or reuses the one there), and makes each vehicle's wheels look through the other.
    TrailerHitch& hitchTo(VehicleController& tractor, const glm::vec3& coupling);
    void unhitch();
    VehicleController* tractor() const { return tractor_.get(); }
    TrailerHitch* hitch() const;
    Rigidbody* rigidbody() const;
    RaycastWheels* raycastWheels() const { return wheelsBt_.get(); }
    int groundedWheels() const;

    void onDisable() override;
    void onFixedStep() override;
    void onFrame() override;

  private:
    bool attach();
    void detach();
    Ref<VehicleController> tractor_;
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<RaycastWheels> wheelsBt_;
    bool actionInWorld_ = false;
    size_t builtWheels_ = 0;
    bool neverSleepSet_ = false;
};

}  // namespace platform
