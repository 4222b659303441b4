/*
 * Turns the JSON settings text into a DesignConfig, and reads and writes the small task and reward
 * records used in saves. Text passes through TreeBuilder into a Node tree, then through record
 * readers that check types, ranges, repeated keys and missing keys; parse_design finally checks
 * the version and turns feature names into enum keys. Values already parsed by nlohmann join the
 * same readers through from_json, so both paths fail with the same wording. A reader answers a
 * value or a failure text, and the first failure ends the reading. Only design_or_stop, which
 * serves the embedded document, ends the process instead.
 */
#include "engine/design.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/read_faults.hpp"

// The array's length is not known from this declaration, so the size comes as its own symbol and
// no terminating zero is relied on.
extern const unsigned char game_settings_json[];
extern const std::size_t game_settings_json_size;

namespace engine::design {

// Level 1 with no research and no achievement. rule() hands out references to this one object, so
// it has to be a static and not a temporary.
const UnlockRule DesignConfig::OPEN{1, std::nullopt, std::nullopt};

namespace {

template <class T>
using Res = std::expected<T, std::string>;
using Fail = std::unexpected<std::string>;

// Compared for equality in parse_design, so a lower number is refused just like a higher one.
constexpr uint32_t SUPPORTED_VERSION = 1;
// Deeper nesting than this is refused rather than risking the stack.
constexpr std::size_t MAX_DEPTH = 128;

// ---------------------------------------------------------------------------
// Value tree that keeps object entries in text order, repeats included: a
// record must notice a key given twice, which nlohmann's own tree forgets.

struct Member;

// A tagged value: `kind` tells which one of the other fields counts, and the rest keep their
// defaults. Member is still incomplete here because it holds a Node by value; std::vector allows
// that as long as Member is complete before the vector is used.
struct Node {
  enum class Kind : uint8_t { Null, Bool, Uint, Int, Float, String, Array, Object, Bytes };
  Kind kind = Kind::Null;
  bool b = false;
  uint64_t u = 0;  // Uint: every integer without a minus sign
  int64_t i = 0;   // Int: integers written with a minus sign
  double f = 0;
  std::string s;
  std::vector<Node> items;
  std::vector<Member> members;
};

struct Member {
  std::string key;
  Node value;
};

// Builds a Node tree from nlohmann's SAX events.
class TreeBuilder {
 public:
  using json = nlohmann::json;

  bool null() { return put(Node{}); }
  bool boolean(bool v) {
    Node n;
    n.kind = Node::Kind::Bool;
    n.b = v;
    return put(std::move(n));
  }
  // Zero and above become Uint, so an Int node is always below zero ("-0" arrives here as 0).
  // read_unsigned relies on this when it refuses an Int without looking at the number.
  bool number_integer(json::number_integer_t v) {
    Node n;
    if (v >= 0) {
      n.kind = Node::Kind::Uint;
      n.u = static_cast<uint64_t>(v);
    } else {
      n.kind = Node::Kind::Int;
      n.i = v;
    }
    return put(std::move(n));
  }
  bool number_unsigned(json::number_unsigned_t v) {
    Node n;
    n.kind = Node::Kind::Uint;
    n.u = v;
    return put(std::move(n));
  }
  // An integer too large for 64 bits also arrives here, since nlohmann falls back to a double.
  // Integer fields then refuse it as a floating point value.
  bool number_float(json::number_float_t v, const json::string_t&) {
    Node n;
    n.kind = Node::Kind::Float;
    n.f = v;
    return put(std::move(n));
  }
  // The parser passes its token by non-const reference, so the text can be moved out instead of
  // copied.
  bool string(json::string_t& v) {
    Node n;
    n.kind = Node::Kind::String;
    n.s = std::move(v);
    return put(std::move(n));
  }
  // JSON text has no binary values, but nlohmann's SAX interface requires the callback. The bytes
  // are dropped, as only the kind is needed for failure texts.
  bool binary(json::binary_t&) {
    Node n;
    n.kind = Node::Kind::Bytes;
    return put(std::move(n));
  }
  bool start_object(std::size_t) { return open(Node::Kind::Object); }
  // The key waits in the slot that open pushed for this object until its value is complete, even
  // if that value is itself a container with keys of its own.
  bool key(json::string_t& k) {
    keys_.back() = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Node::Kind::Array); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    // Once the root value is complete, an error can only concern text that follows it.
    if (done_) {
      error_ = "trailing characters";
    } else {
      // Drop nlohmann's "[json.exception.parse_error.101] " tag.
      std::string_view what = ex.what();
      if (what.starts_with("[json.exception.")) {
        auto end = what.find("] ");
        if (end != std::string_view::npos) what.remove_prefix(end + 2);
      }
      error_ = std::string(what);
    }
    return false;
  }

  // Needs both the parser's success and a completed root; the fallback text covers a stop that
  // left no message. The tree is moved out, so this may be called once per builder.
  Res<Node> finish(bool ok) {
    if (!ok || !done_) return Fail(error_.empty() ? std::string("unexpected end of input") : error_);
    return std::move(root_);
  }

 private:
  bool open(Node::Kind kind) {
    // Tested before the push: 128 containers may be open at once, and the 129th is refused.
    if (stack_.size() >= MAX_DEPTH) {
      // Returning false stops nlohmann without a call to parse_error, so this text reaches finish
      // unchanged.
      error_ = "recursion limit exceeded";
      return false;
    }
    Node n;
    n.kind = kind;
    stack_.push_back(std::move(n));
    // Arrays get a slot too, although they never use it, so that keys_ and stack_ stay the same
    // length.
    keys_.emplace_back();
    return true;
  }
  bool close() {
    // The container is taken off both stacks before put runs, so that put sees its parent on top,
    // along with the key the parent is waiting to fill. In the other order the container would be
    // added to itself.
    Node n = std::move(stack_.back());
    stack_.pop_back();
    keys_.pop_back();
    return put(std::move(n));
  }
  bool put(Node n) {
    // With no container open the value is the root. Object entries are appended without looking
    // for an earlier one of the same key; read_record and read_map decide what a repeat means.
    if (stack_.empty()) {
      root_ = std::move(n);
      done_ = true;
    } else if (stack_.back().kind == Node::Kind::Array) {
      stack_.back().items.push_back(std::move(n));
    } else {
      stack_.back().members.push_back(Member{std::move(keys_.back()), std::move(n)});
    }
    return true;
  }

  std::vector<Node> stack_;
  std::vector<std::string> keys_;
  Node root_;
  bool done_ = false;
  std::string error_;
};

// Parses JSON text; only whitespace may follow the value.
Res<Node> parse_tree(std::string_view text) {
  TreeBuilder builder;
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                      /*strict=*/true);
  return builder.finish(ok);
}

// Copies a value of nlohmann's tree. Objects come in ascending key order with
// each key once. Below `depth` levels containers are copied empty: the readers
// that use this never look that deep, and unknown keys must not cost much.
Node from_json(const nlohmann::json& v, std::size_t depth) {
  using T = nlohmann::json::value_t;
  Node n;
  switch (v.type()) {
    case T::null:
    case T::discarded: break;
    case T::boolean:
      n.kind = Node::Kind::Bool;
      n.b = v.get<bool>();
      break;
    case T::number_integer: {
      auto x = v.get<int64_t>();
      // Same split as in TreeBuilder. A tree built in code may hold 5 as a signed number, and it
      // has to become a Uint or the unsigned readers would refuse it.
      if (x >= 0) {
        n.kind = Node::Kind::Uint;
        n.u = static_cast<uint64_t>(x);
      } else {
        n.kind = Node::Kind::Int;
        n.i = x;
      }
      break;
    }
    case T::number_unsigned:
      n.kind = Node::Kind::Uint;
      n.u = v.get<uint64_t>();
      break;
    case T::number_float:
      n.kind = Node::Kind::Float;
      n.f = v.get<double>();
      break;
    case T::string:
      n.kind = Node::Kind::String;
      n.s = v.get_ref<const std::string&>();
      break;
    case T::binary: n.kind = Node::Kind::Bytes; break;
    case T::array:
      n.kind = Node::Kind::Array;
      if (depth > 0)
        for (const auto& e : v) n.items.push_back(from_json(e, depth - 1));
      break;
    case T::object:
      n.kind = Node::Kind::Object;
      if (depth > 0)
        for (const auto& [k, e] : v.items()) n.members.push_back(Member{k, from_json(e, depth - 1)});
      break;
  }
  return n;
}

// ---------------------------------------------------------------------------
// Failure texts, shared wording with the save reader.

std::string quote_debug(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    // Plain char may be signed, in which case the bytes of a UTF-8 sequence would be negative and
    // pass the test for control characters below. As unsigned values they are copied through
    // unchanged.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f)
          out += fmt::format("\\u{{{:x}}}", c);
        else
          out += ch;
    }
  }
  out += '"';
  return out;
}

// Shortest text that reads back to the same double, never in exponent form,
// and always with a decimal point ("3.0", "0.0001").
std::string float_text(double f) {
  // Handled first because to_chars spells these as words, and the layout below needs digits and an
  // exponent.
  if (!std::isfinite(f)) return std::isnan(f) ? "NaN" : (f < 0 ? "-inf" : "inf");
  // The shortest digits come from the scientific form ("-1.8446744073709552e+19");
  // they are then laid out plainly, padded with zeros.
  char buf[64];
  // Without a precision argument to_chars writes the fewest digits that read back exactly. That is
  // at most 17 digits plus sign, point and exponent, so the buffer is ample.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
  if (ec != std::errc{}) return fmt::format("{}", f);
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  std::string out;
  if (sci.starts_with('-')) {
    out += '-';
    sci.remove_prefix(1);
  }
  auto epos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, epos))
    if (c != '.') digits += c;
  int exp = 0;
  // from_chars accepts a minus sign but not a plus, so a plus has to be stepped over.
  std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp);
  // Value = 0.digits * 10^(exp + 1): the point sits after `point` digits.
  long point = static_cast<long>(exp) + 1;
  auto n = static_cast<long>(digits.size());
  // Three layouts by where the point falls. 0.0001 is "1e-04", so point is -3 and three zeros go
  // before the digit. 3 is "3e+00", so point equals the digit count and ".0" is added. 12.5 is
  // "1.25e+01", so point is 2 and splits "125" after the 2.
  if (point <= 0) {
    out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= n) {
    out += digits + std::string(static_cast<std::size_t>(point - n), '0') + ".0";
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

std::string describe(const Node& v) {
  switch (v.kind) {
    case Node::Kind::Null: return "null";
    case Node::Kind::Bool: return fmt::format("boolean `{}`", v.b);
    case Node::Kind::Uint: return fmt::format("integer `{}`", v.u);
    case Node::Kind::Int: return fmt::format("integer `{}`", v.i);
    case Node::Kind::Float: return fmt::format("floating point `{}`", float_text(v.f));
    case Node::Kind::String: return "string " + quote_debug(v.s);
    case Node::Kind::Array: return "sequence";
    case Node::Kind::Object: return "map";
    case Node::Kind::Bytes: return "byte array";
  }
  return "null";
}

using read_faults::invalid_length;
using read_faults::invalid_value;
using read_faults::unknown_variant;

std::string invalid_type(const Node& v, std::string_view expected) {
  return read_faults::invalid_type(describe(v), expected);
}

// ---------------------------------------------------------------------------
// Readers of the plain kinds. Each answers the value or the failure message.

Res<uint64_t> read_unsigned(const Node& v, uint64_t max, std::string_view name) {
  switch (v.kind) {
    case Node::Kind::Uint:
      if (v.u > max) return Fail(invalid_value(describe(v), name));
      return v.u;
    // A negative number has the right type but a wrong value, hence the different failure from the
    // one for text or fractions. A number written as 3.0 is a Float and is refused as a type, even
    // though it is whole.
    case Node::Kind::Int: return Fail(invalid_value(describe(v), name));
    default: return Fail(invalid_type(v, name));
  }
}

Res<int64_t> read_i64(const Node& v) {
  switch (v.kind) {
    case Node::Kind::Uint:
      // Checked before the cast, which would turn 9223372036854775808 into a negative number.
      if (v.u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return Fail(invalid_value(describe(v), "i64"));
      return static_cast<int64_t>(v.u);
    case Node::Kind::Int: return v.i;
    default: return Fail(invalid_type(v, "i64"));
  }
}

// Whole numbers are accepted, so a document may say 2 for 2.0. Integers beyond 2^53 may be rounded
// to the nearest double.
Res<double> read_f64(const Node& v) {
  switch (v.kind) {
    case Node::Kind::Uint: return static_cast<double>(v.u);
    case Node::Kind::Int: return static_cast<double>(v.i);
    case Node::Kind::Float: return v.f;
    default: return Fail(invalid_type(v, "f64"));
  }
}

Res<bool> read_bool(const Node& v) {
  if (v.kind != Node::Kind::Bool) return Fail(invalid_type(v, "a boolean"));
  return v.b;
}

Res<std::string> read_string(const Node& v) {
  if (v.kind != Node::Kind::String) return Fail(invalid_type(v, "a string"));
  return v.s;
}

// An enumeration without data: "Name" or {"Name": null}.
template <class E, std::size_t N>
Res<E> read_enum(const Node& v, const std::array<std::string_view, N>& names) {
  // The position in `names` is cast to the enumerator, so the table must list the names in the
  // enumerators' order, starting at 0 and without gaps.
  auto match = [&](const std::string& text) -> Res<E> {
    for (std::size_t k = 0; k < N; ++k)
      if (names[k] == text) return static_cast<E>(k);
    return Fail(unknown_variant(text, names));
  };
  if (v.kind == Node::Kind::String) return match(v.s);
  if (v.kind == Node::Kind::Object) {
    // Repeats count as entries here, so the same name given twice is refused as well as an empty
    // object.
    if (v.members.size() != 1) return Fail(invalid_value("map", "map with a single key"));
    // The name is matched before the value is looked at, so an unknown name is reported ahead of a
    // value that is not null.
    auto e = match(v.members[0].key);
    if (!e) return e;
    if (v.members[0].value.kind != Node::Kind::Null) return Fail(invalid_type(v.members[0].value, "unit"));
    return e;
  }
  return Fail(invalid_type(v, "string or map"));
}

// Stores a read value into a field, or passes the failure on.
template <class T, class U>
std::optional<std::string> store(T& field, Res<U> r) {
  // Rules out silent conversions: a uint64_t result cannot be stored in a uint32_t field without a
  // reader that checks the range.
  static_assert(std::is_same_v<T, U>);
  // On failure the field keeps what it held.
  if (!r) return std::move(r.error());
  field = std::move(*r);
  return std::nullopt;
}

// Optional fields: null is none, anything else goes to the inner reader.
template <class T, class F>
std::optional<std::string> store_opt(std::optional<T>& field, const Node& v, F read) {
  // An explicit null therefore ends the same way as a key left out of an object: the field is
  // empty.
  if (v.kind == Node::Kind::Null) {
    field.reset();
    return std::nullopt;
  }
  auto r = read(v);
  if (!r) return std::move(r.error());
  field = std::move(*r);
  return std::nullopt;
}

// A map from text keys: a key that occurs twice keeps its last value.
template <class V, class F>
Res<std::map<std::string, V>> read_map(const Node& v, F read) {
  if (v.kind != Node::Kind::Object) return Fail(invalid_type(v, "a map"));
  std::map<std::string, V> out;
  for (const auto& m : v.members) {
    // Every entry is read, including one that a later repeat replaces, so a broken first copy
    // still fails the whole map.
    auto r = read(m.value);
    if (!r) return Fail(std::move(r.error()));
    out.insert_or_assign(m.key, std::move(*r));
  }
  return out;
}

// Keeps the document's order, and an empty array gives an empty list. The first bad element fails
// the whole list, and its text is passed on without the position.
template <class V, class F>
Res<std::vector<V>> read_list(const Node& v, F read) {
  if (v.kind != Node::Kind::Array) return Fail(invalid_type(v, "a sequence"));
  std::vector<V> out;
  out.reserve(v.items.size());
  for (const auto& e : v.items) {
    auto r = read(e);
    if (!r) return Fail(std::move(r.error()));
    out.push_back(std::move(*r));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Records: a JSON object keyed by field name, or an array of the field values
// in declaration order.

enum class Presence : uint8_t {
  Required,   // must be given
  Optional,   // may be left out of an object; an array still needs its element
  Defaulted,  // may be left out of either form
};

// A field's place in its table is both the index given to read_field and its position in the array
// form. Reordering a table therefore means changing the cases of its reader too, and it changes
// which arrays are accepted.
struct FieldDef {
  std::string_view key;
  Presence presence;
};

// read_field(record, field index, value) -> failure text or nothing.
template <class R, std::size_t N, class ReadField>
Res<R> read_record(const Node& v, std::string_view name, const std::array<FieldDef, N>& fields,
                   ReadField read_field) {
  // Value-initialised, so fields that are left out hold zero, empty or the record's own default.
  R out{};
  if (v.kind == Node::Kind::Object) {
    std::array<bool, N> seen{};
    for (const auto& m : v.members) {
      auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldDef& f) { return f.key == m.key; });
      if (it == fields.end()) continue;  // unknown keys are skipped unread
      auto k = static_cast<std::size_t>(it - fields.begin());
      // Tested before the value is read, so a repeat is reported even if its value is broken as
      // well.
      if (seen[k]) return Fail(read_faults::duplicate_field(m.key));
      seen[k] = true;
      if (auto err = read_field(out, k, m.value)) return Fail(std::move(*err));
    }
    // Runs after the given entries have been read, so a bad value is reported before a missing
    // key. Missing keys are reported in declaration order.
    for (std::size_t k = 0; k < N; ++k)
      if (!seen[k] && fields[k].presence == Presence::Required)
        return Fail(read_faults::missing_field(fields[k].key));
    return out;
  }
  if (v.kind == Node::Kind::Array) {
    // An UnlockRule given as [3] fails at element 1, because an Optional field still needs its
    // place, while [3, null, null] reads as level 3 with nothing else required.
    for (std::size_t k = 0; k < N; ++k) {
      if (k < v.items.size()) {
        if (auto err = read_field(out, k, v.items[k])) return Fail(std::move(*err));
      } else if (fields[k].presence != Presence::Defaulted) {
        return Fail(invalid_length(k, fmt::format("struct {} with {} elements", name, N)));
      }
    }
    // Surplus elements are noticed only once the known ones have been read: a Reward given as [1,
    // 2, 3] fails with length 3.
    if (v.items.size() > N) return Fail(invalid_length(v.items.size(), "fewer elements in array"));
    return out;
  }
  return Fail(invalid_type(v, fmt::format("struct {}", name)));
}

// ---------------------------------------------------------------------------
// The document's records.

struct RawConfig {
  // The document as written, before the version is compared. Unlocks stay keyed by text here, so a
  // name that matches no feature does not fail the reading.
  uint32_t settings_version = 0;
  std::map<std::string, UnlockRule> unlocks;
  std::map<std::string, uint32_t> aircraft_levels;
  DailyConfig daily;
};

// The limit is checked on the 64-bit value, so the narrowing cast cannot lose anything: 255 passes
// and 256 fails.
Res<uint8_t> read_u8(const Node& v) {
  auto r = read_unsigned(v, std::numeric_limits<uint8_t>::max(), "u8");
  if (!r) return Fail(std::move(r.error()));
  return static_cast<uint8_t>(*r);
}
Res<uint32_t> read_u32(const Node& v) {
  auto r = read_unsigned(v, std::numeric_limits<uint32_t>::max(), "u32");
  if (!r) return Fail(std::move(r.error()));
  return static_cast<uint32_t>(*r);
}
Res<uint64_t> read_u64(const Node& v) { return read_unsigned(v, std::numeric_limits<uint64_t>::max(), "u64"); }

Res<ResearchArea> read_research_area(const Node& v) {
  return read_enum<ResearchArea>(v, state::RESEARCH_AREA_NAMES);
}
Res<TaskKind> read_task_kind_node(const Node& v) { return read_enum<TaskKind>(v, TASK_KIND_NAMES); }

Res<ResearchReq> read_research_req(const Node& v) {
  static constexpr std::array<FieldDef, 2> FIELDS = {{{"area", Presence::Required}, {"level", Presence::Required}}};
  return read_record<ResearchReq>(v, "ResearchReq", FIELDS,
                                  [](ResearchReq& r, std::size_t k, const Node& e) -> std::optional<std::string> {
                                    if (k == 0) return store(r.area, read_research_area(e));
                                    return store(r.level, read_u8(e));
                                  });
}

Res<UnlockRule> read_unlock_rule(const Node& v) {
  static constexpr std::array<FieldDef, 3> FIELDS = {
      {{"level", Presence::Required}, {"research", Presence::Optional}, {"achievement", Presence::Optional}}};
  return read_record<UnlockRule>(v, "UnlockRule", FIELDS,
                                 [](UnlockRule& r, std::size_t k, const Node& e) -> std::optional<std::string> {
                                   switch (k) {
                                     case 0: return store(r.level, read_u32(e));
                                     case 1: return store_opt(r.research, e, read_research_req);
                                     // Any text is accepted; it is not compared with a list of
                                     // achievements here.
                                     default: return store_opt(r.achievement, e, read_string);
                                   }
                                 });
}

Res<Reward> read_reward_node(const Node& v) {
  static constexpr std::array<FieldDef, 2> FIELDS = {{{"cash", Presence::Required}, {"xp", Presence::Required}}};
  return read_record<Reward>(v, "Reward", FIELDS, [](Reward& r, std::size_t k, const Node& e) {
    // Cash is signed and may be negative, whereas a negative xp is refused.
    return k == 0 ? store(r.cash, read_i64(e)) : store(r.xp, read_u64(e));
  });
}

Res<TaskDef> read_task_def(const Node& v) {
  static constexpr std::array<FieldDef, 8> FIELDS = {{{"kind", Presence::Required},
                                                      {"enabled", Presence::Required},
                                                      {"target_base", Presence::Required},
                                                      {"target_per_level", Presence::Required},
                                                      {"threshold", Presence::Optional},
                                                      {"cash", Presence::Required},
                                                      {"xp", Presence::Required},
                                                      {"min_level", Presence::Required}}};
  return read_record<TaskDef>(v, "TaskDef", FIELDS,
                              [](TaskDef& t, std::size_t k, const Node& e) -> std::optional<std::string> {
                                switch (k) {
                                  case 0: return store(t.kind, read_task_kind_node(e));
                                  case 1: return store(t.enabled, read_bool(e));
                                  case 2: return store(t.target_base, read_f64(e));
                                  case 3: return store(t.target_per_level, read_f64(e));
                                  // The one field of a task that may be left out or null. An empty
                                  // threshold stays distinct from a threshold of 0.
                                  case 4: return store_opt(t.threshold, e, read_f64);
                                  case 5: return store(t.cash, read_i64(e));
                                  case 6: return store(t.xp, read_u64(e));
                                  default: return store(t.min_level, read_u32(e));
                                }
                              });
}

Res<DailyConfig> read_daily_config(const Node& v) {
  static constexpr std::array<FieldDef, 6> FIELDS = {{{"tasks_per_day", Presence::Required},
                                                      {"reward_growth_per_level", Presence::Required},
                                                      {"all_done", Presence::Required},
                                                      {"streak_days", Presence::Required},
                                                      {"streak_bonus", Presence::Required},
                                                      {"pool", Presence::Required}}};
  return read_record<DailyConfig>(v, "DailyConfig", FIELDS,
                                  [](DailyConfig& d, std::size_t k, const Node& e) -> std::optional<std::string> {
                                    switch (k) {
                                      case 0: return store(d.tasks_per_day, read_u32(e));
                                      case 1: return store(d.reward_growth_per_level, read_f64(e));
                                      case 2: return store(d.all_done, read_reward_node(e));
                                      case 3: return store(d.streak_days, read_u32(e));
                                      case 4: return store(d.streak_bonus, read_reward_node(e));
                                      // Tasks with `enabled` set to false are read and kept in the
                                      // pool like the others, so one broken entry fails the
                                      // document even when it is switched off.
                                      default: return store(d.pool, read_list<TaskDef>(e, read_task_def));
                                    }
                                  });
}

Res<RawConfig> read_raw_config(const Node& v) {
  // Only the version and the daily section must be given. Without unlocks each feature falls back
  // to DesignConfig::OPEN.
  static constexpr std::array<FieldDef, 4> FIELDS = {{{"settings_version", Presence::Required},
                                                      {"unlocks", Presence::Defaulted},
                                                      {"aircraft_levels", Presence::Defaulted},
                                                      {"daily", Presence::Required}}};
  return read_record<RawConfig>(v, "RawConfig", FIELDS,
                                [](RawConfig& c, std::size_t k, const Node& e) -> std::optional<std::string> {
                                  switch (k) {
                                    case 0: return store(c.settings_version, read_u32(e));
                                    case 1: return store(c.unlocks, read_map<UnlockRule>(e, read_unlock_rule));
                                    case 2: return store(c.aircraft_levels, read_map<uint32_t>(e, read_u32));
                                    default: return store(c.daily, read_daily_config(e));
                                  }
                                });
}

}  // namespace

// ---------------------------------------------------------------------------
// Names.

std::string_view feature_name(Feature f) { return FEATURE_NAMES[static_cast<std::size_t>(f)]; }

// The match is exact, including case; an unknown name gives an empty result, not a failure.
std::optional<Feature> feature_from_name(std::string_view name) {
  for (std::size_t k = 0; k < FEATURE_COUNT; ++k)
    if (FEATURE_NAMES[k] == name) return static_cast<Feature>(k);
  return std::nullopt;
}

// The name is quoted without escaping, so FEATURE_NAMES must stay free of quotes, backslashes and
// control characters.
std::string feature_json(Feature f) { return fmt::format("\"{}\"", feature_name(f)); }

Feature foreign_airport_size(uint8_t size) {
  // Sizes outside 1 to 5 take the nearest end, so 0 counts as 1 and 9 as 5. The sum below needs
  // the five size features to be consecutive enumerators in ascending order: size 3 is the first
  // one plus 2.
  auto clamped = std::clamp<uint8_t>(size, 1, 5);
  return static_cast<Feature>(static_cast<uint8_t>(Feature::ForeignAirportSize1) + (clamped - 1));
}

std::string_view task_kind_name(TaskKind k) { return TASK_KIND_NAMES[static_cast<std::size_t>(k)]; }

std::optional<TaskKind> task_kind_from_name(std::string_view name) {
  for (std::size_t k = 0; k < TASK_KIND_COUNT; ++k)
    if (TASK_KIND_NAMES[k] == name) return static_cast<TaskKind>(k);
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Save-file spelling.

void append_task_kind_json(std::string& out, TaskKind k) {
  out += '"';
  out += task_kind_name(k);
  out += '"';
}

std::string task_kind_json(TaskKind k) {
  std::string out;
  append_task_kind_json(out, k);
  return out;
}

void append_reward_json(std::string& out, const Reward& r) {
  // Doubled braces print as single ones: cash 500 and xp 20 give {"cash":500,"xp":20}. The keys
  // must match those in read_reward_node, or saves would not read back.
  fmt::format_to(std::back_inserter(out), "{{\"cash\":{},\"xp\":{}}}", r.cash, r.xp);
}

std::string reward_json(const Reward& r) {
  std::string out;
  append_reward_json(out, r);
  return out;
}

// Both records are at most two levels deep.
constexpr std::size_t SAVE_COPY_DEPTH = 3;

// Also accepts {"Name": null}, although append_task_kind_json writes only the plain string.
std::expected<TaskKind, std::string> read_task_kind(const nlohmann::json& value) {
  return read_task_kind_node(from_json(value, SAVE_COPY_DEPTH));
}

// nlohmann's tree holds each key once, so the check for repeated fields cannot trigger on this
// path.
std::expected<Reward, std::string> read_reward(const nlohmann::json& value) {
  return read_reward_node(from_json(value, SAVE_COPY_DEPTH));
}

// Depth 0 is enough, since describe names a container by its kind and never looks inside.
std::string describe_value(const nlohmann::json& value) { return describe(from_json(value, 0)); }

// ---------------------------------------------------------------------------
// The document.

std::string_view embedded_text() {
  // A view of the embedded bytes without a copy; it stays valid for the whole run.
  return {reinterpret_cast<const char*>(game_settings_json), game_settings_json_size};
}

std::expected<DesignConfig, std::string> parse_design(std::string_view text) {
  auto invalid = [](const std::string& why) { return Fail(fmt::format("This is not a valid settings file: {}.", why)); };
  auto tree = parse_tree(text);
  if (!tree) return invalid(tree.error());
  auto raw = read_raw_config(*tree);
  if (!raw) return invalid(raw.error());
  // Comes after the whole document has been read, so this message appears only if the document
  // fits the records; otherwise the field's failure is reported.
  if (raw->settings_version != SUPPORTED_VERSION)
    return Fail(fmt::format("Settings file version {} is not supported; this game reads version {}.",
                            raw->settings_version, SUPPORTED_VERSION));

  DesignConfig cfg;
  cfg.settings_version = raw->settings_version;
  // Entries that name no feature are dropped.
  for (std::size_t k = 0; k < FEATURE_COUNT; ++k) {
    auto it = raw->unlocks.find(std::string(FEATURE_NAMES[k]));
    // A feature the document leaves out gets no entry, which rule() answers with OPEN.
    if (it != raw->unlocks.end()) cfg.unlocks.emplace(static_cast<Feature>(k), std::move(it->second));
  }
  // Unlike the unlocks, these keys stay text and are not compared with the aircraft table.
  cfg.aircraft_levels = std::move(raw->aircraft_levels);
  cfg.daily = std::move(raw->daily);
  return cfg;
}

DesignConfig design_or_stop(std::string_view text) {
  auto cfg = parse_design(text);
  if (!cfg) {
    // The document is part of the program: a broken one is our bug, not the player's.
    fmt::print(stderr, "assets/game_settings.json is valid: {}\n", cfg.error());
    // abort does not promise to flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
  }
  return std::move(*cfg);
}

// Parses the text anew on each call; nothing is cached here.
DesignConfig DesignConfig::embedded() { return design_or_stop(embedded_text()); }

// The reference points into `unlocks` or at the static OPEN, so it must not be kept beyond this
// config or past a change to the entry.
const UnlockRule& DesignConfig::rule(Feature f) const {
  auto it = unlocks.find(f);
  return it == unlocks.end() ? OPEN : it->second;
}

}  // namespace engine::design
