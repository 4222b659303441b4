#include "engine/save_codec.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine/design.hpp"
#include "engine/json_tree.hpp"
#include "engine/read_faults.hpp"
#include "engine/text.hpp"

namespace engine::save {
namespace {

using nlohmann::json;
using namespace engine::state;
using daily::DailyState;
using daily::DailyTask;
using design::Reward;
using design::TaskKind;

// Failure texts: every reading failure is one of five forms (read_faults).
using read_faults::invalid_length;
using read_faults::invalid_value;
using read_faults::missing_field;
using read_faults::unknown_variant;

constexpr std::string_view FEWER_IN_ARRAY = "fewer elements in array";

// ---------------------------------------------------------------------------
// Compact writer pieces.

using namespace std::string_view_literals;

// The document as it is written. A late game's save is a million small
// pieces (keys, numbers, commas), so each goes straight into room kept at
// the end of the text, a copy of known length and no call into the string
// per piece; the room grows by doubling. Going away, the sink cuts the text
// to what was written.
class Sink {
 public:
  Sink(std::string& text, std::size_t expected) : text_(text), written_(text.size()) { grow(expected); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  ~Sink() { text_.resize(written()); }

  void put(char c) {
    ensure(1);
    *at_++ = c;
  }
  void put(std::string_view s) {
    if (s.empty()) return;  // its data may be null, which memcpy may not be given
    ensure(s.size());
    std::memcpy(at_, s.data(), s.size());
    at_ += s.size();
  }
  // Room for `n` bytes from the returned place; `advance` then takes the
  // bytes written there.
  char* room(std::size_t n) {
    ensure(n);
    return at_;
  }
  void advance(char* to) { at_ = to; }

 private:
  std::size_t written() const { return at_ != nullptr ? static_cast<std::size_t>(at_ - text_.data()) : written_; }
  void ensure(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) [[unlikely]]
      grow(n);
  }
  void grow(std::size_t n) {
    const std::size_t used = written();
    text_.resize(std::max(used + n, 2 * text_.size()));
    at_ = text_.data() + used;
    end_ = text_.data() + text_.size();
  }

  std::string& text_;
  std::size_t written_;  // before the first piece: what the text already held
  char* at_ = nullptr;
  char* end_ = nullptr;
};

// Numbers are written in place, where their longest text fits.
constexpr std::size_t INTEGER_ROOM = 20;  // 18446744073709551615, -9223372036854775808
constexpr std::size_t REAL_ROOM = 32;     // -2.2250738585072014e-308, and ".0"

void put_u64(Sink& out, uint64_t v) {
  char* at = out.room(INTEGER_ROOM);
  out.advance(std::to_chars(at, at + INTEGER_ROOM, v).ptr);
}

void put_i64(Sink& out, int64_t v) {
  char* at = out.room(INTEGER_ROOM);
  out.advance(std::to_chars(at, at + INTEGER_ROOM, v).ptr);
}

// Shortest text that reads back to the same double. A whole value keeps a
// ".0" so it reads back as a real ("-0.0" keeps its sign). The engine keeps
// its reals finite; should one slip through, 0 is written instead of a null
// that would make the save unloadable.
void put_f64(Sink& out, double v) {
  if (!std::isfinite(v)) v = 0.0;
  char* at = out.room(REAL_ROOM);
  char* end = std::to_chars(at, at + REAL_ROOM - 2, v).ptr;
  if (std::find_if(at, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
    *end++ = '.';
    *end++ = '0';
  }
  out.advance(end);
}

// A JSON string. Malformed UTF-8 would make the whole document unreadable,
// so each malformed byte is written as U+FFFD.
void put_string(Sink& out, std::string_view s) {
  static constexpr char HEX[] = "0123456789abcdef";
  out.put('"');
  std::size_t run = 0;  // start of the bytes not yet copied
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      std::size_t next = i;
      text::next_code_point(s, next);
      if (next - i > 1) {  // a well-formed sequence, copied with its run
        i = next;
        continue;
      }
      out.put(s.substr(run, i - run));
      out.put("\xEF\xBF\xBD"sv);  // U+FFFD
      run = i = next;
      continue;
    }
    out.put(s.substr(run, i - run));
    switch (c) {
      case '"': out.put("\\\""sv); break;
      case '\\': out.put("\\\\"sv); break;
      case '\b': out.put("\\b"sv); break;
      case '\t': out.put("\\t"sv); break;
      case '\n': out.put("\\n"sv); break;
      case '\f': out.put("\\f"sv); break;
      case '\r': out.put("\\r"sv); break;
      default:
        out.put("\\u00"sv);
        out.put(HEX[c >> 4]);
        out.put(HEX[c & 0xF]);
    }
    run = ++i;
  }
  out.put(s.substr(run));
  out.put('"');
}

// ---------------------------------------------------------------------------
// The value tree the readers walk (see json_tree.hpp). The readers see each
// key of an object once, with its last value, in ascending byte order of the
// keys (see read_object).

using json_tree::Kind;
using json_tree::Shape;
using json_tree::Value;

// A reading failure: the text the player reads and, for a number beyond its
// field's range, where in the document it sits ("routes[2].id"), put
// together by the readers it passes on its way out. Other failures name
// their value, which says enough; such a number does not.
struct Fault {
  std::string text;
  std::string where;
  bool located = false;

  Fault& operator=(std::string t) {
    text = std::move(t);
    where.clear();
    located = false;
    return *this;
  }
  // The failure came from the member under `key` of a record, or from the
  // element at `index` of an array.
  void within(std::string_view key) {
    if (located) where.insert(0, fmt::format("{}{}", key, joiner()));
  }
  void within(std::size_t index) {
    if (located) where.insert(0, fmt::format("[{}]{}", index, joiner()));
  }
  std::string message() && { return located ? fmt::format("{} at {}", text, where) : std::move(text); }

 private:
  // What goes between a step and the path inside it: nothing before an index.
  std::string_view joiner() const { return where.empty() || where.front() == '[' ? "" : "."; }
};

// A list of flights decoded element by element as the text was read, its
// element's nodes dropped once read: the flights are nearly all of a big
// save, and their tree took more than twice their text. The flights up to
// the first element that failed, and that failure, kept for the list's
// reader to answer when its turn comes (the record's other fields may fail
// first).
struct StreamedFlights {
  // In blocks, each given back as the game's own list takes it over: the
  // game's list and these never both hold all of the flights. A real save
  // fits the first block; the later ones are large enough that the
  // allocator hands them back to the system when they are freed.
  static constexpr std::size_t FIRST_BLOCK = 4096;
  static constexpr std::size_t BLOCK = 131072;
  std::vector<std::vector<Flight>> blocks;
  std::size_t count = 0;
  bool failed = false;
  Fault error;

  Flight& add() {
    if (blocks.empty() || blocks.back().size() == blocks.back().capacity()) {
      const std::size_t size = blocks.empty() ? FIRST_BLOCK : BLOCK;
      blocks.emplace_back().reserve(size);
    }
    ++count;
    return blocks.back().emplace_back();
  }
};
// Moved, never copied, when the list of them grows.
static_assert(std::is_nothrow_move_constructible_v<StreamedFlights>);

// A save's tree and its streamed flight lists by number, which the tree's
// user_data points at: it stays where it was read into.
struct SaveTree {
  json_tree::Tree tree;
  std::vector<StreamedFlights> flight_lists;
};

// Containers deeper than this are copied empty from a library tree: no
// reader looks that far down (the deepest field sits seven levels below the
// document), and only their kind shows in messages.
constexpr int COPY_DEPTH = 24;

std::string describe(Value v) { return design::describe_value(json_tree::as_json(v, 0)); }

std::string strip_exception_tag(std::string_view what) {
  // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
  if (what.starts_with("[json.exception.")) {
    auto end = what.find("] ");
    if (end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  return std::string(what);
}

// The flight reader, for the streamed flight lists.
bool read_flight(Value v, Flight& out, Fault& err);

// ---------------------------------------------------------------------------
// Value kinds. Each is a small constant object with
//   write(out, value)          appends the compact JSON form;
//   read(node, value&, err)    reads the node and answers false with err
//                              set on failure.

std::string invalid_type(Value v, std::string_view expected) { return read_faults::invalid_type(describe(v), expected); }

// An integer node into I, refused where I has no room for its value.
template <class I>
bool read_integer(Value v, std::string_view name, I& out, Fault& err) {
  const Kind kind = v.kind();
  if (kind != Kind::Uint && kind != Kind::Int) {
    err = invalid_type(v, name);
    return false;
  }
  if (kind == Kind::Uint ? !std::in_range<I>(v.as_uint()) : !std::in_range<I>(v.as_int())) {
    err = invalid_value(describe(v), name);
    err.located = true;
    return false;
  }
  out = kind == Kind::Uint ? static_cast<I>(v.as_uint()) : static_cast<I>(v.as_int());
  return true;
}

template <class I>
struct Integer {
  std::string_view name;  // "u8", "u32", "u64", "usize" (an airport row), "i32", "i64"
  void write(Sink& out, I v) const {
    if constexpr (std::is_signed_v<I>) put_i64(out, v);
    else put_u64(out, v);
  }
  bool read(Value v, I& out, Fault& err) const { return read_integer(v, name, out, err); }
};

struct Real {
  void write(Sink& out, double v) const { put_f64(out, v); }
  bool read(Value v, double& out, Fault& err) const {
    switch (v.kind()) {
      case Kind::Uint: out = static_cast<double>(v.as_uint()); return true;
      case Kind::Int: out = static_cast<double>(v.as_int()); return true;
      case Kind::Float: out = v.as_real(); return true;
      default: err = invalid_type(v, "f64"); return false;
    }
  }
};

struct Flag {
  void write(Sink& out, bool v) const { out.put(v ? "true"sv : "false"sv); }
  bool read(Value v, bool& out, Fault& err) const {
    if (v.kind() != Kind::Bool) {
      err = invalid_type(v, "a boolean");
      return false;
    }
    out = v.as_bool();
    return true;
  }
};

struct Text {
  void write(Sink& out, const std::string& v) const { put_string(out, v); }
  bool read(Value v, std::string& out, Fault& err) const {
    if (v.kind() != Kind::String) {
      err = invalid_type(v, "a string");
      return false;
    }
    out.assign(v.text());
    return true;
  }
};

// null when empty.
template <class C>
struct Opt {
  C inner;
  template <class T>
  void write(Sink& out, const std::optional<T>& v) const {
    if (v)
      inner.write(out, *v);
    else
      out.put("null"sv);
  }
  template <class T>
  bool read(Value v, std::optional<T>& out, Fault& err) const {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    if (!out) out.emplace();
    return inner.read(v, *out, err);
  }
};

// A flight list the builder decoded as it read it (see StreamedFlights): its
// flights, or the failure of its first bad element.
template <class Container>
bool take_flights(Value v, Container& out, Fault& err) {
  auto& lists = *static_cast<std::vector<StreamedFlights>*>(v.tree->user_data);
  out.clear();
  if (v.node().bits >= lists.size()) return true;  // a list without elements
  StreamedFlights& list = lists[v.node().bits];
  if (list.failed) {
    err = std::move(list.error);
    return false;
  }
  if constexpr (requires { out.reserve(std::size_t{}); }) out.reserve(list.count);
  for (std::vector<Flight>& block : list.blocks) {
    for (Flight& f : block) out.push_back(std::move(f));
    std::vector<Flight>().swap(block);
  }
  return true;
}

// A list or double-ended queue of any length.
template <class C>
struct Seq {
  C elem;
  template <class Container>
  void write(Sink& out, const Container& items) const {
    out.put('[');
    bool first = true;
    for (const auto& e : items) {
      if (!first) out.put(',');
      first = false;
      elem.write(out, e);
    }
    out.put(']');
  }
  template <class Container>
  bool read(Value v, Container& out, Fault& err) const {
    if (v.kind() != Kind::Array) {
      err = invalid_type(v, "a sequence");
      return false;
    }
    if constexpr (std::is_same_v<typename Container::value_type, Flight>)
      if (v.is_streamed()) return take_flights(v, out, err);
    out.clear();
    if constexpr (requires { out.reserve(std::size_t{}); }) out.reserve(v.size());
    for (uint32_t k = 0; k < v.size(); ++k) {
      if (!elem.read(v.item(k), out.emplace_back(), err)) {
        err.within(k);
        return false;
      }
    }
    return true;
  }
};

// Exactly N elements.
template <std::size_t N, class C>
struct Fixed {
  C elem;
  template <class T>
  void write(Sink& out, const std::array<T, N>& items) const {
    out.put('[');
    for (std::size_t k = 0; k < N; ++k) {
      if (k > 0) out.put(',');
      elem.write(out, items[k]);
    }
    out.put(']');
  }
  template <class T>
  bool read(Value v, std::array<T, N>& out, Fault& err) const {
    if (v.kind() != Kind::Array) {
      err = invalid_type(v, fmt::format("an array of length {}", N));
      return false;
    }
    for (uint32_t k = 0; k < N; ++k) {
      if (k >= v.size()) {
        err = invalid_length(k, fmt::format("an array of length {}", N));
        return false;
      }
      if (!elem.read(v.item(k), out[k], err)) {
        err.within(k);
        return false;
      }
    }
    if (v.size() > N) {
      err = invalid_length(v.size(), FEWER_IN_ARRAY);
      return false;
    }
    return true;
  }
};

// A pair or triple, written as an array of its members.
template <class... Cs>
struct Tup {
  std::tuple<Cs...> elems;
  static constexpr std::size_t SIZE = sizeof...(Cs);

  template <class T>
  void write(Sink& out, const T& t) const {
    out.put('[');
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((I > 0 ? out.put(',') : void(), std::get<I>(elems).write(out, std::get<I>(t))), ...);
    }(std::index_sequence_for<Cs...>{});
    out.put(']');
  }
  template <class T>
  bool read(Value v, T& out, Fault& err) const {
    if (v.kind() != Kind::Array) {
      err = invalid_type(v, fmt::format("a tuple of size {}", SIZE));
      return false;
    }
    auto one = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
      if (I >= v.size()) {
        err = invalid_length(I, fmt::format("a tuple of size {}", SIZE));
        return false;
      }
      if (std::get<I>(elems).read(v.item(static_cast<uint32_t>(I)), std::get<I>(out), err)) return true;
      err.within(I);
      return false;
    };
    const bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (one(std::integral_constant<std::size_t, I>{}) && ...);
    }(std::index_sequence_for<Cs...>{});
    if (!ok) return false;
    if (v.size() > SIZE) {
      err = invalid_length(v.size(), FEWER_IN_ARRAY);
      return false;
    }
    return true;
  }
};

// The member of a one-key object: every member must repeat the first key
// (the last of them holds the value), else the object has no single key.
std::optional<uint32_t> single_entry(Value obj, Fault& err) {
  for (uint32_t m = 1; m < obj.size(); ++m) {
    if (obj.key(m) != obj.key(0)) {
      err = invalid_value("map", "map with a single key");
      return std::nullopt;
    }
  }
  if (obj.size() == 0) {
    err = invalid_value("map", "map with a single key");
    return std::nullopt;
  }
  return obj.size() - 1;
}

// Reads an enumeration without data: "Name", or {"Name": null}.
template <class E>
bool read_unit_enum(Value v, std::span<const std::string_view> names, E& out, Fault& err) {
  auto match = [&](std::string_view text) {
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (names[k] == text) {
        out = static_cast<E>(k);
        return true;
      }
    }
    err = unknown_variant(text, names);
    return false;
  };
  if (v.kind() == Kind::String) return match(v.text());
  if (v.kind() == Kind::Object) {
    const auto m = single_entry(v, err);
    if (!m || !match(v.key(*m))) return false;
    if (!v.member(*m).is_null()) {
      err = invalid_type(v.member(*m), "unit");
      return false;
    }
    return true;
  }
  err = invalid_type(v, "string or map");
  return false;
}

template <class E, std::size_t N>
struct Enum {
  const std::array<std::string_view, N>* names;
  void write(Sink& out, E v) const {
    const auto k = static_cast<std::size_t>(v);
    out.put('"');
    out.put((*names)[k < N ? k : 0]);
    out.put('"');
  }
  bool read(Value v, E& out, Fault& err) const { return read_unit_enum(v, *names, out, err); }
};

// Records: one table of fields per record drives both directions.
template <class R>
void write_record(Sink& out, const R& r);
template <class R>
bool read_record(Value v, R& out, Fault& err);
template <class R>
bool read_object(Value obj, R& out, Fault& err);

template <class R>
struct Rec {
  void write(Sink& out, const R& r) const { write_record(out, r); }
  bool read(Value v, R& out, Fault& err) const { return read_record(v, out, err); }
};

// "Owned", or {"Leased":{"per_day":..,"deposit":..,"since":..}}.
struct OwnershipKind {
  void write(Sink& out, const Ownership& v) const {
    if (const auto* lease = std::get_if<Leased>(&v)) {
      out.put("{\"Leased\":"sv);
      write_record(out, *lease);
      out.put('}');
    } else {
      out.put("\"Owned\""sv);
    }
  }
  bool read(Value v, Ownership& out, Fault& err) const {
    if (v.kind() == Kind::String) {
      if (v.text() == OWNERSHIP_NAMES[0]) {
        out = Owned{};
        return true;
      }
      err = v.text() == OWNERSHIP_NAMES[1] ? read_faults::invalid_type("unit variant", "struct variant")
                                           : unknown_variant(v.text(), OWNERSHIP_NAMES);
      return false;
    }
    if (v.kind() == Kind::Object) {
      const auto m = single_entry(v, err);
      if (!m) return false;
      const std::string_view name = v.key(*m);
      const Value body = v.member(*m);
      if (name == OWNERSHIP_NAMES[0]) {
        if (!body.is_null()) {
          err = invalid_type(body, "unit");
          return false;
        }
        out = Owned{};
        return true;
      }
      if (name == OWNERSHIP_NAMES[1]) {
        if (body.kind() != Kind::Object) {
          err = invalid_type(body, "struct variant");
          return false;
        }
        Leased lease;
        if (!read_object(body, lease, err)) {
          err.within(name);
          return false;
        }
        out = lease;
        return true;
      }
      err = unknown_variant(name, OWNERSHIP_NAMES);
      return false;
    }
    err = invalid_type(v, "string or map");
    return false;
  }
};

// The two design types a daily task carries keep their spelling, and their
// readers, with the design settings.
template <class T, auto write_json, auto read_json>
struct DesignKind {
  void write(Sink& out, const T& v) const {
    std::string text;
    write_json(text, v);
    out.put(text);
  }
  bool read(Value v, T& out, Fault& err) const {
    auto r = read_json(json_tree::as_json(v, 2));
    if (!r) {
      err = std::move(r.error());
      return false;
    }
    out = *r;
    return true;
  }
};

constexpr Integer<uint8_t> U8{"u8"};
constexpr Integer<uint32_t> U32{"u32"};
constexpr Integer<uint64_t> U64{"u64"};
constexpr Integer<uint64_t> USIZE{"usize"};  // an airport row
constexpr Integer<int32_t> I32{"i32"};
constexpr Integer<int64_t> I64{"i64"};
constexpr Real F64{};
constexpr Flag BOOL{};
constexpr Text TEXT{};
constexpr OwnershipKind OWNERSHIP{};
constexpr DesignKind<TaskKind, design::append_task_kind_json, design::read_task_kind> TASK_KIND{};
constexpr DesignKind<Reward, design::append_reward_json, design::read_reward> REWARD{};

template <class R>
constexpr Rec<R> rec{};

template <class C>
constexpr Seq<C> seq(C elem) {
  return {elem};
}

template <std::size_t N, class C>
constexpr Fixed<N, C> fixed(C elem) {
  return {elem};
}

template <class... Cs>
constexpr Tup<Cs...> tup(Cs... elems) {
  return {std::tuple<Cs...>{elems...}};
}

template <class E, std::size_t N>
constexpr Enum<E, N> enumeration(const std::array<std::string_view, N>& names) {
  return {&names};
}

// ---------------------------------------------------------------------------
// Field tables.

enum class Presence : uint8_t {
  Required,   // absent: "missing field"
  Optional,   // absent from an object: none; the array form still needs it
  Defaulted,  // absent from either form: the field's empty value
};

template <class R, class M, class C>
struct Field {
  std::string_view key;
  M R::*member;
  C codec;
  Presence presence;
};

template <class R, class M, class C>
constexpr Field<R, M, C> req(std::string_view key, M R::*member, C codec) {
  return {key, member, codec, Presence::Required};
}

template <class R, class M, class C>
constexpr Field<R, M, Opt<C>> opt(std::string_view key, M R::*member, C codec) {
  return {key, member, Opt<C>{codec}, Presence::Optional};
}

template <class R, class M, class C>
constexpr Field<R, M, C> dflt(std::string_view key, M R::*member, C codec) {
  return {key, member, codec, Presence::Defaulted};
}

// Schema<R>: the record's name in messages and its fields in declaration order.
template <class R>
struct Schema;

// Whether a record may also be given as an array of its values.
template <class R>
constexpr bool HAS_ARRAY_FORM = true;

// --- fleet ---

template <>
struct Schema<Cabin> {
  static constexpr std::string_view name = "Cabin";
  static constexpr auto fields = std::make_tuple(req("y", &Cabin::y, U32), req("j", &Cabin::j, U32),
                                                 req("f", &Cabin::f, U32));
};

// The terms of the "Leased" variant; an object only.
template <>
struct Schema<Leased> {
  static constexpr std::string_view name = "Leased";
  static constexpr auto fields = std::make_tuple(req("per_day", &Leased::per_day, I64),
                                                 req("deposit", &Leased::deposit, I64),
                                                 req("since", &Leased::since, U64));
};
template <>
constexpr bool HAS_ARRAY_FORM<Leased> = false;

template <>
struct Schema<Upgrades> {
  static constexpr std::string_view name = "Upgrades";
  static constexpr auto fields = std::make_tuple(req("winglets", &Upgrades::winglets, BOOL),
                                                 req("wifi", &Upgrades::wifi, BOOL),
                                                 req("premium_seats", &Upgrades::premium_seats, BOOL));
};

template <>
struct Schema<MaintJob> {
  static constexpr std::string_view name = "MaintJob";
  static constexpr auto fields = std::make_tuple(
      req("kind", &MaintJob::kind, enumeration<MaintKind>(MAINT_KIND_NAMES)),
      req("start", &MaintJob::start, U64), req("end", &MaintJob::end, U64), req("cost", &MaintJob::cost, I64),
      opt("pending_cabin", &MaintJob::pending_cabin, rec<Cabin>),
      opt("pending_upgrade", &MaintJob::pending_upgrade, enumeration<UpgradeKind>(UPGRADE_KIND_NAMES)));
};

template <>
struct Schema<LogEntry> {
  static constexpr std::string_view name = "LogEntry";
  static constexpr auto fields = std::make_tuple(req("time", &LogEntry::time, U64),
                                                 req("text", &LogEntry::text, TEXT));
};

template <>
struct Schema<CrewDuty> {
  static constexpr std::string_view name = "CrewDuty";
  static constexpr auto fields = std::make_tuple(req("until", &CrewDuty::until, U64),
                                                 req("pilots", &CrewDuty::pilots, U32),
                                                 req("cabin", &CrewDuty::cabin, U32));
};

template <>
struct Schema<Aircraft> {
  static constexpr std::string_view name = "Aircraft";
  static constexpr auto fields = std::make_tuple(
      req("id", &Aircraft::id, U32), req("type_id", &Aircraft::type_id, TEXT),
      req("registration", &Aircraft::registration, TEXT), req("ownership", &Aircraft::ownership, OWNERSHIP),
      req("purchase_price", &Aircraft::purchase_price, I64), req("acquired_at", &Aircraft::acquired_at, U64),
      req("age_at_acquisition", &Aircraft::age_at_acquisition, F64), req("condition", &Aircraft::condition, F64),
      req("base", &Aircraft::base, USIZE), req("location", &Aircraft::location, USIZE),
      req("cabin", &Aircraft::cabin, rec<Cabin>), opt("maintenance", &Aircraft::maintenance, rec<MaintJob>),
      req("grounded", &Aircraft::grounded, BOOL), opt("current_flight", &Aircraft::current_flight, U32),
      req("busy_until", &Aircraft::busy_until, U64),
      req("auto_maint_threshold", &Aircraft::auto_maint_threshold, F64),
      req("upgrades", &Aircraft::upgrades, rec<Upgrades>), req("flight_hours", &Aircraft::flight_hours, F64),
      req("cycles", &Aircraft::cycles, U32), req("total_revenue", &Aircraft::total_revenue, I64),
      req("total_profit", &Aircraft::total_profit, I64),
      req("last_maint_warning_day", &Aircraft::last_maint_warning_day, U32),
      dflt("pax_carried", &Aircraft::pax_carried, U64), dflt("seats_flown", &Aircraft::seats_flown, U64),
      req("log", &Aircraft::log, seq(rec<LogEntry>)));
};

// --- network and flights ---

template <>
struct Schema<Prices> {
  static constexpr std::string_view name = "Prices";
  static constexpr auto fields = std::make_tuple(req("pax", &Prices::pax, fixed<CLASS_COUNT>(F64)),
                                                 req("cargo", &Prices::cargo, F64));
};

template <>
struct Schema<DemandPool> {
  static constexpr std::string_view name = "DemandPool";
  static constexpr auto fields = std::make_tuple(
      req("day", &DemandPool::day, U32), req("remaining", &DemandPool::remaining, fixed<CLASS_COUNT>(F64)),
      req("cargo_remaining", &DemandPool::cargo_remaining, F64),
      opt("prev", &DemandPool::prev, tup(U32, fixed<CLASS_COUNT>(F64), F64)));
};

template <>
struct Schema<RouteStats> {
  static constexpr std::string_view name = "RouteStats";
  static constexpr auto fields = std::make_tuple(
      req("flights", &RouteStats::flights, U32), req("pax", &RouteStats::pax, fixed<CLASS_COUNT>(U64)),
      req("cargo_kg", &RouteStats::cargo_kg, U64), req("seats_flown", &RouteStats::seats_flown, U64),
      req("revenue", &RouteStats::revenue, I64), req("costs", &RouteStats::costs, I64),
      req("on_time", &RouteStats::on_time, U32), req("delayed", &RouteStats::delayed, U32),
      req("cancelled", &RouteStats::cancelled, U32));
};

template <>
struct Schema<Route> {
  static constexpr std::string_view name = "Route";
  static constexpr auto fields = std::make_tuple(
      req("id", &Route::id, U32), req("origin", &Route::origin, USIZE), req("dest", &Route::dest, USIZE),
      req("distance_km", &Route::distance_km, F64), req("opened_at", &Route::opened_at, U64),
      req("prices", &Route::prices, rec<Prices>), req("popularity", &Route::popularity, F64),
      req("competitor_delta", &Route::competitor_delta, I32),
      req("pools", &Route::pools, fixed<2>(rec<DemandPool>)), req("stats", &Route::stats, rec<RouteStats>),
      req("daily_profit", &Route::daily_profit, seq(tup(U32, I64))),
      req("last_loss_warning_day", &Route::last_loss_warning_day, U32),
      dflt("daily_flights", &Route::daily_flights, seq(tup(U32, U32))));
};

template <>
struct Schema<ScheduleEntry> {
  static constexpr std::string_view name = "ScheduleEntry";
  static constexpr auto fields = std::make_tuple(
      req("id", &ScheduleEntry::id, U32), req("seq", &ScheduleEntry::seq, U32),
      req("aircraft_id", &ScheduleEntry::aircraft_id, U32), req("route_id", &ScheduleEntry::route_id, U32),
      req("dep_minute", &ScheduleEntry::dep_minute, U32), req("days", &ScheduleEntry::days, fixed<7>(BOOL)),
      req("extra_ground_min", &ScheduleEntry::extra_ground_min, U32),
      opt("once_at", &ScheduleEntry::once_at, U64), req("created_at", &ScheduleEntry::created_at, U64),
      opt("generated_until", &ScheduleEntry::generated_until, U64));
};

template <>
struct Schema<FlightFinancials> {
  static constexpr std::string_view name = "FlightFinancials";
  static constexpr auto fields = std::make_tuple(
      req("ticket", &FlightFinancials::ticket, fixed<CLASS_COUNT>(I64)), req("cargo", &FlightFinancials::cargo, I64),
      req("ancillary", &FlightFinancials::ancillary, I64), req("fuel_kg", &FlightFinancials::fuel_kg, F64),
      req("fuel", &FlightFinancials::fuel, I64), req("landing", &FlightFinancials::landing, I64),
      req("airport", &FlightFinancials::airport, I64), req("crew", &FlightFinancials::crew, I64),
      req("maintenance", &FlightFinancials::maintenance, I64),
      req("operations", &FlightFinancials::operations, I64), req("profit", &FlightFinancials::profit, I64));
};

template <>
struct Schema<Flight> {
  static constexpr std::string_view name = "Flight";
  static constexpr auto fields = std::make_tuple(
      req("id", &Flight::id, U32), req("number", &Flight::number, TEXT),
      opt("schedule_id", &Flight::schedule_id, U32), opt("route_id", &Flight::route_id, U32),
      req("aircraft_id", &Flight::aircraft_id, U32), req("dir", &Flight::dir, U8),
      req("origin", &Flight::origin, USIZE), req("dest", &Flight::dest, USIZE),
      req("distance_km", &Flight::distance_km, F64), req("block_min", &Flight::block_min, U32),
      req("sched_dep", &Flight::sched_dep, U64), req("delay_min", &Flight::delay_min, U32),
      req("status", &Flight::status, enumeration<FlightStatus>(FLIGHT_STATUS_NAMES)),
      req("checks_rolled", &Flight::checks_rolled, BOOL), req("bookings_final", &Flight::bookings_final, BOOL),
      req("booked", &Flight::booked, fixed<CLASS_COUNT>(U32)),
      req("carried", &Flight::carried, fixed<CLASS_COUNT>(U32)), req("cargo_kg", &Flight::cargo_kg, U32),
      req("pilots", &Flight::pilots, U32), req("cabin_crew", &Flight::cabin_crew, U32),
      req("note", &Flight::note, TEXT), opt("landed_at", &Flight::landed_at, U64),
      opt("financials", &Flight::financials, rec<FlightFinancials>), req("ferry", &Flight::ferry, BOOL),
      opt("locked_prices", &Flight::locked_prices, rec<Prices>));
};

template <>
struct Schema<AirportHolding> {
  static constexpr std::string_view name = "AirportHolding";
  static constexpr auto fields = std::make_tuple(
      req("airport", &AirportHolding::airport, USIZE), req("is_base", &AirportHolding::is_base, BOOL),
      req("gates_owned", &AirportHolding::gates_owned, U32),
      req("gates_leased", &AirportHolding::gates_leased, U32), req("slots", &AirportHolding::slots, U32),
      req("lounge", &AirportHolding::lounge, U8), req("terminal", &AirportHolding::terminal, U8),
      req("hangar", &AirportHolding::hangar, U8), req("cargo_terminal", &AirportHolding::cargo_terminal, U8),
      req("investment", &AirportHolding::investment, I64), req("handled_day", &AirportHolding::handled_day, U32),
      req("handled_pax", &AirportHolding::handled_pax, U32));
};

// --- money ---

template <>
struct Schema<Transaction> {
  static constexpr std::string_view name = "Transaction";
  static constexpr auto fields = std::make_tuple(
      req("id", &Transaction::id, U64), req("time", &Transaction::time, U64),
      req("category", &Transaction::category, enumeration<TxCategory>(TX_CATEGORY_NAMES)),
      req("amount", &Transaction::amount, I64), req("description", &Transaction::description, TEXT),
      opt("aircraft", &Transaction::aircraft, U32), opt("route", &Transaction::route, U32));
};

template <>
struct Schema<Ledger> {
  static constexpr std::string_view name = "Ledger";
  static constexpr auto fields = std::make_tuple(
      req("entries", &Ledger::entries, seq(rec<Transaction>)), req("archived", &Ledger::archived, seq(I64)),
      req("archived_count", &Ledger::archived_count, U64), req("next_id", &Ledger::next_id, U64));
};

template <>
struct Schema<DayReport> {
  static constexpr std::string_view name = "DayReport";
  static constexpr auto fields = std::make_tuple(
      req("day", &DayReport::day, U32), req("cats", &DayReport::cats, seq(I64)),
      req("flights", &DayReport::flights, U32), req("pax", &DayReport::pax, U64),
      req("cargo_kg", &DayReport::cargo_kg, U64), dflt("seats", &DayReport::seats, U64),
      req("on_time", &DayReport::on_time, U32), req("delayed", &DayReport::delayed, U32),
      req("cancelled", &DayReport::cancelled, U32), req("cash_end", &DayReport::cash_end, I64),
      req("valuation", &DayReport::valuation, I64), req("share_price", &DayReport::share_price, F64),
      req("reputation", &DayReport::reputation, F64));
};

template <>
struct Schema<Loan> {
  static constexpr std::string_view name = "Loan";
  static constexpr auto fields = std::make_tuple(
      req("id", &Loan::id, U32), req("principal", &Loan::principal, I64), req("balance", &Loan::balance, I64),
      req("annual_rate", &Loan::annual_rate, F64), req("term_days", &Loan::term_days, U32),
      req("daily_payment", &Loan::daily_payment, I64), req("taken_day", &Loan::taken_day, U32),
      req("days_paid", &Loan::days_paid, U32));
};

// --- airline, staff, settings ---

template <>
struct Schema<Airline> {
  static constexpr std::string_view name = "Airline";
  static constexpr auto fields = std::make_tuple(
      req("name", &Airline::name, TEXT), req("code", &Airline::code, TEXT),
      req("color", &Airline::color, fixed<3>(U8)), req("home_country", &Airline::home_country, TEXT),
      req("home_airport", &Airline::home_airport, USIZE),
      req("difficulty", &Airline::difficulty, enumeration<Difficulty>(DIFFICULTY_NAMES)),
      req("xp", &Airline::xp, U64), req("reputation", &Airline::reputation, F64));
};

template <>
struct Schema<Settings> {
  static constexpr std::string_view name = "Settings";
  static constexpr auto fields = std::make_tuple(
      req("autosave", &Settings::autosave, BOOL),
      req("flight_movement_notes", &Settings::flight_movement_notes, BOOL));
};

template <>
struct Schema<StaffGroup> {
  static constexpr std::string_view name = "StaffGroup";
  static constexpr auto fields = std::make_tuple(req("count", &StaffGroup::count, U32),
                                                 req("experience", &StaffGroup::experience, F64),
                                                 opt("training_until", &StaffGroup::training_until, U64));
};

template <>
struct Schema<Staff> {
  static constexpr std::string_view name = "Staff";
  static constexpr auto fields = std::make_tuple(
      req("groups", &Staff::groups, fixed<STAFF_GROUP_COUNT>(rec<StaffGroup>)),
      req("duties", &Staff::duties, seq(rec<CrewDuty>)),
      req("last_shortage_day", &Staff::last_shortage_day, U32));
};

// --- research, campaigns, events, notifications, statistics ---

template <>
struct Schema<ActiveResearch> {
  static constexpr std::string_view name = "ActiveResearch";
  static constexpr auto fields = std::make_tuple(
      req("area", &ActiveResearch::area, enumeration<ResearchArea>(RESEARCH_AREA_NAMES)),
      req("level", &ActiveResearch::level, U8), req("start", &ActiveResearch::start, U64),
      req("end", &ActiveResearch::end, U64));
};

template <>
struct Schema<ResearchState> {
  static constexpr std::string_view name = "ResearchState";
  static constexpr auto fields = std::make_tuple(
      req("levels", &ResearchState::levels, fixed<RESEARCH_AREA_COUNT>(U8)),
      opt("active", &ResearchState::active, rec<ActiveResearch>));
};

template <>
struct Schema<Campaign> {
  static constexpr std::string_view name = "Campaign";
  static constexpr auto fields = std::make_tuple(
      req("kind", &Campaign::kind, enumeration<CampaignKind>(CAMPAIGN_KIND_NAMES)),
      req("start", &Campaign::start, U64), req("end", &Campaign::end, U64));
};

template <>
struct Schema<ActiveEvent> {
  static constexpr std::string_view name = "ActiveEvent";
  static constexpr auto fields = std::make_tuple(
      req("id", &ActiveEvent::id, U32), req("kind", &ActiveEvent::kind, enumeration<EventKind>(EVENT_KIND_NAMES)),
      req("title", &ActiveEvent::title, TEXT), req("description", &ActiveEvent::description, TEXT),
      req("start", &ActiveEvent::start, U64), req("end", &ActiveEvent::end, U64),
      opt("continent", &ActiveEvent::continent, U8), opt("country", &ActiveEvent::country, TEXT),
      opt("airport", &ActiveEvent::airport, USIZE), opt("route_id", &ActiveEvent::route_id, U32),
      req("demand_mult", &ActiveEvent::demand_mult, F64));
};

template <>
struct Schema<Notification> {
  static constexpr std::string_view name = "Notification";
  static constexpr auto fields = std::make_tuple(
      req("id", &Notification::id, U32), req("time", &Notification::time, U64),
      req("level", &Notification::level, enumeration<NoteLevel>(NOTE_LEVEL_NAMES)),
      req("category", &Notification::category, enumeration<NoteCategory>(NOTE_CATEGORY_NAMES)),
      req("title", &Notification::title, TEXT), req("text", &Notification::text, TEXT),
      req("read", &Notification::read, BOOL),
      // Saves from before the kinds hold plain notices only.
      dflt("kind", &Notification::kind, enumeration<NoteKind>(NOTE_KIND_NAMES)));
};

template <>
struct Schema<Stats> {
  static constexpr std::string_view name = "Stats";
  static constexpr auto fields = std::make_tuple(
      req("flights", &Stats::flights, U64), req("pax", &Stats::pax, fixed<CLASS_COUNT>(U64)),
      req("cargo_kg", &Stats::cargo_kg, U64), req("distance_km", &Stats::distance_km, F64),
      req("revenue", &Stats::revenue, I64), req("on_time", &Stats::on_time, U64),
      req("delayed", &Stats::delayed, U64), req("cancelled", &Stats::cancelled, U64),
      dflt("technical", &Stats::technical, U64), req("best_day_profit", &Stats::best_day_profit, I64));
};

// --- daily tasks ---

template <>
struct Schema<DailyTask> {
  static constexpr std::string_view name = "DailyTask";
  static constexpr auto fields = std::make_tuple(
      req("kind", &DailyTask::kind, TASK_KIND), req("target", &DailyTask::target, U64),
      req("progress", &DailyTask::progress, U64), req("threshold", &DailyTask::threshold, F64),
      req("reward", &DailyTask::reward, REWARD), req("claimed", &DailyTask::claimed, BOOL),
      opt("featured", &DailyTask::featured, USIZE));
};

template <>
struct Schema<DailyState> {
  static constexpr std::string_view name = "DailyState";
  static constexpr auto fields = std::make_tuple(
      opt("day", &DailyState::day, I32), req("tasks", &DailyState::tasks, seq(rec<DailyTask>)),
      req("streak", &DailyState::streak, U32), req("bonus_paid", &DailyState::bonus_paid, BOOL),
      req("on_time_run", &DailyState::on_time_run, U32),
      req("game_day_cancels", &DailyState::game_day_cancels, U32));
};

// --- the document ---

template <>
struct Schema<GameState> {
  static constexpr std::string_view name = "GameState";
  static constexpr auto fields = std::make_tuple(
      req("save_version", &GameState::save_version, U32), req("airline", &GameState::airline, rec<Airline>),
      req("minute", &GameState::minute, U64), req("paused", &GameState::paused, BOOL),
      req("speed", &GameState::speed, U8), req("fuel_index", &GameState::fuel_index, F64),
      req("aircraft", &GameState::aircraft, seq(rec<Aircraft>)), req("routes", &GameState::routes, seq(rec<Route>)),
      req("schedules", &GameState::schedules, seq(rec<ScheduleEntry>)),
      req("flights", &GameState::flights, seq(rec<Flight>)),
      req("flight_log", &GameState::flight_log, seq(rec<Flight>)),
      req("holdings", &GameState::holdings, seq(rec<AirportHolding>)),
      req("staff", &GameState::staff, rec<Staff>), req("ledger", &GameState::ledger, rec<Ledger>),
      req("cash", &GameState::cash, I64), req("reports", &GameState::reports, seq(rec<DayReport>)),
      req("loans", &GameState::loans, seq(rec<Loan>)), req("research", &GameState::research, rec<ResearchState>),
      req("campaigns", &GameState::campaigns, seq(rec<Campaign>)),
      req("events", &GameState::events, seq(rec<ActiveEvent>)),
      req("notifications", &GameState::notifications, seq(rec<Notification>)),
      req("achievements", &GameState::achievements, seq(tup(TEXT, U64))),
      req("stats", &GameState::stats, rec<Stats>), req("settings", &GameState::settings, rec<Settings>),
      req("next_id", &GameState::next_id, U32), req("schedule_seq", &GameState::schedule_seq, U32),
      dflt("daily", &GameState::daily, rec<DailyState>));
};

// ---------------------------------------------------------------------------
// The generic record reader and writer over a field table.

template <class R>
constexpr std::size_t FIELD_COUNT = std::tuple_size_v<std::remove_cvref_t<decltype(Schema<R>::fields)>>;

template <class R>
constexpr auto KEYS = std::apply([](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.key...}; },
                                 Schema<R>::fields);

template <class R>
constexpr auto PRESENCE =
    std::apply([](const auto&... f) { return std::array<Presence, sizeof...(f)>{f.presence...}; }, Schema<R>::fields);

template <class R, std::size_t I>
bool read_field(Value v, R& out, Fault& err) {
  const auto& f = std::get<I>(Schema<R>::fields);
  return f.codec.read(v, out.*(f.member), err);
}

// The empty value of an absent optional or defaulted field.
template <class R, std::size_t I>
void clear_field(R& out) {
  const auto& f = std::get<I>(Schema<R>::fields);
  auto& member = out.*(f.member);
  member = std::remove_cvref_t<decltype(member)>{};
}

template <class R>
struct FieldOps {
  using Reader = bool (*)(Value, R&, Fault&);
  using Clearer = void (*)(R&);
  template <std::size_t... I>
  static constexpr std::array<Reader, sizeof...(I)> readers(std::index_sequence<I...>) {
    return {&read_field<R, I>...};
  }
  template <std::size_t... I>
  static constexpr std::array<Clearer, sizeof...(I)> clearers(std::index_sequence<I...>) {
    return {&clear_field<R, I>...};
  }
  static constexpr auto READ = readers(std::make_index_sequence<FIELD_COUNT<R>>{});
  static constexpr auto CLEAR = clearers(std::make_index_sequence<FIELD_COUNT<R>>{});
};

// Field indices in ascending byte order of their keys.
template <class R>
constexpr auto KEY_ORDER = [] {
  std::array<std::size_t, FIELD_COUNT<R>> order{};
  for (std::size_t i = 0; i < order.size(); ++i) {
    std::size_t j = i;
    for (; j > 0 && KEYS<R>[i] < KEYS<R>[order[j - 1]]; --j) order[j] = order[j - 1];
    order[j] = i;
  }
  return order;
}();

// The shape of what each codec reads (see Shape). A codec without one does
// not compile, so a new codec cannot silently lose the inside of its values.
template <class C>
constexpr Shape missing_shape() {
  static_assert(sizeof(C) == 0, "every codec needs a shape");
  return {};
}
template <class C>
constexpr Shape SHAPE = missing_shape<C>();

template <class I>
constexpr Shape SHAPE<Integer<I>> = json_tree::SCALAR;
template <>
constexpr Shape SHAPE<Real> = json_tree::SCALAR;
template <>
constexpr Shape SHAPE<Flag> = json_tree::SCALAR;
template <>
constexpr Shape SHAPE<Text> = json_tree::SCALAR;
template <class C>
constexpr Shape SHAPE<Opt<C>> = SHAPE<C>;
template <class C>
constexpr Shape SHAPE<Seq<C>> = {Shape::Form::List, {}, {}, &SHAPE<C>};

template <std::size_t N, class C>
constexpr auto FIXED_PARTS = [] {
  std::array<const Shape*, N> parts{};
  parts.fill(&SHAPE<C>);
  return parts;
}();
template <std::size_t N, class C>
constexpr Shape SHAPE<Fixed<N, C>> = {Shape::Form::Positional, {}, FIXED_PARTS<N, C>, nullptr};

template <class... Cs>
constexpr std::array<const Shape*, sizeof...(Cs)> TUP_PARTS = {&SHAPE<Cs>...};
template <class... Cs>
constexpr Shape SHAPE<Tup<Cs...>> = {Shape::Form::Positional, {}, TUP_PARTS<Cs...>, nullptr};

// A unit variant's body is only checked to be null.
template <class E, std::size_t N>
constexpr Shape SHAPE<Enum<E, N>> = {Shape::Form::Variant, {}, {}, &json_tree::SCALAR};

template <class R>
constexpr auto RECORD_PARTS = std::apply(
    [](const auto&... f) {
      return std::array<const Shape*, sizeof...(f)>{&SHAPE<std::remove_cvref_t<decltype(f.codec)>>...};
    },
    Schema<R>::fields);
template <class R>
constexpr Shape SHAPE<Rec<R>> = {Shape::Form::Record, KEYS<R>, RECORD_PARTS<R>, nullptr};

// Flight lists are decoded as they are read (see StreamedFlights).
template <>
constexpr Shape SHAPE<Seq<Rec<Flight>>> = {Shape::Form::List, {}, {}, &SHAPE<Rec<Flight>>, true};

template <>
constexpr Shape SHAPE<OwnershipKind> = {Shape::Form::Variant, {}, {}, &SHAPE<Rec<Leased>>};

// The design readers see two levels of a daily task's kind and reward.
constexpr Shape TREE_0 = json_tree::SCALAR;
constexpr Shape TREE_1 = {Shape::Form::Tree, {}, {}, &TREE_0};
constexpr Shape TREE_2 = {Shape::Form::Tree, {}, {}, &TREE_1};
template <class T, auto write_json, auto read_json>
constexpr Shape SHAPE<DesignKind<T, write_json, read_json>> = TREE_2;

// The field a key names (byte for byte), or FIELD_COUNT for none.
template <class R>
constexpr std::size_t match_key(std::string_view key) {
  for (std::size_t k = 0; k < FIELD_COUNT<R>; ++k)
    if (KEYS<R>[k] == key) return k;
  return FIELD_COUNT<R>;
}

// The text before each field's value, `{"key":` for the first and `,"key":`
// for the others, all of a record's in one constant: a field's key costs one
// copy of a length known when compiling.
template <class R>
constexpr std::size_t PREFIX_BYTES = [] {
  std::size_t n = 0;
  for (const std::string_view key : KEYS<R>) n += key.size() + 4;
  return n;
}();

template <class R>
constexpr auto PREFIX_TEXT = [] {
  std::array<char, PREFIX_BYTES<R>> text{};
  std::size_t at = 0;
  for (std::size_t k = 0; k < FIELD_COUNT<R>; ++k) {
    text[at++] = k == 0 ? '{' : ',';
    text[at++] = '"';
    for (const char c : KEYS<R>[k]) text[at++] = c;
    text[at++] = '"';
    text[at++] = ':';
  }
  return text;
}();

template <class R>
constexpr auto PREFIXES = [] {
  std::array<std::string_view, FIELD_COUNT<R>> out{};
  std::size_t at = 0;
  for (std::size_t k = 0; k < FIELD_COUNT<R>; ++k) {
    out[k] = std::string_view(PREFIX_TEXT<R>.data() + at, KEYS<R>[k].size() + 4);
    at += out[k].size();
  }
  return out;
}();

template <class R, std::size_t... I>
void write_fields(Sink& out, const R& r, std::index_sequence<I...>) {
  const auto& fields = Schema<R>::fields;
  ((out.put(PREFIXES<R>[I]), std::get<I>(fields).codec.write(out, r.*(std::get<I>(fields).member))), ...);
}

template <class R>
void write_record(Sink& out, const R& r) {
  static_assert(FIELD_COUNT<R> > 0, "a record without fields has no prefix to open it");
  write_fields(out, r, std::make_index_sequence<FIELD_COUNT<R>>{});
  out.put('}');
}

// Object form. The entries are visited as a value tree holds them: each key
// once with the last value the text gives it, keys in ascending byte order.
// Unknown keys are skipped unread and the first failure ends the read, so
// of several faults the one under the lowest key is reported. Then the
// absent fields are settled in declaration order.
template <class R>
bool read_object(Value obj, R& out, Fault& err) {
  constexpr std::size_t N = FIELD_COUNT<R>;
  constexpr uint32_t ABSENT = std::numeric_limits<uint32_t>::max();
  std::array<uint32_t, N> last;  // the node of each field's value
  last.fill(ABSENT);
  for (uint32_t m = 0; m < obj.size(); ++m) {
    // A record's keys were matched as it was read.
    const std::size_t k = obj.is_record() ? obj.field(m) : match_key<R>(obj.key(m));
    if (k < N) last[k] = obj.member(m).index;
  }
  for (const std::size_t k : KEY_ORDER<R>) {
    if (last[k] != ABSENT && !FieldOps<R>::READ[k](Value{obj.tree, last[k]}, out, err)) {
      err.within(KEYS<R>[k]);
      return false;
    }
  }
  for (std::size_t k = 0; k < N; ++k) {
    if (last[k] != ABSENT) continue;
    if (PRESENCE<R>[k] == Presence::Required) {
      err = missing_field(KEYS<R>[k]);
      return false;
    }
    FieldOps<R>::CLEAR[k](out);
  }
  return true;
}

// Array form: the values in declaration order. A missing trailing value
// takes its default only when the field has one; optional fields still need
// their element (null for none).
template <class R>
bool read_array(Value arr, R& out, Fault& err) {
  constexpr std::size_t N = FIELD_COUNT<R>;
  for (uint32_t k = 0; k < N; ++k) {
    if (k < arr.size()) {
      if (!FieldOps<R>::READ[k](arr.item(k), out, err)) {
        err.within(std::size_t{k});
        return false;
      }
    } else if (PRESENCE<R>[k] == Presence::Defaulted) {
      FieldOps<R>::CLEAR[k](out);
    } else {
      err = invalid_length(k, fmt::format("struct {} with {} element{}", Schema<R>::name, N, N == 1 ? "" : "s"));
      return false;
    }
  }
  if (arr.size() > N) {
    err = invalid_length(arr.size(), FEWER_IN_ARRAY);
    return false;
  }
  return true;
}

template <class R>
bool read_record(Value v, R& out, Fault& err) {
  if (v.kind() == Kind::Object) return read_object(v, out, err);
  if constexpr (HAS_ARRAY_FORM<R>) {
    if (v.kind() == Kind::Array) return read_array(v, out, err);
  }
  err = invalid_type(v, fmt::format("struct {}", Schema<R>::name));
  return false;
}

bool read_flight(Value v, Flight& out, Fault& err) { return read_record(v, out, err); }

// The reader takes any direction from 0 to 255, but a flight picks one of its
// route's two demand pools with it: a game must never run with another value.
std::optional<std::string> check_directions(const GameState& g) {
  for (const Flight& f : g.flights)
    if (auto e = flight_direction_problem(f)) return e;
  for (const Flight& f : g.flight_log)
    if (auto e = flight_direction_problem(f)) return e;
  return std::nullopt;
}

// A rough size of the document, so that the buffer seldom grows.
std::size_t size_estimate(const GameState& g) {
  std::size_t n = 4096;
  n += g.ledger.entries.size() * 150;
  n += (g.flights.size() + g.flight_log.size()) * 700;
  n += g.reports.size() * 400;
  n += g.notifications.size() * 200;
  n += g.routes.size() * 1200;
  n += g.schedules.size() * 250;
  for (const Aircraft& a : g.aircraft) n += 900 + a.log.size() * 80;
  return n;
}

std::string corrupt(std::string_view slot, std::string_view why) {
  return fmt::format("Save '{}' is corrupt: {}", slot, why);
}

// The version gate's verdict on the version found, if any.
std::optional<std::string> version_refusal(std::optional<uint64_t> version, std::string_view slot) {
  if (!version) return fmt::format("Save '{}' has no save version and cannot be loaded.", slot);
  if (*version != CURRENT_SAVE_VERSION)
    return fmt::format("Save '{}' uses an unsupported save version ({}); expected {}.", slot, *version,
                       CURRENT_SAVE_VERSION);
  return std::nullopt;
}

// A non-negative integer under the top-level key "save_version" (its last value).
std::optional<uint64_t> tree_version(const json_tree::Tree& t) {
  const Value doc{&t, t.root};
  if (doc.kind() != Kind::Object) return std::nullopt;
  constexpr std::size_t VERSION = match_key<GameState>("save_version");
  std::optional<uint64_t> version;
  for (uint32_t k = 0; k < doc.size(); ++k) {
    if (doc.is_record() ? doc.field(k) != VERSION : doc.key(k) != "save_version") continue;
    const Value v = doc.member(k);
    version = v.kind() == Kind::Uint ? std::optional<uint64_t>(v.as_uint()) : std::nullopt;
  }
  return version;
}

// Text to the tree of what the readers look at, its flight lists decoded as
// they are read; the failure is the reader's syntax error.
std::optional<std::string> parse_save(std::string_view text, SaveTree& out) {
  std::vector<StreamedFlights>& lists = out.flight_lists;
  const json_tree::ElementSink decode_flight = [&lists](uint32_t list, Value element) {
    if (list >= lists.size()) lists.resize(list + 1);
    StreamedFlights& s = lists[list];
    if (!s.failed && !read_flight(element, s.add(), s.error)) {
      s.failed = true;
      s.error.within(s.count - 1);
    }
  };
  auto tree = json_tree::parse(text, SHAPE<Rec<GameState>>, decode_flight);
  if (!tree) return std::move(tree.error());
  out.tree = std::move(*tree);
  out.tree.user_data = &out.flight_lists;
  return std::nullopt;
}

std::expected<GameState, std::string> decode(const json_tree::Tree& t) {
  GameState game;
  Fault err;
  if (!read_record(Value{&t, t.root}, game, err)) return std::unexpected(std::move(err).message());
  if (auto bad = check_directions(game)) return std::unexpected(std::move(*bad));
  game.design = design::DesignConfig::embedded();
  game.autosave_due = false;
  return game;
}

}  // namespace

// ---------------------------------------------------------------------------
// Public interface.

std::optional<std::string> flight_direction_problem(const Flight& f) {
  if (f.dir <= 1) return std::nullopt;
  return fmt::format("flight {} has the direction {}, which does not exist", f.number, f.dir);
}

void append_game(std::string& out, const GameState& game) {
  Sink sink(out, size_estimate(game));
  write_record(sink, game);
}

std::string encode_game(const GameState& game) {
  std::string out;
  append_game(out, game);
  return out;
}

std::expected<json, std::string> parse_document(std::string_view text) {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    return std::unexpected(strip_exception_tag(e.what()));
  }
}

std::optional<std::string> version_gate(const json& doc, std::string_view slot) {
  std::optional<uint64_t> version;
  if (const auto* obj = doc.get_ptr<const json::object_t*>()) {
    auto it = obj->find("save_version");
    if (it != obj->end()) {
      if (const auto* u = it->second.get_ptr<const json::number_unsigned_t*>()) {
        version = *u;
      } else if (const auto* i = it->second.get_ptr<const json::number_integer_t*>()) {
        if (*i >= 0) version = static_cast<uint64_t>(*i);
      }
    }
  }
  return version_refusal(version, slot);
}

std::expected<GameState, std::string> decode_tree(json&& doc) {
  auto tree = json_tree::from_json(std::move(doc), COPY_DEPTH);
  if (!tree) return std::unexpected(std::move(tree.error()));
  return decode(*tree);
}

std::expected<GameState, std::string> decode_game(std::string_view text) {
  SaveTree save;
  if (auto fault = parse_save(text, save)) return std::unexpected(std::move(*fault));
  return decode(save.tree);
}

std::expected<GameState, std::string> load_document(std::string_view text, std::string_view slot) {
  SaveTree save;
  if (auto fault = parse_save(text, save)) return std::unexpected(corrupt(slot, *fault));
  if (auto refusal = version_refusal(tree_version(save.tree), slot)) return std::unexpected(std::move(*refusal));
  auto game = decode(save.tree);
  if (!game) return std::unexpected(corrupt(slot, game.error()));
  return game;
}

}  // namespace engine::save
