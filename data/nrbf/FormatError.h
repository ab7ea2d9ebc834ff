#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace loghaul::nrbf {

// A stream that cannot be read: says what was wrong and at which byte of the stream.
class FormatError : public std::runtime_error {
  public:
    FormatError(std::size_t offset, const std::string& what)
        : std::runtime_error("offset " + std::to_string(offset) + ": " + what), offset_(offset) {}
    std::size_t offset() const { return offset_; }

  private:
    std::size_t offset_;
};

}  // namespace loghaul::nrbf
