/*
 * Turns YAML text into a flat arena of nodes and reads it back through lightweight Node handles.
 * parse() checks size and UTF-8, copies the text into DocData and runs Builder, which pulls
 * libyaml events one by one, appends nodes and strings, and writes a container's child indices
 * when the container closes. Handles point into DocData, so they are usable only while the owning
 * Document lives, and DocData stays at one heap address when the Document is moved. Slot 0 is the
 * root throughout. Aliases share the node they name, with a budget on the expanded total. Failures
 * surface as Error with a file, line and column, and toString() renders a node back to one-line
 * text for such messages.
 */
#include "engine/yaml/Yaml.h"

#include <yaml.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Files.h"

namespace engine::yaml {

namespace detail {

// Bits of NodeData::flags. Either one makes asBool, asInt, asDouble and the text test of
// isNullScalar treat the scalar as a string, so "true" in quotes is not a bool.
enum : std::uint8_t { kQuoted = 1, kStringTag = 2 };

// One node of the arena. For scalars `offset`/`size` locate the text in DocData::strings; for containers
// they locate the child indices in DocData::children (a mapping stores key, value, key, value...).
struct NodeData {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;  // scalar length, item count or entry count
    std::uint32_t tagOffset = 0;
    std::uint32_t tagSize = 0;
    std::int32_t line = 0;
    std::int32_t column = 0;
    NodeKind kind = NodeKind::Null;
    std::uint8_t flags = 0;
};

// Nodes refer to text and children by offset, not by pointer, so strings and children may
// reallocate while the tree is built. The strings buffer holds scalar values as libyaml delivers
// them, with escapes already resolved, and tags; text keeps the source unchanged.
struct DocData {
    std::string fileName;
    std::string text;
    std::vector<NodeData> nodes;
    std::vector<std::uint32_t> children;
    std::string strings;

    // The handle holds the address of the vector element, so it goes stale as soon as nodes grows.
    // Builder therefore works with indices and makes handles only for immediate use in a message.
    Node node(std::uint32_t index) const { return Node(this, &nodes[index]); }
    // The view points into strings and is invalidated when that buffer grows, which setScalar()
    // can cause.
    std::string_view scalarOf(const NodeData& n) const { return {strings.data() + n.offset, n.size}; }
};

}  // namespace detail

using detail::DocData;
using detail::NodeData;

namespace {

std::string formatWhat(const std::string& file, int line, int column, const std::string& message) {
    std::string out;
    out.reserve(file.size() + message.size() + 24);
    out += file;
    out += ':';
    out += std::to_string(line);
    out += ':';
    out += std::to_string(column);
    out += ": ";
    out += message;
    return out;
}

}  // namespace

// The base class is initialised first, so formatWhat reads file and message before the member
// initialisers move them away.
Error::Error(std::string file, int line, int column, std::string message)
    : std::runtime_error(formatWhat(file, line, column, message)),
      file_(std::move(file)),
      line_(line),
      column_(column),
      message_(std::move(message)) {}

// ---------------------------------------------------------------------------------------------------------
// Node

NodeKind Node::kind() const {
    return (data_ && !missing_) ? data_->kind : NodeKind::Null;
}

// Unlike kind(), this does not look at missing_, so a missing node that still carries data_
// reports that node's position and an error about an absent key can point somewhere useful.
Mark Node::mark() const {
    return data_ ? Mark{data_->line, data_->column} : Mark{};
}

std::string_view Node::scalar() const {
    if (!valid() || data_->kind != NodeKind::Scalar) return {};
    return doc_->scalarOf(*data_);
}

bool Node::quoted() const {
    return valid() && data_->kind == NodeKind::Scalar && (data_->flags & detail::kQuoted);
}

std::string_view Node::tag() const {
    if (!valid() || data_->tagSize == 0) return {};
    return {doc_->strings.data() + data_->tagOffset, data_->tagSize};
}

// A mapping counts entries, not child indices: {a: 1, b: 2} gives 2 although it occupies four
// slots in children. Scalars give 0 here because their size field is a text length.
std::size_t Node::size() const {
    if (!valid() || data_->kind == NodeKind::Scalar || data_->kind == NodeKind::Null) return 0;
    return data_->size;
}

Node Node::item(std::size_t index) const {
    if (!valid() || data_->kind != NodeKind::Sequence) return missingHere();
    if (index >= data_->size) return missingHere();
    return doc_->node(doc_->children[data_->offset + index]);
}

// Scans the keys in order and compares text only, so quoting makes no difference: get("a") finds
// both a and "a". Keys that are sequences or mappings are passed over. Parsing refuses repeated
// scalar keys by the same text comparison, so a freshly parsed mapping has at most one match. Cost
// grows with the number of entries.
Node Node::get(std::string_view key) const {
    if (!valid() || data_->kind != NodeKind::Mapping) return missingHere();
    const std::uint32_t* pos = doc_->children.data() + data_->offset;
    // Each entry takes two indices. Widening to size_t before the multiplication keeps the doubled
    // count from wrapping at 32 bits.
    const std::uint32_t* end = pos + 2 * std::size_t(data_->size);
    for (; pos != end; pos += 2) {
        const NodeData& k = doc_->nodes[pos[0]];
        if (k.kind == NodeKind::Scalar && k.size == key.size() && doc_->scalarOf(k) == key)
            return doc_->node(pos[1]);
    }
    return missingHere();
}

Node::Range<Node::ItemIterator> Node::items() const {
    return {begin(), end()};
}

// Tests the same condition as end(), so the two are either both real positions in one array or
// both default iterators. Changing one test without the other would break range-for over
// non-sequences.
Node::ItemIterator Node::begin() const {
    if (!valid() || data_->kind != NodeKind::Sequence) return {};
    return ItemIterator(doc_, doc_->children.data() + data_->offset);
}

Node::ItemIterator Node::end() const {
    if (!valid() || data_->kind != NodeKind::Sequence) return {};
    return ItemIterator(doc_, doc_->children.data() + data_->offset + data_->size);
}

// The end lies two indices per entry past the start, matching operator*, which reads the key at
// pos_[0] and its value at pos_[1].
Node::Range<Node::EntryIterator> Node::entries() const {
    if (!valid() || data_->kind != NodeKind::Mapping) return {};
    const std::uint32_t* first = doc_->children.data() + data_->offset;
    return {EntryIterator(doc_, first), EntryIterator(doc_, first + 2 * std::size_t(data_->size))};
}

Node Node::ItemIterator::operator*() const {
    return doc_->node(*pos_);
}

Entry Node::EntryIterator::operator*() const {
    return Entry{doc_->node(pos_[0]), doc_->node(pos_[1])};
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
bool isCoreFloat(std::string_view s) {
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < n && isDigit(s[i])) ++i, ++intDigits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) ++i, ++fracDigits;
    }
    // At least one digit is needed on either side of the point, which rules out ".", "+" and the
    // empty string.
    if (intDigits == 0 && fracDigits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
        std::size_t expDigits = 0;
        while (i < n && isDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == n;
}

}  // namespace

// Only the three spellings of each word count. YAML 1.1 forms such as yes, no, on and off stay
// strings and give nullopt.
std::optional<bool> Node::asBool() const {
    if (!isScalar() || (data_->flags & (detail::kQuoted | detail::kStringTag))) return std::nullopt;
    std::string_view s = doc_->scalarOf(*data_);
    if (s == "true" || s == "True" || s == "TRUE") return true;
    if (s == "false" || s == "False" || s == "FALSE") return false;
    return std::nullopt;
}

// Reads decimal with an optional sign, or unsigned 0x and 0o forms: "0x1F" is 31, "0o17" is 15 and
// "-7" is -7. A leading zero alone does not mean octal, so "010" is 10. Text that is not an
// integer, or does not fit in 64 signed bits, gives nullopt instead of a clamped value.
std::optional<std::int64_t> Node::asInt() const {
    if (!isScalar() || (data_->flags & (detail::kQuoted | detail::kStringTag))) return std::nullopt;
    std::string_view s = doc_->scalarOf(*data_);
    if (s.empty()) return std::nullopt;
    int base = 10;
    std::size_t start = 0;
    bool negative = false;
    // The length test requires at least one character after the prefix; a bare "0x" falls through
    // to the decimal path and fails on the x. A signed hex number such as "-0x1" fails there in
    // the same way.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'o')) {
        base = s[1] == 'x' ? 16 : 8;
        start = 2;
    } else if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        start = 1;
    }
    std::string_view digits = s.substr(start);
    if (digits.empty()) return std::nullopt;
    // from_chars would accept a second sign for negative numbers; only plain digits get through here.
    for (char c : digits) {
        bool ok = base == 16  ? (isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
                  : base == 8 ? (c >= '0' && c <= '7')
                              : isDigit(c);
        if (!ok) return std::nullopt;
    }
    // The digits are parsed as an unsigned magnitude and the sign is applied afterwards, because
    // the smallest int64 has a magnitude one larger than the largest positive value.
    std::uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
    constexpr std::uint64_t maxPositive = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // Magnitude 9223372036854775808 is valid only with a minus sign. It is returned as min()
        // directly, since casting it to int64 and negating could not represent the intermediate
        // value.
        if (magnitude > maxPositive + 1) return std::nullopt;
        return magnitude == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                            : -std::int64_t(magnitude);
    }
    if (magnitude > maxPositive) return std::nullopt;
    return std::int64_t(magnitude);
}

// Tries the special words first, then the float grammar, then asInt(). Ordinary decimal integers
// already match the float grammar, so the last step serves the prefixed forms: "0x10" gives 16.0.
std::optional<double> Node::asDouble() const {
    if (!isScalar() || (data_->flags & (detail::kQuoted | detail::kStringTag))) return std::nullopt;
    std::string_view s = doc_->scalarOf(*data_);
    if (s.empty()) return std::nullopt;
    std::string_view body = s;
    bool negative = false;
    if (body[0] == '-' || body[0] == '+') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body == ".inf" || body == ".Inf" || body == ".INF") {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    // Compared against the whole text, not body, so a signed form such as "-.nan" is not accepted
    // although "-.inf" is.
    if (s == ".nan" || s == ".NaN" || s == ".NAN") return std::numeric_limits<double>::quiet_NaN();
    if (isCoreFloat(s)) {
        // from_chars takes no leading '+'.
        std::string_view digits = s[0] == '+' ? s.substr(1) : s;
        double value = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars reports the end of the matched pattern even for an out-of-range value, so
        // this test can come before the range handling.
        if (ptr != digits.data() + digits.size()) return std::nullopt;
        if (ec == std::errc::result_out_of_range) {
            // Too large is an infinity, too small a zero, as strtod would give.
            bool huge = false;
            std::size_t e = digits.find_first_of("eE");
            huge = e == std::string_view::npos || digits[e + 1] != '-';
            double magnitude = huge ? std::numeric_limits<double>::infinity() : 0.0;
            // The sign comes from the text because from_chars leaves value untouched when out of
            // range: "-1e400" gives minus infinity and "-1e-400" gives negative zero.
            return negative ? -magnitude : magnitude;
        }
        if (ec != std::errc()) return std::nullopt;
        return value;
    }
    if (auto i = asInt()) return double(*i);
    return std::nullopt;
}

// True for a Null node, such as the root of an empty file, and for a plain scalar that is empty or
// spells null, as the value in "key:" does. An empty quoted string is text, not null, and a
// missing node gives false.
bool Node::isNullScalar() const {
    if (!valid()) return false;
    if (data_->kind == NodeKind::Null) return true;
    if (data_->kind != NodeKind::Scalar || (data_->flags & (detail::kQuoted | detail::kStringTag)))
        return false;
    std::string_view s = doc_->scalarOf(*data_);
    return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL";
}

std::string_view Node::fileName() const {
    return doc_ ? std::string_view(doc_->fileName) : std::string_view();
}

// Throws in every case. A node without a document still produces an Error, with an empty file name
// and a default Mark.
void Node::fail(std::string message) const {
    Mark m = mark();
    throw Error(std::string(fileName()), m.line, m.column, std::move(message));
}

// ---------------------------------------------------------------------------------------------------------
// Document

Document::Document() : data_(std::make_unique<DocData>()) {
    data_->nodes.push_back(NodeData{});
    data_->nodes.back().line = 1;
    data_->nodes.back().column = 1;
}
Document::~Document() = default;
// Moving transfers the pointer and leaves DocData where it is, so existing Node handles stay
// usable with the new owner. The moved-from Document has no data and may only be destroyed or
// assigned to.
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

Node Document::root() const {
    return data_->node(0);
}
const std::string& Document::fileName() const {
    return data_->fileName;
}
std::string_view Document::text() const {
    return data_->text;
}
std::size_t Document::nodeCount() const {
    return data_->nodes.size();
}

// Points the scalar at newly appended text; the old bytes remain in strings and text() keeps the
// original source. Flags and tag are unchanged, so a quoted scalar set to 5 still gives nullopt
// from asInt(). Every alias of the node sees the new value, because they share it. Node handles
// stay valid, but string views taken earlier from scalar() or tag() may dangle once strings
// reallocates.
void Document::setScalar(Node node, std::string_view text) {
    if (node.doc_ != data_.get() || !node.isScalar())
        throw std::invalid_argument("setScalar: not a scalar of this document");
    // The handle gives const access only, so the index is recovered by pointer subtraction and the
    // node is reached again through the owned, mutable vector. The ownership test above is what
    // makes that subtraction meaningful.
    NodeData& n = data_->nodes[static_cast<std::size_t>(node.data_ - data_->nodes.data())];
    n.offset = static_cast<std::uint32_t>(data_->strings.size());
    n.size = static_cast<std::uint32_t>(text.size());
    data_->strings.append(text);
}

// Takes the file name from this document, not from the node, so the message names the file even
// for an empty handle.
void Document::fail(Node node, std::string message) const {
    Mark m = node.mark();
    throw Error(data_->fileName, m.line, m.column, std::move(message));
}

void fail(const Document& doc, Node node, std::string message) {
    doc.fail(node, std::move(message));
}

// ---------------------------------------------------------------------------------------------------------
// Parsing

namespace {

// 1-based line and character column of a byte offset (used where libyaml only gives an offset).
Mark markAtOffset(std::string_view text, std::size_t offset) {
    Mark m{1, 1};
    offset = std::min(offset, text.size());
    for (std::size_t i = 0; i < offset; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++m.line;
            m.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++m.column;
        }
    }
    return m;
}

// Offset of the first byte that is not part of well-formed UTF-8 (no overlongs, surrogates or code points
// above U+10FFFF), or npos.
std::size_t firstInvalidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Fast path over runs of ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            // memcpy reads the word without requiring s + i to be aligned. The mask tests the top
            // bit of all eight bytes at once, so byte order does not matter.
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        // The fast path can end exactly at the end of the text, and s[i] must not be read then.
        if (i >= n) break;
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        // C0 and C1 could only start overlong forms, so they are left to the final else, together
        // with stray continuation bytes and F5 and above.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return i;
        }
        if (i + len > n) return i;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return i;
            // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as
            // 0x20AC.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, below the three-byte
        // minimum, and ED A0 80 decodes to the surrogate D800.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return i;
        }
        i += len;
    }
    return std::string_view::npos;
}

// Owns one libyaml event. Its destructor frees the event when an Error leaves the loop in
// Builder::run(). The live flag is set only after a successful parse call, so an event that was
// never filled is not deleted.
struct Event {
    yaml_event_t e;
    bool live = false;
    ~Event() {
        if (live) yaml_event_delete(&e);
    }
    void reset() {
        if (live) yaml_event_delete(&e);
        live = false;
    }
};

// If initialisation fails the constructor throws, and the destructor then does not run on a parser
// that was never set up.
struct Parser {
    yaml_parser_t p;
    Parser() {
        if (!yaml_parser_initialize(&p)) throw std::bad_alloc();
    }
    ~Parser() { yaml_parser_delete(&p); }
};

// Beyond this depth a file is refused rather than risk deep recursion in the code that walks it.
constexpr std::size_t kMaxDepth = 1000;
// Aliases may repeat what they name, but the document they describe may hold at most this many
// nodes per byte of the file (plus a small allowance): a few hundred bytes of aliases naming
// aliases would otherwise stand for billions of nodes to everything that walks the tree.
constexpr std::uint64_t kExpandedNodesPerByte = 16;
constexpr std::uint64_t kExpandedNodesBase = 4096;
// Mappings up to this size check duplicate keys by a linear scan; larger ones switch to a hash set.
constexpr std::uint32_t kLinearKeyLimit = 24;

// Hashes scalar key nodes by their text. Nodes are held by index because the arena still grows while a
// mapping is open.
struct KeyHash {
    const DocData* doc;
    std::size_t operator()(std::uint32_t i) const {
        return std::hash<std::string_view>()(doc->scalarOf(doc->nodes[i]));
    }
};
struct KeyEqual {
    const DocData* doc;
    bool operator()(std::uint32_t a, std::uint32_t b) const {
        return doc->scalarOf(doc->nodes[a]) == doc->scalarOf(doc->nodes[b]);
    }
};
using KeySet = std::unordered_set<std::uint32_t, KeyHash, KeyEqual>;
// Keys that are sequences or mappings, by a hash of their structure (equal hashes are compared node
// by node), so that a mapping with many such keys is checked in time linear in the file.
using ComplexKeys = std::unordered_multimap<std::uint64_t, std::uint32_t>;

// An open container. Its items sit in pending_ from firstPending onward, and frames share that
// stack because an inner container is always closed before its parent continues. The two key
// indexes are created on first need, so small mappings with scalar keys allocate neither.
struct Frame {
    std::uint32_t node;
    std::uint32_t firstPending;
    std::unique_ptr<KeySet> keys;
    std::unique_ptr<ComplexKeys> complexKeys;
};

// Depends on order, so the sequences [a, b] and [b, a] get different hashes in general. Unsigned
// arithmetic wraps as intended.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

// Converts the event stream into DocData. expanded_ and hashes_ run parallel to doc_.nodes, so
// whatever pushes or pops a node must do the same to both.
class Builder {
  public:
    Builder(DocData& doc) : doc_(doc) {}

    void run();

  private:
    [[noreturn]] void failAt(const yaml_mark_t& m, std::string message) {
        throw Error(doc_.fileName, int(m.line) + 1, int(m.column) + 1, std::move(message));
    }
    [[noreturn]] void failAt(Mark m, std::string message) {
        throw Error(doc_.fileName, m.line, m.column, std::move(message));
    }
    static Mark toMark(const yaml_mark_t& m) { return Mark{int(m.line) + 1, int(m.column) + 1}; }
    [[noreturn]] void failParser();

    // Appends a node and returns its index. References into doc_.nodes taken before the call may
    // be invalid afterwards. The caller fills in the text or children later; the initial hash
    // covers only kind and tag.
    std::uint32_t newNode(NodeKind kind, const yaml_mark_t& m, const yaml_char_t* tag) {
        NodeData n;
        n.kind = kind;
        n.line = int(m.line) + 1;
        n.column = int(m.column) + 1;
        if (tag) {
            std::size_t len = std::strlen(reinterpret_cast<const char*>(tag));
            n.tagOffset = store(reinterpret_cast<const char*>(tag), len);
            n.tagSize = std::uint32_t(len);
            std::string_view t(reinterpret_cast<const char*>(tag), len);
            // An explicit !!str or a lone ! forces a string, so "!!str 5" is not an integer to
            // asInt().
            if (t == "tag:yaml.org,2002:str" || t == "!") n.flags |= detail::kStringTag;
        }
        doc_.nodes.push_back(n);
        expanded_.push_back(1);
        hashes_.push_back(mix(std::uint64_t(kind), std::hash<std::string_view>()(tagOf(n))));
        countExpanded(1, m);
        return std::uint32_t(doc_.nodes.size() - 1);
    }

    // Adds `count` nodes to the size of the document with every alias written out, and refuses
    // the file once that passes its limit, at the node (or alias) that passed it.
    void countExpanded(std::uint64_t count, const yaml_mark_t& m, const char* alias = nullptr) {
        totalExpanded_ += count;
        if (totalExpanded_ <= expandedLimit_) return;
        failAt(m, (alias ? "alias *" + std::string(alias) + " (" + std::to_string(count) + " nodes)"
                         : std::string("this node")) +
                      " takes the file past " + std::to_string(expandedLimit_) +
                      " nodes with its aliases written out (the most a file of " +
                      std::to_string(doc_.text.size()) + " bytes may stand for)");
    }

    // Copies the bytes, because libyaml's strings are freed with their event. The bound is checked
    // before appending, so a stored offset fits its 32-bit field.
    std::uint32_t store(const char* s, std::size_t len) {
        std::size_t offset = doc_.strings.size();
        if (offset + len > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("YAML text too large");
        doc_.strings.append(s, len);
        return std::uint32_t(offset);
    }

    std::string_view tagOf(const NodeData& n) const { return {doc_.strings.data() + n.tagOffset, n.tagSize}; }
    // Whether two nodes are the same value (kind, tag, quoting, text and items, in order).
    bool sameValue(std::uint32_t a, std::uint32_t b) const;

    // A name used again replaces the earlier entry, so later aliases refer to the most recent
    // anchor, as YAML specifies.
    void anchor(const yaml_char_t* name, std::uint32_t index) {
        if (name) anchors_[reinterpret_cast<const char*>(name)] = index;
    }

    // Attaches a finished node to the open container (or makes it the root).
    // `m` is where the node appears here (an alias's own mark, not its anchor's), for key errors.
    void add(std::uint32_t index, Mark m);
    void checkKey(Frame& frame, std::uint32_t keyIndex, Mark m);
    void close();

    DocData& doc_;
    Parser parser_;
    std::vector<Frame> frames_;
    std::vector<std::uint32_t> pending_;
    std::unordered_map<std::string, std::uint32_t> anchors_;
    // Per node: how many nodes it stands for with its aliases written out (1 for a scalar).
    std::vector<std::uint64_t> expanded_ = std::vector<std::uint64_t>(1, 1);
    // Per node: a hash of its value (see sameValue).
    std::vector<std::uint64_t> hashes_ = std::vector<std::uint64_t>(1, 0);
    std::uint64_t totalExpanded_ = 1;
    std::uint64_t expandedLimit_ = kExpandedNodesBase;
    // Anchor names of open containers, registered when they close (an alias inside its own anchored
    // node is unknown, so the tree never has cycles).
    std::vector<std::pair<std::size_t, std::string>> openAnchors_;
};

void Builder::failParser() {
    const yaml_parser_t& p = parser_.p;
    if (p.error == YAML_MEMORY_ERROR) throw std::bad_alloc();
    std::string message = p.problem ? p.problem : "malformed YAML";
    // Reader errors carry a byte offset in place of a usable mark, so the position is counted from
    // the text. A problem_value of -1 means there is no offending value to show.
    if (p.error == YAML_READER_ERROR) {
        Mark m = markAtOffset(doc_.text, p.problem_offset);
        if (p.problem_value != -1) {
            char hex[16];
            std::snprintf(hex, sizeof hex, " (#x%X)", unsigned(p.problem_value));
            message += hex;
        }
        throw Error(doc_.fileName, m.line, m.column, std::move(message));
    }
    // The context tells where the enclosing construct began, for instance an unclosed sequence. It
    // is added only when that place differs from the problem itself. Marks from libyaml count from
    // 0, hence the + 1.
    if (p.context &&
        (p.context_mark.line != p.problem_mark.line || p.context_mark.column != p.problem_mark.column)) {
        message += " (";
        message += p.context;
        message += " at " + std::to_string(p.context_mark.line + 1) + ":" +
                   std::to_string(p.context_mark.column + 1);
        message += ")";
    }
    failAt(p.problem_mark, std::move(message));
}

// Must run before the key is pushed to pending_: the keys seen so far are then the even positions
// after firstPending. Scalars are compared by text alone, complex keys by sameValue(), which also
// weighs tags and quoting. A duplicate is an error, not an override.
void Builder::checkKey(Frame& frame, std::uint32_t keyIndex, Mark m) {
    const NodeData& key = doc_.nodes[keyIndex];
    const std::uint32_t* first = pending_.data() + frame.firstPending;
    const std::uint32_t count = std::uint32_t(pending_.size() - frame.firstPending) / 2;  // keys so far
    if (key.kind != NodeKind::Scalar) {
        if (!frame.complexKeys) frame.complexKeys = std::make_unique<ComplexKeys>();
        const std::uint64_t h = hashes_[keyIndex];
        auto [from, to] = frame.complexKeys->equal_range(h);
        for (; from != to; ++from)
            if (sameValue(from->second, keyIndex))
                failAt(m, "duplicate key " + toString(doc_.node(keyIndex)));
        frame.complexKeys->emplace(h, keyIndex);
        return;
    }
    std::string_view text = doc_.scalarOf(key);
    bool duplicate = false;
    if (!frame.keys && count < kLinearKeyLimit) {
        for (std::uint32_t i = 0; i < count && !duplicate; ++i) {
            const NodeData& other = doc_.nodes[first[2 * i]];
            duplicate =
                other.kind == NodeKind::Scalar && other.size == key.size && doc_.scalarOf(other) == text;
        }
    } else {
        // Reached first when 24 keys are already present. The set starts with the scalar keys so
        // far, and from then on each new scalar key is looked up and inserted in one step.
        if (!frame.keys) {
            frame.keys = std::make_unique<KeySet>(4 * kLinearKeyLimit, KeyHash{&doc_}, KeyEqual{&doc_});
            for (std::uint32_t i = 0; i < count; ++i) {
                if (doc_.nodes[first[2 * i]].kind == NodeKind::Scalar) frame.keys->insert(first[2 * i]);
            }
        }
        duplicate = !frame.keys->insert(keyIndex).second;
    }
    if (duplicate) failAt(m, "duplicate key \"" + std::string(text) + "\"");
}

// Equal indices are the same node, which settles aliases at once, and different hashes settle most
// other pairs. Only equal hashes lead to a full comparison, so a collision cannot make different
// values equal. Mappings must list their entries in the same order to match.
bool Builder::sameValue(std::uint32_t a, std::uint32_t b) const {
    if (a == b) return true;
    if (hashes_[a] != hashes_[b]) return false;
    const NodeData& x = doc_.nodes[a];
    const NodeData& y = doc_.nodes[b];
    if (x.kind != y.kind || (x.flags & detail::kQuoted) != (y.flags & detail::kQuoted) ||
        tagOf(x) != tagOf(y) || x.size != y.size)
        return false;
    if (x.kind == NodeKind::Scalar) return doc_.scalarOf(x) == doc_.scalarOf(y);
    if (x.kind == NodeKind::Null) return true;
    const std::size_t count = x.kind == NodeKind::Mapping ? 2 * std::size_t(x.size) : x.size;
    for (std::size_t i = 0; i < count; ++i)
        if (!sameValue(doc_.children[x.offset + i], doc_.children[y.offset + i])) return false;
    return true;
}

void Builder::add(std::uint32_t index, Mark m) {
    // With no frame open only a root scalar gets here, since close() returns early for a root
    // container. The scalar was built at index 1; moving it down keeps the root in slot 0.
    if (frames_.empty()) {
        // The root scalar of the document moves into slot 0.
        doc_.nodes[0] = doc_.nodes[index];
        doc_.nodes.pop_back();
        expanded_.pop_back();
        hashes_.pop_back();
        return;
    }
    Frame& frame = frames_.back();
    // An even number of pending items means the next one is a key; an odd number means it is the
    // value of the last key.
    if (doc_.nodes[frame.node].kind == NodeKind::Mapping && (pending_.size() - frame.firstPending) % 2 == 0) {
        checkKey(frame, index, m);
    }
    pending_.push_back(index);
}

// Children are written in one run, innermost container first. For {a: [1, 2]} the nodes are map 0,
// a 1, list 2, and the numbers 3 and 4. Closing the list writes children 3, 4 and leaves a and the
// list pending; closing the map then writes 1, 2 at offset 2 with size 1.
void Builder::close() {
    Frame& frame = frames_.back();
    NodeData& n = doc_.nodes[frame.node];
    std::size_t count = pending_.size() - frame.firstPending;
    n.offset = std::uint32_t(doc_.children.size());
    n.size = std::uint32_t(n.kind == NodeKind::Mapping ? count / 2 : count);
    // The expanded size of a container: itself and its items as aliases write them out.
    std::uint64_t size = 1;
    std::uint64_t h = hashes_[frame.node];
    for (auto it = pending_.begin() + frame.firstPending; it != pending_.end(); ++it) {
        size += expanded_[*it];
        h = mix(h, hashes_[*it]);
    }
    expanded_[frame.node] = size;
    hashes_[frame.node] = h;
    doc_.children.insert(doc_.children.end(), pending_.begin() + frame.firstPending, pending_.end());
    pending_.resize(frame.firstPending);
    // Copied out because pop_back() below destroys the frame. The reference n remains usable, as
    // nodes does not grow in this function.
    std::uint32_t index = frame.node;
    // An open anchor is stored with the frame count taken just after its container was pushed, so
    // an equal count here means it belongs to the container now closing.
    if (!openAnchors_.empty() && openAnchors_.back().first == frames_.size()) {
        anchors_[std::move(openAnchors_.back().second)] = index;
        openAnchors_.pop_back();
    }
    frames_.pop_back();
    if (frames_.empty()) return;  // the root container was built in slot 0
    add(index, Mark{n.line, n.column});
}

void Builder::run() {
    const std::string& text = doc_.text;
    // libyaml keeps a pointer to this buffer and does not copy it, so doc_.text must stay
    // unchanged until the loop ends.
    yaml_parser_set_input_string(&parser_.p, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
    // A scene file has roughly one node per 7-10 bytes; reserving for that avoids most regrowth.
    doc_.nodes.reserve(text.size() / 8 + 16);
    doc_.children.reserve(text.size() / 8 + 16);
    doc_.strings.reserve(text.size() / 2 + 64);
    expanded_.reserve(text.size() / 8 + 16);
    pending_.reserve(256);
    expandedLimit_ = kExpandedNodesBase + kExpandedNodesPerByte * text.size();

    Event ev;
    bool documentSeen = false;
    for (;;) {
        ev.reset();
        if (!yaml_parser_parse(&parser_.p, &ev.e)) failParser();
        ev.live = true;
        const yaml_event_t& e = ev.e;
        switch (e.type) {
            case YAML_STREAM_START_EVENT:
                break;
            case YAML_STREAM_END_EVENT:
                return;
            case YAML_DOCUMENT_START_EVENT:
                if (documentSeen) failAt(e.start_mark, "only one document is allowed in a file");
                documentSeen = true;
                break;
            case YAML_DOCUMENT_END_EVENT:
                break;
            case YAML_SCALAR_EVENT: {
                std::uint32_t index = newNode(NodeKind::Scalar, e.start_mark, e.data.scalar.tag);
                // This reference survives the store() call below, which grows strings and not
                // nodes.
                NodeData& n = doc_.nodes[index];
                n.offset = store(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length);
                n.size = std::uint32_t(e.data.scalar.length);
                // Block scalars written with | or > count as quoted as well, so their text is
                // never read as a number, bool or null.
                if (e.data.scalar.style != YAML_PLAIN_SCALAR_STYLE &&
                    e.data.scalar.style != YAML_ANY_SCALAR_STYLE) {
                    n.flags |= detail::kQuoted;
                }
                // Must be complete before the enclosing container closes, because close() folds
                // the hashes of its items into its own.
                hashes_[index] = mix(mix(hashes_[index], n.flags & detail::kQuoted),
                                     std::hash<std::string_view>()(doc_.scalarOf(n)));
                anchor(e.data.scalar.anchor, index);
                add(index, toMark(e.start_mark));
                break;
            }
            case YAML_ALIAS_EVENT: {
                auto it = anchors_.find(reinterpret_cast<const char*>(e.data.alias.anchor));
                if (it == anchors_.end()) {
                    failAt(e.start_mark, "unknown alias *" +
                                             std::string(reinterpret_cast<const char*>(e.data.alias.anchor)));
                }
                // Charged before the alias is attached, so the file is refused before the
                // reference enters the tree. The alias adds no node: the shared index is simply
                // pushed again.
                countExpanded(expanded_[it->second], e.start_mark,
                              reinterpret_cast<const char*>(e.data.alias.anchor));
                add(it->second, toMark(e.start_mark));
                break;
            }
            case YAML_SEQUENCE_START_EVENT:
            case YAML_MAPPING_START_EVENT: {
                if (frames_.size() >= kMaxDepth) failAt(e.start_mark, "nesting too deep");
                bool isSeq = e.type == YAML_SEQUENCE_START_EVENT;
                const yaml_char_t* tag = isSeq ? e.data.sequence_start.tag : e.data.mapping_start.tag;
                const yaml_char_t* anchorName =
                    isSeq ? e.data.sequence_start.anchor : e.data.mapping_start.anchor;
                std::uint32_t index =
                    newNode(isSeq ? NodeKind::Sequence : NodeKind::Mapping, e.start_mark, tag);
                if (frames_.empty()) {
                    // The root container lives in slot 0.
                    doc_.nodes[0] = doc_.nodes[index];
                    doc_.nodes.pop_back();
                    expanded_.pop_back();
                    // The hash of kind and tag must move along, since close() continues from it.
                    // The expanded size needs no copy because close() overwrites it.
                    hashes_[0] = hashes_.back();
                    hashes_.pop_back();
                    index = 0;
                }
                frames_.push_back(Frame{index, std::uint32_t(pending_.size()), nullptr});
                if (anchorName)
                    openAnchors_.emplace_back(frames_.size(), reinterpret_cast<const char*>(anchorName));
                break;
            }
            case YAML_SEQUENCE_END_EVENT:
            case YAML_MAPPING_END_EVENT:
                close();
                break;
            case YAML_NO_EVENT:
                failAt(e.start_mark, "unexpected end of input");
        }
    }
}

}  // namespace

// The checks run before libyaml sees the input, so a bad byte is reported by value and position.
// Position 0:0 marks an error about the file as a whole. The text is copied into the document, so
// the caller's view need not outlive the call.
Document parse(std::string_view text, std::string fileName) {
    Document doc;
    DocData& d = *doc.data_;
    d.fileName = std::move(fileName);
    if (text.size() >= std::numeric_limits<std::uint32_t>::max() / 2) {
        throw Error(d.fileName, 0, 0, "file too large (" + std::to_string(text.size()) + " bytes)");
    }
    std::size_t bad = firstInvalidUtf8(text);
    if (bad != std::string_view::npos) {
        Mark m = markAtOffset(text, bad);
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", unsigned(static_cast<unsigned char>(text[bad])));
        throw Error(d.fileName, m.line, m.column, std::string("invalid UTF-8 (byte ") + hex + ")");
    }
    d.text.assign(text);
    Builder(d).run();
    return doc;
}

// A refusal by readRegularFile() becomes an Error at 0:0, so callers can handle it like a syntax
// error. Other exceptions pass through unchanged.
Document parseFile(const std::string& path, std::size_t maxBytes) {
    std::string text;
    try {
        text = readRegularFile(path, maxBytes);
    } catch (const FileRefused& e) {
        throw Error(path, 0, 0, e.what());
    }
    return parse(text, path);
}

// ---------------------------------------------------------------------------------------------------------
// Rendering

namespace {

// Tells whether text can be shown without quotes inside the flow style that render() writes. "a:b"
// and "a#b" pass, while "a: b", "a #b" and "a,b" do not, since they would read as an entry, a
// comment and two items.
bool plainSafe(std::string_view s) {
    if (s.empty()) return false;
    if (std::strchr("-?:,[]{}#&*!|>'\"%@` ", s.front()) || s.back() == ' ' || s.back() == ':') return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F || c == ',' || c == '[' || c == ']' || c == '{' || c == '}') return false;
        if (c == ':' && i + 1 < s.size() && s[i + 1] == ' ') return false;
        // Reading s[i - 1] is within bounds because a leading # was already rejected above, so i
        // is at least 1 here.
        if (c == '#' && s[i - 1] == ' ') return false;
    }
    return true;
}

void appendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (char ch : s) {
        // The unsigned copy keeps UTF-8 bytes from 0x80 up out of the control-character test; as a
        // signed char they would be negative and get escaped.
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(c));
                    out += hex;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// Walks the tree recursively and writes it in flow style. An alias is written out in full wherever
// it occurs.
void render(std::string& out, const Node& node) {
    if (!node.valid()) {
        out += "<missing>";
        return;
    }
    std::string_view tag = node.tag();
    if (!tag.empty()) {
        // Standard tags are shortened to their usual form: tag:yaml.org,2002:str is shown as
        // !!str, and other tags are shown as stored.
        constexpr std::string_view core = "tag:yaml.org,2002:";
        if (tag.substr(0, core.size()) == core) {
            out += "!!";
            out += tag.substr(core.size());
        } else {
            out += tag;
        }
        out += ' ';
    }
    switch (node.kind()) {
        case NodeKind::Null:
            out += "null";
            break;
        case NodeKind::Scalar: {
            std::string_view s = node.scalar();
            // Text that was quoted in the source stays quoted, which keeps the string "1"
            // distinguishable from the number 1. An empty plain scalar is shown as null, in line
            // with isNullScalar().
            if (node.quoted() || !plainSafe(s)) {
                if (s.empty() && !node.quoted()) {
                    out += "null";
                } else {
                    appendQuoted(out, s);
                }
            } else {
                out += s;
            }
            break;
        }
        case NodeKind::Sequence: {
            out += '[';
            bool first = true;
            for (Node item : node) {
                if (!first) out += ", ";
                first = false;
                render(out, item);
            }
            out += ']';
            break;
        }
        case NodeKind::Mapping: {
            out += '{';
            bool first = true;
            for (auto [key, value] : node.entries()) {
                if (!first) out += ", ";
                first = false;
                render(out, key);
                out += ": ";
                render(out, value);
            }
            out += '}';
            break;
        }
    }
}

}  // namespace

std::string toString(Node node) {
    std::string out;
    render(out, node);
    return out;
}

}  // namespace engine::yaml
