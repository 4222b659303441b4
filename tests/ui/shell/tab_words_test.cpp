// The help and the screens agree on "--tab": the help lists every screen key
// and, per screen, exactly the words that screen acts on; every screen takes
// its words in any letter case, with spaces around them, and no other word.
#include "../driver.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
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

std::vector<std::string> help_lines() {
  std::vector<std::string> out;
  const std::string& u = ui::cli::usage();
  std::size_t start = 0;
  while (start <= u.size()) {
    const std::size_t end = std::min(u.find('\n', start), u.size());
    out.push_back(u.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The text of an option: its first line after the option's name, and its
// continuation lines (those that start with spaces and no "-").
std::vector<std::string> option_lines(std::string_view option) {
  const std::vector<std::string> lines = help_lines();
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!engine::text::trim(lines[i]).starts_with(std::string(option) + " ")) continue;
    out.push_back(lines[i]);
    for (std::size_t j = i + 1; j < lines.size() && !engine::text::trim(lines[j]).starts_with("-"); ++j)
      out.push_back(lines[j]);
  }
  return out;
}

// Words of a text: runs of letters, digits and "-", "<" and ">".
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '<' || c == '>') {
      word += c;
    } else if (!word.empty()) {
      out.push_back(std::exchange(word, {}));
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

std::set<std::string> table_words(Screen s) {
  std::set<std::string> out;
  for (const ui::TabWord& w : ui::TAB_WORDS)
    if (w.screen == s) out.emplace(w.word);
  return out;
}

// Per screen key, the words the help lists for it under "--tab": a line
// "key: …" and the lines under it, up to a parenthesis (what follows one
// explains, it lists nothing), without the joining "or" and "<code>".
std::map<std::string, std::set<std::string>> listed_tab_words() {
  std::map<std::string, std::set<std::string>> out;
  std::string key;
  bool in_note = false;  // past a "(" of this screen's lines
  for (const std::string& line : option_lines("--tab")) {
    const std::string_view body = engine::text::trim(line);
    if (body.starts_with("--tab")) continue;
    std::string_view list = body;
    if (const std::size_t colon = body.find(": "); colon != std::string_view::npos &&
                                                   ui::screen_from_key(body.substr(0, colon))) {
      key = std::string(body.substr(0, colon));
      list = body.substr(colon + 2);
      out[key];
      in_note = false;
    }
    if (in_note) continue;
    if (const std::size_t paren = list.find('('); paren != std::string_view::npos) {
      list = list.substr(0, paren);
      in_note = true;
    }
    for (std::string w : words_of(list)) {
      if (w.ends_with("<code>")) w.resize(w.size() - 6);  // "airport:<code>" lists "airport"
      if (w.ends_with(":")) w.pop_back();
      if (!w.empty() && w != "or") out[key].insert(w);
    }
  }
  return out;
}

TEST(TabWords, TheHelpListsEveryScreenKeyAndNoOther) {
  std::vector<std::string> listed;
  for (const std::string& line : option_lines("--screen")) {
    const std::string_view body = engine::text::trim(line);
    const std::string_view list = body.starts_with("--screen") ? body.substr(body.find(':') + 1) : body;
    for (const std::string& w : words_of(list)) listed.push_back(w);
  }
  std::vector<std::string> keys;
  for (const ui::ScreenInfo& info : ui::SCREENS) keys.emplace_back(info.key);
  EXPECT_EQ(listed, keys) << fmt::format("{}", fmt::join(listed, " "));
}

TEST(TabWords, TheHelpListsEachScreensWordsAndNoOthers) {
  const std::map<std::string, std::set<std::string>> listed = listed_tab_words();
  for (const ui::ScreenInfo& info : ui::SCREENS) {
    const std::set<std::string> words = table_words(info.screen);
    const auto it = listed.find(std::string(info.key));
    if (words.empty()) {
      EXPECT_EQ(it, listed.end()) << info.key << " takes no word but the help lists some";
      continue;
    }
    ASSERT_NE(it, listed.end()) << info.key << " is missing from the help's tab list";
    EXPECT_EQ(it->second, words) << info.key;
  }
  EXPECT_FALSE(listed.contains("")) << "words listed under no screen";
}

// Every word any screen takes, and words no screen takes.
std::vector<std::string> every_word() {
  std::set<std::string> all;
  for (const ui::TabWord& w : ui::TAB_WORDS) all.emplace(w.word);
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

// A screen's words change what it opens on, in any case and with spaces
// around; each other word leaves it as it opens without one.
TEST(TabWords, EachScreenTakesItsWordsAndNoOthers) {
  for (const Screen s : {Screen::Fleet, Screen::Routes, Screen::Ops, Screen::Finance, Screen::Settings}) {
    const std::string plain = launched(s, std::nullopt);
    const std::set<std::string> own = table_words(s);
    for (const std::string& word : every_word()) {
      const std::string with = launched(s, word);
      const std::string name = fmt::format("--screen {} --tab {}", ui::screen_key(s), word);
      if (!own.contains(word)) {
        EXPECT_EQ(with, plain) << name << " is not listed but changes the screen";
        continue;
      }
      EXPECT_NE(with, plain) << name << " is listed but changes nothing";
      EXPECT_EQ(launched(s, fmt::format(" {} ", engine::text::ascii_upper(word))), with) << name << " in capitals";
    }
  }
}

// The map reads its words from the same table; a bare airport code selects it.
TEST(TabWords, TheMapTakesItsWordsAndAirportCodes) {
  const std::vector<uint64_t> bases = {data::airports::airport_index("JNB").value()};
  const uint64_t home = bases.front();
  const std::set<std::string> own = table_words(Screen::Map);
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
