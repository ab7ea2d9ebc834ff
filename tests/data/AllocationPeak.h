#pragma once

// The test binary's own operator new and delete keep count of the bytes the heap holds, so a test
// can ask how much a piece of code allocated at its peak.

#include <cstddef>

namespace loghaul::test {

std::size_t heapBytesNow();

// Highest heap use since construction, above what was held at construction.
class AllocationPeak {
  public:
    AllocationPeak();
    ~AllocationPeak();
    AllocationPeak(const AllocationPeak&) = delete;
    AllocationPeak& operator=(const AllocationPeak&) = delete;
    std::size_t bytes() const;

  private:
    std::size_t base_;
};

}  // namespace loghaul::test
