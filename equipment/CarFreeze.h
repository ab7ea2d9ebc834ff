#pragma once

namespace loghaul {

// The car the game controller runs and its trailer: frozen in place (kinematic) for crane work,
// or given back to the physics. Logs an error and does nothing without a game controller.
void setCurrentCarFrozen(bool frozen, const char* caller);
// The crane switches only stop a car that stands (practically) still.
inline constexpr float kStandstillSpeed = 0.4f;  // km/h

}  // namespace loghaul
