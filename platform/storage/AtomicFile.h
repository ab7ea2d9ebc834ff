#pragma once

// Whole-file reads and crash-safe whole-file writes. A write goes to a temporary file in the same
// folder, is flushed to disk and then renamed over the target, so readers (and a restart after a
// crash or a full disk) see either the old file or the new one, never a mix or an empty file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Replaces `path` with `bytes`. On failure returns false, leaves the old file untouched, removes the
// temporary file and, when given, says what failed in `error` and its errno in `errorCode`. Does
// not log: the caller knows what the file is for and reports it.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr, int* errorCode = nullptr);
// The same with the file's bytes in pieces, written in order by one gathered write: large parts
// can stay where they are and go to the file without a copy in between.
bool writeFileAtomically(const std::filesystem::path& path,
                         std::span<const std::span<const std::uint8_t>> pieces, std::string* error = nullptr,
                         int* errorCode = nullptr);
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr, int* errorCode = nullptr);

// Removes the temporary files in `folder` that writes killed before their rename left behind:
// those of processes no longer running, and those of this process's id (a restarted game can get
// the id of the one that left them; its own writes never leave one). Returns how many it removed.
int removeStaleTemporaryFiles(const std::filesystem::path& folder);

// The whole file, or nullopt when it is missing or unreadable (`error` says which, `errorNumber`
// gives the errno: ENOENT for a missing file, EISDIR for a folder, EACCES, EIO, ...).
std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path,
                                                  std::string* error = nullptr, int* errorNumber = nullptr);

}  // namespace platform
