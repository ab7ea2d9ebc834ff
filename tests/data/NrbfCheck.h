#pragma once

// What must hold for any input to the reader: it reads, or throws FormatError; what it reads
// dumps to JSON (unless the graph has no JSON form), writes, and reads back to the same JSON.
// Returns an empty string when all of that holds, otherwise what went wrong.

#include <span>
#include <string>

#include "data/GameData.h"
#include "data/GameDataObject.h"
#include "data/nrbf/Json.h"
#include "data/nrbf/JsonText.h"
#include "data/nrbf/ObjectView.h"
#include "data/nrbf/Reader.h"
#include "data/nrbf/Writer.h"

namespace loghaul::test {

inline std::string checkNrbfInput(std::span<const std::uint8_t> bytes) {
    using namespace loghaul::nrbf;
    Graph g;
    try {
        readStream(bytes, g);
    } catch (const FormatError& e) {
        if (e.offset() > bytes.size()) return std::string("error offset past the end: ") + e.what();
        return {};
    }
    // The game's loaders take any graph: what does not fit is a cast error, nothing worse.
    for (auto load : {+[](const Graph& gr) { (void)loghaul::GameDataObject::fromGraph(gr, gr.root); },
                      +[](const Graph& gr) { (void)loghaul::GameData::fromGraph(gr, gr.root); }}) {
        if (g.root == kNoNode) break;
        try {
            load(g);
        } catch (const CastError&) {
        }
    }
    Json j;
    bool dumped = true;
    try {
        j = toJson(g);
    } catch (const JsonError&) {
        dumped = false;
    }
    if (dumped) {
        std::string text;
        writeJson(g, [&](std::string_view piece) { text.append(piece); });
        if (text != j.dump()) return "the streamed dump differs from the JSON tree's";
    }
    std::vector<std::uint8_t> written;
    try {
        written = writeStream(g);
    } catch (const std::invalid_argument&) {
        return {};  // value types shared too widely to copy inline
    }
    try {
        const Graph back = readStream(written);
        if (dumped && toJson(back) != j) return "rewritten stream dumps differently";
    } catch (const std::exception& e) {
        return std::string("rewritten stream does not read: ") + e.what();
    }
    return {};
}

}  // namespace loghaul::test
