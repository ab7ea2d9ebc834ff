#include "data/DataSerializer.h"

#include <cerrno>
#include <filesystem>

#include "data/nrbf/Reader.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveProblems.h"

namespace loghaul {

nrbf::Graph& DataSerializer::scratchGraph() {
    thread_local nrbf::Graph g;
    return g;
}

namespace {

std::vector<std::uint8_t> fileBytes(const std::string& filePath) {
    std::string error;
    int number = 0;
    auto bytes = platform::readFile(filePath, &error, &number);
    if (!bytes) {
        using Cause = SerializationError::Cause;
        const Cause cause = number == ENOENT   ? Cause::Missing
                            : number == EISDIR ? Cause::Damaged
                                               : Cause::Unreadable;
        throw SerializationError(filePath + ": " + error, cause);
    }
    return std::move(*bytes);
}

}  // namespace

void DataSerializer::readGraph(const std::string& filePath, nrbf::Graph& out) {
    const std::vector<std::uint8_t> bytes = fileBytes(filePath);
    try {
        nrbf::readStream(bytes, out);
    } catch (const nrbf::FormatError& e) {
        throw SerializationError(filePath + ": " + e.what());
    }
}

std::vector<std::uint8_t> DataSerializer::readGraphBorrowing(const std::string& filePath, nrbf::Graph& out) {
    std::vector<std::uint8_t> bytes = fileBytes(filePath);
    try {
        nrbf::readStreamBorrowing(bytes, out);
    } catch (const nrbf::FormatError& e) {
        throw SerializationError(filePath + ": " + e.what());
    }
    return bytes;
}

void DataSerializer::writeBytes(const std::string& filePath, const std::vector<std::uint8_t>& bytes,
                                bool append) {
    std::string error;
    int code = 0;
    bool written = false;
    if (append && std::filesystem::exists(filePath)) {
        auto old = platform::readFile(filePath, &error);
        if (!old) throw SerializationError(filePath + ": " + error);
        old->insert(old->end(), bytes.begin(), bytes.end());
        written = platform::writeFileAtomically(filePath, *old, &error, &code);
    } else {
        written = platform::writeFileAtomically(filePath, bytes, &error, &code);
    }
    if (!written) {
        platform::SaveProblems::failed(filePath, code);
        throw SerializationError(filePath + ": " + error);
    }
    platform::SaveProblems::succeeded(filePath);
}

}  // namespace loghaul
