/*
 * Exercises the reading of save headers and the listings built on it, from a string in memory up
 * to a listing run on another thread. The header tests feed text straight to the parser. The
 * listing tests write small documents with chosen modification times into a private folder, list
 * it, and compare order, reasons and a running count of files opened, which is how caching is
 * observed. Slot listings take a fixed set of names and also give reasons for unreadable files and
 * a stamp per slot. Hooks and limits set by a test are global to the program, so they are put back
 * before the test goes on to its assertions.
 */
#include "engine/save_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_slots.hpp"
#include "engine/text.hpp"
#include "save_fixture.hpp"

namespace fs = std::filesystem;
namespace save = engine::save;
using engine::state::GameState;
using save_test::sample_game;
using save_test::write_text;

namespace {

// The base fixture gives each test a fresh folder and a quiet time of zero. Without the latter,
// files written moments ago would not be trusted at once, and the tests that count reads would see
// other numbers. This class is a different type from `save::SaveList`, which is why the tests
// below spell out the namespace for the result.
class SaveList : public save_test::ConfigHomeTest {
 protected:
  // Writes a minimal document with the given header, at a fixed time.
  void put(const std::string& file, const std::string& text, fs::file_time_type when) {
    // The text goes first, because writing sets the modification time to now and would undo a time
    // set earlier.
    write_text(saves() / file, text);
    fs::last_write_time(saves() / file, when);
  }
  // Doubled braces in the format string stand for single ones in the output, so `doc("A", 0, 0)`
  // gives `{"save_version":2,"airline":{"name":"A"},"minute":0,"cash":0}`. The name goes in
  // without JSON escaping: a test can pass a raw byte such as `\xff` to make a bad file, while a
  // name with a quote in it would break the document.
  static std::string doc(std::string_view name, uint64_t minute, int64_t cash, int version = 2) {
    return fmt::format(R"({{"save_version":{},"airline":{{"name":"{}"}},"minute":{},"cash":{}}})", version, name,
                       minute, cash);
  }
  // Each call makes a new listing of the folder, so it can open files and move the read counter. A
  // test that counts reads has to allow for it.
  std::vector<std::string> slots() {
    std::vector<std::string> out;
    for (const auto& s : save::list_saves()) out.push_back(s.slot);
    return out;
  }
};

// Taken once at start-up so that files given this time tie exactly. Two days back leaves room for
// the offsets of seconds and minutes used below to stay in the past, clear of the time a real save
// gets.
const fs::file_time_type T0 = fs::file_time_type::clock::now() - std::chrono::hours(48);

}  // namespace

// ---------------------------------------------------------------------------
// The header scan

TEST(SaveHeader, ReadsTheFourValues) {
  // The expected header is written in the order version, airline, minute, cash, with the airline
  // as a nested value holding its name.
  struct Case {
    const char* name;
    std::string text;
    save::Header header;
  };
  // The cases cover both shapes a document may have, an object with keys in any order and an array
  // with values by position, and the airline may take either shape inside the array. The last case
  // holds the largest u32, the largest u64 and the smallest i64, which a detour through a double
  // would not keep exactly.
  const std::vector<Case> cases = {
      {"object", R"({"save_version":2,"airline":{"name":"Sky"},"minute":1440,"cash":-5})", {2, {"Sky"}, 1440, -5}},
      {"keys in any order, others skipped",
       R"({"stats":{"x":[1,{"y":null}]},"cash":7,"minute":3,"airline":{"code":"SK","name":"Sky","c":[1]},"save_version":2})",
       {2, {"Sky"}, 3, 7}},
      {"repeated keys that are not header keys", R"({"a":1,"a":2,"save_version":2,"airline":{"name":"S","x":1,"x":2},"minute":0,"cash":0})",
       {2, {"S"}, 0, 0}},
      {"array form", R"([2,["Sky"],60,9])", {2, {"Sky"}, 60, 9}},
      {"array form with an object airline", R"([2,{"name":"Sky"},60,9])", {2, {"Sky"}, 60, 9}},
      {"whitespace around", " \t\r\n{\"save_version\":1,\"airline\":{\"name\":\"\"},\"minute\":0,\"cash\":0}\n ",
       {1, {""}, 0, 0}},
      {"widest values",
       R"({"save_version":4294967295,"airline":{"name":"Ü"},"minute":18446744073709551615,"cash":-9223372036854775808})",
       {4294967295u, {"Ü"}, 18446744073709551615ull, INT64_MIN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto h = save::header_of(c.text);
    ASSERT_TRUE(h.has_value()) << h.error();
    EXPECT_EQ(*h, c.header);
  }
}

TEST(SaveHeader, Refusals) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // empty: any text
  };
  // The number cases sit one step outside the range: 4294967296 is 2^32 and 9223372036854775808 is
  // 2^63, each one more than its type holds. For these the message ends in the place, a key such
  // as `at cash` or an index such as `at [2]` in the array form, whereas a value of the wrong type
  // is reported here without one.
  const std::vector<Case> cases = {
      {"repeated cash", R"({"save_version":2,"airline":{"name":"S"},"minute":0,"cash":1,"cash":2})",
       "duplicate field `cash`"},
      {"repeated airline name", R"({"save_version":2,"airline":{"name":"S","name":"T"},"minute":0,"cash":1})",
       "duplicate field `name`"},
      {"no cash", R"({"save_version":2,"airline":{"name":"S"},"minute":0})", "missing field `cash`"},
      {"no airline name", R"({"save_version":2,"airline":{"code":"S"},"minute":0,"cash":0})", "missing field `name`"},
      {"version as a string", R"({"save_version":"2","airline":{"name":"S"},"minute":0,"cash":0})",
       "invalid type: string \"2\", expected u32"},
      {"version beyond u32", R"({"save_version":4294967296,"airline":{"name":"S"},"minute":0,"cash":0})",
       "invalid value: integer `4294967296`, expected u32 at save_version"},
      {"negative minute", R"({"save_version":2,"airline":{"name":"S"},"minute":-1,"cash":0})",
       "invalid value: integer `-1`, expected u64 at minute"},
      {"cash with a fraction", R"({"save_version":2,"airline":{"name":"S"},"minute":0,"cash":1.5})",
       "invalid type: floating point `1.5`, expected i64"},
      {"cash beyond i64", R"({"save_version":2,"airline":{"name":"S"},"minute":0,"cash":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at cash"},
      {"airline as a string", R"({"save_version":2,"airline":"S","minute":0,"cash":0})", ""},
      {"name as a number", R"({"save_version":2,"airline":{"name":5},"minute":0,"cash":0})", ""},
      {"array of three", R"([2,["S"],0])", "invalid length 3, expected struct Header with 4 elements"},
      {"array of five", R"([2,["S"],0,0,0])", ""},
      {"airline array of two", R"([2,["S","T"],0,0])", ""},
      {"empty airline array", R"([2,[],0,0])", "invalid length 0, expected struct HeaderAirline with 1 element"},
      {"array with a negative minute", R"([2,["S"],-1,0])", "invalid value: integer `-1`, expected u64 at [2]"},
      {"a scalar document", "2", ""},
      {"a character after the document", R"({"save_version":2,"airline":{"name":"S"},"minute":0,"cash":0}x)", ""},
      {"malformed skipped value", R"({"save_version":2,"airline":{"name":"S"},"minute":0,"cash":0,"x":[1,})", ""},
      {"empty text", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto h = save::header_of(c.text);
    ASSERT_FALSE(h.has_value());
    if (!c.error.empty()) {
      EXPECT_EQ(h.error(), c.error);
    }
  }
}

// The quick pass over skipped containers takes exactly what reading them
// token by token takes: each fragment sits under an unknown key, inside the
// airline, and in an unknown array, in documents the list would take or
// leave out.
TEST(SaveHeader, QuickSkipAnswersAsTokenReadingDoes) {
  // No answer is noted beside a fragment, since the token reader supplies it. That allows valid
  // and broken pieces to be mixed freely: numbers too large for a double, unpaired surrogates,
  // malformed UTF-8, unclosed containers and nesting 5000 deep. Strings containing a zero byte are
  // built with an explicit length, as a plain literal would end at that byte.
  std::vector<std::string> fragments = {
      "[]", "{}", "[ ]", "{ \t\r\n}", "[[],{},[[]]]", R"({"a":{"b":[{}]},"c":[]})",
      "[true,false,null]", "[tru]", "[nul]", "[fals]", "[truex]", "[null1]",
      "[-0,1.5,2e10,1E+2,3e-400,-0.0e0]", "[1e400]", "[-1e309]", "[1.]", "[.5]", "[-]", "[1e]", "[1e+]", "[--1]",
      "[01]", "[-01]", "[0.1e1]", "[1 2]", "[1,]", "[,1]", "[1,,2]", "[1]]", "{\"a\"}", "{\"a\":}", "{\"a\":1,}",
      "{1:2}", "{\"a\" 1}", "[1:2]", "{\"a\",1}",
      R"(["é\u00e9\ud83d\ude00\n\t\"\\\/\b\f\r"])", R"(["\ud800"])", R"(["\udc00"])", R"(["\ud800\u0041"])",
      R"(["\ud800\udc00"])", R"(["\u12"])", R"(["\u12G4"])", R"(["\x"])", "[\"a\x01\"]", "[\"a\x7f\"]",
      "[\"\xc0\x80\"]", "[\"\xed\xa0\x80\"]", "[\"\xf4\x90\x80\x80\"]", "[\"\xe2\x82\"]", "[\"\xe2\x82\xac\"]",
      "[\"\xf0\x9f\x98\x80\"]", "[\"\xff\"]", "[\"abc", "[0", "[0,", "[\"a\"", "{\"a\":1", std::string("[\0]", 3), std::string("[1\0]", 4), std::string("[\"\0\"]", 5),
      "[\"abcdefghijklmnopqrstuvwxyz0123456789 abcdefghijklmnopqrstuvwxyz\"]",
      "[\"abcdefghijklmnopqrstuvwxyz0123456789\\\" abcdefghijklmnopqrstuvwxyz\"]",
      "[\"abcdefghijklmnopqrstuvwxyz0123456789\xc3\xa9 abcdefghijklmnopqrstuvwxyz\"]",
      "[\"abcdefghijklmnopqrstuvwxyz0123456789\x1f abcdefghijklmnopqrstuvwxyz\"]",
      "[" + std::string(301, '9') + "]", "[" + std::string(400, '9') + ".5]", "[0." + std::string(400, '0') + "1]",
      std::string(5000, '[') + std::string(5000, ']'), std::string(5000, '[') + std::string(4999, ']'),
  };
  // Runs of small numbers, read eight bytes at a time, with one element
  // changed at each place.
  for (const std::string odd : {"01", "00", "", "12345678", " 1", "1 ", "-1", "1.5", "0", "10", "1e2", "x", "]"}) {
    // Thirteen odd elements at twenty places give 260 fragments. The elements before the odd one
    // take two bytes each with their comma, so each step of `at` moves it two bytes along and it
    // meets the eight-byte reads at different offsets. With `at` 1 and the empty element the run
    // starts `[0,0,,7`, which has to be refused wherever the gap falls.
    for (int at = 0; at < 20; ++at) {
      std::string f = "[0";
      for (int k = 0; k < 20; ++k) f += "," + (k == at ? odd : std::string(k % 3 == 0 ? "0" : "7"));
      fragments.push_back(f + "]");
    }
  }
  for (const std::string& f : fragments) {
    // The fragment stands before the header keys, inside the airline before its name, and after
    // them in an array and in an object. Placement matters for unbalanced pieces: `[1]]` in the
    // array closes the outer `x` early and leaves a stray bracket behind, so a skip that loses
    // count of depth would show.
    const std::vector<std::string> docs = {
        R"({"x":)" + f + R"(,"save_version":2,"airline":{"name":"A"},"minute":0,"cash":0})",
        R"({"save_version":2,"airline":{"x":)" + f + R"(,"name":"A"},"minute":0,"cash":0})",
        R"({"save_version":2,"airline":{"name":"A"},"minute":0,"cash":0,"x":[1,)" + f + "]}",
        R"({"save_version":2,"airline":{"name":"A"},"minute":0,"cash":0,"x":{"y":)" + f + "}}",
    };
    for (const std::string& d : docs) {
      // Cut to 200 characters because the deeply nested documents run to about 10,000.
      SCOPED_TRACE(d.substr(0, 200));
      const auto by_tokens = save::header_of_by_tokens(d);
      // The whole results are compared, not merely whether there is a header, so the quick pass
      // has to agree on what it read too.
      EXPECT_EQ(save::header_of(d), by_tokens);
      // These documents carry version 2 throughout, so the version rule never decides here. What
      // the list adds to the parser's verdict is that the entire text must be valid UTF-8,
      // including strings the parser skips.
      const bool listed = by_tokens.has_value() && engine::text::valid_utf8(d);
      EXPECT_EQ(save::listed_header(d).has_value(), listed);
    }
  }
}

TEST(SaveHeader, TheListTakesUtf8FilesOfThisVersionOnly) {
  const std::string good = R"({"save_version":2,"airline":{"name":"A"},"minute":0,"cash":0})";
  EXPECT_TRUE(save::listed_header(good).has_value());
  // A UTF-8 byte order mark in front does not keep a file out of the list.
  EXPECT_TRUE(save::listed_header("\xef\xbb\xbf" + good).has_value());
  // Text after a zero byte does not count as trailing characters, though the same kind of text
  // without the zero byte is refused, as the last check shows. The length 7 covers the zero byte,
  // the space and the five letters.
  EXPECT_TRUE(save::listed_header(good + std::string("\0 after", 7)).has_value());
  // What follows the zero byte is still held to UTF-8: `\xff` can never occur in it, and the
  // `\xc3` in the next check starts a two-byte sequence that is cut off.
  EXPECT_FALSE(save::listed_header(good + std::string("\0\xff", 2)).has_value());
  EXPECT_FALSE(save::listed_header(good + std::string(" \0 \xc3", 4)).has_value());
  EXPECT_FALSE(save::listed_header(R"({"save_version":1,"airline":{"name":"A"},"minute":0,"cash":0})").has_value());
  EXPECT_FALSE(save::listed_header(good + "x").has_value());
}

// ---------------------------------------------------------------------------
// Listing

TEST_F(SaveList, MissingFolderGivesEmptyListAndCreatesNothing) {
  // The fixture makes only the temporary root, so the game's own folder is still missing here.
  // Looking for saves must not bring it into being; that is left to the first save.
  EXPECT_TRUE(save::list_saves().empty());
  EXPECT_FALSE(fs::exists(root() / "tarnwick"));
}

TEST_F(SaveList, EntryFieldsComeFromTheHeaderAndTheListing) {
  const GameState g = sample_game();
  ASSERT_TRUE(save::save_game(g, "slot1").has_value());
  // A real save sets its own time, so the expected value is read back from the file and then
  // converted from the file clock to the system clock.
  const auto when = fs::last_write_time(saves() / "slot1.json");
  auto list = save::list_saves();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].slot, "slot1");
  EXPECT_EQ(list[0].airline_name, "Halcyon Air");
  // A new game stands at minute 0, which the list shows as the first day of 2027.
  EXPECT_EQ(list[0].date, "Fri 01 Jan 2027");
  EXPECT_EQ(list[0].cash, g.cash);
  EXPECT_EQ(list[0].modified, std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                                  std::chrono::file_clock::to_sys(when)));
}

TEST_F(SaveList, NewestFirstThenSlotName) {
  put("slot2.json", doc("B", 0, 0), T0);
  put("slot1.json", doc("A", 0, 0), T0);
  put("autosave.json", doc("C", 0, 0), T0);
  put("zeta.json", doc("D", 0, 0), T0 + std::chrono::minutes(5));
  put("Alpha.json", doc("E", 0, 0), T0 - std::chrono::minutes(5));
  // The three files at T0 tie and fall back to name order. `zeta` leads and `Alpha` trails purely
  // by time; by name alone they would stand the other way round.
  EXPECT_EQ(slots(), (std::vector<std::string>{"zeta", "autosave", "slot1", "slot2", "Alpha"}));
}

TEST_F(SaveList, OnlyVersionTwoJsonFilesWithAGoodHeaderAreListed) {
  // Minute 2,880 is two days of 1,440, so the date expected below is 3 January. The three files
  // that should be listed get times a minute apart, which fixes their order; the rest each have a
  // reason to be left out, by name, by kind or by content.
  put("good.json", doc("Good", 2'880, 5), T0);
  put("notes.txt", doc("Txt", 0, 0), T0);
  put("upper.JSON", doc("Upper", 0, 0), T0);
  put("slot1.json.tmp", doc("Tmp", 0, 0), T0);
  fs::create_directories(saves() / "folder.json");
  put("old.json", doc("Old", 0, 0, 1), T0);
  put("dupcash.json", R"({"save_version":2,"airline":{"name":"D"},"minute":0,"cash":1,"cash":1})", T0);
  put("nocash.json", R"({"save_version":2,"airline":{"name":"N"},"minute":0})", T0);
  put("trailing.json", doc("T", 0, 0) + "}", T0);
  put("badutf8.json", doc("\xff", 0, 0), T0);
  put("extra.json", R"({"save_version":2,"airline":{"name":"Extra","code":"EX","color":[1,2,3]},"minute":0,"cash":0})",
      T0 - std::chrono::minutes(1));
  // Listed, though it cannot be loaded: the list reads only the header.
  put("nostats.json", doc("No Stats", 0, 0), T0 - std::chrono::minutes(2));

  auto list = save::list_saves();
  ASSERT_EQ(slots(), (std::vector<std::string>{"good", "extra", "nostats"}));
  EXPECT_EQ(list[0].date, "Sun 03 Jan 2027");
  EXPECT_EQ(list[1].airline_name, "Extra");
  auto load = save::load_game("nostats");
  ASSERT_FALSE(load.has_value());
  // Only the start of the message is checked, so the test does not depend on which of the many
  // absent fields the loader reports first.
  EXPECT_TRUE(load.error().starts_with("Save 'nostats' is corrupt: missing field `")) << load.error();
}

TEST_F(SaveList, UnchangedFilesAreNotOpenedAgain) {
  put("slot1.json", doc("One", 0, 1), T0);
  put("slot2.json", doc("Two", 0, 2), T0);
  put("old.json", doc("Old", 0, 3, 1), T0);

  // The counter is never reset and runs on from one listing to the next, so the tests work with
  // differences.
  const uint64_t before = save::header_file_reads();
  const auto first = save::list_saves();
  // The version 1 file has to be opened as well, since its version is known only from its header.
  EXPECT_EQ(save::header_file_reads() - before, 3u);
  const auto second = save::list_saves();
  // Only the other-version file is read again: it is never cached.
  EXPECT_EQ(save::header_file_reads() - before, 4u);
  EXPECT_EQ(first, second);
}

TEST_F(SaveList, ChangedFileIsReadAfresh) {
  GameState g = sample_game();
  ASSERT_TRUE(save::save_game(g, "slot1").has_value());
  // Moves the first save well into the past, so that the second one is sure to carry another time
  // even if both are written within one tick of the file system's clock.
  fs::last_write_time(saves() / "slot1.json", T0);
  ASSERT_EQ(save::list_saves().at(0).cash, g.cash);

  g.post(engine::state::TxCategory::OtherIncome, 12'345, "Windfall");
  // One day on, so the date in the list must change along with the cash.
  g.minute += 1'440;
  ASSERT_TRUE(save::save_game(g, "slot1").has_value());
  const uint64_t before = save::header_file_reads();
  auto list = save::list_saves();
  EXPECT_EQ(save::header_file_reads() - before, 1u);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].cash, g.cash);
  EXPECT_EQ(list[0].date, "Sat 02 Jan 2027");
}

TEST_F(SaveList, SameSizeNewTimeIsReadAfresh) {
  // Both names have three letters and the other values agree, so the files are equally long and
  // the size cannot give the change away. A cache that compared sizes alone would still answer
  // `Aaa`.
  put("slot1.json", doc("Aaa", 0, 1), T0);
  ASSERT_EQ(save::list_saves().at(0).airline_name, "Aaa");
  put("slot1.json", doc("Bbb", 0, 1), T0 + std::chrono::seconds(1));
  EXPECT_EQ(save::list_saves().at(0).airline_name, "Bbb");
}

TEST_F(SaveList, DeletedFileDisappearsAndAReplacementIsRead) {
  put("slot1.json", doc("First", 0, 1), T0);
  put("slot2.json", doc("Stays", 0, 1), T0);
  ASSERT_EQ(save::list_saves().size(), 2u);
  fs::remove(saves() / "slot1.json");
  EXPECT_EQ(slots(), std::vector<std::string>{"slot2"});
  // The slot name returns with other contents. What was remembered of the deleted file must not
  // answer for it, and the later time puts the replacement ahead of `slot2`.
  put("slot1.json", doc("Second Life", 0, 22), T0 + std::chrono::minutes(1));
  auto list = save::list_saves();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].airline_name, "Second Life");
  EXPECT_EQ(list[0].cash, 22);
}

// Files to read are read a few at a time side by side; a listing with one
// file or none to read starts no thread.
TEST_F(SaveList, SeveralFilesAreReadSideBySideByAFewThreadsAtMost) {
  for (int i = 0; i < 9; ++i)
    put(fmt::format("slot{}.json", i), doc(fmt::format("Air {}", i), 1440u * static_cast<uint64_t>(i), i),
        T0 + std::chrono::minutes(i));
  // A tenth file to read, which fails to parse. It is left out of the nine listed, and because a
  // failure is not remembered it is the one file the next listing opens again.
  put("bad.json", "{", T0);
  const uint64_t threads = save::header_scan_threads();
  auto list = save::list_saves();
  ASSERT_EQ(list.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    // Times rise with `i` and the list is newest first, so file `i` is found at index 8 - i:
    // `slot8` at 0 and `slot0` at 8. Results read side by side must still land in this order, with
    // each name beside its own cash.
    const save::SaveInfo& s = list[static_cast<std::size_t>(8 - i)];
    EXPECT_EQ(s.slot, fmt::format("slot{}", i));
    EXPECT_EQ(s.airline_name, fmt::format("Air {}", i));
    EXPECT_EQ(s.cash, i);
  }
  // An upper bound only, so fewer threads are fine. With ten files to read it rules out a thread
  // per file.
  EXPECT_LE(save::header_scan_threads() - threads, 3u);

  const uint64_t reads = save::header_file_reads();
  const uint64_t after_first = save::header_scan_threads();
  EXPECT_EQ(save::list_saves().size(), 9u);  // the bad file only is read again
  EXPECT_EQ(save::header_file_reads(), reads + 1);
  fs::remove(saves() / "bad.json");
  EXPECT_EQ(save::list_saves().size(), 9u);  // nothing to read
  EXPECT_EQ(save::header_file_reads(), reads + 1);
  // Neither of the last two listings had more than one file to read, so the thread count has not
  // moved.
  EXPECT_EQ(save::header_scan_threads(), after_first);

  for (const auto& e : fs::directory_iterator(saves())) fs::remove(e.path());
  EXPECT_TRUE(save::list_saves().empty());
  EXPECT_EQ(save::header_scan_threads(), after_first);
}

TEST_F(SaveList, TimesBefore1970CountAs1970) {
  const auto epoch_file = std::chrono::file_clock::from_sys(std::chrono::system_clock::time_point{});
  // A year of 365 days before the epoch. Ordered by its real time this file would come after
  // `epoch`, being older; the name decides only if the time is clamped before sorting.
  put("early.json", doc("Early", 0, 0), epoch_file - std::chrono::hours(24 * 365));
  put("epoch.json", doc("Epoch", 0, 0), epoch_file);
  auto list = save::list_saves();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].modified, std::chrono::system_clock::time_point{});
  EXPECT_EQ(list[1].modified, std::chrono::system_clock::time_point{});
  // Equal after clamping: ordered by name.
  EXPECT_EQ(list[0].slot, "early");
}

// ---------------------------------------------------------------------------
// The slots alone, and the files among them that cannot be read

namespace {

// The order counts: unreadable files and slot stamps come back in the order of the names given,
// and the tests below index into the results on that basis.
constexpr std::array<std::string_view, 6> SIX_SLOTS = {"autosave", "slot1", "slot2", "slot3", "slot4", "slot5"};

}  // namespace

// A slot whose file is there but is no save the game can read is reported
// with the reason, not left out as if the slot were empty.
TEST_F(SaveList, ASlotFileThatCannotBeReadIsReportedWithItsReason) {
  const std::string whole = save::encode_game(sample_game());
  struct Case {
    const char* slot;
    std::function<void(const fs::path&)> make;
    const char* reason_start;
  };
  // Listed in a different order from `SIX_SLOTS`, so the order check further down cannot pass by
  // following the order in which the files were made. One lambda holds `whole` by reference, which
  // works because `whole` is declared first and outlives the cases.
  const std::vector<Case> cases = {
      {"slot2", [](const fs::path& f) { write_text(f, "\x13\x9f garbage!!\x01\x02\x03\x04"); },
       "The file is damaged or cut short: "},
      {"slot4", [](const fs::path& f) { write_text(f, ""); }, "The file is empty."},
      {"autosave", [&whole](const fs::path& f) { write_text(f, whole.substr(0, whole.size() / 2)); },
       "The file is damaged or cut short: parse error at line 1"},
      {"slot3", [](const fs::path& f) { write_text(f, doc("Old", 0, 0, 1)); },
       "The file is a save of version 1; this game reads version 2."},
      {"slot5", [](const fs::path& f) { write_text(f, R"({"save_version":2,"airline":{"name":"No Cash"},"minute":0})"); },
       "The file is not a save of this game: missing field `cash`"},
      {"slot1", [](const fs::path& f) { fs::create_directories(f / "inside"); },
       "A folder has taken the name of this slot's file."},
  };
  fs::create_directories(saves());
  for (const Case& c : cases) c.make(saves() / fmt::format("{}.json", c.slot));

  const save::SaveList list = save::list_slots(SIX_SLOTS);
  EXPECT_TRUE(list.saves.empty());
  ASSERT_EQ(list.unreadable.size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    const auto u = std::find_if(list.unreadable.begin(), list.unreadable.end(),
                                [&](const save::UnreadableSave& x) { return x.slot == c.slot; });
    // Fatal, because `u` is dereferenced next and the end iterator must not be.
    ASSERT_NE(u, list.unreadable.end());
    EXPECT_TRUE(u->reason.starts_with(c.reason_start)) << u->reason;
    // The first case puts a stray `\x9f` in its file. A reason that quotes the contents must still
    // be text a screen can draw.
    EXPECT_TRUE(engine::text::valid_utf8(u->reason));
  }
  // In the order of the names asked for.
  std::vector<std::string> order;
  for (const save::UnreadableSave& u : list.unreadable) order.push_back(u.slot);
  EXPECT_EQ(order, (std::vector<std::string>{"autosave", "slot1", "slot2", "slot3", "slot4", "slot5"}));

  // Mended, a slot is listed as a save again.
  fs::remove(saves() / "slot4.json");
  put("slot4.json", doc("Mended", 0, 9), T0);
  const save::SaveList again = save::list_slots(SIX_SLOTS);
  ASSERT_EQ(again.saves.size(), 1u);
  EXPECT_EQ(again.saves[0].airline_name, "Mended");
  EXPECT_EQ(again.unreadable.size(), cases.size() - 1);
}

// A header number beyond its range: the card's reason names its key, as the
// loader's message would.
TEST_F(SaveList, AHeaderNumberBeyondItsRangeIsUnreadableNamingItsKey) {
  // This cash is 2^63, one above the largest i64, and the minute below is one under the smallest
  // u64. Both documents are sound JSON, so the reason has to be that this is not a save of the
  // game, not that the file is damaged.
  put("slot2.json", R"({"save_version":2,"airline":{"name":"Rich"},"minute":0,"cash":9223372036854775808})", T0);
  put("slot3.json", R"({"save_version":2,"airline":{"name":"Late"},"minute":-1,"cash":0})", T0);
  const save::SaveList list = save::list_slots(SIX_SLOTS);
  EXPECT_TRUE(list.saves.empty());
  ASSERT_EQ(list.unreadable.size(), 2u);
  EXPECT_EQ(list.unreadable[0].reason,
            "The file is not a save of this game: invalid value: integer `9223372036854775808`, expected i64 at cash");
  EXPECT_EQ(list.unreadable[1].reason,
            "The file is not a save of this game: invalid value: integer `-1`, expected u64 at minute");
}

TEST_F(SaveList, ASlotFileOverTheSizeCapIsUnreadableUnopened) {
  save::set_save_size_limit(64);
  // The document alone is 63 bytes and would pass the limit of 64; the 100 spaces bring it to 163.
  // Spaces after a document are allowed, so size is the only thing against this file.
  put("slot1.json", doc("Big", 0, 0) + std::string(100, ' '), T0);
  const uint64_t reads = save::header_file_reads();
  const save::SaveList list = save::list_slots(SIX_SLOTS);
  // Restored before the first fatal check, as a failing ASSERT leaves the test at once and this
  // fixture's teardown does not reset the limit.
  save::set_save_size_limit(0);
  ASSERT_EQ(list.unreadable.size(), 1u);
  // Sizes are rounded up to whole MiB in the message, so 163 bytes and 64 bytes both read as 1
  // MiB.
  EXPECT_EQ(list.unreadable[0].reason, "The file cannot be loaded: the file is 1 MiB, more than the 1 MiB a save may have.");
  EXPECT_EQ(save::header_file_reads(), reads);
}

// Only the named slots' files are looked at: other saves, notes and
// temporary files in the folder are neither read nor listed.
TEST_F(SaveList, ASlotListingReadsOnlyTheSlotsFiles) {
  put("slot1.json", doc("One", 0, 1), T0);
  put("autosave.json", doc("Auto", 0, 2), T0 + std::chrono::minutes(1));
  put("backup.json", doc("Backup", 0, 3), T0);
  put("slot6.json", doc("Six", 0, 4), T0);
  put("slot1.json.12-1.tmp", "{", T0);
  put("notes.txt", "x", T0);
  const uint64_t reads = save::header_file_reads();
  const save::SaveList list = save::list_slots(SIX_SLOTS);
  // The four slots without a file appear neither here nor among the unreadable ones: an empty slot
  // is not an error.
  ASSERT_EQ(list.saves.size(), 2u);
  EXPECT_EQ(list.saves[0].slot, "autosave");  // newest first
  EXPECT_EQ(list.saves[1].slot, "slot1");
  EXPECT_TRUE(list.unreadable.empty());
  EXPECT_EQ(save::header_file_reads(), reads + 2);
  // Unchanged, they come from the cache.
  EXPECT_EQ(save::list_slots(SIX_SLOTS).saves, list.saves);
  EXPECT_EQ(save::header_file_reads(), reads + 2);
}

// Each slot's file is stamped (size, times, which file) before it is read, so that a
// screen can see a file rewritten in place, which leaves the folder's time
// as it was; a folder in a slot's place is marked as one.
TEST_F(SaveList, ASlotListingStampsEachSlotsFile) {
  put("slot1.json", doc("One", 0, 1), T0);
  fs::create_directories(saves() / "slot2.json");
  put("slot4.json", "garbage", T0);
  const save::SaveList list = save::list_slots(SIX_SLOTS);
  std::vector<std::string> names;
  for (const save::SlotStamp& s : list.slot_stamps) names.push_back(s.slot);
  EXPECT_EQ(names, (std::vector<std::string>{"autosave", "slot1", "slot2", "slot3", "slot4", "slot5"}));
  // Gives nothing both for a slot without a stamp entry and for an entry without a file. The check
  // of the names above has shown that each slot has an entry, so below it means that the file is
  // missing.
  const auto stamp_of = [&](std::string_view slot) {
    const auto s = std::find_if(list.slot_stamps.begin(), list.slot_stamps.end(),
                                [&](const save::SlotStamp& x) { return x.slot == slot; });
    return s == list.slot_stamps.end() ? std::nullopt : s->file;
  };
  EXPECT_FALSE(stamp_of("autosave").has_value());
  EXPECT_FALSE(stamp_of("slot3").has_value());
  ASSERT_TRUE(stamp_of("slot1").has_value());
  EXPECT_EQ(engine::platform::modified_of(*stamp_of("slot1")), std::chrono::file_clock::to_sys(T0));
  EXPECT_EQ(stamp_of("slot1")->size, doc("One", 0, 1).size());
  ASSERT_TRUE(stamp_of("slot2").has_value());
  // A folder is stamped with size 0, not with whatever size the file system reports for a
  // directory.
  EXPECT_EQ(stamp_of("slot2")->size, 0u);
  // Nothing has changed since the listing, so stamping each path directly must give the same
  // value. For the missing files both sides are empty, and those compare equal.
  for (const std::string_view slot : SIX_SLOTS)
    EXPECT_EQ(stamp_of(slot), save::file_stamp(saves() / fmt::format("{}.json", slot))) << slot;

  ASSERT_EQ(list.unreadable.size(), 2u);
  EXPECT_EQ(list.unreadable[0].slot, "slot2");
  EXPECT_TRUE(list.unreadable[0].folder);
  EXPECT_EQ(list.unreadable[1].slot, "slot4");
  EXPECT_FALSE(list.unreadable[1].folder);

  // Rewritten in place: another size at the same time, or the same size at
  // another time, is another stamp; and so is the same size with the time
  // put back, which only the status-change time tells.
  put("slot1.json", doc("Another", 0, 1), T0);
  EXPECT_NE(save::file_stamp(saves() / "slot1.json"), stamp_of("slot1"));
  put("slot1.json", doc("One", 0, 2), T0 + std::chrono::seconds(1));
  EXPECT_NE(save::file_stamp(saves() / "slot1.json"), stamp_of("slot1"));
  // The cash is still 2 where the stamped file had 1, so the contents differ although length and
  // modification time match the first version. Setting a file's modification time itself updates
  // its status-change time, which is what keeps such a rewrite visible.
  put("slot1.json", doc("One", 0, 2), T0);
  const auto put_back = save::file_stamp(saves() / "slot1.json");
  ASSERT_TRUE(put_back.has_value());
  EXPECT_EQ(put_back->modified_ns, stamp_of("slot1")->modified_ns);
  EXPECT_EQ(put_back->size, stamp_of("slot1")->size);
  EXPECT_NE(put_back, stamp_of("slot1"));
  // Unchanged since, it is the same stamp.
  EXPECT_EQ(save::file_stamp(saves() / "slot1.json"), put_back);
}

TEST_F(SaveList, NoFolderListsNoSlots) {
  const save::SaveList list = save::list_slots(SIX_SLOTS);
  EXPECT_TRUE(list.saves.empty());
  EXPECT_TRUE(list.unreadable.empty());
  EXPECT_FALSE(fs::exists(saves()));
}

// A file whose reading throws (a failure of the system no call reports as
// a value) is left out with the reason; the others are listed.
TEST_F(SaveList, AFileWhoseReadingThrowsIsLeftOutWithTheReasonAndTheOthersListed) {
  for (const char* slot : {"slot1", "slot2", "slot3"})
    put(fmt::format("{}.json", slot), doc(fmt::format("{} Air", slot), 0, 7), T0);
  const fs::path failing = saves() / "slot2.json";
  // The hook receives its state through a `void*`, here the path that should fail. It only
  // compares and throws, changing nothing shared, so it can be called from several reading threads
  // at once.
  struct Hook {
    static void call(const fs::path& path, std::string_view, void* user) {
      if (path == *static_cast<const fs::path*>(user)) throw std::runtime_error("the disk went away");
    }
  };
  // The hook is registered by address and points at `failing`, so both must live until it is taken
  // away again. The cast drops `const` merely to fit the `void*`; `call` turns it back into a
  // pointer to const.
  const engine::platform::OpenedHook hook{Hook::call, const_cast<fs::path*>(&failing)};
  engine::platform::set_opened_hook(&hook);
  const std::array<std::string_view, 3> slots = {"slot1", "slot2", "slot3"};
  const save::SaveList slotted = save::list_slots(slots);
  const save::SaveList folder = save::list_folder_in(saves());
  engine::platform::set_opened_hook(nullptr);

  for (const save::SaveList& list : {slotted, folder}) {
    std::vector<std::string> listed;
    for (const save::SaveInfo& i : list.saves) listed.push_back(i.airline_name);
    // The three files share one time, so the names are sorted here and the check concerns which
    // files are listed, not their order.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"slot1 Air", "slot3 Air"}));
    // One unreadable file does not make the listing a failure; that flag is for a listing that
    // threw as a whole.
    EXPECT_FALSE(list.failed);
  }
  ASSERT_EQ(slotted.unreadable.size(), 1u);
  EXPECT_EQ(slotted.unreadable[0].slot, "slot2");
  EXPECT_EQ(slotted.unreadable[0].reason, "The file could not be read: the disk went away");
  // Not kept: read, and listed, once it reads.
  EXPECT_EQ(save::list_slots(slots).saves.size(), 3u);
}

// ---------------------------------------------------------------------------
// Listing off the drawing thread

// A listing that fails as a whole says so, with when to list again: its
// empty list is not the folder's.
TEST(SaveListing, AListingThatThrowsFailsAsAWhole) {
  save::SaveListing listing([]() -> save::SaveList { throw std::runtime_error("the disk went away"); });
  // The hour is a ceiling on the wait, not a delay: `take` returns as soon as the listing has
  // ended, and the exception must arrive as a marked list instead of being thrown here.
  const auto list = listing.take(std::chrono::hours(1));
  ASSERT_TRUE(list.has_value());
  EXPECT_TRUE(list->failed);
  ASSERT_TRUE(list->recheck.has_value());
  EXPECT_GT(*list->recheck, std::chrono::steady_clock::now());
}

TEST(SaveListing, ListsOnAThreadOfItsOwnAndHandsTheListOverOnce) {
  // Declared before the listing, so it is still there for as long as the other thread may write to
  // it. It is read only after `take` has handed over the result.
  std::thread::id lister_thread;
  save::SaveListing listing([&lister_thread] {
    lister_thread = std::this_thread::get_id();
    return save::SaveList{{save::SaveInfo{"slot1", "Air", "Fri 01 Jan 2027", 5, {}}}, {}, std::nullopt, {}};
  });
  const auto list = listing.take(std::chrono::hours(1));
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->saves.size(), 1u);
  EXPECT_EQ(list->saves[0].cash, 5);
  EXPECT_NE(lister_thread, std::this_thread::get_id());
  EXPECT_FALSE(listing.take(std::chrono::hours(1)).has_value()) << "taken once";
}

// A second listing started while the first still runs is the one waited
// for; the first is let finish and dropped.
TEST(SaveListing, TheLastListingStartedIsTheOneTaken) {
  std::promise<void> release;
  // A shared future can be copied into the lambda, which a plain one cannot. The first listing
  // then stays blocked until the promise is fulfilled, so the order of events does not depend on
  // timing.
  std::shared_future<void> gate = release.get_future().share();
  save::SaveListings listings;
  listings.start([gate] {
    gate.wait();
    return save::SaveList{{save::SaveInfo{"slot1", "First", "", 0, {}}}, {}, std::nullopt, {}};
  });
  EXPECT_TRUE(listings.busy());
  // A wait of zero just asks: the first listing is held at the gate, so there is nothing to take
  // yet.
  EXPECT_FALSE(listings.take(std::chrono::milliseconds(0)).has_value());
  listings.start([] { return save::SaveList{{save::SaveInfo{"slot1", "Second", "", 0, {}}}, {}, std::nullopt, {}}; });
  const auto list = listings.take(std::chrono::hours(1));
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->saves.at(0).airline_name, "Second");
  // The first listing is still blocked at this point, yet it no longer counts as work in progress
  // once the newer list has been taken.
  EXPECT_FALSE(listings.busy());
  // Opened only now, which shows that neither the second start nor the take waited for the first
  // listing. The blocked thread needs this to finish.
  release.set_value();
}
