#include "engine/text.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace engine::text {
namespace {

// A code point and its full upper- or lower-case form (0 = unused).
struct CaseRow {
  char32_t cp;
  std::array<char32_t, 3> to;
};

constexpr CaseRow UPPER[] = {
#include "engine/upper_table.inc"
};

constexpr CaseRow LOWER[] = {
#include "engine/lower_table.inc"
};

const CaseRow* find_row(const CaseRow* begin, const CaseRow* end, char32_t cp) {
  const CaseRow* row = std::lower_bound(begin, end, cp, [](const CaseRow& r, char32_t c) { return r.cp < c; });
  return row != end && row->cp == cp ? row : nullptr;
}

// Appends the form `table` gives cp, or cp's own bytes (malformed ones too)
// where the table has none.
template <std::size_t N>
void append_case(std::string& out, const CaseRow (&table)[N], char32_t cp, std::string_view bytes) {
  if (const CaseRow* row = find_row(std::begin(table), std::end(table), cp)) {
    for (const char32_t c : row->to)
      if (c) append_utf8(out, c);
  } else {
    out.append(bytes);
  }
}

constexpr char32_t CAPITAL_SIGMA = 0x3A3;
constexpr char32_t SMALL_SIGMA = 0x3C3;
constexpr char32_t FINAL_SIGMA = 0x3C2;

// Letters with a case: those that change under upper- or lower-casing (close
// enough to Unicode's Cased property for the sigma rule below).
bool is_cased(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  return find_row(std::begin(UPPER), std::end(UPPER), cp) != nullptr ||
         find_row(std::begin(LOWER), std::end(LOWER), cp) != nullptr;
}

// Marks and punctuation that sit inside a word without ending it (the
// common part of Unicode's Case_Ignorable: apostrophes, dots, colons,
// combining marks, modifier letters, soft hyphen and joiners).
bool is_case_ignorable(char32_t cp) {
  switch (cp) {
    case '\'': case '.': case ':': case '^': case '`': case 0xA8: case 0xAD: case 0xAF: case 0xB4: case 0xB7:
    case 0xB8: case 0x2018: case 0x2019: case 0x2024: case 0x2027: case 0x200B: case 0x200C: case 0x200D:
      return true;
    default:
      return (cp >= 0x2B0 && cp <= 0x36F) || (cp >= 0x483 && cp <= 0x489) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
             (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
  }
}

// The rest of Unicode's Final_Sigma condition for a capital sigma whose
// bytes end at `after`: no cased letter follows it (across case-ignorable ones).
bool nothing_cased_after(std::string_view s, std::size_t after) {
  for (std::size_t i = after; i < s.size();) {
    const char32_t cp = next_code_point(s, i);
    if (!is_case_ignorable(cp)) return !is_cased(cp);
  }
  return true;
}

constexpr char32_t REPLACEMENT = 0xFFFD;

// Length of a well-formed sequence starting at s[i], or 0.
std::size_t sequence_length(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<uint8_t>(s[i + k]); };
  const std::size_t left = s.size() - i;
  const uint8_t c = b(0);
  if (c < 0x80) return 1;
  auto cont = [&](std::size_t k) { return k < left && (b(k) & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;  // overlong
    if (c == 0xED && b(1) > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;  // overlong
    if (c == 0xF4 && b(1) > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    // Runs of ASCII, eight bytes at a time: most of any save file.
    while (s.size() - i >= 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      if ((w & 0x8080808080808080u) != 0) break;
      i += 8;
    }
    if (i == s.size()) break;
    const std::size_t n = sequence_length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

char32_t next_code_point(std::string_view s, std::size_t& i) {
  const std::size_t n = sequence_length(s, i);
  const auto b = [&](std::size_t k) { return char32_t(static_cast<uint8_t>(s[i + k])); };
  char32_t cp = REPLACEMENT;
  switch (n) {
    case 1: cp = b(0); break;
    case 2: cp = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F); break;
    case 3: cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F); break;
    case 4:
      cp = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
      break;
    default: break;
  }
  i += n == 0 ? 1 : n;
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT;
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) next_code_point(s, i);
  return n;
}

bool is_white_space(char32_t cp) {
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view trim_start(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i;
    if (!is_white_space(next_code_point(s, j))) break;
    i = j;
  }
  return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
  // Walk forwards, remembering where the last non-space code point ended.
  std::size_t end = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (!is_white_space(next_code_point(s, i))) end = i;
  }
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

std::string_view take_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) next_code_point(s, i);
  return s.substr(0, i);
}

std::string to_upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    const char32_t cp = next_code_point(s, i);
    if (cp < 0x80) {
      out.push_back(cp >= 'a' && cp <= 'z' ? char(cp - 'a' + 'A') : char(cp));
      continue;
    }
    append_case(out, UPPER, cp, s.substr(start, i - start));
  }
  return out;
}

std::string to_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool cased_before = false;  // the last code point that is not case-ignorable was cased
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    const char32_t cp = next_code_point(s, i);
    const bool was_cased_before = cased_before;
    if (!is_case_ignorable(cp)) cased_before = is_cased(cp);
    if (cp < 0x80) {
      out.push_back(cp >= 'A' && cp <= 'Z' ? char(cp - 'A' + 'a') : char(cp));
      continue;
    }
    if (cp == CAPITAL_SIGMA) {
      append_utf8(out, was_cased_before && nothing_cased_after(s, i) ? FINAL_SIGMA : SMALL_SIGMA);
      continue;
    }
    append_case(out, LOWER, cp, s.substr(start, i - start));
  }
  return out;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

std::string to_valid_utf8(std::string_view s) {
  if (valid_utf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) append_utf8(out, next_code_point(s, i));
  return out;
}

std::string search_query(std::string_view s) { return to_lower(trim(s)); }

}  // namespace engine::text
