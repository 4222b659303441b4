/*
 * Feeds fixed UTF-8 strings to the text helpers and compares what comes back with literal results.
 * Each test stands alone and shares no state with the others. Letters outside ASCII are written as
 * escapes, and malformed bytes turn up in several tables because the helpers have to carry them
 * through unchanged instead of failing or dropping them.
 */
#include "engine/text.hpp"

#include <gtest/gtest.h>

namespace text = engine::text;

TEST(Text, CountsCodePoints) {
  EXPECT_EQ(text::char_count(""), 0u);
  EXPECT_EQ(text::char_count("abc"), 3u);
  // The accented letter takes two bytes, so this string is 10 bytes long but counts as 9. The next
  // one is four bytes that form a single code point.
  EXPECT_EQ(text::char_count("S\u00e3o Paulo"), 9u);
  EXPECT_EQ(text::char_count("\xF0\x9F\x9B\xAB"), 1u);
  EXPECT_EQ(text::char_count("\xFF\xFE"), 2u);  // malformed bytes count one each
}

TEST(Text, ValidatesUtf8) {
  EXPECT_TRUE(text::valid_utf8("Z\u00fcrich \u2013 \u00d8"));
  // In order: an overlong two-byte form, an overlong three-byte form, a surrogate (U+D800), a
  // value above U+10FFFF (U+110000), a continuation byte with no lead, and a sequence cut off
  // before its last byte.
  for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80",
                          "abc\xE2\x82"})
    EXPECT_FALSE(text::valid_utf8(bad)) << bad;
}

TEST(Text, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(text::trim("  a b \t\n"), "a b");
  EXPECT_EQ(text::trim("\u00a0\u3000x\u2009"), "x");
  EXPECT_EQ(text::trim("   "), "");
  EXPECT_EQ(text::trim_start("  x "), "x ");
  EXPECT_EQ(text::trim_end("  x "), "  x");
}

TEST(Text, UpperCasesFully) {
  struct Case { const char* in; const char* out; };
  // One letter can become several: the sharp s gives SS and the ffi ligature gives FFI, so the
  // result may have more characters than the input and lower-casing it does not restore the
  // original.
  for (auto c : {Case{"stra\u00dfe", "STRASSE"}, Case{"\u00e9l\u00e8ve", "\u00c9L\u00c8VE"},
                 Case{"ab1-z", "AB1-Z"}, Case{"\u0131", "I"}, Case{"\ufb03", "FFI"},
                 Case{"\xFF", "\xFF"}})
    EXPECT_EQ(text::to_upper(c.in), c.out) << c.in;
}

TEST(Text, LowerCasesFully) {
  struct Case { const char* in; const char* out; };
  // The sigma rows depend on context: the final form needs a letter before it and none after, and
  // the search for a following letter looks past apostrophes and combining accents.
  const Case cases[] = {
      {"\u00c9COLE", "\u00e9cole"},
      {"\u1e9e", "\u00df"},                                // capital sharp s
      {"\u0130STANBUL", "i\u0307stanbul"},                 // dotted capital I: i and a combining dot
      {"I", "i"},                                           // plain I is not Turkish
      {"C\u00f4te d'Ivoire", "c\u00f4te d'ivoire"},
      {"Z\u00dcRICH", "z\u00fcrich"},
      {"\u00c6\u00d8\u00c5 \u0152", "\u00e6\u00f8\u00e5 \u0153"},
      {"\u01c5", "\u01c6"},                                // title-case digraph
      {"\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c2"},  // sigma ending a word
      {"\u03a3\u0391\u03a3 \u039f.", "\u03c3\u03b1\u03c2 \u03bf."},
      {"\u03a3", "\u03c3"},                                // alone: not a word ending
      {"\u0391\u03a3'\u0391", "\u03b1\u03c3'\u03b1"},        // apostrophe inside the word
      {"\u0391\u03a3\u0301", "\u03b1\u03c2\u0301"},           // combining accent after it
      {"ab1-Z \u2013 \u00e9", "ab1-z \u2013 \u00e9"},
      {"\xFF\xC3", "\xFF\xC3"},                              // malformed bytes stay
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text::to_lower(c.in), c.out) << c.in;
  // Upper then lower gives the lower-case form back for ordinary names.
  for (const char* name : {"s\u00e3o paulo", "z\u00fcrich", "c\u00f4te d'ivoire", "\u00e5lesund"})
    EXPECT_EQ(text::to_lower(text::to_upper(name)), name) << name;
}

TEST(Text, TrimTable) {
  struct Case { const char* in; const char* both; const char* start; const char* end; };
  const Case cases[] = {
      {"", "", "", ""},
      {" \t\r\n", "", "", ""},
      {"x", "x", "x", "x"},
      {"\u2003Oslo\u00a0", "Oslo", "Oslo\u00a0", "\u2003Oslo"},  // em space, no-break space
      {"\u202fa b\u205f", "a b", "a b\u205f", "\u202fa b"},      // narrow no-break, math space
      {"\u3000\u1680\u0085x\u2028\u2029", "x", "x\u2028\u2029", "\u3000\u1680\u0085x"},
      {"\u200bx\u200b", "\u200bx\u200b", "\u200bx\u200b", "\u200bx\u200b"},  // zero-width space is not white space
      {" \xFF ", "\xFF", "\xFF ", " \xFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::trim(c.in), c.both) << c.in;
    EXPECT_EQ(text::trim_start(c.in), c.start) << c.in;
    EXPECT_EQ(text::trim_end(c.in), c.end) << c.in;
  }
}

TEST(Text, TakesCodePoints) {
  // The sharp s is two bytes, so two characters are three bytes here; cutting at two bytes would
  // lose the a.
  EXPECT_EQ(text::take_chars("\u00dfab", 2), "\u00dfa");
  EXPECT_EQ(text::take_chars("ab", 5), "ab");
}

TEST(Text, SearchQueryIsTrimmedAndLowerCased) {
  // Inner spaces stay, and a query of white space alone becomes empty.
  const std::pair<const char*, const char*> cases[] = {
      {"  Cape Town ", "cape town"}, {"JNB", "jnb"}, {"\u00a0S\u00c3O\t", "s\u00e3o"}, {"", ""}, {" \n ", ""},
  };
  for (auto [in, want] : cases) EXPECT_EQ(text::search_query(in), want) << in;
}
