/*
 * Turns an object graph into MS-NRBF bytes at the end of a vector. run() writes the header and
 * then works through queue_; the members of each node pass through value(), which writes strings
 * and value types in place and, for any other node, a reference, queueing the node on first sight.
 * Ids come from one counter, so the order of calls decides the ids in the stream. The tables
 * indexed by node, class and library hold 0 until the item has its id. Output goes through room()
 * or bulk(), which keep cur_ and end_ in step with the vector.
 */
#include "data/nrbf/Writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "data/nrbf/Types.h"
#include "data/nrbf/Utf8.h"

namespace loghaul::nrbf {
namespace {

constexpr int kMaxInlineDepth = 64;

class StreamWriter {
  public:
    // The tables are the thread's scratch vectors, so whatever an earlier write left in them must
    // be reset here. plans_ is only resized: its old entries do no harm, because a zero in
    // classMeta_ makes writeObject() call plan() before it reads one.
    StreamWriter(const Graph& g, std::vector<std::uint8_t>& out) : g_(g), out_(out) {
        ids_.assign(g.nodes.size(), 0);
        libIds_.assign(g.libraries.size(), 0);
        classMeta_.assign(g.classes.size(), 0);
        plans_.resize(g.classes.size());
        members_.clear();
        queue_.clear();
        // The keys are views of an earlier graph's strings and must be gone before the first
        // lookup.
        strings_.clear();
        base_ = out_.size();
        // Reserved, not filled: the bytes are written once, where they go.
        out_.reserve(base_ + sizeBound());
        // No window is open yet, so the first room() call goes through grow().
        cur_ = end_ = out_.data() + base_;
    }
    // A write that fails part way leaves `out` as it was.
    ~StreamWriter() { out_.resize(done_ ? at() : base_); }

    void run() {
        u8(0);
        // A graph without a root is still a whole stream: a header with root id 0, then the
        // message-end record.
        if (g_.root == kNoNode) {
            i32(0);
            i32(-1);
            i32(1);
            i32(0);
            u8(11);
            done_ = true;
            return;
        }
        check(g_.root);
        ids_[g_.root] = next_++;
        // The root counts as the object just looked up, so a reference straight back to it uses up
        // no id.
        prev_ = {Key::Node, g_.root};
        i32(ids_[g_.root]);
        i32(-1);
        i32(1);
        i32(0);
        queue_.push_back(g_.root);
        // Walked by index because writeTop() appends to queue_, which may move its storage. Each
        // node is queued once, when it gets its id, so cycles end.
        for (std::size_t head = 0; head < queue_.size(); ++head) writeTop(queue_[head]);
        u8(11);
        done_ = true;
    }

  private:
    void check(NodeId n) const {
        if (n >= g_.nodes.size())
            throw std::invalid_argument("reference to node " + std::to_string(n) + ", which does not exist");
    }
    // Room for `n` more bytes at cur_. The vector grows by a small zeroed window at a time, so a
    // byte is written twice at most while it is small, and bulk copies go straight to the end.
    std::uint8_t* room(std::size_t n) {
        // The pointer returned is good only until the next room() or bulk() call, since either may
        // move the vector's storage.
        if (static_cast<std::size_t>(end_ - cur_) < n) [[unlikely]]
            grow(n);
        std::uint8_t* p = cur_;
        cur_ += n;
        return p;
    }
    std::size_t at() const { return static_cast<std::size_t>(cur_ - out_.data()); }
    static constexpr std::size_t kWindow = 512;
    __attribute__((noinline)) void grow(std::size_t n) {
        const std::size_t pos = at();
        // The size runs ahead of the bytes written: needing 4 bytes at position 1000 makes it
        // 1516. The destructor cuts the rest off. Resizing may move the storage, so both pointers
        // are taken again.
        out_.resize(pos + n + kWindow);
        cur_ = out_.data() + pos;
        end_ = out_.data() + out_.size();
    }
    // Appends without zeroing first. An empty array may have no storage at all (a null pointer).
    void bulk(const std::uint8_t* p, std::size_t n) {
        if (n == 0) return;
        if (n < kWindow) {
            std::memcpy(room(n), p, n);
            return;
        }
        // The unused window is cut off first, or its zeros would stay in the stream ahead of the
        // copied bytes. Afterwards the window is empty and the next small write opens a new one.
        out_.resize(at());
        out_.insert(out_.end(), p, p + n);
        cur_ = end_ = out_.data() + out_.size();
    }

    // The stream's size, or a little more: every record at its longest but value-type objects
    // shared by several members (each use writes a copy; the buffer then grows).
    std::size_t sizeBound() const {
        // A length prefix takes at most five bytes.
        auto lps = [](std::size_t n) { return n + 5; };
        std::size_t n = 64;
        for (const std::string& l : g_.libraries) n += 5 + lps(l.size());
        for (const ClassLayout& c : g_.classes) {
            n += 13 + lps(c.name.size());
            for (const std::string& m : c.memberNames) n += lps(m.size());
            for (const MemberType& t : c.memberTypes) n += 1 + 4 + lps(t.className.size());
        }
        // Per node its record's header (an array's names its element class); per value a tag, a
        // type and eight bytes, or a reference.
        for (const Node& node : g_.nodes)
            if (node.kind == NodeKind::Array && node.type < g_.elementTypes.size())
                n += lps(g_.elementTypes[node.type].className.size()) + 4;
        // If the sum falls short the stream is still right; the vector just has to reallocate.
        n += 29 * g_.nodes.size() + 10 * g_.values.size() + g_.text.size();
        return n + g_.arrayBytes();
    }
    void u8(std::uint8_t v) { *room(1) = v; }
    template <class T>
    void little(T v) {
        if constexpr (std::endian::native == std::endian::big) {
            std::uint8_t b[sizeof(T)];
            std::memcpy(b, &v, sizeof(T));
            for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
            std::memcpy(room(sizeof(T)), b, sizeof(T));
        } else {
            // Copied rather than stored through a cast pointer, as the position in the stream has
            // no alignment.
            std::memcpy(room(sizeof(T)), &v, sizeof(T));
        }
    }
    void i32(std::int32_t v) { little(v); }
    void bytes(const void* p, std::size_t n) {
        if (n) std::memcpy(room(n), p, n);
    }
    void lps(std::string_view s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        if (s.size() > 0x7fffffffu) throw std::invalid_argument("string longer than 2^31-1 bytes");
        // The prefix holds seven bits of the length per byte, low bits first, so a 300-byte string
        // gets the two bytes ac 02 and the 2^31-1 limit fits in five.
        std::uint8_t prefix[5];
        bytes(prefix, static_cast<std::size_t>(writeLengthPrefix(n, prefix)));
        bytes(s.data(), s.size());
    }

    std::int32_t newId() {
        // The check comes before the increment, so the counter cannot overflow, and any id can be
        // negated for an inline object.
        if (next_ == 0x7fffffff) throw std::invalid_argument("too many objects for one stream");
        return next_++;
    }

    // Writes the library's record once and does nothing on later calls or for a negative index,
    // which means no library. It must run before a class record that names the library, because
    // that record reads the id from libIds_.
    void library(int lib) {
        if (lib < 0) return;
        if (static_cast<std::size_t>(lib) >= libIds_.size())
            throw std::invalid_argument("class refers to library " + std::to_string(lib) +
                                        ", which does not exist");
        if (libIds_[lib] != 0) return;
        libIds_[lib] = newId();
        // A new library also counts as the last lookup, so a repeat of the object seen before it
        // is no longer an immediate repeat.
        prev_ = {Key::Library, static_cast<std::uint32_t>(lib)};
        u8(12);
        i32(libIds_[lib]);
        lps(g_.libraries[lib]);
    }

    // Writes what a type tag needs after it: the primitive's code, a class name, or a class name
    // with its library's id. Other tags stand alone.
    void additional(const MemberType& t) {
        switch (t.binary) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                u8(static_cast<std::uint8_t>(t.primitive));
                break;
            case BinaryType::SystemClass:
                lps(t.className);
                break;
            case BinaryType::Class:
                lps(t.className);
                i32(libIds_.at(t.library));
                break;
            default:
                break;
        }
    }

    // Writes only the value's bytes, with no record or type tag. The caller must have written the
    // type already, either in a class or array record or just before the value.
    void rawPrimitive(const Value& v) {
        if (v.type == PrimitiveType::Int32 || v.type == PrimitiveType::Single) {
            little(static_cast<std::uint32_t>(v.bits));
            return;
        }
        if (v.type == PrimitiveType::Boolean) {
            u8(static_cast<std::uint8_t>(v.bits));
            return;
        }
        switch (v.type) {
            // A char is stored as UTF-8, so its length varies; plan() leaves it out of the fixed
            // sizes for that reason.
            case PrimitiveType::Char: {
                std::string s;
                appendUtf8(s, static_cast<std::uint32_t>(v.bits));
                bytes(s.data(), s.size());
                return;
            }
            // A decimal is stored as text with a length prefix. It is part of the value and not a
            // string record, so it gets no id and stays out of strings_.
            case PrimitiveType::Decimal:
                check(v.node);
                lps(g_.string(v.node));
                return;
            default:
                break;
        }
        switch (primitiveSize(v.type)) {
            case 1:
                u8(static_cast<std::uint8_t>(v.bits));
                break;
            case 2:
                little(static_cast<std::uint16_t>(v.bits));
                break;
            case 4:
                little(static_cast<std::uint32_t>(v.bits));
                break;
            case 8:
                little(v.bits);
                break;
            default:
                throw std::invalid_argument("a value of primitive type " +
                                            std::string(primitiveName(v.type)));
        }
    }

    void writeTop(NodeId n) {
        const Node& node = g_.nodes[n];
        switch (node.kind) {
            case NodeKind::Object:
                writeObject(n, ids_[n], 0);
                break;
            case NodeKind::Array:
                writeArray(n, ids_[n]);
                break;
            case NodeKind::PrimitiveArray:
                writePrimitiveArray(n, ids_[n]);
                break;
            // Only a root string gets here, since value() writes the others where they are used.
            case NodeKind::String:
                u8(6);
                i32(ids_[n]);
                lps(g_.string(n));
                break;
        }
    }

    // Writes one instance: a short record if the class has been described in this stream,
    // otherwise the full layout, then the member values. An inline object passes a negative id and
    // a depth one above its holder's.
    void writeObject(NodeId n, std::int32_t id, int depth) {
        const Node& node = g_.nodes[n];
        const ClassLayout& c = g_.classes.at(node.type);
        const bool typed = c.typed();
        // The id of the instance that carried the full layout, or 0. The reference stays good
        // through nested calls because classMeta_ is sized once, in the constructor.
        std::int32_t& meta = classMeta_[node.type];
        if (meta == 0) {
            // Libraries go before the first record that names them.
            library(c.library);
            if (typed)
                for (const MemberType& t : c.memberTypes)
                    if (t.binary == BinaryType::Class) library(t.library);
        }
        if (meta != 0) {
            u8(1);
            i32(id);
            i32(meta);
        } else {
            // Set before the members are written, so an inline object of the same class among them
            // already gets the short record. If the first instance is itself inline, this id is
            // negative and later records name it with the sign.
            meta = id;
            plan(node.type);
            const bool system = c.library < 0;
            // The four full records differ in two ways: 2 and 4 are system classes without a
            // library, 3 and 5 name one; 4 and 5 carry member types, 2 and 3 do not.
            u8(system ? (typed ? 4 : 2) : (typed ? 5 : 3));
            i32(id);
            lps(c.name);
            i32(static_cast<std::int32_t>(c.memberNames.size()));
            for (const std::string& m : c.memberNames) lps(m);
            if (typed) {
                // The tags of all members come first and their extra data after, so the two loops
                // cannot be merged.
                for (const MemberType& t : c.memberTypes) u8(static_cast<std::uint8_t>(t.binary));
                for (const MemberType& t : c.memberTypes) additional(t);
            }
            if (!system) i32(libIds_[c.library]);
        }
        const Plan& plan = plans_[node.type];
        const Value* values = g_.values.data() + node.first;
        // A node whose value count differs from the layout must not come this way, as room is
        // taken for exactly plan.bytes.
        if (plan.fixed && node.count == c.memberNames.size()) {
            // Every member a primitive of fixed size: one check for room, then the bytes.
            std::uint8_t* p = room(plan.bytes);
            for (std::uint32_t i = 0; i < node.count; ++i) {
                const Value& v = values[i];
                // Looked up by index each time; members_ grows as more classes are planned, so a
                // pointer kept in the plan could go stale.
                const Member m = members_[plan.first + i];
                if (!v.is(m.type)) [[unlikely]]
                    wrongMember(c, i);
                putBits(p, m.size, v.bits);
                p += m.size;
            }
            return;
        }
        // Members of fixed size as above, the others one by one.
        const bool planned = typed && node.count == c.memberNames.size() && node.type < plans_.size();
        for (std::uint32_t i = 0; i < node.count; ++i) {
            const Value& v = values[i];
            if (planned && members_[plan.first + i].size != 0) {
                fixedMember(c, i, v, members_[plan.first + i]);
            } else if (typed && c.memberTypes[i].binary == BinaryType::Primitive) {
                // Char and Decimal members come here. The class record has given their type, so
                // they are written without a tag, and a value of another type would make the rest
                // of the stream unreadable.
                if (!v.is(c.memberTypes[i].primitive)) wrongMember(c, i);
                rawPrimitive(v);
            } else {
                // The layout does not fix these bytes, so each value is written as a record of its
                // own. Nulls are not folded here as they are in arrays: each null member is one
                // record.
                value(v, depth);
            }
        }
    }

    [[noreturn]] __attribute__((noinline)) static void wrongMember(const ClassLayout& c, std::uint32_t i) {
        throw std::invalid_argument(c.name + "." + c.memberNames[i] + " must hold a " +
                                    std::string(primitiveName(c.memberTypes[i].primitive)));
    }
    template <class T>
    static void put(std::uint8_t* p, T v) {
        std::memcpy(p, &v, sizeof(T));
        if constexpr (std::endian::native == std::endian::big) std::reverse(p, p + sizeof(T));
    }

    // How the instances of a class are written: whether every member is a primitive of fixed
    // size (then `bytes` in all, members from `first` in members_).
    struct Member {
        PrimitiveType type;
        // 0 marks a member that is not a primitive of fixed size and has to be written by the
        // general code.
        std::uint8_t size;
    };
    struct Plan {
        bool fixed = false;
        std::uint32_t bytes = 0, first = 0;
    };
    // Works out a class's plan when its layout is written. Members Int32, Boolean and Double give
    // sizes 4, 1 and 8, so bytes is 13 and fixed stays true. A String member added to them gets
    // size 0 and clears fixed, yet the other three can still go through fixedMember().
    void plan(std::uint32_t cls) {
        const ClassLayout& c = g_.classes[cls];
        Plan& p = plans_[cls];
        p = {c.typed(), 0, static_cast<std::uint32_t>(members_.size())};
        if (!p.fixed) return;
        for (const MemberType& t : c.memberTypes) {
            int size = t.binary == BinaryType::Primitive && t.primitive != PrimitiveType::Char &&
                               t.primitive != PrimitiveType::Decimal
                           ? primitiveSize(t.primitive)
                           : 0;
            if (size != 1 && size != 2 && size != 4 && size != 8) {
                p.fixed = false;
                // The loop goes on after this, because members_[first + i] has to match member i
                // for the whole class.
                size = 0;
            }
            members_.push_back({t.primitive, static_cast<std::uint8_t>(size)});
            p.bytes += static_cast<std::uint32_t>(size);
        }
    }
    void fixedMember(const ClassLayout& c, std::uint32_t i, const Value& v, Member m) {
        if (!v.is(m.type)) [[unlikely]]
            wrongMember(c, i);
        std::uint8_t* p = room(m.size);
        putBits(p, m.size, v.bits);
    }
    // A fixed-size primitive's low `size` bytes, little-endian.
    static void putBits(std::uint8_t* p, std::uint8_t size, std::uint64_t bits) {
        switch (size) {
            case 1:
                *p = static_cast<std::uint8_t>(bits);
                break;
            case 2:
                put(p, static_cast<std::uint16_t>(bits));
                break;
            case 4:
                put(p, static_cast<std::uint32_t>(bits));
                break;
            // Eight bytes. Size 0 must not reach this; both callers have ruled it out.
            default:
                put(p, bits);
                break;
        }
    }

    // Writes a value where the layout gives no fixed primitive, always as a record that says what
    // it is. Depth counts the inline objects around the value and is 0 in a queued object or an
    // array.
    void value(const Value& v, int depth) {
        switch (v.kind) {
            case Value::Kind::Null:
                u8(10);
                return;
            case Value::Kind::Primitive:
                u8(8);
                // The type goes with the value here, since nothing before it in the stream tells a
                // reader what to expect.
                u8(static_cast<std::uint8_t>(v.type));
                rawPrimitive(v);
                return;
            case Value::Kind::Node:
                break;
        }
        check(v.node);
        const Node& node = g_.nodes[v.node];
        if (node.kind == NodeKind::String) {
            const std::string_view s = g_.string(v.node);
            // Looked up by text and not by node, so two string nodes with equal text share one
            // record and one id.
            auto [it, fresh] = strings_.try_emplace(s, 0);
            if (!fresh) {
                seen({Key::String, static_cast<std::uint32_t>(it->second)});
                u8(9);
                i32(it->second);
                return;
            }
            it->second = newId();
            prev_ = {Key::String, static_cast<std::uint32_t>(it->second)};
            u8(6);
            i32(it->second);
            lps(s);
            return;
        }
        if (node.kind == NodeKind::Object && g_.classes.at(node.type).valueType) {
            // Inline objects are written by recursion and never looked up in ids_, so only this
            // limit stops a value type that contains itself.
            if (depth >= kMaxInlineDepth)
                throw std::invalid_argument("value types nested too deeply (a cycle?)");
            // Each use of a shared value-type object writes a copy: bound the copies.
            if (++inlineWrites_ > g_.nodes.size() + 64)
                throw std::invalid_argument("value-type objects shared too widely to write inline");
            writeObject(v.node, -newId(), depth + 1);
            return;
        }
        std::int32_t& id = ids_[v.node];
        // First sight: the node gets its id now, but its record follows later, when run() reaches
        // it in the queue. Until then the reference points forward.
        if (id == 0) {
            id = newId();
            prev_ = {Key::Node, v.node};
            queue_.push_back(v.node);
        } else {
            seen({Key::Node, v.node});
        }
        u8(9);
        i32(id);
    }

    // Writes the pending nulls in the shortest record and resets the run. One null is a single
    // byte; 2 to 255 take record 13 with a one-byte count; 300 take record 14 with a four-byte
    // count, five bytes in all.
    void flushNulls(std::uint32_t& run) {
        if (run == 0) return;
        if (run == 1) {
            u8(10);
        } else if (run < 256) {
            u8(13);
            u8(static_cast<std::uint8_t>(run));
        } else {
            u8(14);
            i32(static_cast<std::int32_t>(run));
        }
        run = 0;
    }

    static bool isArrayType(const MemberType& t) {
        // An array whose elements are arrays is marked as jagged in its record. Class elements are
        // recognised by name: "Log[]" counts, a bare "[]" does not.
        return t.binary == BinaryType::ObjectArray || t.binary == BinaryType::StringArray ||
               t.binary == BinaryType::PrimitiveArray ||
               (t.className.size() > 2 && t.className.compare(t.className.size() - 2, 2, "[]") == 0);
    }

    void writeArray(NodeId n, std::int32_t id) {
        const Node& node = g_.nodes[n];
        const MemberType& et = g_.elementTypes.at(node.type);
        // Plain object and string arrays have short records of their own. Any other element type
        // needs the general array record, with shape, rank 1, length and element type.
        if (et.binary == BinaryType::Object || et.binary == BinaryType::String) {
            u8(et.binary == BinaryType::Object ? 16 : 17);
            i32(id);
            i32(static_cast<std::int32_t>(node.count));
        } else {
            // Must come before the array record's first byte; a library record cannot stand in the
            // middle of it.
            if (et.binary == BinaryType::Class) library(et.library);
            u8(7);
            i32(id);
            u8(isArrayType(et) ? 1 : 0);
            i32(1);
            i32(static_cast<std::int32_t>(node.count));
            u8(static_cast<std::uint8_t>(et.binary));
            additional(et);
        }
        std::uint32_t run = 0;
        for (std::uint32_t i = 0; i < node.count; ++i) {
            const Value& v = g_.values[node.first + i];
            if (et.binary == BinaryType::Primitive) {
                if (!v.is(et.primitive))
                    throw std::invalid_argument("array element of the wrong primitive type");
                rawPrimitive(v);
                continue;
            }
            if (v.isNull()) {
                ++run;
                continue;
            }
            // Nulls met so far must be written before this element, or it would move forward to
            // their place in the array.
            flushNulls(run);
            value(v, 0);
        }
        // Nulls at the end of the array have no element after them to write them out.
        flushNulls(run);
    }

    void writePrimitiveArray(NodeId n, std::int32_t id) {
        const Node& node = g_.nodes[n];
        const int size = primitiveSize(node.primitive);
        // For a primitive array count is in bytes, so 12 bytes of a 4-byte type are written as
        // length 3. A remainder would mean a broken element.
        if (size == 0 || node.count % static_cast<std::uint32_t>(size) != 0)
            throw std::invalid_argument("primitive array of " + std::string(primitiveName(node.primitive)));
        u8(15);
        i32(id);
        i32(static_cast<std::int32_t>(node.count / static_cast<std::uint32_t>(size)));
        u8(static_cast<std::uint8_t>(node.primitive));
        // The graph holds the elements little-endian already.
        const auto raw = g_.raw(n);
        bulk(raw.data(), raw.size());
    }

    // The reference writer's counter moves on every identity lookup of an object already met,
    // except a repeat of the object looked up just before; ids stay equal only if we do the same.
    enum class Key : std::uint8_t { None, Node, String, Library };
    struct Seen {
        Key kind = Key::None;
        std::uint32_t index = 0;
        bool operator==(const Seen&) const = default;
    };
    // Example: after root 1, new strings "a" and "b" get 2 and 3. Meeting "a" again writes a
    // reference to 2 and uses up 4; a further "a" right after uses nothing, and a new "c" gets 5.
    // Strings are keyed by id, because several nodes may share one.
    void seen(Seen k) {
        if (k == prev_) return;
        newId();
        prev_ = k;
    }

    const Graph& g_;
    std::vector<std::uint8_t>& out_;
    std::size_t base_ = 0;
    std::uint8_t* cur_ = nullptr;
    std::uint8_t* end_ = nullptr;
    // Set only after the message-end record; until then the destructor takes the write as failed.
    bool done_ = false;
    Seen prev_;
    std::int32_t next_ = 1;
    std::size_t inlineWrites_ = 0;
    // Working memory kept between writes on a thread.
    struct Scratch {
        std::vector<std::int32_t> ids, libIds, classMeta;
        std::vector<Plan> plans;
        std::vector<Member> members;
        std::vector<NodeId> queue;
        std::unordered_map<std::string_view, std::int32_t> strings;
    };
    // One set per thread, so two writers must not be alive on the same thread at once: the second
    // would reset the first one's tables.
    static Scratch& scratch() {
        thread_local Scratch s;
        return s;
    }
    std::vector<std::int32_t>& ids_ = scratch().ids;
    std::vector<std::int32_t>& libIds_ = scratch().libIds;
    std::vector<std::int32_t>& classMeta_ = scratch().classMeta;
    std::vector<Plan>& plans_ = scratch().plans;
    std::vector<Member>& members_ = scratch().members;
    std::vector<NodeId>& queue_ = scratch().queue;
    std::unordered_map<std::string_view, std::int32_t>& strings_ = scratch().strings;
};

}  // namespace

void writeStream(const Graph& graph, std::vector<std::uint8_t>& out) {
    // The vector is longer than the stream while the writer lives. Its destructor sets the final
    // length, so the output may be read only after this function returns.
    StreamWriter w(graph, out);
    w.run();
}

std::vector<std::uint8_t> writeStream(const Graph& graph) {
    std::vector<std::uint8_t> out;
    writeStream(graph, out);
    return out;
}

}  // namespace loghaul::nrbf
