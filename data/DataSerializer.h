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
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/SaveFormat.h"
#include "data/nrbf/GatheredStream.h"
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
        nrbf::GatheredStream& stream = scratchStream();
        // It may refer to the object's arrays, and what a large save needed is not kept.
        struct Trim {
            nrbf::GatheredStream& s;
            ~Trim() {
                s.clear();
                if (s.bytes.capacity() > (std::size_t{1} << 20)) s.bytes = {};
            }
        } trim{stream};
        try {
            record(objectToWrite, stream);
        } catch (const std::exception& e) {
            throw SerializationError(filePath + ": the object cannot be recorded: " + e.what());
        }
        writeStream(filePath, stream, append);
    }

    // The root object, or null when the stream records a null root.
    template <class T>
    static std::shared_ptr<T> ReadFromBinaryFile(const std::string& filePath) {
        return decode<T>(fileBytes(filePath), filePath);
    }

    // The stream a save of `o` writes, without the file. A type with its own stream writer
    // (T::toStream) uses it; the others go through an object graph.
    template <class T>
    static void record(const T& o, nrbf::GatheredStream& out) {
        if constexpr (requires { T::toStream(o, out, std::string_view()); }) {
            T::toStream(o, out, SaveFormat::libraryName());
        } else {
            out.clear();
            nrbf::Graph& g = scratchGraph();
            T::toGraph(o, g, SaveFormat::libraryName());
            nrbf::writeStream(g, out.bytes);
            g.clearObjects();  // it may refer to the object's arrays
        }
    }

    // The object a file of these bytes holds; `filePath` names it in errors. A type with its own
    // stream reader (T::fromStream) tries it first; whatever that declines, the general reader
    // reads or refuses.
    template <class T>
    static std::shared_ptr<T> decode(std::span<const std::uint8_t> bytes, const std::string& filePath) {
        if constexpr (requires { T::fromStream(bytes); }) {
            if (std::shared_ptr<T> o = T::fromStream(bytes)) return o;
        }
        nrbf::Graph& g = scratchGraph();
        // The graph refers to the bytes for its large arrays, until the object is made.
        readGraphBorrowing(bytes, filePath, g);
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
    // The file's bytes; SerializationError when missing or unreadable.
    static std::vector<std::uint8_t> fileBytes(const std::string& filePath);
    // The stream's graph referring to `bytes` for its large arrays; SerializationError naming
    // `filePath` when the bytes are not a stream.
    static void readGraphBorrowing(std::span<const std::uint8_t> bytes, const std::string& filePath,
                                   nrbf::Graph& out);
    // Replaces the file with the stream (after the file's content with `append`) in one gathered
    // write; SerializationError, and the failure told to platform::SaveProblems, when it fails.
    static void writeStream(const std::string& filePath, const nrbf::GatheredStream& stream, bool append);

  private:
    static nrbf::Graph& scratchGraph();
    static nrbf::GatheredStream& scratchStream();
};

}  // namespace loghaul
