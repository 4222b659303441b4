/*
 * Checks command-line handling from two sides: direct calls into ui::cli, and runs of the real
 * binary through a shell. A parse gives a Cli, an Error or a Help, so the tests check which one is
 * held before they read its fields; choose_mode then turns a Cli into the mode to run. Refused
 * inputs sit in two tables, one cut at '|' for direct calls and one in shell syntax for the
 * binary. The last tests hand write_sheet a stub renderer, so the order of checking, drawing and
 * writing the file can be seen without a real drawing.
 */
#include "ui/shell/cli.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "../../game_binary.hpp"
#include "ui/offscreen/png.hpp"

namespace {

using ui::cli::Cli;
using ui::cli::Error;
using ui::cli::Help;

// Cuts a table row into arguments without any shell rules, so spaces and raw bytes reach the
// parser unchanged. An empty piece is kept as an empty argument, which is how the rows with an
// empty value are written.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool any = false;
  for (char c : line) {
    if (c == '|') {
      out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur.push_back(c);
      any = true;
    }
  }
  // The last piece has no '|' after it, so it is added here. "--strategy|" leaves cur empty but
  // out already holds "--strategy", giving {"--strategy", ""}; a wholly empty line fails both
  // conditions and gives no arguments at all.
  if (any || !out.empty()) out.push_back(cur);
  return out;
}

struct ErrorCase {
  const char* args;  // '|' separates arguments, so values may hold spaces
  const char* message;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. Without it a failing row would be shown as the bytes of the struct, two pointers,
// instead of its arguments.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.args; }

class CliErrors : public ::testing::TestWithParam<ErrorCase> {};

// The variant check is an ASSERT because std::get on a result that holds Cli or Help would throw
// and hide which row failed. The whole message is compared, so any change of wording in the parser
// has to be made in the table too.
TEST_P(CliErrors, ReportsTheFirstMistake) {
  const auto& c = GetParam();
  auto r = ui::cli::parse(split(c.args));
  ASSERT_TRUE(std::holds_alternative<Error>(r)) << c.args;
  EXPECT_EQ(std::get<Error>(r).message, c.message);
}

// Rows with two mistakes fix the order of the checks: unknown names, repeats and bad values are
// reported while reading from left to right, and "has no effect" comes after the values are
// accepted. The day limit is 1000 * 365.25 = 365,250, so 365251 is the first count refused;
// 18446744073709551616 is one more than 64 bits hold and must give the same message instead of
// wrapping round to 0. In the byte rows each bad byte becomes its own U+FFFD, so the cut-off pair
// e2 82 gives two.
INSTANTIATE_TEST_SUITE_P(
    Table, CliErrors,
    ::testing::Values(
        ErrorCase{"--screen", "--screen needs a value"},
        ErrorCase{"--bogus", "unknown option '--bogus'"},
        ErrorCase{"--bogus|-h", "unknown option '--bogus'"},
        ErrorCase{"--screen|bridge", "unknown screen 'bridge'"},
        ErrorCase{"--strategy| grow", "unknown strategy ' grow' (use demo, grow or starter)"},
        ErrorCase{"--strategy|", "unknown strategy '' (use demo, grow or starter)"},
        ErrorCase{"--strategy|sideways", "unknown strategy 'sideways' (use demo, grow or starter)"},
        ErrorCase{"--window|319x600", "--window expects <W>x<H> (for example 1600x960), got '319x600'"},
        ErrorCase{"--window|800x239", "--window expects <W>x<H> (for example 1600x960), got '800x239'"},
        ErrorCase{"--window|1600x960x2", "--window expects <W>x<H> (for example 1600x960), got '1600x960x2'"},
        ErrorCase{"--window|1600", "--window expects <W>x<H> (for example 1600x960), got '1600'"},
        ErrorCase{"--window|infx900", "--window expects <W>x<H> (for example 1600x960), got 'infx900'"},
        ErrorCase{"--window|1e39x900", "--window expects <W>x<H> (for example 1600x960), got '1e39x900'"},
        ErrorCase{"--window|NaNx900", "--window expects <W>x<H> (for example 1600x960), got 'NaNx900'"},
        // Beyond what a window can be: X11 sizes are 16 bits, GL framebuffers smaller still.
        ErrorCase{"--window|16385x900", "--window expects <W>x<H> (for example 1600x960), got '16385x900'"},
        ErrorCase{"--window|900x16385", "--window expects <W>x<H> (for example 1600x960), got '900x16385'"},
        ErrorCase{"--window|16384.5x16384", "--window expects <W>x<H> (for example 1600x960), got '16384.5x16384'"},
        ErrorCase{"--window|1e38x1e38", "--window expects <W>x<H> (for example 1600x960), got '1e38x1e38'"},
        ErrorCase{"--window|65537x300", "--window expects <W>x<H> (for example 1600x960), got '65537x300'"},
        ErrorCase{"--window|100000x300", "--window expects <W>x<H> (for example 1600x960), got '100000x300'"},
        // Bytes that are not UTF-8 are never echoed raw.
        ErrorCase{"--bogus\xff\xfe", "unknown option '--bogus\uFFFD\uFFFD'"},
        ErrorCase{"--screen|h\xc3q", "unknown screen 'h\uFFFDq'"},
        ErrorCase{"--window|16\xe2\x82x9", "--window expects <W>x<H> (for example 1600x960), got '16\uFFFD\uFFFDx9'"},
        ErrorCase{"--simulate|-1", "--simulate expects a number of days, got '-1'"},
        ErrorCase{"--simulate|+", "--simulate expects a number of days, got '+'"},
        ErrorCase{"--simulate|1e3", "--simulate expects a number of days, got '1e3'"},
        ErrorCase{"--simulate| 5", "--simulate expects a number of days, got ' 5'"},
        ErrorCase{"--simulate|", "--simulate expects a number of days, got ''"},
        // Past a thousand years: it would run until killed. The message names the limit.
        ErrorCase{"--simulate|365251", "--simulate takes at most 365,250 days (a thousand years), got '365251'"},
        ErrorCase{"--simulate|+0365251", "--simulate takes at most 365,250 days (a thousand years), got '+0365251'"},
        ErrorCase{"--simulate|18446744073709551615",
                  "--simulate takes at most 365,250 days (a thousand years), got '18446744073709551615'"},
        ErrorCase{"--simulate|18446744073709551616",
                  "--simulate takes at most 365,250 days (a thousand years), got '18446744073709551616'"},
        ErrorCase{"--demo|--tab", "--tab needs a value"},
        // A second value would silently replace the first.
        ErrorCase{"--simulate|5|--simulate|7", "--simulate given more than once"},
        ErrorCase{"--simulate|5|--simulate|5", "--simulate given more than once"},
        ErrorCase{"--demo|--demo", "--demo given more than once"},
        ErrorCase{"--screen|hq|--screen|map", "--screen given more than once"},
        ErrorCase{"--tab|log|--tab|planner", "--tab given more than once"},
        ErrorCase{"--window|1600x960|--window|1099x900", "--window given more than once"},
        ErrorCase{"--screenshot|a.png|--screenshot|b.png", "--screenshot given more than once"},
        ErrorCase{"--strategy|grow|--strategy|demo", "--strategy given more than once"},
        ErrorCase{"--make-web-icons|a|--make-web-icons|b", "--make-web-icons given more than once"},
        ErrorCase{"--aircraft-3d|a.png|--aircraft-3d|b.png", "--aircraft-3d given more than once"},
        ErrorCase{"--set|wide|--set|narrow", "--set given more than once"},
        // The repeat is found before the second value is looked at.
        ErrorCase{"--screen|hq|--screen", "--screen given more than once"},
        ErrorCase{"--screen|hq|--screen|bridge", "--screen given more than once"},
        // The review sheet's sets, named when one is unknown.
        ErrorCase{"--set|bogus", "unknown set 'bogus' (use regional, narrow, wide or all)"},
        ErrorCase{"--set|", "unknown set '' (use regional, narrow, wide or all)"},
        ErrorCase{"--set| wide", "unknown set ' wide' (use regional, narrow, wide or all)"},
        ErrorCase{"--aircraft-3d|x.png|--set|bogus", "unknown set 'bogus' (use regional, narrow, wide or all)"},
        // An empty path is no path.
        ErrorCase{"--screenshot|", "--screenshot needs a file name"},
        ErrorCase{"--aircraft-3d|", "--aircraft-3d needs a file name"},
        ErrorCase{"--make-web-icons|", "--make-web-icons needs a folder"},
        // An option the chosen mode never reads would do nothing.
        ErrorCase{"--set|narrow", "--set has no effect without --aircraft-3d"},
        ErrorCase{"--simulate|5|--set|wide", "--set has no effect without --aircraft-3d"},
        ErrorCase{"--strategy|grow", "--strategy has no effect without --simulate"},
        ErrorCase{"--demo|--strategy|starter", "--strategy has no effect without --simulate"},
        ErrorCase{"--simulate|5|--tab|log", "--tab has no effect with --simulate, which opens no window"},
        ErrorCase{"--screen|hq|--simulate|5", "--screen has no effect with --simulate, which opens no window"},
        ErrorCase{"--aircraft-3d|x.png|--tab|gallery", "--tab has no effect with --aircraft-3d, which opens no window"},
        ErrorCase{"--screen|fleet|--make-web-icons|out|--simulate|5",
                  "--screen has no effect with --make-web-icons, which opens no window"},
        // What only the window reads: its size, its picture, the demo game it opens on.
        ErrorCase{"--window|800x600|--simulate|5", "--window has no effect with --simulate, which opens no window"},
        ErrorCase{"--simulate|1|--screenshot|s.png",
                  "--screenshot has no effect with --simulate, which opens no window"},
        ErrorCase{"--demo|--simulate|5", "--demo has no effect with --simulate, which opens no window"},
        ErrorCase{"--make-web-icons|out|--window|1099x900",
                  "--window has no effect with --make-web-icons, which opens no window"},
        ErrorCase{"--screenshot|s.png|--make-web-icons|out",
                  "--screenshot has no effect with --make-web-icons, which opens no window"},
        ErrorCase{"--make-web-icons|out|--demo", "--demo has no effect with --make-web-icons, which opens no window"},
        ErrorCase{"--aircraft-3d|x.png|--window|800x600",
                  "--window has no effect with --aircraft-3d, which opens no window"},
        ErrorCase{"--aircraft-3d|x.png|--screenshot|s.png",
                  "--screenshot has no effect with --aircraft-3d, which opens no window"},
        ErrorCase{"--demo|--aircraft-3d|x.png", "--demo has no effect with --aircraft-3d, which opens no window"},
        // Of several, the first as given is named.
        ErrorCase{"--window|800x600|--tab|log|--demo|--simulate|5",
                  "--window has no effect with --simulate, which opens no window"},
        ErrorCase{"--screenshot|s.png|--demo|--aircraft-3d|x.png|--simulate|5",
                  "--screenshot has no effect with --aircraft-3d, which opens no window"}));

// The order of arguments decides the result: "-h" first hides the unknown option after it, while
// in the table "--bogus|-h" is an error because the bad option is met first.
TEST(Cli, HelpStopsParsingAndIgnoresWhatFollows) {
  EXPECT_TRUE(std::holds_alternative<Help>(ui::cli::parse({"-h", "--bogus"})));
  EXPECT_TRUE(std::holds_alternative<Help>(ui::cli::parse({"--demo", "--help"})));
  // Options before the help request are still checked.
  EXPECT_TRUE(std::holds_alternative<Error>(ui::cli::parse({"--screen", "x", "--help"})));
}

// An empty command line is valid and opens the window. The optional settings stay unset, so later
// code can tell "not given" from a given value.
TEST(Cli, NoArgumentsGiveTheDefaults) {
  auto r = ui::cli::parse({});
  ASSERT_TRUE(std::holds_alternative<Cli>(r));
  const auto& c = std::get<Cli>(r);
  EXPECT_FALSE(c.simulate);
  // The strategy has a usable value even when no option named one, so a plain "--simulate 5" runs
  // with Demo.
  EXPECT_EQ(c.strategy, engine::sim::Strategy::Demo);
  EXPECT_FALSE(c.window);
  EXPECT_FALSE(c.launch.demo);
  EXPECT_FALSE(c.launch.screen);
  EXPECT_EQ(ui::cli::choose_mode(c), ui::cli::Mode::Window);
}

// Trimming covers more than ASCII blanks: the last pair has a no-break space (U+00A0) in front and
// a tab behind. Strategies and sets are not trimmed, and the error table refuses " grow" and "
// wide".
TEST(Cli, ScreenIsTrimmedAndLowerCased) {
  for (auto [arg, screen] : {std::pair{" FLEET ", ui::Screen::Fleet},
                             std::pair{"dailytasks", ui::Screen::DailyTasks},
                             std::pair{"Setup", ui::Screen::Setup},
                             std::pair{"\u00a0hq\t", ui::Screen::Hq}}) {
    auto r = ui::cli::parse({"--screen", arg});
    ASSERT_TRUE(std::holds_alternative<Cli>(r)) << arg;
    EXPECT_EQ(std::get<Cli>(r).launch.screen, screen) << arg;
  }
}

// "None" is accepted as a second word for Demo, although the error message for an unknown strategy
// lists just demo, grow and starter.
TEST(Cli, StrategiesInAnyLetterCase) {
  using engine::sim::Strategy;
  for (auto [arg, s] : {std::pair{"starter", Strategy::Starter}, std::pair{"STARTER", Strategy::Starter},
                        std::pair{"None", Strategy::Demo}, std::pair{"GrOw", Strategy::Grow},
                        std::pair{"demo", Strategy::Demo}}) {
    // "--simulate 0" is needed here because a strategy without a simulation is refused, and then
    // there would be no Cli to look into.
    auto r = ui::cli::parse({"--simulate", "0", "--strategy", arg});
    ASSERT_TRUE(std::holds_alternative<Cli>(r)) << arg;
    EXPECT_EQ(std::get<Cli>(r).strategy, s) << arg;
  }
}

// Both limits are inclusive: 320x240 is the smallest size taken and 16384 the longest side, with
// 319, 239 and 16385 refused in the error table. The numbers may have spaces around them, a plus
// sign, a fraction or an exponent, and the separator may be a capital X; "320x1.6384e4" therefore
// lands exactly on the upper limit.
TEST(Cli, WindowSizes) {
  struct Case {
    const char* text;
    float w, h;
  };
  for (auto c : {Case{"320x240", 320, 240}, Case{"1280.5X720", 1280.5f, 720},
                 Case{" 1600 x 960 ", 1600, 960}, Case{"+2e3x1e3", 2000, 1000},
                 Case{"16384x16384", 16384, 16384}, Case{"16384x240", 16384, 240}, Case{"320x1.6384e4", 320, 16384}}) {
    auto v = ui::cli::parse_window(c.text);
    // Has to stop the test on failure, because the next lines dereference the result.
    ASSERT_TRUE(v) << c.text;
    EXPECT_FLOAT_EQ(v->first, c.w);
    EXPECT_FLOAT_EQ(v->second, c.h);
  }
}

// parse_days checks that the text is a number that fits 64 bits and knows nothing of the
// thousand-year limit. The largest value passes here, yet parse refuses the same text after
// --simulate, so a caller that uses parse_days directly must apply the limit itself.
TEST(Cli, SimulationDays) {
  EXPECT_EQ(ui::cli::parse_days("+30"), 30u);
  EXPECT_EQ(ui::cli::parse_days("0"), 0u);
  EXPECT_EQ(ui::cli::parse_days("18446744073709551615"), UINT64_MAX);
}

// An option that needs a value takes the next argument whatever it looks like. Here "--demo" goes
// to --tab and "--set" to --screenshot, and reading resumes at "--window", so neither swallowed
// word counts as an option or as a repeat.
TEST(Cli, ValuesMayLookLikeOptions) {
  auto r = ui::cli::parse({"--tab", "--demo", "--screenshot", "--set", "--window", "800x600"});
  ASSERT_TRUE(std::holds_alternative<Cli>(r));
  const auto& c = std::get<Cli>(r);
  EXPECT_EQ(c.launch.tab, "--demo");
  EXPECT_FALSE(c.launch.demo);  // "--demo" was --tab's value
  EXPECT_EQ(c.launch.screenshot, "--set");
  EXPECT_FALSE(c.set);  // nor is "--set" an option here, so it needs no --aircraft-3d
  // The extra parentheses are required: the preprocessor does not treat braces as grouping, so the
  // comma inside the pair would otherwise split the macro's arguments.
  EXPECT_EQ(c.window, (std::pair{800.0f, 600.0f}));
  auto sim = ui::cli::parse({"--simulate", "--tab"});
  ASSERT_TRUE(std::holds_alternative<Error>(sim));  // "--tab" was --simulate's value
  EXPECT_EQ(std::get<Error>(sim).message, "--simulate expects a number of days, got '--tab'");
}

// The options that pick what a mode does are taken with that mode.
TEST(Cli, ModeOptionsWithTheirModes) {
  // The first element spells out its type so that the element type of the list can be deduced; the
  // plain braces after it then convert to the same vector type.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--aircraft-3d", "x.png", "--set", "narrow"},
        {"--simulate", "5", "--strategy", "grow"},
        {"--screen", "ops", "--tab", "log", "--demo"},
        {"--tab", "gallery"},
        {"--demo", "--window", "800x600", "--screenshot", "s.png"},
        {"--window", "1099x900", "--screen", "setup"}}) {
    EXPECT_TRUE(std::holds_alternative<Cli>(ui::cli::parse(args))) << args[0] << " " << args[2];
  }
}

// The name is stored in lower case however it was typed, so code that reads the set can compare
// with the lower-case words. The --aircraft-3d pair is there because --set alone is an error.
TEST(Cli, SetsInAnyLetterCase) {
  for (auto [arg, set] : {std::pair{"regional", "regional"}, std::pair{"NARROW", "narrow"},
                          std::pair{"Wide", "wide"}, std::pair{"all", "all"}}) {
    auto r = ui::cli::parse({"--aircraft-3d", "x.png", "--set", arg});
    ASSERT_TRUE(std::holds_alternative<Cli>(r)) << arg;
    EXPECT_EQ(std::get<Cli>(r).set, set) << arg;
  }
}

// Ties the engine's constant to the number written in the parser's message: 365250 is accepted and
// equals MAX_SIM_DAYS, one more is refused. A change to the constant needs the message and the
// table rows changed with it.
TEST(Cli, SimulationDaysUpToAThousandYears) {
  auto r = ui::cli::parse({"--simulate", "365250"});
  ASSERT_TRUE(std::holds_alternative<Cli>(r));
  EXPECT_EQ(std::get<Cli>(r).simulate, engine::sim::MAX_SIM_DAYS);
  EXPECT_TRUE(std::holds_alternative<Error>(ui::cli::parse({"--simulate", "365251"})));
}

// Several modes may be named at once without an error; one wins. Web icons and the aircraft sheet
// both come before the simulation, and the window is what remains when none of these is asked for.
TEST(Cli, ModeOrder) {
  auto mode = [](std::vector<std::string> a) {
    // A line that did not parse would make std::get throw, which fails the test, so the lambda
    // needs no check of its own.
    return ui::cli::choose_mode(std::get<Cli>(ui::cli::parse(a)));
  };
  EXPECT_EQ(mode({"--simulate", "5", "--make-web-icons", "out"}), ui::cli::Mode::WebIcons);
  EXPECT_EQ(mode({"--simulate", "5", "--aircraft-3d", "a.png"}), ui::cli::Mode::AircraftSheet);
  EXPECT_EQ(mode({"--simulate", "5"}), ui::cli::Mode::Simulate);
  EXPECT_EQ(mode({"--demo"}), ui::cli::Mode::Window);
}

// The real binary: streams and exit statuses.
struct RunResult {
  // The exit status, or -1 when the command could not be started or was ended by a signal; no
  // expected status in these tests is -1, so such a run cannot pass.
  int status;
  std::string out;
};

// `args` after the binary; or, with `prefix_binary` false, the whole command.
RunResult run_binary(const std::string& args, bool prefix_binary = true) {
  // Error output is joined to standard output so that one string holds everything printed. In a
  // command with "&&" the redirection belongs to the last part, which is where the callers put the
  // binary.
  std::string cmd = (prefix_binary ? game_binary() + " " : std::string()) + args + " 2>&1";
  // popen hands the text to a shell, so quotes, "cd" and "$(...)" in the arguments work, and file
  // names pasted in must be quoted by the caller.
  FILE* p = popen(cmd.c_str(), "r");
  RunResult r{-1, {}};
  if (!p) return r;
  // Output is read to its end in blocks and appended by count, so zero bytes would survive and
  // long usage texts are not cut at the buffer's size.
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // pclose waits for the command and gives its raw wait status. It comes after the reading, since
  // closing the pipe early could end a program that is still printing; WEXITSTATUS has a meaning
  // only if WIFEXITED holds.
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Asking for help is a success and prints the usage alone. A mistake ends with status 2 and prints
// "error: ", the message, a blank line and then the same usage.
TEST(CliBinary, HelpAndErrors) {
  auto help = run_binary("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, std::string(ui::cli::USAGE) + "\n");

  auto err = run_binary("--screen");
  EXPECT_EQ(err.status, 2);
  EXPECT_EQ(err.out, "error: --screen needs a value\n\n" + std::string(ui::cli::USAGE) + "\n");
}

// Window sizes through the real binary, without a display: an accepted size
// passes its check and reaches the next one (with the headless simulation,
// which opens no window, the size has no effect); a refused one ends with
// status 2 before any window is asked for (a window attempt without a
// display would end with status 1 instead).
TEST(CliBinary, WindowSizeLimits) {
  // What follows the message in a refused line: "\n\n" ends it and leaves a blank line, and the
  // last "\n" is added because USAGE does not end with one.
  const std::string usage = "\n\n" + std::string(ui::cli::USAGE) + "\n";
  // Both loops expect status 2, so the status alone cannot tell an accepted size from a refused
  // one; the message does. For 16384x300 it speaks of --simulate, which shows that the size check
  // was passed.
  for (const char* size : {"16384x300", "320x16384", "16384x16384"}) {
    auto taken = run_binary(std::string("--window ") + size + " --simulate 0");
    EXPECT_EQ(taken.status, 2) << size << ": " << taken.out;
    EXPECT_EQ(taken.out, "error: --window has no effect with --simulate, which opens no window" + usage) << size;
  }
  // 1e38 still fits a float, so that pair is refused for its size and not because the number could
  // not be read.
  for (const char* size : {"16385x300", "320x16385", "1e38x1e38", "65537x300"}) {
    // env must stand before the binary to remove the display variables, so the full command is
    // built here and run_binary is told not to add the binary itself.
    auto refused = run_binary(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + game_binary() + " --demo --window " +
                              size + " --screenshot /nonexistent/x.png", false);
    EXPECT_EQ(refused.status, 2) << size;
    EXPECT_EQ(refused.out,
              "error: --window expects <W>x<H> (for example 1600x960), got '" + std::string(size) + "'" + usage)
        << size;
  }
}

// A day count no run could finish is refused at once, before any game is made.
TEST(CliBinary, AnEndlessSimulationIsRefused) {
  auto r = run_binary("--simulate 18446744073709551615");
  EXPECT_EQ(r.status, 2);
  // Takes the first line without its newline. If nothing was printed, find gives npos and substr
  // returns the empty string, which then fails the comparison instead of going out of range.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "error: --simulate takes at most 365,250 days (a thousand years), got '18446744073709551615'");
}

// Command lines as a shell gives them, run in an empty folder without a
// display: the first line printed, the exit status, and what was left in the
// folder. A refused line writes nothing and opens no window.
struct LineCase {
  // Pasted into a shell command as it stands, unlike ErrorCase::args: spaces separate arguments
  // here, and '' is how a row passes an empty one.
  const char* args;
  int status;
  const char* first_line;
  // Rows that leave this out demand an empty folder, and the rows below all do. A mode that is
  // meant to write a file would name it here.
  const char* left = "";  // the folder's entries afterwards, sorted, ' '-separated
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.args; }

class CliLines : public ::testing::TestWithParam<LineCase> {};

// Lists names directly in the folder, without going into subfolders. Sorting is needed because
// directory_iterator gives no fixed order, and without it a comparison with two or more names
// could fail by chance.
std::string entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

// The binary runs inside a fresh folder, so relative paths such as "shot.png" would land there,
// and the config folder is pointed there as well. One listing at the end therefore shows both
// stray pictures and stray saves.
TEST_P(CliLines, StatusMessageAndNothingWritten) {
  const LineCase& c = GetParam();
  // Process id, seed and a hash of the row's text keep test processes running side by side out of
  // each other's folders. The hash is taken over std::string, so it depends on the characters and
  // not on the address of the literal.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                    ("cli_lines_" + std::to_string(::getpid()) + "_" +
                                     std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                     std::to_string(std::hash<std::string>{}(c.args)));
  // Clears what an earlier run with the same name may have left, since a leftover file would be
  // counted as written by this one.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto r = run_binary("cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME='" +
                                dir.string() + "/cfg' " + game_binary() + " " + c.args,
                            false);
  EXPECT_EQ(r.status, c.status) << r.out;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.first_line);
  // Status 2 marks a refused command line, and then the complete output is known: the message and
  // the usage, with nothing printed by a mode before or after. Other statuses are checked by their
  // first line alone.
  if (c.status == 2) {
    EXPECT_EQ(r.out, std::string(c.first_line) + "\n\n" + std::string(ui::cli::USAGE) + "\n");
  }
  EXPECT_EQ(entries(dir), c.left);
  // Reached even when a check above failed, because those are EXPECTs and do not leave the
  // function.
  std::filesystem::remove_all(dir);
}

// The expected status separates the kinds of outcome: 2 for a line the parser refuses, 1 for an
// accepted line whose file cannot be written, 0 for a finished run. "--aircraft-3d ." is of the
// second kind, as "." is the test's own folder and the parser asks only for a path that is not
// empty. "+0" is a valid day count, and a run of zero days still prints its result.
INSTANTIATE_TEST_SUITE_P(
    Table, CliLines,
    ::testing::Values(
        LineCase{"--simulate 365251", 2,
                 "error: --simulate takes at most 365,250 days (a thousand years), got '365251'"},
        LineCase{"--simulate abc", 2, "error: --simulate expects a number of days, got 'abc'"},
        LineCase{"--simulate 5 --simulate 7", 2, "error: --simulate given more than once"},
        LineCase{"--aircraft-3d x.png --set bogus", 2, "error: unknown set 'bogus' (use regional, narrow, wide or all)"},
        LineCase{"--set bogus --aircraft-3d x.png", 2, "error: unknown set 'bogus' (use regional, narrow, wide or all)"},
        LineCase{"--aircraft-3d x.png --aircraft-3d y.png", 2, "error: --aircraft-3d given more than once"},
        LineCase{"--aircraft-3d ''", 2, "error: --aircraft-3d needs a file name"},
        LineCase{"--make-web-icons icons --make-web-icons more", 2, "error: --make-web-icons given more than once"},
        LineCase{"--make-web-icons ''", 2, "error: --make-web-icons needs a folder"},
        LineCase{"--demo --demo --screenshot shot.png", 2, "error: --demo given more than once"},
        LineCase{"--demo --screenshot ''", 2, "error: --screenshot needs a file name"},
        LineCase{"--screenshot a.png --screenshot b.png", 2, "error: --screenshot given more than once"},
        LineCase{"--screen hq --tab log --tab planner", 2, "error: --tab given more than once"},
        LineCase{"--screen hq --screen map --screenshot shot.png", 2, "error: --screen given more than once"},
        LineCase{"--window 1099x699 --window 1657x565 --screenshot shot.png", 2, "error: --window given more than once"},
        LineCase{"--strategy grow --strategy demo --simulate 0", 2, "error: --strategy given more than once"},
        LineCase{"--simulate 5 --set", 2, "error: --set needs a value"},
        // An option without effect is refused before any mode runs.
        LineCase{"--simulate 0 --set NARROW", 2, "error: --set has no effect without --aircraft-3d"},
        LineCase{"--set narrow", 2, "error: --set has no effect without --aircraft-3d"},
        LineCase{"--strategy grow", 2, "error: --strategy has no effect without --simulate"},
        LineCase{"--simulate 5 --tab log", 2, "error: --tab has no effect with --simulate, which opens no window"},
        LineCase{"--screen hq --simulate 5", 2,
                 "error: --screen has no effect with --simulate, which opens no window"},
        LineCase{"--screenshot s.png --simulate 1", 2,
                 "error: --screenshot has no effect with --simulate, which opens no window"},
        LineCase{"--window 1099x900 --simulate 1", 2,
                 "error: --window has no effect with --simulate, which opens no window"},
        LineCase{"--demo --simulate 1", 2, "error: --demo has no effect with --simulate, which opens no window"},
        LineCase{"--make-web-icons icons --screenshot s.png", 2,
                 "error: --screenshot has no effect with --make-web-icons, which opens no window"},
        LineCase{"--demo --make-web-icons icons", 2,
                 "error: --demo has no effect with --make-web-icons, which opens no window"},
        LineCase{"--aircraft-3d sheet.png --window 800x600", 2,
                 "error: --window has no effect with --aircraft-3d, which opens no window"},
        LineCase{"--screenshot s.png --aircraft-3d sheet.png", 2,
                 "error: --screenshot has no effect with --aircraft-3d, which opens no window"},
        // A sheet that cannot be written fails before it is drawn; nothing is left.
        LineCase{"--aircraft-3d missing/sheet.png", 1,
                 "error: could not write missing/sheet.png: No such file or directory"},
        LineCase{"--aircraft-3d . --set wide", 1, "error: could not write .: Is a directory"},
        // Accepted lines still run their mode.
        LineCase{"--simulate +0 --strategy grow", 0, "Vantor Demo (VND) after 0 simulated days (Grow strategy)"}));

// The shell's printf turns the octal escape \377 into the single byte 0xFF, so the binary receives
// it as a real argument. The backslash is doubled so that C++ passes it on instead of making the
// byte itself.
TEST(CliBinary, BytesThatAreNotUtf8AreReplacedInMessages) {
  auto r = run_binary("--strategy \"$(printf 'gr\\377ow')\"");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "error: unknown strategy 'gr\uFFFDow' (use demo, grow or starter)");
}

// Twenty newlines stand between twenty-one lines. The last line must not end with one, because the
// other tests expect a single newline to be added after the usage when it is printed.
TEST(CliBinary, UsageHasTwentyOneLines) {
  std::string u(ui::cli::USAGE);
  EXPECT_EQ(std::count(u.begin(), u.end(), '\n'), 20);
  EXPECT_NE(u.back(), '\n');
}

// ---- the review sheet's file ----------------------------------------------------------

// An empty folder of the test's own.
std::filesystem::path sheet_folder(std::string_view name) {
  // The name is part of the path, so two tests in this program must not use the same one: the
  // second would delete the first one's files. Removing the folder afterwards is left to the
  // caller.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                    ("cli_sheet_" + std::to_string(::getpid()) + "_" + std::string(name));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Reads the file unchanged, with no newline conversion or skipped blanks. A file that cannot be
// opened gives an empty string, which fails against the non-empty contents expected below.
std::string file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two pixels side by side, four bytes each in the order red, green, blue, alpha: one opaque red,
// one opaque green. The byte count has to match the size, 2 * 1 * 4 = 8.
const ui::air3d::SheetImage TINY_SHEET{2, 1, {255, 0, 0, 255, 0, 255, 0, 255}};

// Drawing a sheet takes seconds: a path that cannot take the file fails
// before it starts, and the check leaves nothing behind.
TEST(CliSheet, APathThatCannotTakeTheFileFailsBeforeTheSheetIsDrawn) {
  const std::filesystem::path dir = sheet_folder("refused");
  int drawn = 0;
  // Counts its calls, so the test can prove that neither path got as far as drawing.
  const ui::cli::SheetRenderer render = [&](std::string_view) {
    ++drawn;
    return TINY_SHEET;
  };
  // One path lies in a folder that does not exist, the other is a folder itself. The expected
  // texts are the system's own for these two errors, returned by write_sheet without the "could
  // not write" words the binary puts in front.
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {dir / "missing" / "sheet.png", "No such file or directory"},
      {dir, "Is a directory"},
  };
  for (const auto& [path, error] : cases) EXPECT_EQ(ui::cli::write_sheet(path.string(), "all", render), error) << path;
  EXPECT_EQ(drawn, 0);
  // Also shows that the "missing" folder was not created on the way.
  EXPECT_EQ(entries(dir), "");
  std::filesystem::remove_all(dir);
}

// A file already there is left as it was while the sheet is drawn, then
// replaced; a new one appears only with the picture.
TEST(CliSheet, TheFileIsWrittenOnceTheSheetIsDrawn) {
  const std::filesystem::path dir = sheet_folder("written");
  const std::filesystem::path old_file = dir / "old.png";
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // old contents are on disk before write_sheet runs.
  std::ofstream(old_file, std::ios::binary) << "an older picture";
  const std::filesystem::path new_file = dir / "new.png";
  std::vector<std::string> sets;
  std::vector<std::string> folder;  // while drawing
  std::string old_while_drawn;
  // Runs in the middle of write_sheet, the one moment at which the folder and the old file can be
  // seen before the new picture is written.
  const ui::cli::SheetRenderer render = [&](std::string_view set) {
    sets.emplace_back(set);
    folder.push_back(entries(dir));
    // Kept from the first call alone: by the second call old.png already holds the new picture.
    if (old_while_drawn.empty()) old_while_drawn = file_bytes(old_file);
    return TINY_SHEET;
  };
  // An empty optional means success; a failure would hold the error text instead.
  EXPECT_EQ(ui::cli::write_sheet(old_file.string(), "narrow", render), std::nullopt);
  EXPECT_EQ(ui::cli::write_sheet(new_file.string(), "all", render), std::nullopt);
  EXPECT_EQ(sets, (std::vector<std::string>{"narrow", "all"}));
  // One entry for each drawing. In the second, new.png is not there yet although its path has
  // already been checked, and no helper file from the first write is left beside old.png.
  EXPECT_EQ(folder, (std::vector<std::string>{"old.png", "old.png"}));
  EXPECT_EQ(old_while_drawn, "an older picture");
  // The expected bytes come from the project's own encoder, so this checks that the file holds the
  // complete encoded picture and nothing of the older contents, not that the encoding itself is
  // right.
  const std::vector<uint8_t> png = ui::png::encode_png(TINY_SHEET.width, TINY_SHEET.height, TINY_SHEET.rgba);
  const std::string expected(png.begin(), png.end());
  EXPECT_EQ(file_bytes(old_file), expected);
  EXPECT_EQ(file_bytes(new_file), expected);
  std::filesystem::remove_all(dir);
}

}  // namespace
