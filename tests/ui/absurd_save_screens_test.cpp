// Hand-made saves whose numbers sit at the ends of their range load and play
// (tests/engine/absurd_saves.hpp); here every screen draws them too. The map,
// every dock screen and its tabs, and the route, aircraft and airport panels
// are drawn at both window sizes, so a plain sum of stored money or counts
// anywhere in the interface stops the sanitized run (`make sanitize` runs
// this program).
#include "driver.hpp"
#include "../engine/absurd_saves.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/demo.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_slots.hpp"
#include "ui/screens/finance.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/screens/ops.hpp"
#include "ui/screens/settings.hpp"
#include "ui/shell/panel_kind.hpp"

namespace {

using engine::state::GameState;
using ui::PanelKind;
using ui::Screen;
using ui::UiState;
using ui::test::Driver;
using ui::test::Options;

constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();

// Frames each view is drawn for: the first frame already runs every sum; the
// next ones let the side panel open to its width.
constexpr int FRAMES = 3;

const std::vector<Options> SIZES = {{}, {.width = 1099, .height = 900}};

// One hostile save: the demo's save text after an edit, as a hand-made file would hold it.
struct SaveCase {
  std::string name;
  std::function<void(nlohmann::ordered_json&)> edit_text;  // on the save's JSON
  std::function<void(GameState&)> edit_game;                // or on the game before it is saved
  uint64_t play_days = 0;                                   // played after loading, before drawing
};

// The demo's first route with two recent days at one end of the range.
void two_days_at(nlohmann::ordered_json& doc, int64_t v) {
  doc["routes"][0]["daily_profit"] = nlohmann::ordered_json::array({{1, v}, {2, v}});
}

std::vector<SaveCase> save_cases() {
  std::vector<SaveCase> out = {
      {"daily profits at the top", [](nlohmann::ordered_json& d) { two_days_at(d, I64_MAX); }, {}},
      {"daily profits at the bottom", [](nlohmann::ordered_json& d) { two_days_at(d, I64_MIN); }, {}},
  };
  // The engine's own table of values at the ends (its reals too: they reach
  // money through fares, estimates and valuations).
  for (absurd_saves::Case& c : absurd_saves::cases()) out.push_back({c.name, {}, std::move(c.apply)});
  // Staff this experienced earn absurd daily profits within a few days of play.
  for (const double experience : {absurd_saves::HUGE_REAL, -absurd_saves::HUGE_REAL})
    out.push_back({fmt::format("staff experience {:g} played three days", experience),
                   {},
                   [=](GameState& g) {
                     for (auto& group : g.staff.groups) group.experience = experience;
                   },
                   3});
  return out;
}

// The save text of the case, loaded the way the player's load reads a file.
GameState load_case(const SaveCase& c) {
  GameState g = engine::setup::demo_game();
  if (c.edit_game) c.edit_game(g);
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(engine::save::encode_game(g));
  if (c.edit_text) c.edit_text(doc);
  auto loaded = engine::save::load_text(doc.dump(), "hostile");
  if (!loaded) ADD_FAILURE() << c.name << ": the save does not load: " << loaded.error();
  return loaded ? std::move(*loaded) : engine::setup::demo_game();
}

// What the side panel shows and the choices inside it.
struct View {
  std::string name;
  std::optional<PanelKind> panel;                // none: the map alone
  std::optional<std::string> launch_word = {};   // the map's launch words
  std::function<void(UiState&)> choose = {};
};

PanelKind screen(Screen s) { return PanelKind::screen(s); }

std::vector<View> views(const GameState& g) {
  std::vector<View> out = {
      {"map", std::nullopt},
      {"map planner", std::nullopt, "planner"},
      {"map world", std::nullopt, "world"},
  };
  for (uint8_t tab = 0; tab < 3; ++tab)
    for (uint8_t range = 0; range < 3; ++range)
      out.push_back({fmt::format("hq tab {} range {}", tab, range), screen(Screen::Hq), {}, [=](UiState& s) {
                       s.hq.tab = tab;
                       s.hq.range = range;
                     }});
  for (auto section : {ui::fleet::Section::Stats, ui::fleet::Section::Cabin, ui::fleet::Section::Care,
                       ui::fleet::Section::History})
    out.push_back({fmt::format("fleet section {}", int(section)), screen(Screen::Fleet), {},
                   [=](UiState& s) { s.fleet.detail_section = section; }});
  out.push_back({"fleet market", screen(Screen::Fleet), {},
                 [](UiState& s) { s.fleet.fleet_screen_tab = ui::fleet::Tab::Market; }});
  for (const auto& r : g.routes)
    out.push_back({fmt::format("routes, route {}", r.id), screen(Screen::Routes), {}, [id = r.id](UiState& s) {
                     s.routes.routes_started = true;
                     s.routes.selected_route = id;
                   }});
  out.push_back({"routes planner", screen(Screen::Routes), {}, [](UiState& s) {
                   s.routes.routes_started = true;
                   s.routes.route_planner_open = true;
                 }});
  for (auto tab : {ui::ops::Tab::Departures, ui::ops::Tab::Planner, ui::ops::Tab::Timeline, ui::ops::Tab::Log})
    out.push_back({fmt::format("ops tab {}", int(tab)), screen(Screen::Ops), {}, [=](UiState& s) { s.ops.tab = tab; }});
  for (auto scope : {ui::airports::Scope::MyNetwork, ui::airports::Scope::All})
    out.push_back({fmt::format("airports scope {}", int(scope)), screen(Screen::Airports), {},
                   [=](UiState& s) { s.airports.airports_scope = scope; }});
  out.push_back({"market", screen(Screen::Market)});
  using engine::finance::PeriodKind;
  for (auto tab : {ui::finance::Tab::Overview, ui::finance::Tab::Reports, ui::finance::Tab::Ledger,
                   ui::finance::Tab::Loans})
    for (auto period : {PeriodKind::Daily, PeriodKind::Weekly, PeriodKind::Monthly})
      out.push_back({fmt::format("finance tab {} period {}", int(tab), int(period)), screen(Screen::Finance), {},
                     [=](UiState& s) {
                       s.finance.opened = true;
                       s.finance.tab = tab;
                       s.finance.period = period;
                     }});
  out.push_back({"research", screen(Screen::Research)});
  out.push_back({"staff", screen(Screen::Staff)});
  for (uint8_t tab = 0; tab < 2; ++tab)
    for (uint8_t range = 0; range < 3; ++range)
      out.push_back({fmt::format("stats board {} range {}", tab, range), screen(Screen::Stats), {},
                     [=](UiState& s) {
                       s.stats.board_tab = tab;
                       s.stats.range = range;
                     }});
  out.push_back({"achievements", screen(Screen::Achievements)});
  out.push_back({"daily tasks", screen(Screen::DailyTasks)});
  for (auto tab : {ui::settings::Tab::General, ui::settings::Tab::Gallery})
    out.push_back({fmt::format("settings tab {}", int(tab)), screen(Screen::Settings), {},
                   [=](UiState& s) { s.settings.tab = tab; }});
  for (const auto& r : g.routes) out.push_back({fmt::format("route panel {}", r.id), PanelKind::route(r.id)});
  for (const auto& a : g.aircraft)
    out.push_back({fmt::format("aircraft panel {}", a.id), PanelKind::aircraft(a.id)});
  out.push_back({"home airport panel", PanelKind::airport(g.airline.home_airport)});
  return out;
}

// Fresh interface state (launch words and first visits included), then the view's frames.
void draw(Driver& d, const View& v) {
  UiState& s = d.ui();
  s = UiState::with_tab_request(v.launch_word);
  s.reset_for_game(d.game());
  s.panel.current = v.panel;
  if (v.choose) v.choose(s);
  d.frames(FRAMES);
}

// One test a save, so the sanitized run's shards share them.
class AbsurdSaveScreens : public testing::TestWithParam<std::size_t> {};

TEST_P(AbsurdSaveScreens, EveryScreenDrawsIt) {
  const SaveCase c = save_cases().at(GetParam());
  SCOPED_TRACE(c.name);
  for (const Options& size : SIZES) {
    SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
    Driver d = Driver::with_game(load_case(c), size);
    if (c.play_days > 0) d.advance_minutes(c.play_days * engine::state::MINUTES_PER_DAY);
    for (const View& v : views(d.game())) {
      SCOPED_TRACE(v.name);
      draw(d, v);
      ASSERT_TRUE(d.has_game());
      EXPECT_EQ(d.ui().panel.current, v.panel);  // the view stayed up
      d.png(fmt::format("{}_{}", size.width, v.name));
    }
  }
}

// The test names say which save: "daily_profits_at_the_top" …
std::string case_name(const testing::TestParamInfo<std::size_t>& info) {
  std::string out = save_cases().at(info.param).name;
  for (char& ch : out)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return out;
}

INSTANTIATE_TEST_SUITE_P(Saves, AbsurdSaveScreens, testing::Range<std::size_t>(0, save_cases().size()), case_name);

}  // namespace
