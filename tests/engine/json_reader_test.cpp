/*
 * Reads JSON documents with the engine's reader and with a library reader beside it, and requires
 * both to give the same Outcome: the events handed to the sink, the kind of stop and the failure's
 * text. Tables add hand-written expectations on top of that agreement, first for documents that
 * read whole and then for documents that fail. The later tests leave the tables behind: very deep
 * nesting, a sink that refuses an event, and random texts for which the library's answer is the
 * only expectation.
 */
#include "engine/json_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/rng.hpp"
#include "json_reader_compare.hpp"

namespace jr = engine::json_reader;
using json_compare::Outcome;
using json_compare::ours;
using json_compare::theirs;

namespace {

using namespace std::string_literals;

// A document in a test table: its text and what reading it gives.
struct Case {
  // A std::string and not a char pointer, because some documents contain NUL bytes. Those rows are
  // built with the s suffix or by appending '\0'; a plain literal converted to std::string would
  // end at its first NUL.
  std::string text;
  std::string want;  // the events, one a line, or the failure's text
};

// Puts a line feed after every event, the last one included, so lines({"[", "]"}) is "[\n]\n".
// Each literal becomes a string_view that ends at its first NUL, so an expected event with a NUL
// in it has to be put together by hand.
std::string lines(std::initializer_list<std::string_view> events) {
  std::string out;
  for (std::string_view e : events) {
    out += e;
    out += '\n';
  }
  return out;
}

// Checks a table of documents that read whole.
void expect_events(const std::vector<Case>& cases) {
  // Each row is checked twice: against the written expectation, and then as a whole Outcome
  // against the library. A wrong table entry fails the first check alone, while a reader that
  // strays from both fails the two together.
  for (const Case& c : cases) {
    SCOPED_TRACE(json_compare::printable(c.text));
    const Outcome got = ours(c.text);
    // A failed ASSERT returns from this helper, so the rows after it are not run, though the
    // calling test goes on. The events of a document that did not read whole would only add noise.
    ASSERT_EQ(got.stop, jr::Stop::None) << got.message;
    EXPECT_EQ(got.events, c.want);
    EXPECT_EQ(got, theirs(c.text));
  }
}

// Checks a table of documents that fail with the given stop and text.
void expect_failures(jr::Stop stop, const std::vector<Case>& cases) {
  // Only EXPECT is used here, so one wrong row does not hide the others. The events handed on
  // before the fault have no column in the table; they are checked through the comparison with the
  // library's Outcome.
  for (const Case& c : cases) {
    SCOPED_TRACE(json_compare::printable(c.text));
    const Outcome got = ours(c.text);
    EXPECT_EQ(got.stop, stop);
    EXPECT_EQ(got.message, c.want);
    EXPECT_EQ(got, theirs(c.text));
  }
}

// Lines and columns count from 1, and the column is that of the last byte read when the fault was
// noticed, not the start of the token. In {"a":1 "b":2} the stray string fills columns 8 to 10 and
// is reported at 10.
std::string at(int line, int column, std::string_view context, std::string_view rest) {
  return fmt::format("parse error at line {}, column {}: syntax error while parsing {} - {}", line, column, context,
                     rest);
}

}  // namespace

// ---------------------------------------------------------------------------
// Documents that read

TEST(JsonReaderValues, ScalarsAndContainers) {
  // An event is a bracket, a literal's name, or a letter, a space and the value: s for strings, k
  // for keys, u, i and f for numbers. An empty string therefore still leaves the space, as in "s
  // ". Containers give one event on opening and one on closing, even when empty.
  expect_events({
      {"null", lines({"null"})},
      {"true", lines({"true"})},
      {"false", lines({"false"})},
      {"\"\"", lines({"s "})},
      {"\"abc\"", lines({"s abc"})},
      {"[]", lines({"[", "]"})},
      {"{}", lines({"{", "}"})},
      {"[1,[2,{}],[]]", lines({"[", "u 1", "[", "u 2", "{", "}", "]", "[", "]", "]"})},
      {R"({"a":{"b":[true,null]},"c":"d"})",
       lines({"{", "k a", "{", "k b", "[", "true", "null", "]", "}", "k c", "s d", "}"})},
      // Repeated keys are handed on as they come; the sink decides.
      {R"({"a":1,"a":2})", lines({"{", "k a", "u 1", "k a", "u 2", "}"})},
      {R"({"":0})", lines({"{", "k ", "u 0", "}"})},
  });
}

// The minus sign picks the kind: without it an integer is u, up to 18446744073709551615, and with
// it i, down to -9223372036854775808. That is why "-0" gives "i 0". Counting digits cannot settle
// the limit, since 12345678901234567890 and 18446744073709551616 both have twenty and only the
// first fits.
TEST(JsonReaderValues, Integers) {
  expect_events({
      {"0", lines({"u 0"})},
      {"-0", lines({"i 0"})},
      {"7", lines({"u 7"})},
      {"-7", lines({"i -7"})},
      {"9223372036854775807", lines({"u 9223372036854775807"})},
      {"9223372036854775808", lines({"u 9223372036854775808"})},
      {"18446744073709551615", lines({"u 18446744073709551615"})},
      {"9999999999999999999", lines({"u 9999999999999999999"})},
      {"12345678901234567890", lines({"u 12345678901234567890"})},
      {"-999999999999999999", lines({"i -999999999999999999"})},
      {"-9223372036854775808", lines({"i -9223372036854775808"})},
      // Past 64 bits an integer is read as a real.
      {"18446744073709551616", lines({"f 1.8446744073709552e+19"})},
      {"99999999999999999999", lines({"f 1e+20"})},
      {"-9223372036854775809", lines({"f -9.223372036854776e+18"})},
      {"-18446744073709551616", lines({"f -1.8446744073709552e+19"})},
      {"123456789012345678901234567890", lines({"f 1.2345678901234568e+29"})},
  });
}

// A fraction or an exponent makes a number real even when its value is whole, so 1e2 is "f 100"
// and not "u 100". The expected texts are the shortest digits that give the same double back,
// which is why 4.9e-324 appears as 5e-324.
TEST(JsonReaderValues, Reals) {
  // Rounding must be exact to the last digit. 9007199254740993 lies midway between ...992 and
  // ...994 and goes to ...992, whose significand is even; ...995 goes up to ...996. The two
  // 2.47e-324 rows sit on either side of half the smallest double. A number too small is no
  // failure, and neither is a huge exponent on zero digits, while one too large stops the read
  // with Overflow.
  expect_events({
      {"1.5", lines({"f 1.5"})},
      {"-0.0", lines({"f -0"})},
      {"0.1", lines({"f 0.1"})},
      {"1e2", lines({"f 100"})},
      {"1E+2", lines({"f 100"})},
      {"25e-1", lines({"f 2.5"})},
      {"0e999999999", lines({"f 0"})},
      {"3.141592653589793238462643383279", lines({"f 3.141592653589793"})},
      {"1.7976931348623157e308", lines({"f 1.7976931348623157e+308"})},
      {"1.7976931348623158e308", lines({"f 1.7976931348623157e+308"})},  // rounds down to the largest
      {"2.2250738585072011e-308", lines({"f 2.225073858507201e-308"})},
      // Halfway between two doubles: to the even one.
      {"9007199254740993.0", lines({"f 9007199254740992"})},
      {"9007199254740995.0", lines({"f 9007199254740996"})},
      {"4.9e-324", lines({"f 5e-324"})},
      {"2.4703282292062328e-324", lines({"f 5e-324"})},
      // Too small for a double: zero with its sign.
      {"2.4703282292062327e-324", lines({"f 0"})},
      {"1e-400", lines({"f 0"})},
      {"-1e-400", lines({"f -0"})},
      {"0.00000000000000000000000000001e-300", lines({"f 0"})},
      {"1e-99999999999999999999", lines({"f 0"})},
  });
}

TEST(JsonReaderValues, StringsAndEscapes) {
  expect_events({
      {R"("\"\\\/\b\f\n\r\t")", "s \"\\/\b\f\n\r\t\n"},
      {R"("a\u0041b")", lines({"s aAb"})},
      {R"("\u00e9\u00C9")", lines({"s \u00e9\u00c9"})},
      {R"("\u20AC")", lines({"s \u20ac"})},
      {R"("\uFFFF")", lines({"s \xEF\xBF\xBF"})},
      {R"("\u0000")", "s "s + '\0' + "\n"},
      // Surrogate pairs make one code point.
      {R"("\uD83D\uDE00")", lines({"s \xF0\x9F\x98\x80"})},
      {R"("\ud800\udc00")", lines({"s \xF0\x90\x80\x80"})},
      {R"("\uDBFF\uDFFF")", lines({"s \xF4\x8F\xBF\xBF"})},
      // Raw UTF-8 and DEL pass as they are.
      {"\"\xC3\x9C\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\"", lines({"s \xC3\x9C\xE2\x82\xAC\xF0\x9F\x98\x80\x7F"})},
      {"\"\xF4\x8F\xBF\xBF\xED\x9F\xBF\xEE\x80\x80\"", lines({"s \xF4\x8F\xBF\xBF\xED\x9F\xBF\xEE\x80\x80"})},
      // Escaped and raw text mixed, and escapes in keys.
      {R"({"a\tb":"x\u0022y\\z"})", lines({"{", "k a\tb", "s x\"y\\z", "}"})},
  });
}

// The byte order mark is skipped only as the first thing in the text, and whitespace may follow
// it. The rule for NUL holds between tokens only: inside a string it is a control character like
// the others and fails.
TEST(JsonReaderValues, WhitespaceByteOrderMarkAndNul) {
  expect_events({
      {" \t\r\n[ 1 ,\n2 ]\r\n ", lines({"[", "u 1", "u 2", "]"})},
      {"{ \"a\" : 1 , \"b\" :\t[ ] }", lines({"{", "k a", "u 1", "k b", "[", "]", "}"})},
      {"\xEF\xBB\xBF[1]", lines({"[", "u 1", "]"})},
      {"\xEF\xBB\xBF  7 ", lines({"u 7"})},
      // A NUL byte outside a string ends the text: what follows is never read.
      {"[1]"s + '\0' + "garbage", lines({"[", "u 1", "]"})},
      {"{} "s + '\0', lines({"{", "}"})},
  });
}

// ---------------------------------------------------------------------------
// Documents that fail

TEST(JsonReaderFaults, Structure) {
  // Ends the message wherever a value had to start: at the top level, after '[' and after a comma
  // in an array. Once a value is complete the message names just one way to go on, such as ']' in
  // an array, although a comma would be accepted there too.
  const std::string any_value = "expected '[', '{', or a literal";
  expect_failures(jr::Stop::Syntax,
                  {
                      {"", at(1, 1, "value", "unexpected end of input; " + any_value)},
                      {" ", at(1, 2, "value", "unexpected end of input; " + any_value)},
                      {"[", at(1, 2, "value", "unexpected end of input; " + any_value)},
                      {"[1", at(1, 3, "array", "unexpected end of input; expected ']'")},
                      {"[1,", at(1, 4, "value", "unexpected end of input; " + any_value)},
                      {"[1 2]", at(1, 4, "array", "unexpected number literal; expected ']'")},
                      {"[1]]", at(1, 4, "value", "unexpected ']'; expected end of input")},
                      {"[{]", at(1, 3, "object key", "unexpected ']'; expected string literal")},
                      {"{,}", at(1, 2, "object key", "unexpected ','; expected string literal")},
                      {"{1:2}", at(1, 2, "object key", "unexpected number literal; expected string literal")},
                      {"{\"a\"}", at(1, 5, "object separator", "unexpected '}'; expected ':'")},
                      {"{\"a\" 1}", at(1, 6, "object separator", "unexpected number literal; expected ':'")},
                      {"{\"a\":1 \"b\":2}", at(1, 10, "object", "unexpected string literal; expected '}'")},
                      {"{\"a\":[1,2}", at(1, 10, "array", "unexpected '}'; expected ']'")},
                      {"{\"a\":1}}", at(1, 8, "value", "unexpected '}'; expected end of input")},
                      {"[1] [2]", at(1, 5, "value", "unexpected '['; expected end of input")},
                      {"[\n1\n2]", at(3, 1, "array", "unexpected number literal; expected ']'")},
                      // A number just before a line feed is placed in column 0, as the library does.
                      {"[1 2\n]", at(1, 0, "array", "unexpected number literal; expected ']'")},
                      {"\n\n\"\"-5.5e1\n", at(3, 0, "value", "unexpected number literal; expected end of input")},
                      {"[\"\\u0000\" 1]", at(1, 11, "array", "unexpected number literal; expected ']'")},
                      // Trailing commas.
                      {"[1,]", at(1, 4, "value", "unexpected ']'; " + any_value)},
                      {"{\"a\":1,}", at(1, 8, "object key", "unexpected '}'; expected string literal")},
                      // A NUL byte ends the text, here too early.
                      {"[1,"s + '\0' + "]", at(1, 4, "value", "unexpected end of input; " + any_value)},
                  });
}

// A literal is matched byte by byte and given up at the first that does not fit, so "nan" fails at
// column 2 with 'na' read, while "NaN" fails on its first byte. Quoted text shows control
// characters as <U+XXXX>, but DEL and other bytes go in raw. After a complete document the message
// also says that the end of input was expected.
TEST(JsonReaderFaults, LiteralsAndTrailingText) {
  expect_failures(jr::Stop::Syntax,
                  {
                      {"tru", at(1, 4, "value", "invalid literal; last read: 'tru'")},
                      {"nul", at(1, 4, "value", "invalid literal; last read: 'nul'")},
                      {"fals", at(1, 5, "value", "invalid literal; last read: 'fals'")},
                      {"True", at(1, 1, "value", "invalid literal; last read: 'T'")},
                      {"NaN", at(1, 1, "value", "invalid literal; last read: 'N'")},
                      {"nan", at(1, 2, "value", "invalid literal; last read: 'na'")},
                      {"Infinity", at(1, 1, "value", "invalid literal; last read: 'I'")},
                      {"'a'", at(1, 1, "value", "invalid literal; last read: '''")},
                      {"/* c */ 1", at(1, 1, "value", "invalid literal; last read: '/'")},
                      {"\x01", at(1, 1, "value", "invalid literal; last read: '<U+0001>'")},
                      // "last read" runs from the start of the last string or number.
                      {"[\n1,\n\x01]", at(3, 1, "value", "invalid literal; last read: '1,<U+000A><U+0001>'")},
                      {"{\"k\":\"v\"\n,\n\"k2\" : tx}", at(3, 9, "value", "invalid literal; last read: '\"k2\" : tx'")},
                      {"{} x", at(1, 4, "value", "invalid literal; last read: '{} x'; expected end of input")},
                      {"[1]x", at(1, 4, "value", "invalid literal; last read: '1]x'; expected end of input")},
                      {"\"\x7f\"x",
                       at(1, 4, "value", "invalid literal; last read: '\"\x7f\"x'; expected end of input")},
                  });
}

// A number is read as far as the grammar allows, and the fault falls on the first byte that breaks
// it, or one past the end if the text stops. In "-01" the number is -0, already complete, and the
// 1 at column 3 is a second literal. A leading '.' or '+' cannot start a number at all, so it is
// reported as an invalid literal.
TEST(JsonReaderFaults, Numbers) {
  expect_failures(jr::Stop::Syntax,
                  {
                      // Leading zeros: "01" is 0 and then 1.
                      {"01", at(1, 2, "value", "unexpected number literal; expected end of input")},
                      {"-01", at(1, 3, "value", "unexpected number literal; expected end of input")},
                      {"[00]", at(1, 3, "array", "unexpected number literal; expected ']'")},
                      {"1.", at(1, 3, "value", "invalid number; expected digit after '.'; last read: '1.'")},
                      {"1.e5", at(1, 3, "value", "invalid number; expected digit after '.'; last read: '1.e'")},
                      {".5", at(1, 1, "value", "invalid literal; last read: '.'")},
                      {"+1", at(1, 1, "value", "invalid literal; last read: '+'")},
                      {"-", at(1, 2, "value", "invalid number; expected digit after '-'; last read: '-'")},
                      {"[-]", at(1, 3, "value", "invalid number; expected digit after '-'; last read: '-]'")},
                      {"-Infinity", at(1, 2, "value", "invalid number; expected digit after '-'; last read: '-I'")},
                      {"1e", at(1, 3, "value",
                                "invalid number; expected '+', '-', or digit after exponent; last read: '1e'")},
                      {"1ex", at(1, 3, "value",
                                 "invalid number; expected '+', '-', or digit after exponent; last read: '1ex'")},
                      {"[1.5e]", at(1, 6, "value",
                                    "invalid number; expected '+', '-', or digit after exponent; last read: '1.5e]'")},
                      {"1e+",
                       at(1, 4, "value", "invalid number; expected digit after exponent sign; last read: '1e+'")},
                  });
  // Overflow is a stop of its own, and its message quotes the number without a position.
  // 1.7976931348623159e308 is the near miss of the ...158e308 that still reads. The last row has
  // 330 zeros after the point, so it is 1e-331 * 1e700 = 1e369: the zeros must be weighed against
  // the exponent before the size is judged.
  expect_failures(jr::Stop::Overflow,
                  {
                      {"1e400", "number overflow parsing '1e400'"},
                      {"-1e400", "number overflow parsing '-1e400'"},
                      {"[1.7976931348623159e308]", "number overflow parsing '1.7976931348623159e308'"},
                      {"{\"a\":1e999999999999999}", "number overflow parsing '1e999999999999999'"},
                      {std::string(400, '9'), "number overflow parsing '" + std::string(400, '9') + "'"},
                      {"0." + std::string(330, '0') + "1e700",
                       "number overflow parsing '0." + std::string(330, '0') + "1e700'"},
                  });
}

// Strings are refused at the earliest byte that cannot be right, and the quoted text ends with
// that byte. The message heads used by several rows are kept in variables, so a change of wording
// is made once.
TEST(JsonReaderFaults, Strings) {
  const std::string lone_high = "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF";
  const std::string bad_hex = "invalid string: '\\u' must be followed by 4 hex digits";
  const std::string bad_utf8 = "invalid string: ill-formed UTF-8 byte";
  expect_failures(
      jr::Stop::Syntax,
      {
          {"\"abc", at(1, 5, "value", "invalid string: missing closing quote; last read: '\"abc'")},
          {"\"a\x01\"", at(1, 3, "value",
                           "invalid string: control character U+0001 (SOH) must be escaped to \\u0001; last read: "
                           "'\"a<U+0001>'")},
          {"\"a\nb\"", at(2, 0, "value",
                          "invalid string: control character U+000A (LF) must be escaped to \\u000A or \\n; last "
                          "read: '\"a<U+000A>'")},
          {"\"\\x\"", at(1, 3, "value", "invalid string: forbidden character after backslash; last read: '\"\\x'")},
          {"\"\\", at(1, 3, "value", "invalid string: forbidden character after backslash; last read: '\"\\'")},
          {"\"\\u12\"", at(1, 6, "value", bad_hex + "; last read: '\"\\u12\"'")},
          {"\"\\u12G4\"", at(1, 6, "value", bad_hex + "; last read: '\"\\u12G'")},
          {"\"\\uD800\"", at(1, 8, "value", lone_high + "; last read: '\"\\uD800\"'")},
          {"\"\\uD800\\n\"", at(1, 9, "value", lone_high + "; last read: '\"\\uD800\\n'")},
          {"\"\\uD800\\u0041\"", at(1, 13, "value", lone_high + "; last read: '\"\\uD800\\u0041'")},
          {"\"\\uD800\\u00\"", at(1, 12, "value", bad_hex + "; last read: '\"\\uD800\\u00\"'")},
          {"\"\\uDC00\"", at(1, 7, "value",
                             "invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF; last read: "
                             "'\"\\uDC00'")},
          // Malformed UTF-8: stray, overlong, surrogate, past U+10FFFF, cut short.
          {"\"\xff\"", at(1, 2, "value", bad_utf8 + "; last read: '\"\xff'")},
          {"\"\xC0\x80\"", at(1, 2, "value", bad_utf8 + "; last read: '\"\xC0'")},
          {"\"\xED\xA0\x80\"", at(1, 3, "value", bad_utf8 + "; last read: '\"\xED\xA0'")},
          {"\"\xF4\x90\x80\x80\"", at(1, 3, "value", bad_utf8 + "; last read: '\"\xF4\x90'")},
          {"\"\xE2\x82\"", at(1, 4, "value", bad_utf8 + "; last read: '\"\xE2\x82\"'")},
          {"\"\xE2\x82", at(1, 4, "value", bad_utf8 + "; last read: '\"\xE2\x82'")},
          // A broken byte order mark.
          {"\xEF\xBB", at(1, 3, "value", "invalid BOM; must be 0xEF 0xBB 0xBF if given; last read: '\xEF\xBB'")},
          {"\xEF\x80\x80", at(1, 2, "value", "invalid BOM; must be 0xEF 0xBB 0xBF if given; last read: '\xEF\x80'")},
      });
}

TEST(JsonReaderFaults, EveryControlCharacterInAString) {
  for (int c = 0; c < 0x20; ++c) {
    // The character is added as a std::string of length one, so that c = 0 puts a real NUL inside
    // the string. There it must be reported as a control character and not end the text.
    const std::string text = "[\"x" + std::string(1, static_cast<char>(c)) + "\"]";
    SCOPED_TRACE(c);
    const Outcome got = ours(text);
    EXPECT_EQ(got.stop, jr::Stop::Syntax);
    // Checks the code point with its four hex digits, such as U+000A for 10, up to the bracket
    // before the character's name. The name and the rest of the message are covered by the
    // comparison with the library.
    EXPECT_NE(got.message.find(fmt::format("control character U+{:04X} (", c)), std::string::npos) << got.message;
    EXPECT_EQ(got, theirs(text));
  }
}

// ---------------------------------------------------------------------------
// Depth, the sink's stop, and agreement with the library reader

TEST(JsonReaderDepth, DeepNestingNeedsNoCallStack) {
  // A reader that called itself for each level would need 200,000 nested calls here and could run
  // out of stack, so open containers have to be remembered elsewhere. Only the number of events
  // matters, so a counting sink is passed to read directly and no event text is compared.
  constexpr std::size_t DEPTH = 200'000;
  std::string arrays = std::string(DEPTH, '[') + std::string(DEPTH, ']');
  json_compare::Counter counter;
  auto r = jr::read(arrays, counter);
  ASSERT_TRUE(r.ok()) << r.message;
  // One event for each opening and one for each closing bracket.
  EXPECT_EQ(counter.events, 2 * DEPTH);

  std::string objects;
  for (std::size_t k = 0; k < DEPTH; ++k) objects += "{\"a\":";
  objects += "1" + std::string(DEPTH, '}');
  // The count starts again from zero; otherwise the array events would be added to those of the
  // objects.
  counter = {};
  r = jr::read(objects, counter);
  ASSERT_TRUE(r.ok()) << r.message;
  // Each level gives three events, the opening brace, the key and the closing brace, and the
  // innermost number gives one more.
  EXPECT_EQ(counter.events, 3 * DEPTH + 1);

  // The same depth with nothing closed: the fault is noticed only at the end of the text, at
  // column 200,001, with all levels still open. The library reader has to get through that depth
  // as well.
  const std::string open(DEPTH, '[');
  const Outcome unclosed = ours(open);
  EXPECT_EQ(unclosed.message,
            at(1, DEPTH + 1, "value", "unexpected end of input; expected '[', '{', or a literal"));
  EXPECT_EQ(unclosed, theirs(open));
}

TEST(JsonReaderSink, AFalseAnswerStopsTheReadThere) {
  // The first document has 19 events, so budgets 0 to 18 stop at each one in turn and budget 19
  // lets it read to its end. The other two end in a fault once the budget outlasts their good
  // part: [1,2,x] gives three events before the x, so from budget 3 on the sink no longer decides
  // the outcome.
  const std::vector<std::string> docs = {
      R"({"a":[1,-2,3.5,"x",true,null,{}],"b":{"c":[]}})",
      R"([1,2,x])",  // the fault comes after the stop
      R"(["\u0041",1e400])",
  };
  for (const std::string& doc : docs) {
    for (int budget = 0; budget < 20; ++budget) {
      SCOPED_TRACE(doc + " after " + std::to_string(budget));
      const Outcome got = ours(doc, budget);
      EXPECT_EQ(got, theirs(doc, budget));
      if (got.stop == jr::Stop::Sink) {
        // The budget is the number of events accepted, and the refused one is recorded too, so
        // budget 0 leaves one line. Counting line feeds counts events here because no string in
        // these documents contains one.
        EXPECT_EQ(std::count(got.events.begin(), got.events.end(), '\n'), budget + 1);
      }
    }
  }
}

// Short texts drawn from JSON's pieces, its usual faults and stray bytes,
// read by both readers: the same events, the same stop, the same text.
TEST(JsonReaderAgreement, RandomFragmentsReadAsTheLibraryReadsThem) {
  const std::vector<std::string> pieces = {
      "[", "]", "{", "}", ",", ":", "\"", "\"a\"", "\"k\":", "\\", "\\u", "\\n", "\\\"", "D800", "DC00", "\\uD83D",
      "\\uDE00", "00", "0", "1", "9", "-", "+", ".", "e", "E", "e-", "123", "18446744073709551616", "1e400",
      "1e-400", "true", "fals", "null", "nul", " ", "\n", "\t", "\r", std::string(1, '\0'), "\x01", "\x1f", "\x7f",
      "\xC3\x9C", "\xC3", "\x80", "\xE2\x82\xAC", "\xED\xA0\x80", "\xF0\x9F\x98\x80", "\xF4\x90", "\xff",
      "\xEF\xBB\xBF", "/", "x", "'"};
  // A fixed seed gives the same texts on every run, so a failing one comes up again while it is
  // being looked into.
  auto rng = engine::rng::Rng::seeded(20270101);
  for (int n = 0; n < 40'000; ++n) {
    std::string text;
    const uint64_t count = rng.range_u64(0, 12);
    for (uint64_t k = 0; k < count; ++k) {
      if (rng.index(8) == 0) text += static_cast<char>(rng.index(256));  // any byte at all
      else text += pieces[rng.index(pieces.size())];
    }
    const Outcome mine = ours(text);
    const Outcome lib = theirs(text);
    // ASSERT ends the test at the first difference, so one disagreement is not repeated over
    // thousands of texts. The text is printed in readable form, since it may hold any bytes.
    ASSERT_EQ(mine, lib) << json_compare::printable(text);
  }
}

// Numbers of every length and scale, up to the edges of the double range
// and past 64-bit integers: read and rounded as the library does.
TEST(JsonReaderAgreement, RandomNumbersReadAsTheLibraryReadsThem) {
  auto rng = engine::rng::Rng::seeded(4242);
  // Returns n random decimal digits. With leading_nonzero the first is drawn from 1 to 9, which
  // leaves the others free to be zero.
  auto digits = [&rng](uint64_t n, bool leading_nonzero) {
    std::string s;
    for (uint64_t k = 0; k < n; ++k)
      s += static_cast<char>('0' + (k == 0 && leading_nonzero ? rng.range_u64(1, 9) : rng.index(10)));
    return s;
  };
  for (int n = 0; n < 100'000; ++n) {
    std::string text = rng.coin() ? "-" : "";
    const uint64_t whole = rng.range_u64(1, 25);
    // A single digit may be 0, but a longer whole part must not start with it: "07" would be read
    // as 0 followed by a stray number and would test a fault instead of a value. Lengths above 20
    // digits go past 64-bit integers.
    text += whole == 1 ? digits(1, false) : digits(whole, true);
    if (rng.coin()) text += "." + digits(rng.range_u64(1, 30), false);
    if (rng.coin()) {
      text += rng.coin() ? "e" : "E";
      text += rng.coin() ? "-" : "+";
      // Exponents this large, with either sign, reach past both ends of the double range, near
      // 1e308 and 5e-324. Some texts therefore overflow or shrink to zero, and the readers must
      // agree on those too.
      text += std::to_string(rng.range_u64(0, 340));
    }
    const Outcome mine = ours(text);
    ASSERT_EQ(mine, theirs(text)) << text;
  }
}
