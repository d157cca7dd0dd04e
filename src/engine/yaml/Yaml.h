#pragma once

// A YAML document tree built from libyaml's event parser (read-only but for setScalar).
//
// A Document owns every node of one file in a single arena (nodes, child lists and scalar text each live
// in one contiguous buffer), plus the file name and the source text. Nodes are small handles into that
// arena: cheap to copy, valid for as long as the Document that made them is alive (moving the Document
// keeps them valid).

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine::yaml {

// 1-based line and column (columns count characters), as a text editor shows them. 0:0 means "no place".
struct Mark {
    int line = 0;
    int column = 0;
    friend bool operator==(const Mark&, const Mark&) = default;
};

enum class NodeKind : std::uint8_t { Null, Scalar, Sequence, Mapping };

// Thrown for every problem with a YAML file: what() is "FILE:LINE:COLUMN: message".
class Error : public std::runtime_error {
  public:
    Error(std::string file, int line, int column, std::string message);

    const std::string& file() const { return file_; }
    int line() const { return line_; }
    int column() const { return column_; }
    Mark mark() const { return {line_, column_}; }
    const std::string& message() const { return message_; }

  private:
    std::string file_;
    int line_;
    int column_;
    std::string message_;
};

namespace detail {
struct NodeData;
struct DocData;
}  // namespace detail

class Node;

// One key/value pair of a mapping; `for (auto [key, value] : node.entries())`.
struct Entry;

class Node {
  public:
    // A missing node: valid() is false, kind() is Null and every look-up on it gives another missing node.
    Node() = default;

    NodeKind kind() const;
    bool valid() const { return data_ != nullptr && !missing_; }
    bool isNull() const { return kind() == NodeKind::Null && valid(); }
    bool isScalar() const { return kind() == NodeKind::Scalar; }
    bool isSequence() const { return kind() == NodeKind::Sequence; }
    bool isMapping() const { return kind() == NodeKind::Mapping; }

    // Where the node starts. A missing node returned by get() carries the mark of the mapping it was
    // looked up in, so a "missing key" error points somewhere useful; a default-constructed one has 0:0.
    Mark mark() const;

    // The scalar's text after escapes and folding; empty for anything but a scalar.
    std::string_view scalar() const;
    // True for single- or double-quoted and block (| or >) scalars.
    bool quoted() const;
    // The resolved tag ("!Thing", "tag:yaml.org,2002:str") or empty when the node had none.
    std::string_view tag() const;

    // Number of items of a sequence or entries of a mapping; 0 otherwise.
    std::size_t size() const;
    bool empty() const { return size() == 0; }

    // The i-th item of a sequence; missing when out of range or not a sequence.
    Node item(std::size_t index) const;
    template <std::integral I>
    Node operator[](I index) const {
        if constexpr (std::is_signed_v<I>) {
            if (index < 0) return missingHere();
        }
        return item(static_cast<std::size_t>(index));
    }
    // The value under a scalar key of a mapping; missing when absent or not a mapping.
    Node get(std::string_view key) const;
    Node operator[](std::string_view key) const { return get(key); }
    Node operator[](const char* key) const { return get(key); }
    bool has(std::string_view key) const { return get(key).valid(); }

    class ItemIterator;
    class EntryIterator;
    template <class It>
    struct Range {
        It first, last;
        It begin() const { return first; }
        It end() const { return last; }
    };
    // Sequence items in file order (empty for anything else); `for (Node item : node)` works too.
    Range<ItemIterator> items() const;
    ItemIterator begin() const;
    ItemIterator end() const;
    // Mapping entries in file order (empty for anything else).
    Range<EntryIterator> entries() const;

    // Typed readers (YAML 1.2 core schema). Quoted scalars and scalars tagged !!str never match.
    std::optional<bool> asBool() const;         // true/True/TRUE/false/False/FALSE
    std::optional<std::int64_t> asInt() const;  // [-+]?[0-9]+, 0x[0-9a-fA-F]+, 0o[0-7]+
    std::optional<double> asDouble() const;     // decimals, exponents, .inf/-.inf/.nan, and the ints
    // A plain ~, null, Null, NULL or empty scalar, or the Null root of an empty document.
    bool isNullScalar() const;

    // The file the node came from (empty for a default-constructed node).
    std::string_view fileName() const;

    // Throws an Error at this node's mark.
    [[noreturn]] void fail(std::string message) const;

    // Same node of the same document (aliases compare equal to their anchor).
    friend bool operator==(const Node& a, const Node& b) {
        return a.data_ == b.data_ && a.missing_ == b.missing_;
    }

  private:
    friend class Document;
    friend struct detail::DocData;
    Node(const detail::DocData* doc, const detail::NodeData* data, bool missing = false)
        : doc_(doc), data_(data), missing_(missing) {}
    Node missingHere() const { return Node(doc_, data_, true); }

    const detail::DocData* doc_ = nullptr;
    const detail::NodeData* data_ = nullptr;
    bool missing_ = false;
};

struct Entry {
    Node key;
    Node value;
};

class Node::ItemIterator {
  public:
    using value_type = Node;
    using difference_type = std::ptrdiff_t;
    ItemIterator() = default;
    Node operator*() const;
    ItemIterator& operator++() {
        ++pos_;
        return *this;
    }
    ItemIterator operator++(int) {
        ItemIterator old = *this;
        ++pos_;
        return old;
    }
    bool operator==(const ItemIterator& other) const { return pos_ == other.pos_; }

  private:
    friend class Node;
    ItemIterator(const detail::DocData* doc, const std::uint32_t* pos) : doc_(doc), pos_(pos) {}
    const detail::DocData* doc_ = nullptr;
    const std::uint32_t* pos_ = nullptr;
};

class Node::EntryIterator {
  public:
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    EntryIterator() = default;
    Entry operator*() const;
    EntryIterator& operator++() {
        pos_ += 2;
        return *this;
    }
    EntryIterator operator++(int) {
        EntryIterator old = *this;
        pos_ += 2;
        return old;
    }
    bool operator==(const EntryIterator& other) const { return pos_ == other.pos_; }

  private:
    friend class Node;
    EntryIterator(const detail::DocData* doc, const std::uint32_t* pos) : doc_(doc), pos_(pos) {}
    const detail::DocData* doc_ = nullptr;
    const std::uint32_t* pos_ = nullptr;
};

class Document {
  public:
    // An empty document (Null root, no file name).
    Document();
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Node root() const;
    const std::string& fileName() const;
    std::string_view text() const;
    // Number of distinct nodes in the arena (aliases are not counted again).
    std::size_t nodeCount() const;

    [[noreturn]] void fail(Node node, std::string message) const;

    // Gives a scalar of this document other text, keeping its place and style (a scenario's path
    // aliases are put in this way). Every node shows the new text; string_views taken from
    // scalars before the call may dangle.
    void setScalar(Node node, std::string_view text);

  private:
    friend Document parse(std::string_view text, std::string fileName);
    std::unique_ptr<detail::DocData> data_;
};

// Parses the first (and only) document of `text`. Throws Error on syntax errors, duplicate keys, unknown
// aliases, a second document or input that is not UTF-8.
Document parse(std::string_view text, std::string fileName);
// The most bytes parseFile reads by default: far above any scene, far below what would exhaust memory.
inline constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;
// Reads and parses a file. Only regular files are read (a device, a folder or a named pipe is refused
// without waiting on it), of at most `maxBytes`; an unreadable or refused file gives an Error at 0:0
// saying why.
Document parseFile(const std::string& path, std::size_t maxBytes = kMaxFileBytes);

// Throws an Error at the node's mark in the document's file.
[[noreturn]] void fail(const Document& doc, Node node, std::string message);

// A compact one-line flow-style rendering, for diagnostics and test messages.
std::string toString(Node node);

}  // namespace engine::yaml
