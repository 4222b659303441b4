// UTF-8 text helpers: code points, trimming, full upper- and lower-casing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::text {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool valid_utf8(std::string_view s);

// Number of code points; a malformed byte counts as one.
std::size_t char_count(std::string_view s);

// Decodes the code point at s[i] and advances i; a malformed byte gives
// U+FFFD and advances by one.
char32_t next_code_point(std::string_view s, std::size_t& i);
void append_utf8(std::string& out, char32_t cp);
// The text with every malformed byte replaced by U+FFFD (unchanged when valid).
std::string to_valid_utf8(std::string_view s);

// Unicode White_Space.
bool is_white_space(char32_t cp);

// Trims Unicode white space at both ends / at one end.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

// The first n code points.
std::string_view take_chars(std::string_view s, std::size_t n);

// Full Unicode upper case: every code point replaced by its upper-case form,
// which may be longer ("ß" becomes "SS").
std::string to_upper(std::string_view s);

// Full Unicode lower case from the same data: "ÉCOLE" becomes "école", "ẞ"
// becomes "ß", "İ" becomes "i" with a combining dot above (U+0069 U+0307),
// and a capital sigma ending a word becomes "ς". Malformed bytes stay.
std::string to_lower(std::string_view s);

// A search box's text as it is matched: Unicode white space trimmed at both
// ends, then lower-cased ("  Cape " gives "cape").
std::string search_query(std::string_view s);

// ASCII letters only; other bytes unchanged.
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);

}  // namespace engine::text
