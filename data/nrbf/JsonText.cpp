/*
 * Produces a graph's JSON text in two passes over the same node structure. The first pass,
 * nodeSize, adds up the exact length of the text, remembers the result for each node, and throws
 * for cycles, missing nodes, too much depth or too much text. The second pass, write, repeats no
 * check, so it must run only after nodeSize has accepted the root. Both passes must agree on every
 * character: a change to the punctuation or escaping in one needs the same change in the other.
 * Output is gathered in a buffer and handed to the caller's function in pieces.
 */
#include "data/nrbf/JsonText.h"

#include <string>
#include <vector>

#include "data/nrbf/Base64.h"

namespace loghaul::nrbf {
namespace {

// Characters that JSON strings cannot hold as they are, escaped as the JSON library does.
const char* shortEscape(unsigned char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return nullptr;
    }
}

std::uint64_t quotedSize(std::string_view s) {
    std::uint64_t n = 2;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        n += shortEscape(c) ? 2 : (c < 0x20 ? 6 : 1);
    }
    return n;
}

std::uint64_t base64Size(std::size_t bytes) {
    // Each started group of three bytes becomes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    return (bytes + 2) / 3 * 4;
}

class JsonText {
  public:
    JsonText(const Graph& g, const JsonLimits& limits)
        : g_(g), limits_(limits), memo_(g.nodes.size(), 0), onPath_(g.nodes.size(), 0) {}

    std::uint64_t nodeSize(NodeId id, int depth) {
        check(id, depth);
        // Zero can stand for "not measured yet" because every node's text has at least two
        // characters, its quotes or brackets. A shared node is thus walked once, yet its size is
        // added at every use.
        if (memo_[id]) return memo_[id];
        // Only arrays and objects whose items are still being measured are marked, so meeting a
        // marked node means it contains itself.
        if (onPath_[id]) throw JsonError("$: the graph has a cycle, which the JSON form cannot hold");
        const Node& n = g_.nodes[id];
        std::uint64_t total = 0;
        switch (n.kind) {
            case NodeKind::String:
                total = quotedSize(g_.string(id));
                break;
            case NodeKind::PrimitiveArray:
                if (n.primitive == PrimitiveType::Byte) {
                    total = std::string_view(R"({"$bytes":""})").size() + base64Size(n.count);
                    break;
                }
                total = 2;
                // Each element is counted with a comma, and the one too many is taken off below:
                // [1,20] gives 2 + (1 + 1) + (2 + 1) - 1 = 6.
                forEachElement(id, [&](const Value& v) { total += primitiveJson(g_, v).dump().size() + 1; });
                if (g_.primitiveCount(id) > 0) --total;
                break;
            case NodeKind::Array:
            case NodeKind::Object: {
                onPath_[id] = 1;
                const auto items = g_.items(id);
                const ClassLayout* c = n.kind == NodeKind::Object ? &g_.layout(id) : nullptr;
                // For class "A" with one null member "x" this starts at 11 + 3, and the loop adds
                // 2 + 3 + 4, which makes 23 characters.
                total = c ? std::string_view(R"({"$class":})").size() + quotedSize(c->name) : 2;
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (c)
                        total += 2 + quotedSize(memberName(*c, i));  // the comma and the colon
                    else if (i > 0)
                        total += 1;
                    total += valueSize(items[i], depth + 1);
                    // Stopping here leads to the throw below. Since no child returns more than
                    // maxBytes, the sum stays far from wrapping.
                    if (total > limits_.maxBytes) break;
                }
                onPath_[id] = 0;
                break;
            }
        }
        if (total > limits_.maxBytes)
            throw JsonError("$: the file expands beyond " + std::to_string(limits_.maxBytes) + " bytes");
        return memo_[id] = total;
    }

    void write(NodeId id, const std::function<void(std::string_view)>& out) {
        out_ = &out;
        node(id);
        flush();
    }

  private:
    void check(NodeId id, int depth) const {
        if (id >= g_.nodes.size()) throw JsonError("$: reference to a node that does not exist");
        if (depth > limits_.maxDepth)
            throw JsonError("$: the graph is nested deeper than " + std::to_string(limits_.maxDepth));
    }

    static std::string_view memberName(const ClassLayout& c, std::size_t i) {
        // The key "$class" already holds the class name, so a member of that name would make a
        // duplicate key. The second pass reads the names directly and relies on this check.
        if (c.memberNames[i] == "$class")
            throw JsonError("$: class " + c.name +
                            " has a member named \"$class\", which the JSON form cannot hold");
        return c.memberNames[i];
    }

    std::uint64_t valueSize(const Value& v, int depth) {
        switch (v.kind) {
            case Value::Kind::Null:
                return 4;
            case Value::Kind::Primitive:
                return primitiveJson(g_, v).dump().size();
            case Value::Kind::Node:
                return nodeSize(v.node, depth);
        }
        return 0;
    }

    template <class F>
    void forEachElement(NodeId id, F f) const {
        const Node& n = g_.nodes[id];
        const auto raw = g_.raw(id);
        const auto size = static_cast<std::size_t>(primitiveSize(n.primitive));
        // A type without a fixed size has size 0 and yields no elements, which also keeps the loop
        // from standing still.
        for (std::size_t i = 0; size > 0 && i + size <= raw.size(); i += size) {
            std::uint64_t bits = 0;
            // Elements are little-endian, so the last byte is taken first: 01 02 00 00 becomes
            // 0x0201, or 513, on any host.
            for (std::size_t k = size; k-- > 0;) bits = bits << 8 | raw[i + k];
            f(Value::primitive(n.primitive, bits));
        }
    }

    // Writing; the sizes were measured, so every check has passed already.
    void node(NodeId id) {
        const Node& n = g_.nodes[id];
        switch (n.kind) {
            case NodeKind::String:
                quoted(g_.string(id));
                return;
            case NodeKind::PrimitiveArray: {
                if (n.primitive == PrimitiveType::Byte) {
                    put(R"({"$bytes":")");
                    const auto raw = g_.raw(id);
                    // In pieces of whole groups, so no copy of a large array is made.
                    for (std::size_t i = 0; i < raw.size(); i += 3 * 4096)
                        put(encodeBase64(raw.subspan(i, std::min<std::size_t>(3 * 4096, raw.size() - i))));
                    put(R"("})");
                    return;
                }
                put("[");
                bool first = true;
                forEachElement(id, [&](const Value& v) {
                    if (!first) put(",");
                    first = false;
                    put(primitiveJson(g_, v).dump());
                });
                put("]");
                return;
            }
            case NodeKind::Array: {
                put("[");
                const auto items = g_.items(id);
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (i > 0) put(",");
                    value(items[i]);
                }
                put("]");
                return;
            }
            case NodeKind::Object: {
                const ClassLayout& c = g_.layout(id);
                put(R"({"$class":)");
                quoted(c.name);
                const auto items = g_.items(id);
                for (std::size_t i = 0; i < items.size(); ++i) {
                    put(",");
                    quoted(c.memberNames[i]);
                    put(":");
                    value(items[i]);
                }
                put("}");
                return;
            }
        }
    }

    void value(const Value& v) {
        switch (v.kind) {
            case Value::Kind::Null:
                put("null");
                return;
            case Value::Kind::Primitive:
                put(primitiveJson(g_, v).dump());
                return;
            case Value::Kind::Node:
                node(v.node);
                return;
        }
    }

    void quoted(std::string_view s) {
        put("\"");
        // Start of the characters not yet written. For a, tab, b the tab writes "a" and its escape
        // and moves this to 2, and the final put writes "b".
        std::size_t plain = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            const char* e = shortEscape(c);
            if (!e && c >= 0x20) continue;
            put(s.substr(plain, i - plain));
            if (e) {
                put(e);
            } else {
                static const char hex[] = "0123456789abcdef";
                const char u[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                put({u, sizeof u});
            }
            plain = i + 1;
        }
        put(s.substr(plain));
        put("\"");
    }

    void put(std::string_view s) {
        // A piece larger than the whole buffer always causes a flush here, so passing it on
        // directly below keeps the output in order.
        if (buffer_.size() + s.size() > kBuffer) flush();
        if (s.size() > kBuffer)
            (*out_)(s);
        else
            buffer_.append(s);
    }
    void flush() {
        if (!buffer_.empty()) (*out_)(buffer_);
        buffer_.clear();
    }

    static constexpr std::size_t kBuffer = 64 * 1024;
    const Graph& g_;
    // Held by reference like the graph, so both must outlive this object.
    const JsonLimits& limits_;
    std::vector<std::uint64_t> memo_;
    std::vector<std::uint8_t> onPath_;
    // Points at the function passed to write and is used only during that call.
    const std::function<void(std::string_view)>* out_ = nullptr;
    std::string buffer_;
};

}  // namespace

std::uint64_t jsonTextSize(const Graph& graph, const JsonLimits& limits) {
    // A graph without a root is written as null, four characters.
    if (graph.root == kNoNode) return 4;
    return JsonText(graph, limits).nodeSize(graph.root, 0);
}

void writeJson(const Graph& graph, const std::function<void(std::string_view)>& out,
               const JsonLimits& limits) {
    if (graph.root == kNoNode) {
        out("null");
        return;
    }
    JsonText t(graph, limits);
    // The result is not needed, but the call must come first: it throws before any output, and it
    // proves that the recursion in write ends.
    t.nodeSize(graph.root, 0);
    t.write(graph.root, out);
}

}  // namespace loghaul::nrbf
