#pragma once

// Whole-object save files: one MS-NRBF stream per file. A stored type T provides
//   static void toGraph(const T&, nrbf::Graph&, std::string_view library);
//   static std::shared_ptr<T> fromGraph(const nrbf::Graph&, nrbf::NodeId root);
// Every failure (path, permission, storage, an unreadable stream, a root of another type) throws
// SerializationError naming the file. Writes replace the file atomically (a temporary file renamed
// into place), so a failed or interrupted write leaves the previous file whole; each write's
// outcome also goes to platform::SaveProblems, which tells the player.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/SaveFormat.h"
#include "data/nrbf/Graph.h"
#include "data/nrbf/ObjectView.h"
#include "data/nrbf/Writer.h"

namespace loghaul {

class SerializationError : public std::runtime_error {
  public:
    enum class Cause {
        Missing,     // no such file
        Unreadable,  // there, but the system would not give its bytes (permission, I/O error)
        Damaged,     // its bytes are not a save of the expected type, or a folder stands in its place
    };
    explicit SerializationError(const std::string& what, Cause cause = Cause::Damaged)
        : std::runtime_error(what), cause_(cause) {}
    Cause cause() const { return cause_; }

  private:
    Cause cause_;
};

class DataSerializer {
  public:
    // With `append` the stream goes after the file's present content (a missing file is created).
    template <class T>
    static void WriteToBinaryFile(const std::string& filePath, const T& objectToWrite, bool append = false) {
        std::vector<std::uint8_t> bytes;
        try {
            nrbf::Graph& g = scratchGraph();
            T::toGraph(objectToWrite, g, SaveFormat::libraryName());
            nrbf::writeStream(g, bytes);
            g.clearObjects();  // it may refer to the object's arrays
        } catch (const std::exception& e) {
            throw SerializationError(filePath + ": the object cannot be recorded: " + e.what());
        }
        writeBytes(filePath, bytes, append);
    }

    // The root object, or null when the stream records a null root.
    template <class T>
    static std::shared_ptr<T> ReadFromBinaryFile(const std::string& filePath) {
        nrbf::Graph& g = scratchGraph();
        // The graph refers to the file's large arrays: the bytes are kept until the object is made.
        const std::vector<std::uint8_t> bytes = readGraphBorrowing(filePath, g);
        // What a large file needed is not kept for the whole run, nor references to its bytes.
        struct Trim {
            nrbf::Graph& g;
            ~Trim() {
                g.clearObjects();
                if (g.poolBytes() > (std::size_t{1} << 20)) g.release();
            }
        } trim{g};
        if (g.root == nrbf::kNoNode) return nullptr;
        try {
            return T::fromGraph(g, g.root);
        } catch (const nrbf::CopyLimitError& e) {
            throw SerializationError(filePath + ": " + e.what());
        } catch (const nrbf::CastError& e) {
            throw SerializationError(filePath + ": invalid cast: " + e.what());
        }
    }

    // The file's first stream as a graph; SerializationError when missing or unreadable.
    static void readGraph(const std::string& filePath, nrbf::Graph& out);
    // The same, the graph referring to the returned bytes for its large arrays.
    static std::vector<std::uint8_t> readGraphBorrowing(const std::string& filePath, nrbf::Graph& out);
    static void writeBytes(const std::string& filePath, const std::vector<std::uint8_t>& bytes, bool append);

  private:
    static nrbf::Graph& scratchGraph();
};

}  // namespace loghaul
