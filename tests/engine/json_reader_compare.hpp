// Shared by the JSON reader tests: one record of what a read gave (every
// event in order, how it stopped, the failure's text), made by our reader
// and by nlohmann's SAX parser, which the save reader used before; the two
// must agree byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/json_reader.hpp"

namespace json_compare {

namespace jr = engine::json_reader;

struct Outcome {
  std::string events;  // one a line: "{", "k name", "s text", "u 1", "i -1", "f 1.5", "true", "null", ...
  jr::Stop stop = jr::Stop::None;
  std::string message;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Bytes outside printable ASCII as \xNN, for failure output.
inline std::string printable(std::string_view s, std::size_t limit = 200) {
  std::string out;
  for (std::size_t k = 0; k < s.size() && k < limit; ++k) {
    const auto c = static_cast<unsigned char>(s[k]);
    if (c >= 0x20 && c < 0x7F && c != '\\') out += static_cast<char>(c);
    else out += fmt::format("\\x{:02x}", c);
  }
  if (s.size() > limit) out += fmt::format("... ({} bytes)", s.size());
  return out;
}

inline void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "stop " << static_cast<int>(o.stop) << " \"" << printable(o.message, 400) << "\" after "
      << printable(o.events, 400);
}

// Writes each event as a line; answers false once `budget` events have
// been taken (a negative budget never stops).
struct Recorder {
  Outcome& out;
  int budget = -1;

  bool put(std::string_view event) {
    out.events += event;
    out.events += '\n';
    if (budget < 0) return true;
    return budget-- > 0;
  }
  bool null() { return put("null"); }
  bool boolean(bool v) { return put(v ? "true" : "false"); }
  bool number_unsigned(uint64_t v) { return put(fmt::format("u {}", v)); }
  bool number_integer(int64_t v) { return put(fmt::format("i {}", v)); }
  bool number_float(double v) { return put(fmt::format("f {}", v)); }  // shortest exact form; "-0" keeps its sign
  bool string(std::string_view v) { return put("s " + std::string(v)); }
  bool key(std::string_view v) { return put("k " + std::string(v)); }
  bool start_object() { return put("{"); }
  bool end_object() { return put("}"); }
  bool start_array() { return put("["); }
  bool end_array() { return put("]"); }
};

// The same record from nlohmann's SAX interface. A failure's text loses the
// library's "[json.exception....] " tag, as the save reader did.
struct LibraryRecorder {
  Recorder rec;

  bool null() { return rec.null(); }
  bool boolean(bool v) { return rec.boolean(v); }
  bool number_integer(nlohmann::json::number_integer_t v) { return rec.number_integer(v); }
  bool number_unsigned(nlohmann::json::number_unsigned_t v) { return rec.number_unsigned(v); }
  bool number_float(nlohmann::json::number_float_t v, const std::string&) { return rec.number_float(v); }
  bool string(std::string& v) { return rec.string(v); }
  bool binary(nlohmann::json::binary_t&) { return rec.put("binary"); }
  bool start_object(std::size_t) { return rec.start_object(); }
  bool key(std::string& v) { return rec.key(v); }
  bool end_object() { return rec.end_object(); }
  bool start_array(std::size_t) { return rec.start_array(); }
  bool end_array() { return rec.end_array(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    std::string_view what = e.what();
    rec.out.stop = what.starts_with("[json.exception.out_of_range.") ? jr::Stop::Overflow : jr::Stop::Syntax;
    if (auto end = what.find("] "); what.starts_with("[json.exception.") && end != std::string_view::npos)
      what.remove_prefix(end + 2);
    rec.out.message = std::string(what);
    return false;
  }
};

inline Outcome ours(std::string_view text, int budget = -1) {
  Outcome out;
  Recorder rec{out, budget};
  jr::Result r = jr::read(text, rec);
  out.stop = r.stop;
  out.message = std::move(r.message);
  return out;
}

inline Outcome theirs(std::string_view text, int budget = -1) {
  Outcome out;
  LibraryRecorder lib{Recorder{out, budget}};
  const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &lib, nlohmann::json::input_format_t::json,
                                            /*strict=*/true, /*ignore_comments=*/false);
  if (!ok && out.stop == jr::Stop::None) out.stop = jr::Stop::Sink;
  return out;
}

// Counts events only, for texts too large to record.
struct Counter {
  std::size_t events = 0;
  bool tick() {
    ++events;
    return true;
  }
  bool null() { return tick(); }
  bool boolean(bool) { return tick(); }
  bool number_unsigned(uint64_t) { return tick(); }
  bool number_integer(int64_t) { return tick(); }
  bool number_float(double) { return tick(); }
  bool string(std::string_view) { return tick(); }
  bool key(std::string_view) { return tick(); }
  bool start_object() { return tick(); }
  bool end_object() { return tick(); }
  bool start_array() { return tick(); }
  bool end_array() { return tick(); }
};

}  // namespace json_compare
