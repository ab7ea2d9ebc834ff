/*
 * Moves save streams between memory and disk, and turns the storage and format failures it meets
 * into SerializationError with the file path in front. The templates in the header borrow a graph
 * and a stream from here, fill them, and pass the result to writeStream or their bytes to
 * readGraphBorrowing. Both scratch objects are one per thread and keep their content between
 * calls, so the borrower has to clear them.
 */
#include "data/DataSerializer.h"

#include <cerrno>
#include <filesystem>
#include <optional>

#include "data/nrbf/Reader.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveProblems.h"

namespace loghaul {

nrbf::Graph& DataSerializer::scratchGraph() {
    thread_local nrbf::Graph g;
    return g;
}

nrbf::GatheredStream& DataSerializer::scratchStream() {
    thread_local nrbf::GatheredStream s;
    return s;
}

std::vector<std::uint8_t> DataSerializer::fileBytes(const std::string& filePath) {
    std::string error;
    int number = 0;
    auto bytes = platform::readFile(filePath, &error, &number);
    if (!bytes) {
        using Cause = SerializationError::Cause;
        // A folder at the path counts as Damaged rather than Missing. An error that leaves number
        // at 0 ends as Unreadable.
        const Cause cause = number == ENOENT   ? Cause::Missing
                            : number == EISDIR ? Cause::Damaged
                                               : Cause::Unreadable;
        throw SerializationError(filePath + ": " + error, cause);
    }
    return std::move(*bytes);
}

void DataSerializer::readGraph(const std::string& filePath, nrbf::Graph& out) {
    const std::vector<std::uint8_t> bytes = fileBytes(filePath);
    try {
        nrbf::readStream(bytes, out);
    } catch (const nrbf::FormatError& e) {
        throw SerializationError(filePath + ": " + e.what());
    }
}

void DataSerializer::readGraphBorrowing(std::span<const std::uint8_t> bytes, const std::string& filePath,
                                        nrbf::Graph& out) {
    try {
        nrbf::readStreamBorrowing(bytes, out);
    } catch (const nrbf::FormatError& e) {
        throw SerializationError(filePath + ": " + e.what());
    }
}

void DataSerializer::writeStream(const std::string& filePath, const nrbf::GatheredStream& stream,
                                 bool append) {
    std::string error;
    int code = 0;
    std::vector<std::span<const std::uint8_t>> pieces;
    // Lives outside the branch because pieces only points into these bytes, and they are read by
    // the write further down.
    std::optional<std::vector<std::uint8_t>> old;
    // Appending still replaces the whole file: 100 old bytes and a 40-byte stream become one new
    // file of 140 bytes.
    if (append && std::filesystem::exists(filePath)) {
        old = platform::readFile(filePath, &error);
        if (!old) throw SerializationError(filePath + ": " + error);
        pieces.emplace_back(*old);
    }
    stream.pieces(pieces);
    if (!platform::writeFileAtomically(filePath, std::span<const std::span<const std::uint8_t>>(pieces),
                                       &error, &code)) {
        // Reported before the throw, which ends the method.
        platform::SaveProblems::failed(filePath, code);
        throw SerializationError(filePath + ": " + error);
    }
    platform::SaveProblems::succeeded(filePath);
}

}  // namespace loghaul
