#pragma once

// Reads one MS-NRBF stream into an object graph. Records may come in any order a writer may use
// (forward references, class layouts reused by ClassWithId, libraries declared mid-stream).
// Anything malformed throws FormatError naming the byte offset; so does a stream whose graph would
// take more memory than ReadLimits allows (charged before it is allocated), and cyclic or absurdly
// deep graphs are refused.

#include <cstddef>
#include <cstdint>
#include <span>

#include "data/nrbf/FormatError.h"
#include "data/nrbf/Graph.h"

namespace loghaul::nrbf {

struct ReadLimits {
    int maxInlineDepth = 64;  // value-type objects written inside other records
    int maxGraphDepth = 256;  // references from the root to the deepest object
    // Heap a read may take: this many bytes per byte of the stream, and a base for small streams.
    std::size_t memoryPerByte = 12;
    std::size_t memoryBase = std::size_t{3} << 20;
};

// Reads the stream at the start of `data` into `out` (cleared first; its capacity is reused).
// Returns the bytes consumed, through the message-end record; bytes after it are not read.
std::size_t readStream(std::span<const std::uint8_t> data, Graph& out, const ReadLimits& limits = {});
Graph readStream(std::span<const std::uint8_t> data);
// The same, but large primitive arrays stay in `data` (the graph refers to them, see
// Graph::addBorrowedPrimitiveArray): `data` must outlive every use of `out`.
std::size_t readStreamBorrowing(std::span<const std::uint8_t> data, Graph& out,
                                const ReadLimits& limits = {});

}  // namespace loghaul::nrbf
