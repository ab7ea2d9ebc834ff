/*
 * Appends the pieces of a stream to one byte vector, in the order of the calls. Every writing
 * method returns the object itself, so a stream is written as one chain from header to end. Ids,
 * counts and order are not checked against each other, which leaves the caller free to assemble
 * malformed input too.
 */
#pragma once

// Hand-assembled MS-NRBF streams for tests of the reader.

#include <cstdint>
#include <string_view>
#include <vector>

namespace loghaul::test {

class StreamBytes {
  public:
    StreamBytes& u8(std::uint8_t v) {
        b_.push_back(v);
        return *this;
    }
    // Lowest byte first: 258 becomes 02 01 00 00, and -1 becomes four FF bytes.
    StreamBytes& i32(std::int32_t v) {
        for (int k = 0; k < 4; ++k)
            b_.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
        return *this;
    }
    // The length goes first, seven bits per byte from the lowest, with the high bit set while more
    // follow: 300 gives AC 02. An empty string still writes one 0 byte.
    StreamBytes& lps(std::string_view s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        do {
            std::uint8_t c = n & 0x7f;
            n >>= 7;
            if (n) c |= 0x80;
            b_.push_back(c);
        } while (n);
        b_.insert(b_.end(), s.begin(), s.end());
        return *this;
    }
    StreamBytes& header(std::int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    StreamBytes& library(std::int32_t id, std::string_view name = "Lib") { return u8(12).i32(id).lps(name); }
    // ClassWithMembersAndTypes with Int32 members only.
    StreamBytes& intClass(std::int32_t id, std::string_view name, std::vector<std::string_view> members,
                          std::int32_t lib) {
        u8(5).i32(id).lps(name).i32(static_cast<std::int32_t>(members.size()));
        for (auto m : members) lps(m);
        // All type bytes precede all primitive codes, so two members give 0 0 8 8. The caller
        // appends the values afterwards.
        for (size_t i = 0; i < members.size(); ++i) u8(0);
        for (size_t i = 0; i < members.size(); ++i) u8(8);
        return i32(lib);
    }
    // ClassWithMembersAndTypes whose members are all of type Object (each value is a record).
    StreamBytes& objectClass(std::int32_t id, std::string_view name, std::vector<std::string_view> members,
                             std::int32_t lib) {
        u8(5).i32(id).lps(name).i32(static_cast<std::int32_t>(members.size()));
        for (auto m : members) lps(m);
        for (size_t i = 0; i < members.size(); ++i) u8(2);
        return i32(lib);
    }
    StreamBytes& ref(std::int32_t id) { return u8(9).i32(id); }
    StreamBytes& end() { return u8(11); }
    const std::vector<std::uint8_t>& bytes() const { return b_; }
    std::size_t size() const { return b_.size(); }

  private:
    std::vector<std::uint8_t> b_;
};

}  // namespace loghaul::test
