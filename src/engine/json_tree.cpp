#include "engine/json_tree.hpp"

#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "engine/json_reader.hpp"

namespace engine::json_tree {
namespace {

using nlohmann::json;

// Byte for byte, eight at a time: keys are short, and most compare equal.
bool same(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  auto word = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  for (std::size_t i = 0; i + 8 < n; i += 8)
    if (word(a.data() + i) != word(b.data() + i)) return false;
  return word(a.data() + n - 8) == word(b.data() + n - 8);  // the last eight, overlapping
}

Node integer_node(int64_t i) {
  if (i >= 0) return Node{Kind::Uint, false, 0, static_cast<uint64_t>(i)};
  return Node{Kind::Int, false, 0, std::bit_cast<uint64_t>(i)};
}

// Builds a Tree from the reader's events, keeping what the shape of the
// document says its readers look at.
class Builder {
 public:
  Builder(Tree& tree, std::size_t text_size, const Shape& root, const ElementSink* sink)
      : t_(tree), root_(root), sink_(sink) {
    // A little more than a document of this size needs, so that the arrays
    // never move: a move copies them and holds both copies at once. What is
    // never filled (a text mostly left out) stays address space, never memory.
    t_.nodes.reserve(text_size / 10 + 16);
    t_.members.reserve(text_size / 14 + 16);
    t_.items.reserve(text_size / 40 + 16);
  }

  bool null() { return scalar(Node{}); }
  bool boolean(bool v) { return scalar(Node{Kind::Bool, v, 0, 0}); }
  bool number_integer(int64_t v) { return scalar(integer_node(v)); }
  bool number_unsigned(uint64_t v) { return scalar(Node{Kind::Uint, false, 0, v}); }
  bool number_float(double v) { return scalar(Node{Kind::Float, false, 0, std::bit_cast<uint64_t>(v)}); }
  bool string(std::string_view v) {
    if (skip_ > 0) return true;
    const Place p = place();
    if (p.drop) return true;
    if (p.hole) return add(Node{});
    if (!fits(v.size()) || !add(Node{Kind::String, false, static_cast<uint32_t>(v.size()), place_of(v)}))
      return false;
    settle();
    return true;
  }
  bool key(std::string_view k) {
    if (skip_ > 0) return true;
    Open& o = open_.back();
    const Shape& parent = *o.shape;
    key_shape_ = nullptr;
    switch (parent.form) {
      case Shape::Form::Record: {
        // Our own writer gives the keys in the shape's order: the one after
        // the last is tried first.
        const std::span<const std::string_view> keys = parent.keys;
        std::size_t f = o.next_key;
        if (f >= keys.size() || !same(keys[f], k)) {
          f = 0;
          while (f < keys.size() && !same(keys[f], k)) ++f;
          if (f == keys.size()) return true;  // an unknown key: its value is left out
        }
        o.next_key = f + 1;
        key_shape_ = parent.parts[f];
        key_ = Member{f, 0, 0};
        return true;
      }
      case Shape::Form::Tree:
      case Shape::Form::Variant: key_shape_ = parent.elem; break;
      case Shape::Form::List:
      case Shape::Form::Positional: break;  // never opened as objects
    }
    if (key_shape_ == nullptr) return true;  // its value is left out
    if (!fits(k.size())) return false;
    key_ = Member{place_of(k), static_cast<uint32_t>(k.size()), 0};
    return true;
  }
  bool start_object() { return start(Kind::Object); }
  bool end_object() {
    if (skip_ > 0) return end_left_out();
    const Open& o = open_.back();
    Node& n = t_.nodes[o.node];
    n.flag = o.shape->form == Shape::Form::Record;
    take_parts(pending_members_, t_.members, o.begin, n);
    return end_kept();
  }
  bool start_array() { return start(Kind::Array); }
  bool end_array() {
    if (skip_ > 0) return end_left_out();
    const Open& o = open_.back();
    Node& n = t_.nodes[o.node];
    if (o.streamed) {
      n.flag = true;
      n.bits = o.stream.list;
      n.size = o.stream.count;
    } else {
      take_parts(pending_items_, t_.items, o.begin, n);
    }
    return end_kept();
  }
  const std::string& error() const { return error_; }

 private:
  // A streamed list being read: its number, its elements so far, and the
  // tree's sizes when it opened, to which each element's nodes are cut back.
  struct Stream {
    uint32_t list = 0;
    uint32_t count = 0;
    std::size_t nodes = 0;
    std::size_t items = 0;
    std::size_t members = 0;
    std::size_t bytes = 0;
  };
  struct Open {
    uint32_t node;
    bool object;
    bool streamed;
    std::size_t begin;  // first pending member or item of this container
    const Shape* shape;
    std::size_t next_key = 0;  // a record's likely next key
    Stream stream{};
  };
  // Where the value that starts now goes: left out (its key is unknown), a
  // null in its place (an element past a fixed length: only counted), or
  // kept with a shape.
  struct Place {
    bool drop = false;
    bool hole = false;
    const Shape* shape = nullptr;
  };

  Place place() const {
    if (open_.empty()) return {false, false, &root_};
    const Open& o = open_.back();
    if (o.object) return key_shape_ == nullptr ? Place{true, false, nullptr} : Place{false, false, key_shape_};
    const Shape& s = *o.shape;
    if (s.form == Shape::Form::Record || s.form == Shape::Form::Positional) {
      const std::size_t index = pending_items_.size() - o.begin;
      if (index >= s.parts.size()) return {false, true, nullptr};
      return {false, false, s.parts[index]};
    }
    return {false, false, s.elem};
  }

  bool scalar(Node n) {
    if (skip_ > 0) return true;
    const Place p = place();
    if (p.drop) return true;
    if (!add(p.hole ? Node{} : n)) return false;
    settle();
    return true;
  }

  // A value has ended: when it was an element of a streamed list, the
  // element goes to the sink and its nodes are dropped.
  void settle() {
    if (skip_ == 0 && in_stream_) hand_over();
  }
  void hand_over() {
    Open& o = open_.back();
    if (pending_items_.size() == o.begin) return;
    Stream& s = o.stream;
    (*sink_)(s.list, Value{&t_, pending_items_.back()});
    s.count += 1;
    pending_items_.pop_back();
    t_.nodes.resize(s.nodes);
    t_.items.resize(s.items);
    t_.members.resize(s.members);
    t_.bytes.resize(s.bytes);
  }

  bool start(Kind kind) {
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    const bool object = kind == Kind::Object;
    const Place p = place();
    if (p.drop || p.hole || !p.shape->opens(object)) {
      // Left out, counted, or kept empty: only its kind (or nothing) stays.
      skip_ = 1;
      if (p.drop) return true;
      return add(p.hole ? Node{} : Node{kind, false, 0, 0});
    }
    if (!add(Node{kind, false, 0, 0})) return false;
    const bool streamed = !object && p.shape->streamed && sink_ != nullptr;
    open_.push_back(Open{static_cast<uint32_t>(t_.nodes.size() - 1), object, streamed,
                         object ? pending_members_.size() : pending_items_.size(), p.shape});
    if (streamed)
      open_.back().stream =
          Stream{streams_++, 0, t_.nodes.size(), t_.items.size(), t_.members.size(), t_.bytes.size()};
    in_stream_ = streamed;
    return true;
  }
  bool end_left_out() {
    --skip_;
    settle();
    return true;
  }
  bool end_kept() {
    open_.pop_back();
    in_stream_ = !open_.empty() && open_.back().streamed;
    settle();
    return true;
  }
  // A container has closed: its parts, pending from `begin` on, move to
  // the tree's list of them, where they lie together.
  template <class Part>
  static void take_parts(std::vector<Part>& pending, std::vector<Part>& parts, std::size_t begin, Node& n) {
    n.bits = parts.size();
    n.size = static_cast<uint32_t>(pending.size() - begin);
    parts.insert(parts.end(), pending.begin() + static_cast<std::ptrdiff_t>(begin), pending.end());
    pending.resize(begin);
  }

  // Where a string of the reader's goes: its place in the text when it lies
  // there, else copied to the end of the tree's bytes.
  uint64_t place_of(std::string_view s) {
    const std::less_equal<const char*> le;
    const std::string_view text = t_.text;
    if (!text.empty() && le(text.data(), s.data()) && le(s.data() + s.size(), text.data() + text.size()))
      return static_cast<uint64_t>(s.data() - text.data());
    const uint64_t place = IN_BYTES | t_.bytes.size();
    t_.bytes.append(s);
    return place;
  }

  // Counts and sizes are 32 bits wide: far beyond any save. Every member
  // and item holds a node of its own, so the nodes count for all three.
  static constexpr std::size_t LIMIT = std::numeric_limits<uint32_t>::max();
  bool too_large() {
    error_ = "the document is too large";
    return false;
  }
  // `bytes` more bytes of strings and keys are about to be added.
  bool fits(std::size_t bytes) {
    if (string_bytes_ + bytes >= LIMIT) return too_large();
    string_bytes_ += bytes;
    return true;
  }
  bool add(Node n) {
    if (t_.nodes.size() >= LIMIT) return too_large();
    t_.nodes.push_back(n);
    const auto index = static_cast<uint32_t>(t_.nodes.size() - 1);
    if (open_.empty()) {
      t_.root = index;
    } else if (open_.back().object) {
      pending_members_.push_back(Member{key_.key_at, key_.key_size, index});
    } else {
      pending_items_.push_back(index);
    }
    return true;
  }

  Tree& t_;
  const Shape& root_;
  const ElementSink* sink_;
  std::vector<Open> open_;
  std::vector<Member> pending_members_;
  std::vector<uint32_t> pending_items_;
  Member key_;
  const Shape* key_shape_ = nullptr;  // of the value after the last key; none: left out
  std::size_t skip_ = 0;              // levels open inside a container whose inside is left out
  std::size_t string_bytes_ = 0;      // of all strings and keys so far
  uint32_t streams_ = 0;              // streamed lists opened so far
  bool in_stream_ = false;            // the innermost open container is a streamed list
  std::string error_;
};

// Replays a library tree into a builder, as the parser would have.
bool replay(Builder& b, const json& v, int depth) {
  switch (v.type()) {
    case json::value_t::boolean: return b.boolean(v.get<bool>());
    case json::value_t::number_integer: return b.number_integer(v.get<json::number_integer_t>());
    case json::value_t::number_unsigned: return b.number_unsigned(v.get<json::number_unsigned_t>());
    case json::value_t::number_float: return b.number_float(v.get<json::number_float_t>());
    case json::value_t::string: return b.string(v.get_ref<const std::string&>());
    case json::value_t::array:
      if (!b.start_array()) return false;
      if (depth > 0)
        for (const json& e : v)
          if (!replay(b, e, depth - 1)) return false;
      return b.end_array();
    case json::value_t::object:
      if (!b.start_object()) return false;
      if (depth > 0)
        for (const auto& [k, e] : v.get_ref<const json::object_t&>())
          if (!b.key(k) || !replay(b, e, depth - 1)) return false;
      return b.end_object();
    default: return b.null();
  }
}

}  // namespace

std::expected<Tree, std::string> parse(std::string_view text, const Shape& shape, const ElementSink& sink) {
  Tree tree;
  tree.text = text;
  Builder builder(tree, text.size(), shape, &sink);
  json_reader::Result r = json_reader::read(text, builder);
  if (r.ok()) return tree;
  if (r.stop != json_reader::Stop::Sink) return std::unexpected(std::move(r.message));
  return std::unexpected(builder.error().empty() ? std::string("the document could not be read") : builder.error());
}

std::expected<Tree, std::string> from_json(json&& doc, int depth) {
  Tree tree;
  const json consumed = std::move(doc);
  Builder builder(tree, 1u << 20, KEEP_ALL, nullptr);  // as for a text of 1 MB; the arrays grow as needed
  if (!replay(builder, consumed, depth)) return std::unexpected(builder.error());
  return tree;
}

json as_json(Value v, int depth) {
  switch (v.kind()) {
    case Kind::Null: return json(nullptr);
    case Kind::Bool: return json(v.as_bool());
    case Kind::Uint: return json(static_cast<json::number_unsigned_t>(v.as_uint()));
    case Kind::Int: return json(static_cast<json::number_integer_t>(v.as_int()));
    case Kind::Float: return json(v.as_real());
    case Kind::String: return json(std::string(v.text()));
    case Kind::Array: {
      json out = json::array();
      if (depth > 0 && !v.is_streamed())
        for (uint32_t k = 0; k < v.size(); ++k) out.push_back(as_json(v.item(k), depth - 1));
      return out;
    }
    case Kind::Object: {
      json out = json::object();
      if (depth > 0 && !v.is_record())
        for (uint32_t k = 0; k < v.size(); ++k) out[std::string(v.key(k))] = as_json(v.member(k), depth - 1);
      return out;
    }
  }
  return json(nullptr);
}

}  // namespace engine::json_tree
