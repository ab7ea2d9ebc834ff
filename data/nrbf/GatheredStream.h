#pragma once

// A stream in pieces: its own bytes, with large arrays borrowed from the objects that hold them
// spliced in where they belong. Written to a file with one gathered write, a borrowed array is
// copied once, by the system, instead of into a buffer first.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace loghaul::nrbf {

class GatheredStream {
  public:
    // Everything but the borrowed arrays, in order.
    std::vector<std::uint8_t> bytes;

    // The array goes before bytes[at] (after the bytes so far by default), after any array
    // borrowed before it. It must outlive every use of the stream.
    void borrow(std::span<const std::uint8_t> array) { borrow(array, bytes.size()); }
    void borrow(std::span<const std::uint8_t> array, std::size_t at) {
        if (!array.empty()) splices_.push_back({at, array});
    }
    std::size_t size() const {
        std::size_t n = bytes.size();
        for (const Splice& s : splices_) n += s.array.size();
        return n;
    }
    // The pieces in order, for a gathered write.
    void pieces(std::vector<std::span<const std::uint8_t>>& out) const {
        std::size_t at = 0;
        for (const Splice& s : splices_) {
            out.emplace_back(bytes.data() + at, s.at - at);
            out.push_back(s.array);
            at = s.at;
        }
        out.emplace_back(bytes.data() + at, bytes.size() - at);
    }
    // The whole stream in one buffer.
    std::vector<std::uint8_t> contiguous() const {
        std::vector<std::uint8_t> out;
        out.reserve(size());
        std::vector<std::span<const std::uint8_t>> parts;
        pieces(parts);
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    void clear() {
        bytes.clear();
        splices_.clear();
    }

  private:
    struct Splice {
        std::size_t at;  // into bytes
        std::span<const std::uint8_t> array;
    };
    std::vector<Splice> splices_;
};

}  // namespace loghaul::nrbf
