#pragma once

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>

// Broad-phase groups of the world's objects. Static objects never pair with each other; triggers
// are hidden from rays cast with Bullet's default group, so Bullet's own ray users (the vehicle's
// wheels) do not stop on them.
namespace platform::groups {

constexpr int All = btBroadphaseProxy::AllFilter;
constexpr int Default = btBroadphaseProxy::DefaultFilter;
constexpr int Static = btBroadphaseProxy::StaticFilter;
constexpr int Kinematic = btBroadphaseProxy::KinematicFilter;
constexpr int Trigger = btBroadphaseProxy::SensorTrigger;
constexpr int Body = 64;

constexpr int BodyMask = All;
constexpr int StaticMask = All ^ Static;
constexpr int TriggerOnBodyMask = All ^ Default;
constexpr int StaticTriggerMask = All ^ Default ^ Static;

}  // namespace platform::groups
