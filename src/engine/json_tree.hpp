// A compact value tree of a JSON document, built from json_reader's events
// (or replayed from a library tree) into a few flat arrays. It costs a
// fraction of a tree of one allocation per value, whose building and freeing
// would dominate reading a large document. A string or key without escapes
// stays where it is in the text, which must outlive the tree; the others are
// copied out.
//
// The builder keeps only what a Shape says its reader looks at: values under
// unknown keys, the insides of containers where the reader only names their
// kind and elements past a fixed length are left out (the last counted as
// nulls), so a hostile document's unknown array of any size costs no memory.
// Objects keep their members as the text gives them, repeats included; an
// object read against known keys (a record) names each member's key by its
// place among them. A streamed list hands each element to a sink as soon as
// it is read and then drops it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::json_tree {

enum class Kind : uint8_t { Null, Bool, Uint, Int, Float, String, Array, Object };

struct Node {
  Kind kind = Kind::Null;
  bool flag = false;  // Bool: the value; Array: streamed (see Shape); Object: a record (see Member)
  uint32_t size = 0;  // String: bytes; Array: elements; Object: members
  uint64_t bits = 0;  // Uint, Int, Float: the number's bits; String: its place; Array, Object: where its
                      // parts start (a streamed list: its number, in the order the lists opened)
};

struct Member {
  uint64_t key_at = 0;  // the key's place; in a record, the key's place among the shape's keys
  uint32_t key_size = 0;
  uint32_t value = 0;  // node index
};

// A string's place: an offset into the text, or with this bit set, into Tree::bytes.
inline constexpr uint64_t IN_BYTES = uint64_t(1) << 63;

struct Tree {
  std::vector<Node> nodes;
  std::vector<uint32_t> items;   // array elements, contiguous per array
  std::vector<Member> members;   // object members, contiguous per object
  std::string bytes;             // string values and keys copied out of the text
  std::string_view text;         // the document read, if any
  uint32_t root = 0;
  // The owner's own, for its readers: what its element sink made of the
  // streamed lists, for instance.
  void* user_data = nullptr;

  std::string_view at(uint64_t place, uint32_t size) const {
    const char* base = (place & IN_BYTES) != 0 ? bytes.data() : text.data();
    return {base + (place & ~IN_BYTES), size};
  }
};

// A handle on one node of a tree.
struct Value {
  const Tree* tree;
  uint32_t index;

  const Node& node() const { return tree->nodes[index]; }
  Kind kind() const { return node().kind; }
  bool is_null() const { return kind() == Kind::Null; }
  bool as_bool() const { return node().flag; }
  uint64_t as_uint() const { return node().bits; }
  int64_t as_int() const { return std::bit_cast<int64_t>(node().bits); }
  double as_real() const { return std::bit_cast<double>(node().bits); }
  std::string_view text() const { return tree->at(node().bits, node().size); }
  uint32_t size() const { return node().size; }
  Value item(uint32_t k) const { return {tree, tree->items[node().bits + k]}; }
  std::string_view key(uint32_t k) const {  // not of a record
    const Member& m = tree->members[node().bits + k];
    return tree->at(m.key_at, m.key_size);
  }
  Value member(uint32_t k) const { return {tree, tree->members[node().bits + k].value}; }
  // A record: an object read against its shape's keys, each member's key
  // named by its place among them (field), its unknown keys left out.
  bool is_record() const { return kind() == Kind::Object && node().flag; }
  std::size_t field(uint32_t k) const { return static_cast<std::size_t>(tree->members[node().bits + k].key_at); }
  // A streamed list's number.
  bool is_streamed() const { return kind() == Kind::Array && node().flag; }
};

// What a reader looks at of a value.
struct Shape {
  enum class Form : uint8_t {
    Tree,        // any value; `elem` is the shape of its parts, none: containers kept empty
    Record,      // an object of `keys` (kept as a record), or an array of the fields in order
    List,        // an array of `elem`; any object kept empty
    Positional,  // an array of `parts`; any object kept empty
    Variant,     // a string, or an object whose members are `elem`; any array kept empty
  };
  Form form = Form::Tree;
  std::span<const std::string_view> keys;  // Record
  std::span<const Shape* const> parts;     // Record and Positional: the shape of each field or element
  const Shape* elem = nullptr;             // Tree, List, Variant
  bool streamed = false;                   // List: each element goes to the element sink as it is read

  // Whether the inside of a container of this shape is kept.
  constexpr bool opens(bool object) const {
    switch (form) {
      case Form::Tree: return elem != nullptr;
      case Form::Record: return true;
      case Form::List:
      case Form::Positional: return !object;
      case Form::Variant: return object;
    }
    return false;
  }
};

// A value whose containers only show their kind.
inline constexpr Shape SCALAR{};
// Everything, at any depth.
inline constexpr Shape KEEP_ALL{Shape::Form::Tree, {}, {}, &KEEP_ALL};

// Called with each element of a streamed list as soon as it has been read:
// the list's number and the element, whose nodes are dropped on return.
using ElementSink = std::function<void(uint32_t list, Value element)>;

// Text to a tree of what `shape` keeps; the failure is json_reader's syntax
// error, or "the document is too large" past 32-bit counts.
std::expected<Tree, std::string> parse(std::string_view text, const Shape& shape, const ElementSink& sink);

// A library tree to a tree of everything (KEEP_ALL), as the parser would
// have built it from the library's text; containers below `depth` levels
// come back empty. The library's tree is consumed.
std::expected<Tree, std::string> from_json(nlohmann::json&& doc, int depth);

// Back to the library's tree; containers below `depth` levels come back
// empty, and so do records and streamed lists, which only their readers know.
nlohmann::json as_json(Value v, int depth);

}  // namespace engine::json_tree
