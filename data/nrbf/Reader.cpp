/*
 * Parses an MS-NRBF stream into a Graph and throws FormatError with a byte offset when the input
 * is malformed or exceeds a limit. One cursor moves forward through the records; each object,
 * string or array becomes a node, and nested records are read by recursion through readObject,
 * readMembers or readElements, and readValue. References are only noted while reading, because
 * they may name later records, and are filled in at the end of the message, followed by a check
 * for depth or cycles. Memory is charged to a budget derived from the stream's size. Working
 * tables live in a per-thread Scratch that successive reads share.
 */
#include "data/nrbf/Reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "data/nrbf/Utf8.h"

namespace loghaul::nrbf {
namespace {

// The memcpy allows any alignment, since values in the stream start at arbitrary offsets. On a
// big-endian host the bytes are swapped afterwards.
template <class T>
T loadLittle(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(T) == 2) v = static_cast<T>(__builtin_bswap16(static_cast<std::uint16_t>(v)));
        if constexpr (sizeof(T) == 4) v = static_cast<T>(__builtin_bswap32(static_cast<std::uint32_t>(v)));
        if constexpr (sizeof(T) == 8) v = static_cast<T>(__builtin_bswap64(static_cast<std::uint64_t>(v)));
    }
    return v;
}

// Arrays at least this large are left in the stream when the reader may borrow them.
constexpr std::uint64_t kBorrowFrom = 1024;

// What one entry of a hash map of ids costs at most: its node, its bucket and the spare buckets.
constexpr std::uint64_t kMapEntry = 64;

std::string recordName(std::uint8_t code) {
    return "record type " + std::to_string(code);
}

// A reference read from the stream whose target is looked up only after the last record. `slot` is
// an index into the graph's values, not a pointer, because that pool moves as it grows; `offset`
// places an error at the reference itself.
struct Pending {
    std::uint32_t slot;
    std::int32_t id;
    std::uint32_t offset;
    NodeId owner;  // the object or array whose member or element this is
};

// Where a node came from, kept in a table parallel to the graph's nodes and used for error
// messages.
struct NodeInfo {
    std::uint32_t offset;
    std::int32_t id;
};

// Working memory kept between reads on a thread, so a read in a loop allocates almost nothing.
struct Scratch {
    // Indexed by the size of the id, with negative ids in a table of their own: id 12 is
    // posIds[12] and id -12 is negIds[12]. kNoNode marks an id without a node.
    std::vector<NodeId> posIds, negIds;
    std::vector<Pending> pending;
    std::vector<NodeInfo> info;
    std::vector<std::uint8_t> state;
    std::vector<std::uint32_t> heights;
    // Class layouts and library names of the last read, taken apart again for their memory: a
    // read of a file like the last one allocates nothing for them.
    std::vector<ClassLayout> spareClasses;
    std::vector<std::string> spareLibraries;

    // The spare layouts and names are not counted here; their number is limited where they are
    // collected.
    std::size_t bytes() const {
        return (posIds.capacity() + negIds.capacity() + heights.capacity()) * 4 +
               pending.capacity() * sizeof(Pending) + info.capacity() * sizeof(NodeInfo) + state.capacity();
    }
    // What one large stream needed is not kept for the small ones that follow.
    void trim() {
        if (bytes() > (std::size_t{1} << 20)) *this = Scratch();
    }
};

// Reads one message and is used once: construct it, then call run. Its tables are references into
// Scratch, so two readers must not use the same Scratch at the same time.
class StreamReader {
  public:
    StreamReader(std::span<const std::uint8_t> data, Graph& g, const ReadLimits& limits, Scratch& scratch,
                 bool borrow)
        : data_(data),
          borrow_(borrow),
          g_(g),
          limits_(limits),
          posIds_(scratch.posIds),
          negIds_(scratch.negIds),
          pending_(scratch.pending),
          info_(scratch.info),
          state_(scratch.state),
          heights_(scratch.heights),
          spareClasses_(scratch.spareClasses),
          spareLibraries_(scratch.spareLibraries) {
        budget_ = memoryBudget();
        // Assigning clears the ids of the previous read but keeps the capacity. Ids up to 63 in
        // either direction then need no growth.
        posIds_.assign(64, kNoNode);
        negIds_.assign(64, kNoNode);
        pending_.clear();
        info_.clear();
        // A writer can use any id; those beyond this bound go to a hash map instead of the tables.
        idBound_ = data.size() / 4 + 64;
    }

    // Reads top-level records until the end of the message and returns the offset just behind it,
    // so a caller can tell whether more bytes follow.
    std::size_t run() {
        readHeader();
        for (;;) {
            const std::size_t at = pos_;
            const std::uint8_t rt = u8();
            switch (static_cast<RecordType>(rt)) {
                case RecordType::MessageEnd:
                    // Only now are all ids known, so references can be resolved and the root
                    // found.
                    resolve();
                    return pos_;
                case RecordType::BinaryLibrary:
                    readLibrary();
                    break;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString:
                    // Top-level records start at depth 0 and are not inline values, so they do not
                    // mark their class as a value type.
                    readObject(rt, at, 0, false);
                    break;
                case RecordType::ObjectNull:
                    break;  // a null root is recorded this way by some writers
                case RecordType::MethodCall:
                case RecordType::MethodReturn:
                    fail(at, "remoting method records are not supported");
                default:
                    fail(at, recordName(rt) + " is not valid between objects");
            }
        }
    }

  private:
    [[noreturn]] void fail(std::size_t at, const std::string& what) const { throw FormatError(at, what); }

    void need(std::size_t n, const char* what) const {
        // pos_ never passes the end, so this difference cannot wrap, whereas pos_ + n might.
        if (data_.size() - pos_ < n) [[unlikely]]
            truncated(n, what);
    }
    [[noreturn]] __attribute__((noinline)) void truncated(std::size_t n, const char* what) const {
        fail(pos_, std::string("truncated stream: ") + what + " needs " + std::to_string(n) + " bytes, " +
                       std::to_string(data_.size() - pos_) + " remain");
    }
    std::uint8_t u8() {
        need(1, "a record");
        return data_[pos_++];
    }
    std::int32_t i32(const char* what = "an Int32") {
        need(4, what);
        const auto v = loadLittle<std::int32_t>(data_.data() + pos_);
        pos_ += 4;
        return v;
    }
    // A count or length: not negative and small enough that `unit` bytes per item still fit.
    std::uint32_t count(const char* what, std::size_t unit) {
        const std::size_t at = pos_;
        const std::int32_t n = i32(what);
        if (n < 0) fail(at, std::string(what) + " is negative (" + std::to_string(n) + ")");
        // The product is formed in 64 bits so a large count cannot wrap past the test. A unit of 0
        // skips the test, for null runs and array lengths: many nulls take only a few bytes, and
        // the memory budget or a later check bounds those.
        if (unit > 0 && static_cast<std::uint64_t>(n) * unit > data_.size() - pos_)
            fail(at, std::string(what) + " of " + std::to_string(n) + " runs past the end of the stream");
        return static_cast<std::uint32_t>(n);
    }
    // Reads a length-prefixed string. The length comes in groups of seven bits, lowest first, and
    // a set top bit means another byte follows: AC 02 gives 44 + (2 << 7) = 300. The result is a
    // view into the stream, so it must be copied if it is to outlive the input.
    std::string_view lps(const char* what) {
        const std::size_t at = pos_;
        std::uint32_t len = 0;
        for (int i = 0;; ++i) {
            need(1, what);
            const std::uint8_t b = data_[pos_++];
            if (i == 4) {
                // The fifth byte can add only bits 28 to 30. The test also refuses a set top bit,
                // so a length never has a sixth byte.
                if (b > 0x07) fail(at, std::string("length of ") + what + " exceeds 2^31-1");
                len |= static_cast<std::uint32_t>(b) << 28;
                break;
            }
            len |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (len > data_.size() - pos_)
            fail(at,
                 std::string(what) + " of " + std::to_string(len) + " bytes runs past the end of the stream");
        std::string_view s(reinterpret_cast<const char*>(data_.data() + pos_), len);
        const std::size_t bad = firstInvalidUtf8(s);
        // The error points at the first bad byte of the text, not at its length prefix.
        if (bad != std::string_view::npos) fail(pos_ + bad, std::string(what) + " is not valid UTF-8");
        pos_ += len;
        return s;
    }

    void readHeader() {
        if (data_.empty()) fail(0, "empty stream");
        if (data_[0] != 0)
            fail(0, "not an MS-NRBF stream: " + recordName(data_[0]) + " where the header belongs");
        pos_ = 1;
        rootId_ = i32("the root id");
        // The header id is read only to move past it; nothing uses its value.
        i32("the header id");
        const std::size_t at = pos_;
        const std::int32_t major = i32("the major version");
        const std::int32_t minor = i32("the minor version");
        if (major != 1 || minor != 0)
            fail(at, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
    }

    void readLibrary() {
        const std::size_t at = pos_;
        const std::int32_t id = i32("a library id");
        const std::string_view name = lps("a library name");
        // Charged for the map entry and the text; the slot in the library list is charged by room
        // on the next line.
        charge(at, kMapEntry + heapOf(name.size()), "a library");
        room(at, g_.libraries, 1, "a library");
        // The size before the append is the index the new library will get, so the map must be
        // filled first.
        if (!libraries_.emplace(id, static_cast<int>(g_.libraries.size())).second)
            fail(at, "library id " + std::to_string(id) + " is declared twice");
        if (spareLibraries_.empty()) {
            g_.libraries.emplace_back(name);
        } else {
            // A spare string is moved in and then overwritten, so its buffer is used again.
            g_.libraries.push_back(std::move(spareLibraries_.back()));
            spareLibraries_.pop_back();
            g_.libraries.back() = name;
        }
    }

    // Translates a stream's library id into an index in the graph's list. The library record must
    // already have been read.
    int library(std::size_t at, std::int32_t id) const {
        auto it = libraries_.find(id);
        if (it == libraries_.end()) fail(at, "library id " + std::to_string(id) + " is not declared");
        return it->second;
    }

    // Object ids: dense tables for the ids writers normally use, a map for the rest.
    NodeId* idSlot(std::size_t at, std::int32_t id, bool create) {
        // Widened before negating, because the lowest Int32 has no positive counterpart in 32
        // bits.
        const std::int64_t mag = id < 0 ? -static_cast<std::int64_t>(id) : id;
        if (mag < static_cast<std::int64_t>(idBound_)) {
            auto& table = id < 0 ? negIds_ : posIds_;
            const auto i = static_cast<std::size_t>(mag);
            if (i >= table.size()) {
                // A lookup never grows a table; an id beyond it has simply not been defined.
                if (!create) return nullptr;
                // Grows at least twofold but not past idBound_: with 64 slots and a bound of 1064,
                // id 100 gives 128. Because the id is below the bound, the capped size still holds
                // it.
                const std::size_t want = std::min(std::max(i + 1, table.size() * 2), idBound_);
                // Capacity kept from an earlier read is used without a charge.
                if (want > table.capacity()) {
                    charge(at, want * sizeof(NodeId), "an object id");
                    table.reserve(want);
                }
                table.resize(want, kNoNode);
            }
            return &table[i];
        }
        if (!create) {
            auto it = farIds_.find(id);
            return it == farIds_.end() ? nullptr : &it->second;
        }
        charge(at, kMapEntry, "an object id");
        // An id already present keeps its entry, which lets define see that it is a duplicate.
        return &farIds_.emplace(id, kNoNode).first->second;
    }
    // Returns kNoNode both for an id without a slot and for a slot not filled yet. The offset 0 is
    // never reported, since nothing fails when create is false.
    NodeId lookup(std::int32_t id) {
        NodeId* s = idSlot(0, id, false);
        return s ? *s : kNoNode;
    }
    // Connects an id to its node and records where the node came from. It must run before the
    // node's members or elements are read, so that a nested record can already name this one as
    // its metadata.
    void define(std::size_t at, std::int32_t id, NodeId node) {
        NodeId* s;
        // Ids inside the current tables are handled here without a call. Zero and the lowest Int32
        // fail these tests on purpose and go to newSlot; negating the latter would overflow.
        if (id > 0 && static_cast<std::size_t>(id) < posIds_.size())
            s = &posIds_[static_cast<std::size_t>(id)];
        else if (id < 0 && id != INT32_MIN && static_cast<std::size_t>(-id) < negIds_.size())
            s = &negIds_[static_cast<std::size_t>(-id)];
        else
            s = newSlot(at, id);
        if (*s != kNoNode) [[unlikely]]
            fail(at, "object id " + std::to_string(id) + " is defined twice");
        *s = node;
        // Nodes are defined as they are made; only Decimal texts are made without an id.
        if (info_.size() <= node) room(at, info_, node + 1 - info_.size(), "the object table");
        // Usually the new node is next in line. If nodes 5 and 6 are Decimal texts and node 7 is
        // an object, entries 5 and 6 are first filled with zeros so that the index stays equal to
        // the node id.
        if (info_.size() == node) [[likely]] {
            info_.push_back({static_cast<std::uint32_t>(at), id});
        } else {
            while (info_.size() < node) info_.push_back({0, 0});
            if (info_.size() == node)
                info_.push_back({static_cast<std::uint32_t>(at), id});
            else
                info_[node] = {static_cast<std::uint32_t>(at), id};
        }
    }
    __attribute__((noinline)) NodeId* newSlot(std::size_t at, std::int32_t id) {
        // Zero cannot name an object, because a root id of 0 stands for a graph without a root.
        if (id == 0) fail(at, "object id 0 is reserved");
        return idSlot(at, id, true);
    }

    // Memory is charged before it is taken, so no input makes the reader hold more than its
    // budget; capacity left over from an earlier read costs nothing.
    void charge(std::size_t at, std::uint64_t bytes, const char* what) {
        // Comparing first keeps the unsigned budget from wrapping. The message names the full
        // budget, not what was left of it.
        if (bytes > budget_)
            fail(at, std::string(what) +
                         " exceeds what a stream of this size can hold: reading it needs more than " +
                         std::to_string(memoryBudget()) + " bytes");
        budget_ -= bytes;
    }
    void refund(std::uint64_t bytes) { budget_ += bytes; }
    std::uint64_t memoryBudget() const {
        // With memoryPerByte 10 and memoryBase 5000, a stream of 1000 bytes gets 15000.
        return static_cast<std::uint64_t>(limits_.memoryPerByte) * data_.size() + limits_.memoryBase;
    }

    // Room for `extra` more items in a pool, doubling while the budget allows.
    template <class Pool>
    void room(std::size_t at, Pool& pool, std::size_t extra, const char* what) {
        const std::size_t cap = pool.capacity();
        if (cap - pool.size() >= extra) [[likely]]
            return;
        constexpr std::size_t item = sizeof(typename Pool::value_type);
        const std::size_t need = pool.size() + extra;
        // A full pool of 8 that needs one more asks for 16, which keeps repeated appends cheap. If
        // 16 items no longer fit the budget, it asks for exactly 9.
        std::size_t want = std::max(need, 2 * cap);
        if (static_cast<std::uint64_t>(want) * item > budget_) want = need;
        // The old buffer lives until the new one is filled.
        charge(at, static_cast<std::uint64_t>(want) * item, what);
        pool.reserve(want);
        // The old buffer is gone by now, so in the end only the growth has been paid for.
        refund(static_cast<std::uint64_t>(cap) * item);
    }
    // A string held by value: its heap part when it is too long to be kept inline.
    static std::uint64_t heapOf(std::size_t length) { return length < 16 ? 0 : length + 1; }
    // Room for one more node with `slots` members or elements, all charged before they exist.
    void newNode(std::size_t at, std::size_t slots) {
        // Must run before the node is added, so a refusal comes before the memory is taken.
        room(at, g_.nodes, 1, "the object table");
        if (slots > 0) room(at, g_.values, slots, "an object or array");
    }

    // Reads what follows a type code: a primitive type for primitives and their arrays, a name for
    // a system class, a name and a library id for another class, and nothing for the rest. A
    // library of -1 means none.
    MemberType readAdditional(std::size_t at, BinaryType bt) {
        switch (bt) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: {
                const std::size_t pat = pos_;
                const std::uint8_t p = u8();
                if (!isPrimitiveType(p)) fail(pat, "invalid primitive type " + std::to_string(p));
                return {bt, static_cast<PrimitiveType>(p), {}, -1};
            }
            case BinaryType::SystemClass: {
                const std::string_view name = lps("a class name");
                charge(at, heapOf(name.size()), "a member's class name");
                return {bt, PrimitiveType::None, std::string(name), -1};
            }
            case BinaryType::Class: {
                const std::string_view view = lps("a class name");
                charge(at, heapOf(view.size()), "a member's class name");
                std::string name(view);
                // The offset is taken before the id is read, so an undeclared library is reported
                // at its id.
                const std::size_t lat = pos_;
                return {bt, PrimitiveType::None, std::move(name), library(lat, i32("a library id"))};
            }
            case BinaryType::String:
            case BinaryType::Object:
            case BinaryType::ObjectArray:
            case BinaryType::StringArray:
                return {bt, PrimitiveType::None, {}, -1};
        }
        // Callers refuse codes above 7 first, and codes 0 to 7 all return above.
        fail(at, "invalid binary type " + std::to_string(static_cast<int>(bt)));
    }

    void checkNames(std::size_t at, const std::vector<std::string>& names) {
        // Up to 24 names need at most 276 comparisons and no extra memory. Longer lists are
        // sorted, which puts equal names side by side.
        if (names.size() <= 24) {
            for (std::size_t i = 1; i < names.size(); ++i)
                for (std::size_t k = 0; k < i; ++k)
                    if (names[i] == names[k]) fail(at, "member name '" + names[i] + "' appears twice");
            return;
        }
        charge(at, names.size() * sizeof(std::string_view), "a member name");
        // Views are sorted instead of the names themselves, because the order of the names is the
        // order of the member values.
        std::vector<std::string_view> sorted(names.begin(), names.end());
        std::sort(sorted.begin(), sorted.end());
        auto dup = std::adjacent_find(sorted.begin(), sorted.end());
        if (dup != sorted.end()) fail(at, "member name '" + std::string(*dup) + "' appears twice");
        // The temporary list ends with this call, so its charge is given back.
        refund(names.size() * sizeof(std::string_view));
    }

    ClassLayout spareClass() {
        if (spareClasses_.empty()) return {};
        ClassLayout c = std::move(spareClasses_.back());
        spareClasses_.pop_back();
        // The name and member names are left in place on purpose; readLayout overwrites them and
        // so keeps their buffers.
        c.memberTypes.clear();
        c.library = -1;
        c.valueType = false;
        return c;
    }

    // Class info and, when `typed`, member type info; returns the new layout's index.
    std::uint32_t readLayout(std::size_t at, bool system, bool typed, std::int32_t& id) {
        id = i32("an object id");
        room(at, g_.classes, 1, "a class record");
        ClassLayout layout = spareClass();
        layout.name = lps("a class name");
        charge(at, heapOf(layout.name.size()), "a class name");
        // Each name takes at least its length byte, so a count larger than the bytes that remain
        // is refused before anything is reserved for it.
        const std::uint32_t n = count("the member count", 1);
        charge(at, std::uint64_t{n} * sizeof(std::string), "the member count");
        // Drops leftover names from the reused layout. When it has fewer than n, the loop below
        // overwrites those and appends the others.
        if (n < layout.memberNames.size()) layout.memberNames.resize(n);
        layout.memberNames.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::string_view name = lps("a member name");
            charge(at, heapOf(name.size()), "a member name");
            if (i < layout.memberNames.size())
                layout.memberNames[i] = name;
            else
                layout.memberNames.emplace_back(name);
        }
        if (n > 1) checkNames(at, layout.memberNames);
        if (typed) {
            // All type codes come first, then the additional data of the members in the same
            // order. The codes are therefore read through a pointer of their own while pos_ moves
            // through the additional data.
            need(n, "a member type");
            const std::size_t tat = pos_;
            const std::uint8_t* codes = data_.data() + pos_;
            pos_ += n;
            charge(at, std::uint64_t{n} * sizeof(MemberType), "a member type");
            layout.memberTypes.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                if (codes[i] > 7) fail(tat + i, "invalid binary type " + std::to_string(codes[i]));
                layout.memberTypes.push_back(readAdditional(tat + i, static_cast<BinaryType>(codes[i])));
            }
        }
        // System classes carry no library id, so their layout keeps -1.
        if (!system) {
            const std::size_t lat = pos_;
            layout.library = library(lat, i32("a library id"));
        }
        return g_.addClass(std::move(layout));
    }

    // Handles the three types with short paths here and passes the others on. The value is the
    // bare data without a record code in front of it.
    Value readPrimitive(PrimitiveType t) {
        if (t == PrimitiveType::Int32 || t == PrimitiveType::Single) {
            need(4, "a primitive value");
            const std::uint32_t bits = loadLittle<std::uint32_t>(data_.data() + pos_);
            pos_ += 4;
            return Value::primitive(t, bits);
        }
        if (t == PrimitiveType::Boolean) {
            need(1, "a Boolean");
            // Any nonzero byte becomes 1, so equal Booleans have equal bits.
            return Value::primitive(t, data_[pos_++] != 0);
        }
        return readOtherPrimitive(t);
    }

    Value readOtherPrimitive(PrimitiveType t) {
        const int size = primitiveSize(t);
        if (size > 0) {
            // The size is checked once here, so the loads below need no test of their own.
            need(static_cast<std::size_t>(size), "a primitive value");
            std::uint64_t bits = 0;
            const std::uint8_t* p = data_.data() + pos_;
            switch (size) {
                case 1:
                    bits = p[0];
                    break;
                case 2:
                    bits = loadLittle<std::uint16_t>(p);
                    break;
                case 4:
                    bits = loadLittle<std::uint32_t>(p);
                    break;
                default:
                    bits = loadLittle<std::uint64_t>(p);
                    break;
            }
            pos_ += static_cast<std::size_t>(size);
            if (t == PrimitiveType::Boolean) bits = bits != 0;
            return Value::primitive(t, bits);
        }
        if (t == PrimitiveType::Char) {
            const std::size_t at = pos_;
            need(1, "a Char");
            const int len = utf8SequenceLength(data_[pos_]);
            if (len == 0) fail(at, "a Char is not valid UTF-8");
            // The first byte gives the sequence length, and this check must pass before the view
            // over all its bytes is made. The bytes after the first are then validated as well.
            need(static_cast<std::size_t>(len), "a Char");
            std::string_view s(reinterpret_cast<const char*>(data_.data() + pos_),
                               static_cast<std::size_t>(len));
            if (firstInvalidUtf8(s) != std::string_view::npos) fail(at, "a Char is not valid UTF-8");
            pos_ += static_cast<std::size_t>(len);
            return Value::primitive(t, decodeUtf8(s));
        }
        if (t == PrimitiveType::Decimal) {
            // A Decimal is kept as text: the value stays a primitive but its node field names a
            // string node. That node has no object id, and the depth and cycle walks do not follow
            // it because the value is not a node reference.
            Value v = Value::primitive(t, 0);
            const std::string_view text = lps("a Decimal");
            newNode(pos_, 0);
            room(pos_, g_.text, text.size(), "a Decimal");
            v.node = g_.addString(text);
            return v;
        }
        fail(pos_, "primitive type " + std::to_string(static_cast<int>(t)) + " has no value form");
    }

    // One value record into values[slot]. In arrays, `nullRun` receives the length of a null run.
    void readValue(std::uint32_t slot, int depth, std::uint32_t* nullRun, NodeId owner) {
        // Library records may stand before the value they belong to, so the loop reads them and
        // then tries again.
        for (;;) {
            const std::size_t at = pos_;
            const std::uint8_t rt = u8();
            switch (static_cast<RecordType>(rt)) {
                case RecordType::BinaryLibrary:
                    readLibrary();
                    continue;
                case RecordType::ObjectNull:
                    g_.values[slot] = Value::null();
                    return;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    // Members are read with a null pointer here, since a run could span several
                    // members and only readElements can skip ahead.
                    if (!nullRun) fail(at, "a run of nulls outside an array");
                    // The shorter record form stores its count in one byte, the other in an Int32.
                    // The caller checks the run against the space left in the array.
                    const std::uint32_t n = rt == 13 ? u8() : count("a null run", 0);
                    if (n == 0) fail(at, "a run of zero nulls");
                    *nullRun = n;
                    g_.values[slot] = Value::null();
                    return;
                }
                case RecordType::MemberReference: {
                    const std::int32_t id = i32("a reference");
                    // The slot already counts as a node reference but has no target; resolve fills
                    // it in or throws.
                    g_.values[slot] = Value::ref(kNoNode);
                    room(at, pending_, 1, "a reference");
                    pending_.push_back({slot, id, static_cast<std::uint32_t>(at), owner});
                    return;
                }
                case RecordType::MemberPrimitiveTyped: {
                    const std::size_t pat = pos_;
                    const std::uint8_t p = u8();
                    if (!isPrimitiveType(p)) fail(pat, "invalid primitive type " + std::to_string(p));
                    const Value v = readPrimitive(static_cast<PrimitiveType>(p));
                    g_.values[slot] = v;
                    return;
                }
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: {
                    // The node is read before the slot is addressed, because nested records can
                    // grow the values and move them.
                    const NodeId n = readObject(rt, at, depth + 1, true);
                    g_.values[slot] = Value::ref(n);
                    return;
                }
                default:
                    fail(at, recordName(rt) + " is not valid as a value");
            }
        }
    }

    void readMembers(std::uint32_t classIndex, NodeId node, int depth) {
        // Copied out first, as nested records can add nodes and move the node list.
        const std::uint32_t first = g_.nodes[node].first;
        const std::uint32_t n = g_.nodes[node].count;
        const ClassLayout& c = g_.classes[classIndex];
        // Nested records may grow the class list, which moves the layouts but not the buffer of
        // their member types: hold on to that.
        const MemberType* types = c.typed() ? c.memberTypes.data() : nullptr;
        for (std::uint32_t i = 0; i < n; ++i) {
            // Only members declared as primitives are stored as bare data. Every other member, and
            // each member of a class recorded without types, is a full value record.
            if (types && types[i].binary == BinaryType::Primitive) {
                const Value v = readPrimitive(types[i].primitive);
                g_.values[first + i] = v;
            } else {
                readValue(first + i, depth, nullptr, node);
            }
        }
    }

    void readElements(NodeId node, int depth) {
        const std::uint32_t first = g_.nodes[node].first;
        const std::uint32_t n = g_.nodes[node].count;
        for (std::uint32_t i = 0; i < n;) {
            const std::size_t at = pos_;
            // Reset for every element, because readValue sets it only for a run of nulls.
            std::uint32_t run = 0;
            readValue(first + i, depth, &run, node);
            if (run > 0) {
                // With 5 slots and i = 1, a run of 3 moves on to 4, while a run of 5 is refused
                // because only 4 slots remain.
                if (run > n - i) fail(at, "a run of " + std::to_string(run) + " nulls overflows the array");
                i += run;  // the slots are null already
            } else {
                ++i;
            }
        }
    }

    NodeId primitiveArray(std::size_t at, std::int32_t id, PrimitiveType p, std::uint32_t length) {
        const int size = primitiveSize(p);
        if (size == 0) fail(at, "arrays of " + std::string(primitiveName(p)) + " are not supported");
        // Multiplied in 64 bits: 2^30 elements of 8 bytes would wrap in 32 bits and pass the test
        // below.
        const std::uint64_t total = static_cast<std::uint64_t>(length) * static_cast<std::uint64_t>(size);
        if (total > data_.size() - pos_)
            fail(at, "array of " + std::to_string(length) + " elements runs past the end");
        newNode(at, 0);
        // Borrowed arrays are not copied and point into the input, which must then outlive the
        // graph. Booleans are always copied, because their bytes are rewritten below and the input
        // is constant.
        if (borrow_ && p != PrimitiveType::Boolean && total >= kBorrowFrom) {
            room(at, g_.borrowed, 1, "an array");
            const NodeId node =
                g_.addBorrowedPrimitiveArray(p, {data_.data() + pos_, static_cast<std::size_t>(total)});
            pos_ += static_cast<std::size_t>(total);
            define(at, id, node);
            return node;
        }
        room(at, g_.bytes, static_cast<std::size_t>(total), "an array");
        const NodeId node = g_.addPrimitiveArray(p, {data_.data() + pos_, static_cast<std::size_t>(total)});
        // Rewrites every nonzero byte to 1, as readPrimitive does for a single Boolean.
        if (p == PrimitiveType::Boolean)
            for (std::size_t i = 0; i < total; ++i)
                g_.bytes[g_.nodes[node].first + i] = g_.bytes[g_.nodes[node].first + i] != 0;
        pos_ += static_cast<std::size_t>(total);
        define(at, id, node);
        return node;
    }

    NodeId valueArray(std::size_t at, std::int32_t id, std::uint32_t elementType, std::uint32_t length,
                      int depth) {
        newNode(at, length);
        // The array's node is made before its elements, so records nested in it get higher node
        // ids. resolve and checkDepth depend on that order.
        const NodeId node = g_.addArray(elementType, length);
        define(at, id, node);
        readElements(node, depth);
        return node;
    }

    std::uint32_t fixedElementType(BinaryType bt) {
        // Object arrays and string arrays need one element type each, so every such array shares
        // the entry made for the first one.
        std::uint32_t& cached = bt == BinaryType::String ? stringElements_ : objectElements_;
        if (cached == kNoNode) {
            room(pos_, g_.elementTypes, 1, "an array");
            g_.elementTypes.push_back({bt, PrimitiveType::None, {}, -1});
            cached = static_cast<std::uint32_t>(g_.elementTypes.size() - 1);
        }
        return cached;
    }

    // Reads one object, string or array whose record code at `at` has already been consumed, and
    // returns its node. `inlineValue` tells that the record stands where a member or element
    // belongs.
    NodeId readObject(std::uint8_t rt, std::size_t at, int depth, bool inlineValue) {
        // Nested records recurse through readMembers or readElements and readValue back to here,
        // so this limit also bounds the use of the call stack.
        if (depth > limits_.maxInlineDepth)
            fail(at, "records nested deeper than " + std::to_string(limits_.maxInlineDepth) + " levels");
        switch (static_cast<RecordType>(rt)) {
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes: {
                std::int32_t id = 0;
                std::uint32_t cls = 0;
                if (rt == 1) {
                    id = i32("an object id");
                    const std::size_t mat = pos_;
                    const std::int32_t meta = i32("a metadata id");
                    // Such a record has no layout of its own and names an earlier object of the
                    // same class instead. An enclosing object that is still being read also
                    // counts, since it is defined before its members.
                    const NodeId m = lookup(meta);
                    if (m == kNoNode || g_.nodes[m].kind != NodeKind::Object)
                        fail(mat, "metadata id " + std::to_string(meta) + " names no earlier class record");
                    cls = g_.nodes[m].type;
                } else {
                    // Codes 2 and 4 are system classes without a library, and codes 4 and 5 carry
                    // member types. Code 3 thus has a library but no types.
                    const bool system = rt == 2 || rt == 4;
                    const bool typed = rt == 4 || rt == 5;
                    cls = readLayout(at, system, typed, id);
                }
                // The flag belongs to the layout, so one inline object sets it for all objects
                // that share this layout.
                if (inlineValue) g_.classes[cls].valueType = true;
                newNode(at, g_.classes[cls].memberNames.size());
                const NodeId node = g_.addObject(cls);
                // Defined before its members are read, for the same reasons as in valueArray.
                define(at, id, node);
                readMembers(cls, node, depth);
                return node;
            }
            case RecordType::BinaryObjectString: {
                const std::int32_t id = i32("an object id");
                const std::string_view text = lps("a string");
                newNode(at, 0);
                room(at, g_.text, text.size(), "a string");
                const NodeId node = g_.addString(text);
                define(at, id, node);
                return node;
            }
            case RecordType::ArraySinglePrimitive: {
                const std::int32_t id = i32("an object id");
                // The element type follows the length, so the size in bytes can only be checked
                // later, in primitiveArray.
                const std::uint32_t length = count("an array length", 0);
                const std::size_t pat = pos_;
                const std::uint8_t p = u8();
                if (!isPrimitiveType(p)) fail(pat, "invalid primitive type " + std::to_string(p));
                return primitiveArray(at, id, static_cast<PrimitiveType>(p), length);
            }
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                const std::int32_t id = i32("an object id");
                const std::uint32_t length = count("an array length", 0);
                const auto et = fixedElementType(rt == 16 ? BinaryType::Object : BinaryType::String);
                return valueArray(at, id, et, length, depth);
            }
            case RecordType::BinaryArray: {
                const std::int32_t id = i32("an object id");
                const std::size_t sat = pos_;
                const std::uint8_t shape = u8();
                if (shape > 5) fail(sat, "invalid array shape " + std::to_string(shape));
                const std::size_t rat = pos_;
                const std::int32_t rank = i32("an array rank");
                if (rank != 1) fail(rat, "arrays of rank " + std::to_string(rank) + " are not supported");
                const std::uint32_t length = count("an array length", 0);
                const auto s = static_cast<BinaryArrayType>(shape);
                // Only the shapes with an offset store a lower bound, and it must be consumed
                // before the element type can be read.
                if (s == BinaryArrayType::SingleOffset || s == BinaryArrayType::JaggedOffset ||
                    s == BinaryArrayType::RectangularOffset) {
                    const std::size_t bat = pos_;
                    if (i32("a lower bound") != 0)
                        fail(bat, "arrays with a lower bound other than 0 are not supported");
                }
                const std::size_t tat = pos_;
                const std::uint8_t code = u8();
                if (code > 7) fail(tat, "invalid binary type " + std::to_string(code));
                MemberType et = readAdditional(tat, static_cast<BinaryType>(code));
                // Elements declared as primitives are stored packed, exactly as in a primitive
                // array record, so they become the same kind of node.
                if (et.binary == BinaryType::Primitive) return primitiveArray(at, id, et.primitive, length);
                room(at, g_.elementTypes, 1, "an array");
                g_.elementTypes.push_back(std::move(et));
                // Taken after the append, when the new type is the last entry.
                const auto eti = static_cast<std::uint32_t>(g_.elementTypes.size() - 1);
                return valueArray(at, id, eti, length, depth);
            }
            default:
                fail(at, recordName(rt) + " is not an object record");
        }
    }

    void resolve() {
        // References that point forward, or back to something without members, cannot close a
        // cycle; the reference writer's streams have only those.
        bool forward = true;
        for (const Pending& p : pending_) {
            const NodeId n = lookup(p.id);
            if (n == kNoNode)
                fail(p.offset,
                     "reference to object id " + std::to_string(p.id) + ", which no record defines");
            // Only the node is written; the slot was marked as a reference when it was read.
            g_.values[p.slot].node = n;
            // Inline records always get a later node than their owner, so only references can
            // point back. Object 3 naming object 7 keeps the flag, while object 7 naming object 3,
            // or itself, clears it. A string or primitive array behind the owner is harmless, as
            // it leads nowhere.
            if (n <= p.owner && hasItems(n)) forward = false;
        }
        // Root id 0 means there is no root, so there is nothing for the walks to start from.
        if (rootId_ == 0) {
            g_.root = kNoNode;
            return;
        }
        g_.root = lookup(rootId_);
        if (g_.root == kNoNode) fail(1, "the root id " + std::to_string(rootId_) + " names no record");
        // Streams without backward edges get the cheaper single pass; the others need the full
        // search for cycles.
        if (forward)
            checkDepth();
        else
            checkAcyclic();
    }

    bool hasItems(NodeId n) const {
        const NodeKind k = g_.nodes[n].kind;
        return k == NodeKind::Object || k == NodeKind::Array;
    }

    // Every edge runs to a later node: the height of each node follows from the later ones.
    void checkDepth() {
        std::vector<std::uint32_t>& height = heights_;
        room(pos_, height, g_.nodes.size(), "the object graph");
        // Strings and primitive arrays keep this height of 1. A reference back to one of them
        // therefore reads the right value although the loop has not reached it yet.
        height.assign(g_.nodes.size(), 1);
        for (std::size_t i = g_.nodes.size(); i-- > 0;) {
            const Node& n = g_.nodes[i];
            if (n.kind != NodeKind::Object && n.kind != NodeKind::Array) continue;
            std::uint32_t h = 1;
            const Value* v = g_.values.data() + n.first;
            // A node is one higher than its highest child: a chain 0, 1, 2 gets heights 3, 2, 1.
            for (std::uint32_t k = 0; k < n.count; ++k)
                if (v[k].kind == Value::Kind::Node && height[v[k].node] + 1 > h) h = height[v[k].node] + 1;
            height[i] = h;
        }
        const auto limit = static_cast<std::uint32_t>(limits_.maxGraphDepth);
        if (height[g_.root] <= limit) return;
        // Down the deepest path to the first node past the limit.
        NodeId at = g_.root;
        // With that chain and a limit of 2, the two steps go from 0 to 1 and from 1 to 2, and node
        // 2 is the first one too deep.
        for (std::uint32_t depth = 1; depth <= limit; ++depth) {
            const Node& n = g_.nodes[at];
            NodeId next = kNoNode;
            for (std::uint32_t k = 0; k < n.count; ++k) {
                const Value& v = g_.values[n.first + k];
                // Such a child exists at every step, because a node still above the limit's
                // remainder has a height of at least 2.
                if (v.kind == Value::Kind::Node && height[v.node] + 1 == height[at]) {
                    next = v.node;
                    break;
                }
            }
            at = next;
        }
        fail(offsetOf(at), "objects nested deeper than " + std::to_string(limits_.maxGraphDepth) + " levels");
    }

    // Depth-first walk from the root with an explicit stack: refuses cycles and very deep chains.
    void checkAcyclic() {
        std::vector<std::uint8_t>& state = state_;  // 0 new, 1 on the path, 2 done
        room(pos_, state, g_.nodes.size(), "the object graph");
        state.assign(g_.nodes.size(), 0);
        struct Frame {
            NodeId node;
            std::uint32_t next;
        };
        // The frames live on the heap, so a long chain of references cannot exhaust the call
        // stack.
        std::vector<Frame> stack;
        stack.push_back({g_.root, 0});
        state[g_.root] = 1;
        while (!stack.empty()) {
            Frame& f = stack.back();
            const Node& n = g_.nodes[f.node];
            const bool hasItems = n.kind == NodeKind::Object || n.kind == NodeKind::Array;
            if (!hasItems || f.next >= n.count) {
                // Everything below this node has been walked, so later references to it need no
                // second visit.
                state[f.node] = 2;
                stack.pop_back();
                continue;
            }
            // The position moves on before the child is pushed. The push may move the frames and
            // end the life of `f`, so `f` must not be used after it.
            const Value& v = g_.values[n.first + f.next++];
            if (!v.isNode()) continue;
            // A node on the current path is an ancestor of this one or the node itself, so the
            // edge closes a cycle. A finished node is merely shared and is skipped below.
            if (state[v.node] == 1)
                fail(offsetOf(f.node), "object id " + std::to_string(idOf(f.node)) +
                                           " refers back to object id " + std::to_string(idOf(v.node)) +
                                           ", forming a cycle");
            if (state[v.node] == 2) continue;
            // The stack holds one frame per level, the root included, so this refuses the child
            // that would be one level too many.
            if (static_cast<int>(stack.size()) >= limits_.maxGraphDepth)
                fail(offsetOf(v.node),
                     "objects nested deeper than " + std::to_string(limits_.maxGraphDepth) + " levels");
            state[v.node] = 1;
            stack.push_back({v.node, 0});
        }
    }

    // Nodes after the last entry have no recorded origin and report 0.
    std::size_t offsetOf(NodeId n) const { return n < info_.size() ? info_[n].offset : 0; }
    std::int32_t idOf(NodeId n) const { return n < info_.size() ? info_[n].id : 0; }

    std::span<const std::uint8_t> data_;
    bool borrow_;
    Graph& g_;
    ReadLimits limits_;
    // Next byte to read; every advance follows a check, so it never passes the end of data_.
    std::size_t pos_ = 0;
    std::int32_t rootId_ = 0;
    std::size_t idBound_ = 0;
    // Bytes that may still be charged, including what refund has given back.
    std::uint64_t budget_ = 0;
    std::vector<NodeId>& posIds_;
    std::vector<NodeId>& negIds_;
    std::vector<Pending>& pending_;
    std::vector<NodeInfo>& info_;
    std::vector<std::uint8_t>& state_;
    std::vector<std::uint32_t>& heights_;
    std::vector<ClassLayout>& spareClasses_;
    std::vector<std::string>& spareLibraries_;
    std::unordered_map<std::int32_t, NodeId> farIds_;
    std::unordered_map<std::int32_t, int> libraries_;
    // Indexes into the graph's element types, kNoNode until the first array of each kind.
    std::uint32_t objectElements_ = kNoNode, stringElements_ = kNoNode;
};

std::size_t read(std::span<const std::uint8_t> data, Graph& out, const ReadLimits& limits, bool borrow) {
    // One per thread, so reads on different threads share no tables and need no lock.
    thread_local Scratch scratch;
    constexpr std::size_t kSpares = 64;
    // The layouts in `out` come from its previous use and must be collected before it is cleared.
    // At most 64 are kept, and none with room for more than 256 member names, so one odd file does
    // not hold on to much memory.
    for (ClassLayout& c : out.classes)
        if (scratch.spareClasses.size() < kSpares && c.memberNames.capacity() <= 256)
            scratch.spareClasses.push_back(std::move(c));
    for (std::string& l : out.libraries)
        if (scratch.spareLibraries.size() < kSpares) scratch.spareLibraries.push_back(std::move(l));
    out.clear();
    try {
        StreamReader r(data, out, limits, scratch, borrow);
        const std::size_t consumed = r.run();
        scratch.trim();
        return consumed;
    } catch (...) {
        // After an error the tables and `out` may be half filled, so both are dropped before the
        // error goes on to the caller.
        scratch = Scratch();
        out.release();
        throw;
    }
}

}  // namespace

// Copies every array into the graph, so `data` may be freed once this returns.
std::size_t readStream(std::span<const std::uint8_t> data, Graph& out, const ReadLimits& limits) {
    return read(data, out, limits, false);
}

// Large arrays may stay in `data`, which must then remain unchanged and alive as long as the graph
// is used.
std::size_t readStreamBorrowing(std::span<const std::uint8_t> data, Graph& out, const ReadLimits& limits) {
    return read(data, out, limits, true);
}

// Uses the default limits and ignores any bytes after the end of the message.
Graph readStream(std::span<const std::uint8_t> data) {
    Graph g;
    readStream(data, g);
    return g;
}

}  // namespace loghaul::nrbf
