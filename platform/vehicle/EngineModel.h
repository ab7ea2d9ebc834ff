#pragma once

namespace platform {

// A diesel's torque over its speed range, and the speed it turns at for a given wheel speed.
// Below idle the clutch slips, so the engine holds idle and still gives its idle torque.
class EngineModel {
  public:
    float idleRPM = 700;
    float peakTorqueRPM = 1200;
    float maxRPM = 2100;
    // Share of the rated torque at idle and at maxRPM; 1 at peakTorqueRPM. Above maxRPM the
    // governor cuts the fuel over the next cutoffRPM.
    float idleTorqueShare = 0.85f;
    float maxRPMTorqueShare = 0.75f;
    float cutoffRPM = 200;

    // Share (0..1) of the rated torque available at `rpm`.
    float torqueShare(float rpm) const;
    // Engine speed for a wheel speed (rpm) through an overall ratio, lifted to idle while the
    // throttle or the clutch holds it there.
    float rpmFor(float wheelRPM, float ratio) const;
};

}  // namespace platform
