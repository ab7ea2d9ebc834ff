#pragma once

#include <string>
#include <vector>

namespace loghaul::content {

// The timed lines of a recorded play: each line is fed before the frame it was given in, and
// "frames N" between them keeps the frame count, so the file replays frame for frame.
class InputScript {
  public:
    // A line fed before the coming frame.
    void add(const std::string& line);
    // One frame ran.
    void frameRan() { ++frame_; }
    long frame() const { return frame_; }
    // The lines so far, with the frames run after the last one.
    std::string text() const;

  private:
    std::vector<std::string> lines_;
    long frame_ = 0;
    long lastFrame_ = 0;
};

}  // namespace loghaul::content
