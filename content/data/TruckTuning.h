#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace loghaul::content {

class TruckTuningError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The truck's designer values, from truck.json: {"truck": {...}, "trailer": {...}, "crane": {...},
// "engineSound": {...}}.
// A key left out keeps its default; unknown keys, wrong types and values that are not positive are
// errors (the message names the file and the key), so a typo cannot quietly change the truck.
struct TruckTuning {
    float mass = 8000;              // kg
    float engineTorque = 3000;      // N m before the upgrades
    float brakeTorque = 5000;       // N m before the upgrades
    float maxSpeed = 70;            // km/h
    float maxReverseSpeed = 20;     // km/h
    float engineStartDelay = 1.2f;  // s
    float suspensionStiffness = 20;
    float tyreFriction = 1.2f;
    float trailerMass = 2000;       // kg
    float craneSensitivity = 1.2f;  // share of the way to a joint's limit per second
    // The engine note: its playback speed at the engine's top speed with the throttle open (1 at
    // idle), the share of that rise the throttle gives (the rest follows the rpm), its volume with
    // the throttle closed and open, and how quickly (per second) it follows the engine.
    float engineMaxPitch = 2.25f;
    float engineThrottlePitch = 0.3f;
    float engineIdleVolume = 0.5f;
    float engineFullVolume = 1.0f;
    float engineSoundResponse = 8;

    static TruckTuning parse(std::string_view json, std::string_view source = "truck.json");
    static TruckTuning load(const std::filesystem::path& file);
};

}  // namespace loghaul::content
