/*
 * Collects script lines with the run of frames between them: lines added at frames 0, 0 and 5 come
 * out with "frames 5" before the third only.
 */
#include "drivers/autopilot/InputScript.h"

namespace loghaul::content {

void InputScript::add(const std::string& line) {
    if (frame_ > lastFrame_) lines_.push_back("frames " + std::to_string(frame_ - lastFrame_));
    lastFrame_ = frame_;
    lines_.push_back(line);
}

std::string InputScript::text() const {
    std::string t;
    for (const std::string& l : lines_) t += l + "\n";
    if (frame_ > lastFrame_) t += "frames " + std::to_string(frame_ - lastFrame_) + "\n";
    return t;
}

}  // namespace loghaul::content
