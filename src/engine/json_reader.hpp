// A strict JSON reader (RFC 8259) that hands each value to a sink as it is
// read, in one pass over the bytes, without building a tree and without an
// allocation per number or per string that needs no unescaping.
//
// It accepts exactly the documents nlohmann's parser (3.11) accepts, stops at
// the same byte and words each failure the same way, e.g. "parse error at
// line 1, column 4: syntax error while parsing value - invalid literal; last
// read: '{} x'; expected end of input": the save loader shows these texts to
// the player. Kept with them are three quirks of that parser: a UTF-8 byte
// order mark before the value is skipped, a NUL byte outside a string ends
// the input, and nesting has no depth limit (the reader keeps its own stack,
// one byte per level, so depth costs memory, never the call stack).
//
// The text may change while it is read (a file mapped while another program
// writes it; its reader then throws the answer away): no step may lean on a
// byte read earlier to stay in bounds, so such a read still ends, in some
// answer, without reading outside the text.
//
// Numbers: an integer is exact when it fits 64 bits (uint64_t without a
// sign, int64_t with one; "-0" is the signed 0); any other number is a
// double, correctly rounded, and one beyond the double range fails with
// "number overflow parsing '<text>'". A number too small for a double reads
// as 0 with its sign.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace engine::json_reader {

// How a read ended.
enum class Stop : uint8_t {
  None,      // the whole text was one value with only whitespace around it
  Sink,      // the sink answered false
  Syntax,    // the text is not JSON; `message` says where and why
  Overflow,  // a number beyond the double range; `message` names it
};

struct Result {
  Stop stop = Stop::None;
  std::string message;  // Syntax and Overflow only
  bool ok() const { return stop == Stop::None; }
};

// read() calls on its sink, in document order (each answers false to stop):
//   bool null();
//   bool boolean(bool);
//   bool number_unsigned(uint64_t);  // an integer without '-' that fits
//   bool number_integer(int64_t);    // an integer with '-' that fits
//   bool number_float(double);       // any other number; always finite
//   bool string(std::string_view);   // unescaped; valid UTF-8
//   bool key(std::string_view);      // an object key, unescaped
//   bool start_object(); bool end_object();
//   bool start_array(); bool end_array();
// A string or key without escapes is a view into `text` itself; any other
// view is valid until the call returns.
//
// A sink may also have `bool skip_container();`, asked right after each
// start_object() or start_array(): when it answers true, the reader checks
// the rest of that container in a quick pass without calling the sink, then
// calls end_object() or end_array(). Only a sink that would take every
// event inside may skip. A fault found in the quick pass ends the read with
// Stop::Syntax and SKIPPED_FAULT, which says neither where nor what (read
// again without skipping for that); a document the token-by-token read
// accepts, the quick pass accepts too, and only those.
inline constexpr const char* SKIPPED_FAULT = "syntax error in a skipped value";
template <class Sink>
Result read(std::string_view text, Sink& sink);

// ---------------------------------------------------------------------------
// Implementation.

namespace detail {

enum class Token : uint8_t {
  Uninitialized,
  True,
  False,
  Null,
  String,
  Unsigned,
  Integer,
  Float,
  BeginArray,
  BeginObject,
  EndArray,
  EndObject,
  NameSeparator,
  ValueSeparator,
  ParseError,
  EndOfInput,
  LiteralOrValue,  // only named in messages: what may start a value
};

// Bytes a string runs over without a closer look: printable ASCII other
// than '"' and '\'.
constexpr std::array<bool, 256> plain_string_bytes() {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return t;
}
inline constexpr std::array<bool, 256> PLAIN_STRING_BYTE = plain_string_bytes();

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Past the end of the container whose opening bracket is just before `p`
// (an array when `array`), having checked everything up to it as read()
// does; null where read() would fail (a syntax fault, a number beyond the
// double range). Nesting costs a bit per level.
const char* skip_container(const char* p, const char* end, bool array);

// The scanner. `p` is the next byte to read; `eof_read` is set when a read
// found the end, which the positions in messages count as one more character.
struct Lexer {
  const char* begin;
  const char* p;
  const char* end;
  const char* last_read;  // start of the text quoted as "last read"
  bool eof_read = false;
  const char* error = "";   // the scanner's fault, for a ParseError token
  std::string_view str;     // String: the unescaped text
  std::string buffer;       // where a string with escapes is unescaped
  uint64_t u = 0;           // Unsigned
  int64_t i = 0;            // Integer
  double d = 0;             // Float

  explicit Lexer(std::string_view text)
      : begin(text.data()), p(text.data()), end(text.data() + text.size()), last_read(text.data()) {}

  // Reads past a byte order mark at the very start; false (with `error`
  // set) for a broken one.
  bool skip_bom();
  Token scan();
  // scan() for a spot where one token is the likely one: the same answer,
  // without the general dispatch when the next byte is that token.
  Token scan_likely(char c, Token token) {
    if (p != end && *p == c) {
      ++p;
      return token;
    }
    return scan();
  }
  Token scan_likely_string() {
    if (p != end && *p == '"') {
      ++p;
      return scan_string();
    }
    return scan();
  }

  Token fail(const char* why) {
    error = why;
    return Token::ParseError;
  }
  // A failure at the end of the text, which the message counts as read.
  Token fail_at_end(const char* why) {
    eof_read = true;
    return fail(why);
  }

  Token scan_literal(const char* rest, Token token);
  Token scan_string();
  Token scan_string_slow(const char* start);
  // scan_string_slow's steps; a Token answer is ParseError or String (go on).
  Token unescape();
  Token unescape_code_point();
  int code_unit();
  bool utf8_sequence(unsigned char lead);
  Token scan_number();
  Token finish_float(const char* start);
};

// "parse error at line L, column C: syntax error while parsing <context> - ..."
std::string syntax_message(const Lexer& lx, Token last, Token expected, std::string_view context);
// "number overflow parsing '<number>'"
std::string overflow_message(const Lexer& lx);

inline Token Lexer::scan_literal(const char* rest, Token token) {
  for (; *rest != '\0'; ++rest) {
    if (p == end) return fail_at_end("invalid literal");
    if (*p++ != *rest) return fail("invalid literal");
  }
  return token;
}

// Moves p to the first byte at or after it that is not plain (or to end).
// Eight bytes at a time where the machine allows.
inline const char* skip_plain(const char* p, const char* end) {
#if defined(__SSE2__) || defined(_M_X64)
  // Sixteen bytes at a time: a byte below 0x20 or past 0x7F is below 0x20
  // as a signed byte.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stop =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmplt_epi8(v, space));
    if (const int mask = _mm_movemask_epi8(stop); mask != 0) return p + std::countr_zero(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t ONES = 0x0101010101010101u;
    constexpr uint64_t HIGHS = 0x8080808080808080u;
    while (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      // A byte's high bit is set in `stop` when the byte is '"', '\', below
      // 0x20 or past 0x7F; carries may mark bytes after the first, never before.
      const uint64_t quote = w ^ (ONES * '"');
      const uint64_t backslash = w ^ (ONES * '\\');
      const uint64_t stop =
          ((quote - ONES) & ~quote) | ((backslash - ONES) & ~backslash) | ((w - ONES * 0x20) & ~w) | w;
      if ((stop & HIGHS) != 0) return p + std::countr_zero(stop & HIGHS) / 8;
      p += 8;
    }
  }
  while (p != end && PLAIN_STRING_BYTE[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

inline Token Lexer::scan_string() {
  // p is just past the opening quote.
  last_read = p - 1;
  const char* start = p;
  p = skip_plain(p, end);
  if (p != end && *p == '"') {
    str = std::string_view(start, static_cast<std::size_t>(p - start));
    ++p;
    return Token::String;
  }
  return scan_string_slow(start);
}

inline Token Lexer::scan_number() {
  // p is just past the first character, '-' or a digit.
  const char* start = p - 1;
  last_read = start;
  const bool negative = *start == '-';
  if (negative) {
    if (p == end) return fail_at_end("invalid number; expected digit after '-'");
    if (!is_digit(*p++)) return fail("invalid number; expected digit after '-'");
  }
  const char* digits = p - 1;
  // The value is gathered on the way; past 19 digits it may have wrapped,
  // and is worked out again below.
  uint64_t v = static_cast<uint64_t>(*digits - '0');
  if (*digits != '0')
    for (; p != end && is_digit(*p); ++p) v = v * 10 + static_cast<uint64_t>(*p - '0');  // no leading zeros: "01" is 0, then 1
  const char* digits_end = p;
  bool real = false;
  if (p != end && *p == '.') {
    real = true;
    ++p;
    if (p == end) return fail_at_end("invalid number; expected digit after '.'");
    if (!is_digit(*p++)) return fail("invalid number; expected digit after '.'");
    while (p != end && is_digit(*p)) ++p;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    real = true;
    ++p;
    if (p == end) return fail_at_end("invalid number; expected '+', '-', or digit after exponent");
    const char c = *p++;
    if (c == '+' || c == '-') {
      if (p == end) return fail_at_end("invalid number; expected digit after exponent sign");
      if (!is_digit(*p++)) return fail("invalid number; expected digit after exponent sign");
    } else if (!is_digit(c)) {
      return fail("invalid number; expected '+', '-', or digit after exponent");
    }
    while (p != end && is_digit(*p)) ++p;
  }
  // The byte after the number stays unread.
  if (!real && digits_end - digits <= 20) {
    bool fits = true;
    if (digits_end - digits == 20) {  // 2^64 has 20 digits: this one may not fit
      v = 0;
      for (const char* q = digits; q != digits_end; ++q)
        fits = fits && !__builtin_mul_overflow(v, 10u, &v) && !__builtin_add_overflow(v, uint64_t(*q - '0'), &v);
    }
    if (fits && !negative) {
      u = v;
      return Token::Unsigned;
    }
    if (fits && v <= (uint64_t(1) << 63)) {
      i = static_cast<int64_t>(0 - v);  // wraps to INT64_MIN at 2^63, as meant
      return Token::Integer;
    }
  }
  // Integers beyond 64 bits are reals too.
  return finish_float(start);
}

inline Token Lexer::scan() {
  for (;;) {
    if (p == end) {
      eof_read = true;
      return Token::EndOfInput;
    }
    const char c = *p++;
    switch (c) {
      case ' ':
      case '\t':
      case '\n':
      case '\r': continue;
      case '[': return Token::BeginArray;
      case ']': return Token::EndArray;
      case '{': return Token::BeginObject;
      case '}': return Token::EndObject;
      case ':': return Token::NameSeparator;
      case ',': return Token::ValueSeparator;
      case '"': return scan_string();
      case 't': return scan_literal("rue", Token::True);
      case 'f': return scan_literal("alse", Token::False);
      case 'n': return scan_literal("ull", Token::Null);
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': return scan_number();
      case '\0': return Token::EndOfInput;
      default: return fail("invalid literal");
    }
  }
}

// read() in steps: a value's start, what follows a value in an array or an
// object, and an object's member. The steps are inlined into run(), the one
// loop the reader spends its time in (a call per step costs some 5% of
// reading a save), and the failures kept out of line.
template <class Sink>
struct Reader {
  // One byte per open container, 1 for an array, 0 for an object: nesting
  // costs memory, never the call stack (no step calls one that may open a
  // container). A local of run() rather than a member, so that it stays in
  // registers across the sink's calls (the failures take the reader's address).
  using Open = std::vector<uint8_t>;

  enum class Step : uint8_t {
    Value,     // `last` is the first token of a value
    Complete,  // a value has ended
    Done,      // the outermost value has ended
    Stopped,   // `result` says why
  };

  Lexer lx;
  Sink& sink;
  Token last = Token::Uninitialized;
  Result result;

  Reader(std::string_view text, Sink& s) : lx(text), sink(s) {}

  Result run() {
    last = lx.skip_bom() ? lx.scan() : Token::ParseError;
    Open open;
    Step step = Step::Value;
    do {
      step = value(open);
      while (step == Step::Complete) step = complete(open);
    } while (step == Step::Value);
    if (step == Step::Done && (last = lx.scan()) != Token::EndOfInput) syntax(Token::EndOfInput, "value");
    return std::move(result);
  }

  [[gnu::always_inline]] Step value(Open& open) {
    switch (last) {
      case Token::BeginObject: return open_container<false>(open);
      case Token::BeginArray: return open_container<true>(open);
      case Token::Float:
        if (!std::isfinite(lx.d)) return stopped(Stop::Overflow, overflow_message(lx));
        return sink.number_float(lx.d) ? Step::Complete : sink_stopped();
      case Token::False: return sink.boolean(false) ? Step::Complete : sink_stopped();
      case Token::True: return sink.boolean(true) ? Step::Complete : sink_stopped();
      case Token::Null: return sink.null() ? Step::Complete : sink_stopped();
      case Token::Integer: return sink.number_integer(lx.i) ? Step::Complete : sink_stopped();
      case Token::Unsigned: return sink.number_unsigned(lx.u) ? Step::Complete : sink_stopped();
      case Token::String: return sink.string(lx.str) ? Step::Complete : sink_stopped();
      case Token::ParseError: return syntax(Token::Uninitialized, "value");
      default: return syntax(Token::LiteralOrValue, "value");
    }
  }

  // `last` opened a container: its first value is next, or it is empty (or
  // skipped) and so complete.
  template <bool Array>
  [[gnu::always_inline]] Step open_container(Open& open) {
    if (!(Array ? sink.start_array() : sink.start_object())) return sink_stopped();
    if constexpr (requires { sink.skip_container(); }) {
      if (sink.skip_container()) {
        const char* after = skip_container(lx.p, lx.end, Array);
        if (after == nullptr) return stopped(Stop::Syntax, SKIPPED_FAULT);
        lx.p = after;
        return close<Array>();
      }
    }
    if constexpr (Array) {
      if ((last = lx.scan()) == Token::EndArray) return close<true>();
      open.push_back(1);
      return Step::Value;
    } else {
      if ((last = lx.scan_likely_string()) == Token::EndObject) return close<false>();
      open.push_back(0);
      return member();
    }
  }

  template <bool Array>
  [[gnu::always_inline]] Step close() {
    return (Array ? sink.end_array() : sink.end_object()) ? Step::Complete : sink_stopped();
  }

  // A value has ended: the next one in its container, or the container's end.
  [[gnu::always_inline]] Step complete(Open& open) {
    if (open.empty()) return Step::Done;
    if (open.back() != 0) {
      if ((last = lx.scan_likely(',', Token::ValueSeparator)) == Token::ValueSeparator) {
        last = lx.scan();
        return Step::Value;
      }
      if (last != Token::EndArray) return syntax(Token::EndArray, "array");
      open.pop_back();
      return close<true>();
    }
    if ((last = lx.scan_likely(',', Token::ValueSeparator)) == Token::ValueSeparator) {
      last = lx.scan_likely_string();
      return member();
    }
    if (last != Token::EndObject) return syntax(Token::EndObject, "object");
    open.pop_back();
    return close<false>();
  }

  // `last` should be a member's key: the key, its ':' and the value's first token.
  [[gnu::always_inline]] Step member() {
    if (last != Token::String) return syntax(Token::String, "object key");
    if (!sink.key(lx.str)) return sink_stopped();
    if ((last = lx.scan_likely(':', Token::NameSeparator)) != Token::NameSeparator)
      return syntax(Token::NameSeparator, "object separator");
    last = lx.scan();
    return Step::Value;
  }

  [[gnu::cold, gnu::noinline]] Step stopped(Stop why, std::string message) {
    result = Result{why, std::move(message)};
    return Step::Stopped;
  }
  Step sink_stopped() { return stopped(Stop::Sink, {}); }
  [[gnu::cold, gnu::noinline]] Step syntax(Token expected, std::string_view context) {
    return stopped(Stop::Syntax, syntax_message(lx, last, expected, context));
  }
};

}  // namespace detail

template <class Sink>
Result read(std::string_view text, Sink& sink) {
  return detail::Reader<Sink>(text, sink).run();
}

}  // namespace engine::json_reader
