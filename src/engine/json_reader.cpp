#include "engine/json_reader.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "engine/text.hpp"

namespace engine::json_reader::detail {
namespace {

// The texts for a raw control character in a string, U+0000 to U+001F.
constexpr std::array<const char*, 32> CONTROL_CHARACTER = {
    "invalid string: control character U+0000 (NUL) must be escaped to \\u0000",
    "invalid string: control character U+0001 (SOH) must be escaped to \\u0001",
    "invalid string: control character U+0002 (STX) must be escaped to \\u0002",
    "invalid string: control character U+0003 (ETX) must be escaped to \\u0003",
    "invalid string: control character U+0004 (EOT) must be escaped to \\u0004",
    "invalid string: control character U+0005 (ENQ) must be escaped to \\u0005",
    "invalid string: control character U+0006 (ACK) must be escaped to \\u0006",
    "invalid string: control character U+0007 (BEL) must be escaped to \\u0007",
    "invalid string: control character U+0008 (BS) must be escaped to \\u0008 or \\b",
    "invalid string: control character U+0009 (HT) must be escaped to \\u0009 or \\t",
    "invalid string: control character U+000A (LF) must be escaped to \\u000A or \\n",
    "invalid string: control character U+000B (VT) must be escaped to \\u000B",
    "invalid string: control character U+000C (FF) must be escaped to \\u000C or \\f",
    "invalid string: control character U+000D (CR) must be escaped to \\u000D or \\r",
    "invalid string: control character U+000E (SO) must be escaped to \\u000E",
    "invalid string: control character U+000F (SI) must be escaped to \\u000F",
    "invalid string: control character U+0010 (DLE) must be escaped to \\u0010",
    "invalid string: control character U+0011 (DC1) must be escaped to \\u0011",
    "invalid string: control character U+0012 (DC2) must be escaped to \\u0012",
    "invalid string: control character U+0013 (DC3) must be escaped to \\u0013",
    "invalid string: control character U+0014 (DC4) must be escaped to \\u0014",
    "invalid string: control character U+0015 (NAK) must be escaped to \\u0015",
    "invalid string: control character U+0016 (SYN) must be escaped to \\u0016",
    "invalid string: control character U+0017 (ETB) must be escaped to \\u0017",
    "invalid string: control character U+0018 (CAN) must be escaped to \\u0018",
    "invalid string: control character U+0019 (EM) must be escaped to \\u0019",
    "invalid string: control character U+001A (SUB) must be escaped to \\u001A",
    "invalid string: control character U+001B (ESC) must be escaped to \\u001B",
    "invalid string: control character U+001C (FS) must be escaped to \\u001C",
    "invalid string: control character U+001D (GS) must be escaped to \\u001D",
    "invalid string: control character U+001E (RS) must be escaped to \\u001E",
    "invalid string: control character U+001F (US) must be escaped to \\u001F",
};

constexpr const char* BAD_UTF8 = "invalid string: ill-formed UTF-8 byte";
constexpr const char* BAD_HEX = "invalid string: '\\u' must be followed by 4 hex digits";
constexpr const char* LONE_HIGH = "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF";
constexpr const char* LONE_LOW = "invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF";
constexpr const char* BAD_ESCAPE = "invalid string: forbidden character after backslash";

bool is_high_surrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// What a byte past ASCII starts in well-formed UTF-8 (no overlongs, no
// surrogates, nothing past U+10FFFF): how many bytes follow it, and the
// range the first of them lies in (the others lie in 0x80..0xBF). A byte
// that starts nothing has none to follow.
struct Utf8Lead {
  int more = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
};

Utf8Lead utf8_lead(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return {1};
  if (c == 0xE0) return {2, 0xA0};
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return {2};
  if (c == 0xED) return {2, 0x80, 0x9F};
  if (c == 0xF0) return {3, 0x90};
  if (c >= 0xF1 && c <= 0xF3) return {3};
  if (c == 0xF4) return {3, 0x80, 0x8F};
  return {};
}

const char* token_name(Token t) {
  switch (t) {
    case Token::Uninitialized: return "<uninitialized>";
    case Token::True: return "true literal";
    case Token::False: return "false literal";
    case Token::Null: return "null literal";
    case Token::String: return "string literal";
    case Token::Unsigned:
    case Token::Integer:
    case Token::Float: return "number literal";
    case Token::BeginArray: return "'['";
    case Token::BeginObject: return "'{'";
    case Token::EndArray: return "']'";
    case Token::EndObject: return "'}'";
    case Token::NameSeparator: return "':'";
    case Token::ValueSeparator: return "','";
    case Token::ParseError: return "<parse error>";
    case Token::EndOfInput: return "end of input";
    case Token::LiteralOrValue: return "'[', '{', or a literal";
  }
  return "unknown token";
}

// The text read since the last string or number began, control characters
// spelled out as "<U+001F>".
std::string last_read_text(const Lexer& lx) {
  std::string out;
  for (const char* q = lx.last_read; q < lx.p; ++q) {
    const auto c = static_cast<unsigned char>(*q);
    if (c <= 0x1F) out += fmt::format("<U+{:04X}>", c);
    else out += static_cast<char>(c);
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool Lexer::skip_bom() {
  if (p == end || static_cast<unsigned char>(*p) != 0xEF) return true;
  ++p;
  for (const unsigned char want : {0xBB, 0xBF}) {
    if (p == end) {
      fail_at_end("invalid BOM; must be 0xEF 0xBB 0xBF if given");
      return false;
    }
    if (static_cast<unsigned char>(*p++) != want) {
      fail("invalid BOM; must be 0xEF 0xBB 0xBF if given");
      return false;
    }
  }
  return true;
}

// A string that needs more than the fast scan: escapes, bytes past ASCII,
// or a fault. `p` is at the first byte the fast scan stopped on.
Token Lexer::scan_string_slow(const char* start) {
  // Appends to `buffer` give a length: a pointer pair would copy the whole
  // buffer on every append in some library modes (see the save writer).
  bool unescaped = false;   // the text lives in `buffer`
  const char* run = start;  // first byte not yet copied into `buffer`
  for (;;) {
    p = skip_plain(p, end);
    if (p == end) return fail_at_end("invalid string: missing closing quote");
    const auto c = static_cast<unsigned char>(*p++);
    if (c == '"') {
      if (unescaped) {
        buffer.append(run, static_cast<std::size_t>(p - 1 - run));
        str = buffer;
      } else {
        str = std::string_view(start, static_cast<std::size_t>(p - 1 - start));
      }
      return Token::String;
    }
    if (c == '\\') {
      if (!unescaped) {
        buffer.clear();
        unescaped = true;
      }
      buffer.append(run, static_cast<std::size_t>(p - 1 - run));
      if (unescape() == Token::ParseError) return Token::ParseError;
      run = p;
      continue;
    }
    if (c < 0x20) return fail(CONTROL_CHARACTER[c]);
    if (!utf8_sequence(c)) return fail(BAD_UTF8);
  }
}

// One escape, `p` just past its backslash, appended to `buffer` unescaped.
Token Lexer::unescape() {
  if (p == end) return fail_at_end(BAD_ESCAPE);
  switch (*p++) {
    case '"': buffer += '"'; break;
    case '\\': buffer += '\\'; break;
    case '/': buffer += '/'; break;
    case 'b': buffer += '\b'; break;
    case 'f': buffer += '\f'; break;
    case 'n': buffer += '\n'; break;
    case 'r': buffer += '\r'; break;
    case 't': buffer += '\t'; break;
    case 'u': return unescape_code_point();
    default: return fail(BAD_ESCAPE);
  }
  return Token::String;
}

// "\u" and its four hex digits (`p` just past the 'u'), two such for a
// surrogate pair: the code point appended to `buffer` as UTF-8.
Token Lexer::unescape_code_point() {
  const int first = code_unit();
  if (first < 0) return fail(BAD_HEX);
  auto cp = static_cast<char32_t>(first);
  if (is_high_surrogate(cp)) {
    // A high surrogate must be followed by "\u" and a low one.
    for (const char want : {'\\', 'u'}) {
      if (p == end) return fail_at_end(LONE_HIGH);
      if (*p++ != want) return fail(LONE_HIGH);
    }
    const int second = code_unit();
    if (second < 0) return fail(BAD_HEX);
    if (!is_low_surrogate(static_cast<char32_t>(second))) return fail(LONE_HIGH);
    cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(second) - 0xDC00);
  } else if (is_low_surrogate(cp)) {
    return fail(LONE_LOW);
  }
  text::append_utf8(buffer, cp);
  return Token::String;
}

// Four hex digits: the code unit, or -1 at the first bad byte (or the end).
int Lexer::code_unit() {
  int v = 0;
  for (int k = 0; k < 4; ++k) {
    if (p == end) {
      eof_read = true;
      return -1;
    }
    const int h = hex_value(*p++);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// The rest of a UTF-8 sequence whose first byte `lead` was just read: false
// at the first bad byte, read past, or at the end.
bool Lexer::utf8_sequence(unsigned char lead) {
  const Utf8Lead want = utf8_lead(lead);
  if (want.more == 0) return false;
  unsigned char lo = want.lo, hi = want.hi;
  for (int k = 0; k < want.more; ++k, lo = 0x80, hi = 0xBF) {
    if (p == end) {
      eof_read = true;
      return false;
    }
    const auto c = static_cast<unsigned char>(*p++);
    if (c < lo || c > hi) return false;
  }
  return true;
}

// A number with a fraction or an exponent, or an integer beyond 64 bits;
// p is just past it.
Token Lexer::finish_float(const char* start) {
  const auto r = std::from_chars(start, p, d);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double. Which one follows from the
    // decimal exponent of the first significant digit, whose sign alone
    // tells (overflow needs 308 and more, underflow -324 and less).
    const char* q = start;
    const bool negative = *q == '-';
    if (negative) ++q;
    bool seen = false;
    int64_t integer_digits = 0;
    bool fraction = false;
    int64_t fraction_zeros = 0;
    for (; q != p && *q != 'e' && *q != 'E'; ++q) {
      if (*q == '.') {
        fraction = true;
        continue;
      }
      if (!fraction) {
        if (seen || *q != '0') {
          seen = true;
          ++integer_digits;
        }
      } else if (!seen) {
        if (*q == '0') ++fraction_zeros;
        else seen = true;
      }
    }
    // The decimal exponent of the first nonzero digit, before the exponent part.
    const int64_t place = integer_digits > 0 ? integer_digits - 1 : -(fraction_zeros + 1);
    int64_t exponent = 0;
    if (q != p) {
      ++q;  // 'e'
      bool exp_negative = false;
      // The scan saw a digit after the sign; bytes that changed since (a
      // file mapped while another program writes it) must not lead past p.
      if (q != p && (*q == '+' || *q == '-')) exp_negative = *q++ == '-';
      for (; q < p; ++q) exponent = std::min<int64_t>(exponent * 10 + (*q - '0'), int64_t(1) << 40);
      if (exp_negative) exponent = -exponent;
    }
    const bool overflow = place + exponent >= 0;
    const double magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    d = negative ? -magnitude : magnitude;
  }
  return Token::Float;
}

// ---------------------------------------------------------------------------
// The quick pass over a container no sink looks into: the same checks as
// reading it token by token, with nothing handed on.

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* skip_space(const char* p, const char* end) {
  while (p != end && is_space(*p)) ++p;
  return p;
}

// Four hex digits at p: the code unit, p moved past them; -1 otherwise.
int skip_hex4(const char*& p, const char* end) {
  if (end - p < 4) return -1;
  int v = 0;
  for (int k = 0; k < 4; ++k) {
    const int h = hex_value(*p++);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// Past one well-formed UTF-8 sequence of two to four bytes starting at p,
// or null.
const char* skip_utf8(const char* p, const char* end) {
  const Utf8Lead want = utf8_lead(static_cast<unsigned char>(*p++));
  if (want.more == 0 || end - p < want.more) return nullptr;
  unsigned char lo = want.lo, hi = want.hi;
  for (int k = 0; k < want.more; ++k, lo = 0x80, hi = 0xBF) {
    const auto b = static_cast<unsigned char>(*p++);
    if (b < lo || b > hi) return nullptr;
  }
  return p;
}

// p is just past the opening quote; past the closing one, or null.
const char* skip_string_body(const char* p, const char* end) {
  for (;;) {
    p = skip_plain(p, end);
    if (p == end) return nullptr;
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') return p + 1;
    if (c == '\\') {
      if (++p == end) return nullptr;
      switch (*p++) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't': break;
        case 'u': {
          const int first = skip_hex4(p, end);
          if (first < 0 || is_low_surrogate(static_cast<char32_t>(first))) return nullptr;
          if (is_high_surrogate(static_cast<char32_t>(first))) {
            if (end - p < 2 || p[0] != '\\' || p[1] != 'u') return nullptr;
            p += 2;
            const int second = skip_hex4(p, end);
            if (second < 0 || !is_low_surrogate(static_cast<char32_t>(second))) return nullptr;
          }
          break;
        }
        default: return nullptr;
      }
      continue;
    }
    if (c < 0x20) return nullptr;
    if ((p = skip_utf8(p, end)) == nullptr) return nullptr;
  }
}

// p is at the '-' or first digit; past the number, or null. A number that
// could be beyond the double range (an exponent, or over 300 integer
// digits) is read as the scanner reads it to find out.
const char* skip_number(const char* p, const char* end) {
  const char* start = p;
  if (*p == '-' && (++p == end || !is_digit(*p))) return nullptr;
  const char* digits = p;
  if (*p++ != '0')
    while (p != end && is_digit(*p)) ++p;
  bool may_overflow = p - digits > 300;
  if (p != end && *p == '.') {
    if (++p == end || !is_digit(*p)) return nullptr;
    while (p != end && is_digit(*p)) ++p;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    if (++p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !is_digit(*p)) return nullptr;
    while (p != end && is_digit(*p)) ++p;
    may_overflow = true;
  }
  if (may_overflow) {
    Lexer lx(std::string_view(start, static_cast<std::size_t>(p - start)));
    lx.p = start + 1;
    if (lx.scan_number() == Token::Float && !std::isfinite(lx.d)) return nullptr;
  }
  return p;
}

// Past a run of array elements that are short unsigned integers, each
// followed by a comma (an array of zeros, say), eight bytes at a time; p is
// at an element. Stops at the first eight bytes that are not all that.
const char* skip_small_numbers(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t ONES = 0x0101010101010101u;
    constexpr uint64_t HIGHS = 0x8080808080808080u;
    constexpr uint64_t LOWS = 0x7F7F7F7F7F7F7F7Fu;
    // The high bit of each byte of w that equals b (ASCII w only).
    auto equal = [](uint64_t w, uint8_t b) {
      const uint64_t x = w ^ (ONES * b);
      return ~(((x & LOWS) + LOWS) | x) & HIGHS;
    };
    while (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      if ((w & HIGHS) != 0) break;
      const uint64_t digit = (w + ONES * (0x80 - '0')) & ~(w + ONES * (0x80 - '9' - 1)) & HIGHS;
      const uint64_t comma = equal(w, ',');
      // Digits and commas only, a digit first and a comma last (elements
      // of at most seven digits), no two commas together, and no digit
      // after an element's leading zero.
      if ((digit | comma) != HIGHS || (digit & 0x80) == 0 || (comma >> 63) == 0 || (comma & (comma << 8)) != 0)
        break;
      const uint64_t first = digit & ((comma << 8) | 0x80);
      if ((((first & equal(w, '0')) << 8) & digit) != 0) break;
      p += 8;
    }
  }
  return p;
}

}  // namespace

const char* skip_container(const char* p, const char* end, bool array) {
  // The kind of each open container, a bit per level (1: an array); the
  // first 4096 levels without an allocation.
  std::array<uint64_t, 64> near{};
  std::vector<uint64_t> far;
  std::size_t depth = 0;
  auto is_array = [&](std::size_t level) {
    const uint64_t word = level < 4096 ? near[level / 64] : far[level / 64 - 64];
    return ((word >> (level % 64)) & 1) != 0;
  };
  auto set_kind = [&](std::size_t level, bool a) {
    if (level >= 4096 && far.size() <= level / 64 - 64) far.push_back(0);
    uint64_t& word = level < 4096 ? near[level / 64] : far[level / 64 - 64];
    const uint64_t bit = uint64_t(1) << (level % 64);
    word = a ? (word | bit) : (word & ~bit);
  };
  set_kind(0, array);
  bool in_array = array;
  enum class At : uint8_t { Opened, Key, Value, AfterValue, Closed };
  At at = At::Opened;
  for (;;) {
    switch (at) {
      case At::Opened:  // just past an opening bracket
        p = skip_space(p, end);
        if (p == end) return nullptr;
        if (*p == (in_array ? ']' : '}')) {
          ++p;
          at = At::Closed;
        } else {
          at = in_array ? At::Value : At::Key;
        }
        break;
      case At::Key:  // at the first byte of a member
        if (*p != '"' || (p = skip_string_body(p + 1, end)) == nullptr) return nullptr;
        p = skip_space(p, end);
        if (p == end || *p != ':') return nullptr;
        p = skip_space(p + 1, end);
        if (p == end) return nullptr;
        at = At::Value;
        break;
      case At::Value:  // at the first byte of a value
        switch (*p) {
          case '"': p = skip_string_body(p + 1, end); break;
          case '[':
          case '{':
            in_array = *p++ == '[';
            set_kind(++depth, in_array);
            at = At::Opened;
            continue;
          case 't': p = end - p >= 4 && std::memcmp(p, "true", 4) == 0 ? p + 4 : nullptr; break;
          case 'f': p = end - p >= 5 && std::memcmp(p, "false", 5) == 0 ? p + 5 : nullptr; break;
          case 'n': p = end - p >= 4 && std::memcmp(p, "null", 4) == 0 ? p + 4 : nullptr; break;
          // A case for each byte that starts a number: the one jump table is
          // quicker here than a test for digits.
          case '-': case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
            p = skip_number(p, end);
            break;
          default: return nullptr;
        }
        if (p == nullptr) return nullptr;
        at = At::AfterValue;
        break;
      case At::Closed:  // just past a closing bracket
        if (depth == 0) return p;
        in_array = is_array(--depth);
        at = At::AfterValue;
        break;
      case At::AfterValue:
        p = skip_space(p, end);
        if (p == end) return nullptr;
        if (*p == ',') {
          p = skip_space(p + 1, end);
          if (p == end) return nullptr;
          if (in_array) {
            p = skip_space(skip_small_numbers(p, end), end);
            if (p == end) return nullptr;
            at = At::Value;
          } else {
            at = At::Key;
          }
        } else if (*p == (in_array ? ']' : '}')) {
          ++p;
          at = At::Closed;
        } else {
          return nullptr;
        }
        break;
    }
  }
}

std::string syntax_message(const Lexer& lx, Token last, Token expected, std::string_view context) {
  // Positions count the end of the text as one more character when a read found it.
  const std::size_t consumed = static_cast<std::size_t>(lx.p - lx.begin) + (lx.eof_read ? 1 : 0);
  const std::string_view seen(lx.begin, static_cast<std::size_t>(lx.p - lx.begin));
  const std::size_t lines = static_cast<std::size_t>(std::count(seen.begin(), seen.end(), '\n'));
  const std::size_t line_start = lines == 0 ? 0 : seen.rfind('\n') + 1;
  std::size_t column = consumed - line_start;
  // The library reads the byte after a number and puts it back; when that
  // byte is a line feed, putting it back leaves the column at 0.
  const bool number = last == Token::Unsigned || last == Token::Integer || last == Token::Float;
  if (number && lx.p != lx.end && *lx.p == '\n') column = 0;
  std::string out = fmt::format("parse error at line {}, column {}: syntax error while parsing {} - ", lines + 1,
                                column, context);
  if (last == Token::ParseError) out += fmt::format("{}; last read: '{}'", lx.error, last_read_text(lx));
  else out += fmt::format("unexpected {}", token_name(last));
  if (expected != Token::Uninitialized) out += fmt::format("; expected {}", token_name(expected));
  return out;
}

std::string overflow_message(const Lexer& lx) {
  return fmt::format("number overflow parsing '{}'", last_read_text(lx));
}

}  // namespace engine::json_reader::detail
