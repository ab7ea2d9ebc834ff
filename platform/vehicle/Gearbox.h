#pragma once

#include <vector>

namespace platform {

// Gear ratios and shifting. The gear number and the "changing" flag belong to the vehicle (others
// read and write them), so step() works on the caller's copies. A change takes shiftTime seconds:
// the new gear is engaged at once and no drive torque passes until the change ends.
class Gearbox {
  public:
    // Overall ratios (gear x final drive), first gear first.
    std::vector<float> ratios{9.0f, 6.0f, 4.2f, 3.0f, 2.2f};
    float reverseRatio = 9.0f;
    float shiftTime = 0.5f;
    // Automatic shifting points, engine rpm.
    float upshiftRPM = 1600;
    float downshiftRPM = 900;

    struct Input {
        float dt = 0;
        float engineRPM = 0;  // from the wheel speed, not lifted to idle
        bool automatic = true;
        bool reverse = false;
        int request = 0;  // manual: +1 up, -1 down
    };

    // Advances a change in progress and starts a new one when asked or when the rpm calls for it.
    // A change whose flag the caller cleared ends at once. Returns true when a change started.
    bool step(int& currentGear, bool& changingGear, const Input& in);
    // Starts a change to `gear` (clamped to the forward gears).
    void shiftTo(int& currentGear, bool& changingGear, int gear);

    int gearCount() const { return static_cast<int>(ratios.size()); }
    // Ratio of a forward gear (clamped to the range) or of reverse.
    float ratio(int gear, bool reverse) const;
    // Time left of the change in progress.
    float shiftTimeLeft() const { return timer_; }

  private:
    float timer_ = 0;
};

}  // namespace platform
