#include "engine/text.hpp"

#include <gtest/gtest.h>

namespace text = engine::text;

TEST(Text, CountsCodePoints) {
  EXPECT_EQ(text::char_count(""), 0u);
  EXPECT_EQ(text::char_count("abc"), 3u);
  EXPECT_EQ(text::char_count("S\u00e3o Paulo"), 9u);
  EXPECT_EQ(text::char_count("\xF0\x9F\x9B\xAB"), 1u);
  EXPECT_EQ(text::char_count("\xFF\xFE"), 2u);  // malformed bytes count one each
}

TEST(Text, ValidatesUtf8) {
  EXPECT_TRUE(text::valid_utf8("Z\u00fcrich \u2013 \u00d8"));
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
  for (auto c : {Case{"stra\u00dfe", "STRASSE"}, Case{"\u00e9l\u00e8ve", "\u00c9L\u00c8VE"},
                 Case{"ab1-z", "AB1-Z"}, Case{"\u0131", "I"}, Case{"\ufb03", "FFI"},
                 Case{"\xFF", "\xFF"}})
    EXPECT_EQ(text::to_upper(c.in), c.out) << c.in;
}

TEST(Text, TakesCodePoints) {
  EXPECT_EQ(text::take_chars("\u00dfab", 2), "\u00dfa");
  EXPECT_EQ(text::take_chars("ab", 5), "ab");
}
