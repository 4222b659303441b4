// "--tab" from the command line to the screen it opens: each screen acts on
// its own words only, and matches them by its own rule.
#include "../driver.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "data/airports.hpp"
#include "engine/text.hpp"
#include "ui/map/map.hpp"
#include "ui/shell/app.hpp"
#include "ui/shell/cli.hpp"
#include "ui/shell/screen.hpp"

namespace {

using ui::Screen;
using ui::test::Driver;
using ui::test::Kind;

// What each screen takes as "--tab": its own words, matched by its own rule.
struct Rule {
  Screen screen;
  std::vector<std::string> words;  // as written, lower case
  bool any_case;                   // ASCII letters in any case, or the text exactly as written
};

const std::vector<Rule>& rules() {
  static const std::vector<Rule> r = {
      {Screen::Fleet, {"market", "care", "maintenance", "cabin", "history"}, false},
      {Screen::Routes, {"planner"}, false},
      {Screen::Ops, {"timeline", "weekly", "planner", "schedule", "log"}, true},
      {Screen::Finance, {"loans", "loan", "ledger", "reports", "statement"}, true},
      {Screen::Settings, {"gallery"}, true},
  };
  return r;
}

const std::vector<std::string> MAP_WORDS = {"planner", "route", "world", "continent-open", "airport"};

// Every word any screen takes, and words no screen takes.
std::vector<std::string> every_word() {
  std::set<std::string> all(MAP_WORDS.begin(), MAP_WORDS.end());
  for (const Rule& r : rules()) all.insert(r.words.begin(), r.words.end());
  std::vector<std::string> out(all.begin(), all.end());
  for (const char* w : {"hud", "cabins", "departures", "general", "overview", "logs"}) out.emplace_back(w);
  return out;
}

// What a launch shows: the selected segments, and the routes planner.
std::string shown(Driver& d) {
  std::vector<std::string> out;
  for (const auto& w : d.probe().widgets)
    if (w.kind == Kind::Segment && w.selected) out.push_back(engine::text::ascii_lower(w.label));
  std::sort(out.begin(), out.end());
  if (d.ui().routes.route_planner_open) out.emplace_back("(planner open)");
  return fmt::format("{}", fmt::join(out, ", "));
}

std::string launched(Screen s, std::optional<std::string> word) {
  std::vector<std::string> args = {"--screen", std::string(ui::screen_key(s))};
  if (word) {
    args.emplace_back("--tab");
    args.push_back(*word);
  }
  const ui::cli::ParseResult parsed = ui::cli::parse(args);
  EXPECT_TRUE(std::holds_alternative<ui::cli::Cli>(parsed));
  Driver d = Driver::start_screen();
  d.app() = ui::make_app(std::get<ui::cli::Cli>(parsed));
  d.game().paused = true;
  d.settle();
  EXPECT_EQ(d.ui().tab_request, std::nullopt) << ui::screen_key(s) << " " << word.value_or("") << ": left waiting";
  return shown(d);
}

// A screen's words change what it opens on; each other word, and any word
// with a space before it, leaves it as it opens without one. Capitals change
// nothing on a screen that compares the text as written.
TEST(TabWords, EachScreenTakesItsOwnWordsByItsOwnRule) {
  for (const Rule& rule : rules()) {
    const Screen s = rule.screen;
    const std::string plain = launched(s, std::nullopt);
    const std::set<std::string> own(rule.words.begin(), rule.words.end());
    for (const std::string& word : every_word()) {
      const std::string with = launched(s, word);
      const std::string name = fmt::format("--screen {} --tab {}", ui::screen_key(s), word);
      if (!own.contains(word)) {
        EXPECT_EQ(with, plain) << name << " is not its word but changes the screen";
        continue;
      }
      EXPECT_NE(with, plain) << name << " is its word but changes nothing";
      EXPECT_EQ(launched(s, " " + word), plain) << name << " after a space";
      EXPECT_EQ(launched(s, engine::text::ascii_upper(word)), rule.any_case ? with : plain) << name << " in capitals";
    }
  }
}

// The map ignores spaces around its text and letter case; a bare airport code
// selects that airport.
TEST(TabWords, TheMapTakesItsWordsAndAirportCodes) {
  const std::vector<uint64_t> bases = {data::airports::airport_index("JNB").value()};
  const uint64_t home = bases.front();
  const std::set<std::string> own(MAP_WORDS.begin(), MAP_WORDS.end());
  auto changes = [&](std::string_view text) {
    ui::MapUi m;
    ui::map::apply_tab(m, text, bases, home);
    return m.planner_on || m.world_request || m.continent_open_request || m.selected.has_value();
  };
  for (const std::string& word : every_word()) {
    // "airport" opens nothing alone: it names the airport after its colon.
    const std::string text = word == "airport" ? "airport:CPT" : word;
    const bool code = data::airports::airport_index(engine::text::ascii_upper(word)).has_value();
    EXPECT_EQ(changes(text), own.contains(word) || code) << word;
    EXPECT_EQ(changes(" " + engine::text::ascii_upper(text) + " "), changes(text)) << word << " in capitals";
  }
  EXPECT_TRUE(changes("cpt"));
}

}  // namespace
