// The routes screen's shared figures, its list rules and its selection rules,
// as tables over small hand-made games.
#include "ui/screens/routes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../test_helpers.hpp"
#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/game_widgets/route_art.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/stats.hpp"
#include "ui/shell/ui_state.hpp"

namespace routes = ui::routes;
namespace theme = ui::theme;
using engine::state::Aircraft;
using engine::state::Cabin;
using engine::state::GameState;
using engine::state::Route;
using engine::state::ScheduleEntry;

namespace {

// Minutes in a game day. The tests set `minute` as day number times DAY, and a dated entry belongs
// to day `minute / DAY`.
constexpr uint64_t DAY = 1440;

using ui::test::row;

// Clears whatever a new game starts with, so that each count and total in a test comes from what
// the test itself puts in. The clock is left as the new game set it: a test that relies on the
// seven-day window sets `minute` itself.
GameState empty_game() {
  GameState::NewGameConfig c;
  c.name = "Routes Test Air";
  c.code = "RTA";
  c.home_airport = row("JNB");
  GameState g = GameState::new_game(c);
  g.routes.clear();
  g.schedules.clear();
  g.aircraft.clear();
  return g;
}

// The stored airports are rows of the airport table, looked up from the codes here. Figures,
// prices and daily entries stay at their defaults, so a test fills in just the ones it is about.
Route route(uint32_t id, const char* from, const char* to, double km = 1000.0) {
  Route r;
  r.id = id;
  r.origin = row(from);
  r.dest = row(to);
  r.distance_km = km;
  return r;
}

// A route whose only 7-day figure is one profit entry dated `day`.
Route earning(uint32_t id, uint32_t day, int64_t profit) {
  // The entry counts only when `day` lies in the seven days ending on the game's current day, so
  // the caller has to set the game's clock to match.
  Route r = route(id, "JNB", "CPT");
  r.daily_profit.push_back({day, profit});
  return r;
}

// Makes either a weekly entry (one weekday set) or a one-off (`once_at` set), not a mix, so that
// tests can show both kinds count alike when aircraft are counted.
ScheduleEntry entry(uint32_t aircraft, uint32_t route_id, bool once = false) {
  ScheduleEntry e;
  e.aircraft_id = aircraft;
  e.route_id = route_id;
  if (once) e.once_at = 5000;
  else e.days[0] = true;
  return e;
}

// The aircraft gets no id of its own: the fleet helpers tested with it are asked about type and
// cabin only.
Aircraft plane(const char* type, Cabin cabin = {}) {
  Aircraft a;
  a.type_id = type;
  a.cabin = cabin;
  return a;
}

}  // namespace

// ---- summaries ----

TEST(RoutesSummary, SevenDayWindowCountsTodayMinusSixNotSeven) {
  GameState g = empty_game();
  // 20 * 1440 + 600 is ten hours into day 20. The extra minutes show that the day is the
  // whole-number part; the window then runs from day 14.
  g.minute = 20 * DAY + 600;  // day 20
  Route r = route(1, "JNB", "CPT");
  // Each amount has its own order of magnitude, so a wrong total tells which entry slipped in or
  // out: 200 + 30 + 4 = 234, while 1234 would mean that day 13 was counted.
  r.daily_profit = {{13, 1000}, {14, 200}, {20, 30}, {21, 4}};
  r.daily_flights = {{13, 100}, {14, 20}, {20, 3}};
  g.routes.push_back(r);
  const routes::Summary s = routes::summarize(g, g.routes[0]);
  EXPECT_EQ(s.profit_7d, 234);  // day 13 is today - 7: outside; a future entry still counts
  EXPECT_EQ(s.flights_7d, 23u);
}

TEST(RoutesSummary, LoadFactorAircraftAndUnknownRoute) {
  GameState g = empty_game();
  Route r = route(4, "JNB", "CPT");
  // The load factor takes the three cabin classes together: (60 + 10 + 5) / 100 seats flown =
  // 0.75.
  r.stats.pax = {60, 10, 5};
  r.stats.seats_flown = 100;
  g.routes.push_back(r);
  g.routes.push_back(route(5, "JNB", "DUR"));
  // Route 4 is flown by aircraft 7 (weekly and once) and 9 (once), route 5 by aircraft 8 alone.
  // Counting entries instead of distinct aircraft would give 3 for route 4.
  g.schedules = {entry(7, 4), entry(8, 5), entry(7, 4, true), entry(9, 4, true)};

  const routes::Summary flown = routes::summarize(g, g.routes[0]);
  ASSERT_TRUE(flown.load_factor.has_value());
  EXPECT_DOUBLE_EQ(*flown.load_factor, 0.75);
  EXPECT_EQ(flown.aircraft_count, 2u);  // aircraft 7 twice, 9 once; weekly and one-off alike

  const routes::Summary unflown = routes::summarize(g, g.routes[1]);
  // With no seats flown there is nothing to divide by, so the load factor is absent and not 0,
  // which would mean flights without passengers.
  EXPECT_FALSE(unflown.load_factor.has_value());
  EXPECT_EQ(unflown.aircraft_count, 1u);

  // A route that is not in the game (closed meanwhile) gives zeros.
  Route gone = route(99, "JNB", "CPT");
  // The route passed in carries figures of its own, so zeros can only come from finding that its
  // id is not in the game. Seats flown without passengers would otherwise give a load factor of 0
  // where the empty summary has none.
  gone.daily_profit = {{0, 500}};
  gone.stats.seats_flown = 10;
  EXPECT_EQ(routes::summarize(g, gone), routes::Summary{});
}

TEST(RoutesSummary, AssignedAircraftInOrderOfFirstAppearance) {
  // For route 1 the walk meets 3, 5, 3 again (skipped) and 2. The result is 3, 5, 2: neither
  // sorted by id nor affected by aircraft 2 appearing earlier for route 9.
  const std::vector<ScheduleEntry> entries = {entry(3, 1), entry(2, 9), entry(5, 1), entry(3, 1), entry(2, 1, true)};
  EXPECT_EQ(routes::assigned_aircraft(entries, 1), (std::vector<uint32_t>{3, 5, 2}));
  EXPECT_EQ(routes::assigned_aircraft(entries, 9), (std::vector<uint32_t>{2}));
  EXPECT_TRUE(routes::assigned_aircraft(entries, 4).empty());
}

// ---- best route and the list's order ----

TEST(RoutesBest, GreaterOrEqualReplacesSoTheLastOfEqualsWins) {
  struct Case {
    const char* name;
    std::vector<int64_t> profits;  // of routes 1, 2, 3 … in stored order
    // The id of the expected route, which is its position in `profits` plus one; empty when no
    // route can be picked.
    std::optional<uint32_t> best;
  };
  // Traced for 30, 10, 30: route 1 leads, 10 does not replace it, and the second 30 does because
  // equal is enough, giving 3. The cases with losses alone show that the search must not start
  // from a profit of 0, or no route would be picked.
  const std::vector<Case> cases = {
      {"no routes", {}, std::nullopt},
      {"one", {-5}, 1},
      {"largest", {10, 30, 20}, 2},
      {"tie goes to the later", {30, 10, 30}, 3},
      {"all zero: the last", {0, 0, 0}, 3},
      {"all losses", {-30, -10, -20}, 2},
  };
  for (const Case& c : cases) {
    GameState g = empty_game();
    // Day 10 is also the day of the entries below, so each profit falls inside the window and
    // counts in full.
    g.minute = 10 * DAY;
    for (std::size_t i = 0; i < c.profits.size(); ++i) g.routes.push_back(earning(uint32_t(i + 1), 10, c.profits[i]));
    const Route* best = routes::best_route(g);
    if (c.best) {
      // Ends the test on null, before the next line reads through the pointer.
      ASSERT_NE(best, nullptr) << c.name;
      EXPECT_EQ(best->id, *c.best) << c.name;
    } else {
      EXPECT_EQ(best, nullptr) << c.name;
    }
  }
}

TEST(RoutesList, SortIsByProfitHighestFirstAndStable) {
  GameState g = empty_game();
  g.minute = 10 * DAY;
  const std::vector<int64_t> profits = {5, 20, -3, 20, 5, 0};
  // The entries are dated yesterday, still in the window. Routes 2 and 4 share 20 and routes 1 and
  // 5 share 5; a stable sort keeps each pair in stored order, which gives 2, 4, 1, 5, 6, 3.
  for (std::size_t i = 0; i < profits.size(); ++i) g.routes.push_back(earning(uint32_t(i + 1), 9, profits[i]));
  std::vector<uint32_t> order;
  for (const auto& [r, s] : routes::sorted_routes(g)) order.push_back(r->id);
  EXPECT_EQ(order, (std::vector<uint32_t>{2, 4, 1, 5, 6, 3}));
  // The best pick among the equal leaders is the later one, which the list shows second.
  EXPECT_EQ(routes::best_route(g)->id, 4u);
}

// The list is kept between frames under a key of what it is taken from:
// every change the engine makes to a route's figures, a schedule or the day
// gives another key; a change the list does not show keeps it.
TEST(RoutesList, TheKeptListsKeyFollowsEverythingItIsTakenFrom) {
  GameState base = empty_game();
  // Well inside day 10, so that one minute more stays on the same day and DAY minutes more reach
  // day 11. The last and the \"next day\" cases depend on this.
  base.minute = 10 * DAY + 600;
  base.routes.push_back(earning(1, 9, 500));
  base.routes.push_back(earning(2, 10, 800));
  base.routes[1].daily_flights.push_back({10, 3});
  base.schedules.push_back(entry(7, 1));
  const uint64_t before = routes::route_list_key(base);
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything: each one works only
    // on the game it is handed.
    void (*change)(GameState&);
    // True for a change the list does not show, where a different key would only cause the list to
    // be built again.
    bool same;
  };
  // The key follows the sources, not just the resulting figures. Moving a schedule from aircraft 7
  // to 9 leaves the count at one, and on day 11 the entries of days 9 and 10 still lie in the
  // window, yet both changes must give another key.
  const Case cases[] = {
      {"today's profit grows", [](GameState& g) { g.routes[1].daily_profit.back().second += 40; }, false},
      {"a new day's profit", [](GameState& g) { g.routes[0].daily_profit.push_back({10, 1}); }, false},
      {"a flight more today", [](GameState& g) { g.routes[1].daily_flights.back().second += 1; }, false},
      {"passengers carried", [](GameState& g) { g.routes[0].stats.pax[2] += 1; }, false},
      {"seats flown", [](GameState& g) { g.routes[0].stats.seats_flown += 50; }, false},
      {"a schedule added", [](GameState& g) { g.schedules.push_back(entry(8, 2)); }, false},
      {"a schedule moved to another aircraft", [](GameState& g) { g.schedules[0].aircraft_id = 9; }, false},
      {"a route closed", [](GameState& g) { g.routes.pop_back(); }, false},
      {"the next day", [](GameState& g) { g.minute += DAY; }, false},
      {"a price changed", [](GameState& g) { g.routes[0].prices.pax[0] += 100; }, true},
      {"a minute later", [](GameState& g) { g.minute += 1; }, true},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so the changes do not add up and the cases can be
    // reordered freely.
    GameState g = base;
    const uint64_t copy = routes::route_list_key(g);
    c.change(g);
    const uint64_t after = routes::route_list_key(g);
    if (c.same) EXPECT_EQ(after, copy) << c.name;
    else EXPECT_NE(after, copy) << c.name;
  }
  EXPECT_EQ(routes::route_list_key(base), before) << "the same game, the same key";
}

TEST(RoutesList, WidthRuleAndTheRightColumnFloor) {
  struct Case {
    float available;
    float list;
    float right;
  };
  // The list is 288 wide below 1000 and 330 from there on. The right column gets the rest less a
  // gap of 14, but at least 300: 1000 - 330 - 14 = 656, while 560 - 288 - 14 = 258 is raised to
  // 300.
  const std::vector<Case> cases = {
      {999.0f, 288.0f, 697.0f},  {999.99f, 288.0f, 697.99f}, {1000.0f, 330.0f, 656.0f},
      {1400.0f, 330.0f, 1056.0f}, {616.0f, 288.0f, 314.0f},   {560.0f, 288.0f, 300.0f},
      {100.0f, 288.0f, 300.0f},   // past the window: the right column keeps 300
  };
  for (const Case& c : cases) {
    const float list = routes::list_width(c.available);
    // The list's width is one of two fixed values and can be compared exactly; the right column's
    // comes from float subtraction, so it is compared with a tolerance.
    EXPECT_EQ(list, c.list) << c.available;
    EXPECT_FLOAT_EQ(routes::right_width(c.available, list), c.right) << c.available;
  }
}

// ---- fleet helpers ----

TEST(RoutesFleet, OwnedTypesMostExpensiveFirstEachOnce) {
  struct Case {
    const char* name;
    std::vector<const char*> fleet;
    std::vector<std::string_view> types;
  };
  // In the last two cases the two types of equal price swap places with the fleet's order, while
  // the A320 goes ahead of both as the dearer one. Sorting must therefore be stable and put a type
  // where it first appears in the fleet.
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"by price, each once", {"AT76", "A320", "AT76", "B738"}, {"B738", "A320", "AT76"}},
      // An unknown code reads as the fallback row, listed under its own code, once.
      {"unknown code", {"ZZZZ", "A320", "AT76"}, {"A320", "AT76"}},
      // 767-300ER and the ATR freighter list at the same price: fleet order stays.
      {"equal prices, 767 first", {"B763", "AT7F"}, {"B763", "AT7F"}},
      {"equal prices, ATR first", {"AT7F", "A320", "B763"}, {"A320", "AT7F", "B763"}},
  };
  for (const Case& c : cases) {
    std::vector<Aircraft> fleet;
    for (const char* t : c.fleet) fleet.push_back(plane(t));
    EXPECT_EQ(routes::owned_types(fleet), c.types) << c.name;
  }
}

TEST(RoutesFleet, CabinForTakesTheLargestAndTheLaterOnTies) {
  // Size means the seats of the three classes added up. The lower-case \"a320\" has 300 seats, so
  // it would beat the 162 if codes were matched without regard to case.
  const std::vector<Aircraft> fleet = {
      plane("A320", {150, 12, 0}), plane("A320", {120, 20, 2}),  // 162 and 142
      plane("B738", {100, 0, 0}),  plane("B738", {90, 10, 0}),   // a tie: the later wins
      plane("a320", {300, 0, 0}),                                 // codes match exactly only
  };
  EXPECT_EQ(routes::cabin_for(fleet, "A320"), (Cabin{150, 12, 0}));
  EXPECT_EQ(routes::cabin_for(fleet, "B738"), (Cabin{90, 10, 0}));
  // A type that the fleet does not hold gives a cabin of zeros, as does an empty fleet, so a
  // caller gets a usable value without checking first.
  EXPECT_EQ(routes::cabin_for(fleet, "E190"), (Cabin{0, 0, 0}));
  EXPECT_EQ(routes::cabin_for({}, "A320"), (Cabin{0, 0, 0}));
  // Seat totals are added wide: no wrap decides the tie.
  const std::vector<Aircraft> huge = {plane("A320", {UINT32_MAX, UINT32_MAX, 0}), plane("A320", {1, 0, 0})};
  EXPECT_EQ(routes::cabin_for(huge, "A320"), (Cabin{UINT32_MAX, UINT32_MAX, 0}));
}

// ---- money texts ----

TEST(RoutesMoney, RoundedMoneyHalvesAwayAndSaturates) {
  struct Case {
    double amount;
    int64_t as;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Halves round away from zero on both sides. Amounts beyond the 64-bit range stop at its ends
  // and NaN becomes 0, because converting such doubles to an integer directly is undefined in C++.
  const std::vector<Case> cases = {
      {2.5, 3},          {-2.5, -3},     {2.49, 2},          {12'499.5, 12'500}, {nan, 0},
      {1e30, INT64_MAX}, {-1e30, INT64_MIN}, {std::numeric_limits<double>::infinity(), INT64_MAX},
  };
  // Compares with the whole-number formatter's text, so the test pins the rounding and not how
  // money is written.
  for (const Case& c : cases) EXPECT_EQ(engine::fmt_money_rounded(c.amount), engine::fmt_money(c.as)) << c.amount;
}

TEST(RoutesMoney, SignedMoneyShowsAPlusOnlyForGains) {
  EXPECT_EQ(routes::signed_money(0), engine::fmt_money(0));
  EXPECT_EQ(routes::signed_money(12'500), "+" + engine::fmt_money(12'500));
  // The one literal text here: it pins the currency mark and the shortening, which the comparisons
  // with `fmt_money` would let change unnoticed.
  EXPECT_EQ(routes::signed_money(12'500), "+R 12.5K");
  EXPECT_EQ(routes::signed_money(-4'000), engine::fmt_money(-4'000));
  EXPECT_EQ(routes::signed_money(-4'000).front(), '-');
  // The smallest 64-bit value has no positive counterpart, so code that negated it to write the
  // sign itself would overflow.
  EXPECT_EQ(routes::signed_money(INT64_MIN), engine::fmt_money(INT64_MIN));
}

// ---- card texts, colours and geometry ----

TEST(RoutesCard, AccentAndLoadColourThresholdsAreStrict) {
  EXPECT_EQ(routes::profit_accent(1), theme::POSITIVE_GREEN);
  EXPECT_EQ(routes::profit_accent(0), theme::ACCENT_BLUE);
  EXPECT_EQ(routes::profit_accent(-1), theme::NEGATIVE_RED);
  struct Case {
    float f;
    ui::tk::Color32 c;
  };
  // A value exactly on a threshold keeps the lower colour: 0.5 is still red and 0.75 still gold,
  // and only something above them moves up.
  const std::vector<Case> cases = {{0.0f, theme::NEGATIVE_RED}, {0.5f, theme::NEGATIVE_RED}, {0.5001f, theme::GOLD},
                                   {0.75f, theme::GOLD},         {0.7501f, theme::POSITIVE_GREEN},
                                   {1.0f, theme::POSITIVE_GREEN}};
  for (const Case& c : cases) EXPECT_EQ(routes::load_colour(c.f), c.c) << c.f;
}

// Each screen writes a route's length its own way: the card and the route
// picture in plain rounded kilometres, the statistics leaderboard in whole
// kilometres flown, grouped.
TEST(RoutesCard, EachScreenWritesItsOwnDistance) {
  struct Case {
    double km;
    const char* card;
    const char* picture;
    const char* board;
  };
  // The card and the picture round to the nearest kilometre, the leaderboard drops the fraction:
  // 1271.8 is 1272 on the first two and 1,271 on the board. With 1271.4 the two rules agree.
  const std::vector<Case> cases = {{1271.8, "1272 km", "1272 KM", "1,271 km"},
                                   {1271.4, "1271 km", "1271 KM", "1,271 km"},
                                   {14012.6, "14013 km", "14013 KM", "14,012 km"},
                                   {38.9, "39 km", "39 KM", "38 km"}};
  for (const Case& c : cases) {
    const Route r = route(1, "JNB", "CPT", c.km);
    // Only the start of the text is compared, since flights and aircraft follow the distance; an
    // empty summary is therefore enough.
    EXPECT_EQ(routes::card_stats(r, {}).substr(0, std::string_view(c.card).size()), c.card) << c.km;
    EXPECT_EQ(ui::routes::art::hero_label(c.km, std::nullopt), c.picture) << c.km;
    EXPECT_EQ(ui::stats::route_board_row(r).sub.substr(0, std::string_view(c.board).size()), c.board) << c.km;
  }
}

TEST(RoutesCard, Texts) {
  Route r = route(1, "JNB", "CPT", 1271.6);
  routes::Summary s;
  s.flights_7d = 14;
  s.aircraft_count = 2;
  EXPECT_EQ(routes::card_title(r), "JNB – CPT");  // an en dash between blanks
  EXPECT_EQ(routes::card_stats(r, s), "1272 km · 14/7d · 2 ac");
  // No load factor (nothing flown yet) is written differently from a load factor of 0 (flown
  // empty).
  EXPECT_EQ(routes::load_text(std::nullopt), "--");
  EXPECT_EQ(routes::load_text(0.0), "0%");
  EXPECT_EQ(routes::load_text(0.756), "76%");
  EXPECT_EQ(routes::load_text(1.0), "100%");
  // A row past the airport table (a damaged save) still gives a text.
  r.dest = 100'000;
  EXPECT_EQ(routes::card_title(r), "JNB – ???");
}

TEST(RoutesCard, BowGrowsWithDistanceUpTo12000Km) {
  struct Case {
    double km;
    float bow;
  };
  // The bow runs in a straight line from 16 at 0 km to 28 at 12000 km, so 6000 km gives 16 + 12 /
  // 2 = 22. Longer routes keep 28; a negative or NaN distance is treated as 0, which keeps a NaN
  // out of the drawing coordinates.
  const std::vector<Case> cases = {{0.0, 16.0f},     {6000.0, 22.0f},  {12000.0, 28.0f},
                                   {24000.0, 28.0f}, {-50.0, 16.0f},   {std::nan(""), 16.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(routes::card_bow(c.km), c.bow) << c.km;
}

// ---- the first frame and the per-frame re-check ----

namespace {

// A game and the interface state that looks at it, kept apart so that a test can carry the state
// over to another game by copying `ui`.
struct Scene {
  GameState game = empty_game();
  ui::UiState ui;

  // Route ids are positions plus one, and each profit is dated on the game's current day, so the
  // best route can be read straight off the argument: {5, 9} makes it route 2.
  explicit Scene(std::vector<int64_t> profits) {
    game.minute = 10 * DAY;
    for (std::size_t i = 0; i < profits.size(); ++i) game.routes.push_back(earning(uint32_t(i + 1), 10, profits[i]));
  }
  // One frame's state handling without drawing: the one-time start first, then the check that
  // repeats. Afterwards the selection names a route in the game, or the planner is open.
  void frame() {
    routes::start_once(game, ui);
    routes::recheck_selection(game, ui);
  }
  // Read-only, for the expectations; tests change the state through `ui.routes`.
  const ui::RoutesUi& r() const { return ui.routes; }
};

// The amounts do not matter: the tests only look at whether an unsaved price edit is still there.
engine::state::Prices some_prices() {
  engine::state::Prices p;
  p.pax = {100, 300, 900};
  return p;
}

}  // namespace

TEST(RoutesStart, LaunchTextIsTakenOnTheFirstFrameOnly) {
  struct Case {
    const char* name;
    std::optional<std::string> tab;
    std::vector<int64_t> profits;
    bool planner;
    std::optional<uint32_t> selected;
  };
  // Only the exact word \"planner\" opens the planner by request; case and a trailing blank count.
  // Without routes it opens whatever the word, as there is nothing to select.
  const std::vector<Case> cases = {
      {"no text", std::nullopt, {5, 9}, false, 2},
      {"planner", "planner", {5, 9}, true, 2},  // the best route waits behind the planner
      {"Planner is not planner", "Planner", {5, 9}, false, 2},
      {"planner with a blank", "planner ", {5, 9}, false, 2},
      {"another screen's word", "market", {5, 9}, false, 2},
      {"no routes", std::nullopt, {}, true, std::nullopt},
      {"Planner without routes", "Planner", {}, true, std::nullopt},
  };
  for (const Case& c : cases) {
    Scene s(c.profits);
    s.ui.tab_request = c.tab;
    s.frame();
    EXPECT_TRUE(s.r().routes_started) << c.name;
    // The text is used up even when it means nothing to this screen, as \"market\" does, so it
    // cannot take effect later.
    EXPECT_FALSE(s.ui.tab_request.has_value()) << c.name;
    EXPECT_EQ(s.r().route_planner_open, c.planner) << c.name;
    EXPECT_EQ(s.r().selected_route, c.selected) << c.name;
  }
}

TEST(RoutesStart, ATextArrivingLaterIsLeftForOtherScreens) {
  Scene s({5});
  s.frame();
  // The start has already run, so this word is neither acted on nor cleared. The settings screen
  // differs: it also takes a word that arrives on a later frame.
  s.ui.tab_request = "planner";
  s.frame();
  EXPECT_EQ(s.ui.tab_request, std::optional<std::string>("planner"));
  EXPECT_FALSE(s.r().route_planner_open);
}

TEST(RoutesStart, KeepsASelectionMadeBeforeTheFirstFrameAndItsPrices) {
  Scene s({5, 9});
  // Route 1 is deliberately not the best one (route 2 earns 9), so a start that picked the best
  // regardless would show up here.
  s.ui.routes.selected_route = 1;
  s.ui.routes.route_price_edit = {{1, some_prices()}};
  s.frame();
  EXPECT_EQ(s.r().selected_route, std::optional<uint32_t>(1));
  EXPECT_TRUE(s.r().route_price_edit.has_value());
}

TEST(RoutesRecheck, VanishedSelectionGivesWayToTheBestRouteOrThePlanner) {
  Scene s({5, 9, 7});
  s.frame();
  ASSERT_EQ(s.r().selected_route, std::optional<uint32_t>(2));
  // The edit carries the id of the route it belongs to, here the selected one.
  s.ui.routes.route_price_edit = {{2, some_prices()}};

  // An existing selection stays, with its prices.
  s.frame();
  EXPECT_EQ(s.r().selected_route, std::optional<uint32_t>(2));
  EXPECT_TRUE(s.r().route_price_edit.has_value());

  // Closed: the best remaining one, prices dropped, planner stays closed.
  s.game.routes.erase(s.game.routes.begin() + 1);
  s.frame();
  // Of the routes left, 3 earns 7 and 1 earns 5.
  EXPECT_EQ(s.r().selected_route, std::optional<uint32_t>(3));
  // These prices were entered for route 2; kept, they could be applied to the route now selected.
  EXPECT_FALSE(s.r().route_price_edit.has_value());
  EXPECT_FALSE(s.r().route_planner_open);

  // The last one closed: the planner, every frame.
  s.game.routes.clear();
  s.ui.routes.route_price_edit = {{3, some_prices()}};
  s.frame();
  EXPECT_FALSE(s.r().selected_route.has_value());
  EXPECT_FALSE(s.r().route_price_edit.has_value());
  EXPECT_TRUE(s.r().route_planner_open);
  // Closing the planner by hand does not last while there is no route to show: the next check
  // opens it again.
  s.ui.routes.route_planner_open = false;
  s.frame();
  EXPECT_TRUE(s.r().route_planner_open);
}

// Route ids restart with every game: nothing of the old game's route may act
// on the new game's route that happens to carry the same id.
TEST(RoutesForgetGame, DropsUnsavedPricesAndPendingCloseAndPicksTheNewBest) {
  Scene s({5, 9});
  s.frame();
  s.ui.routes.selected_route = 1;
  s.ui.routes.route_price_edit = {{1, some_prices()}};
  // A close still waiting for its answer. Left in place, confirming it in the next game would be
  // aimed at that game's route 1.
  s.ui.routes.route_to_close = 1;
  s.ui.routes.route_plan_origin = row("JNB");
  s.ui.routes.route_plan_search = "cape";

  // Has to happen before the new game's first frame. That game has a route 1 as well, so the
  // per-frame check alone would find the old selection valid and keep it along with its prices.
  s.ui.forget_game_ids();
  Scene next({1, 2, 30, 4});
  // The interface state outlives the game, so the next scene takes over the old one's state in
  // place of a fresh one.
  next.ui = s.ui;
  next.frame();
  const ui::RoutesUi& r = next.r();
  EXPECT_FALSE(r.route_price_edit.has_value());
  EXPECT_FALSE(r.route_to_close.has_value());
  EXPECT_EQ(r.selected_route, std::optional<uint32_t>(3));  // the new game's best, not its route 1
  EXPECT_FALSE(r.route_planner_open);
  EXPECT_TRUE(r.routes_started);
  // The planner's form names airports, not routes: it stays.
  EXPECT_EQ(r.route_plan_origin, std::optional<uint64_t>(row("JNB")));
  EXPECT_EQ(r.route_plan_search, "cape");
}

TEST(RoutesForgetGame, ANewGameWithoutRoutesOpensThePlanner) {
  Scene s({5});
  s.frame();
  s.ui.forget_game_ids();
  Scene next({});
  next.ui = s.ui;
  next.frame();
  EXPECT_TRUE(next.r().route_planner_open);
  EXPECT_FALSE(next.r().selected_route.has_value());
  // Once routes come, the planner's "Back to route" has nothing to go back to
  // until one is picked; the screen keeps the planner.
  next.game.routes.push_back(earning(1, 10, 5));
  next.frame();
  EXPECT_TRUE(next.r().route_planner_open);
}

TEST(RoutesViewRoute, SelectsClosesThePlannerAndAsksForTheScreen) {
  Scene s({5, 9});
  s.frame();
  s.ui.routes.route_planner_open = true;
  s.ui.routes.route_price_edit = {{2, some_prices()}};
  // Gets no game, so it cannot tell whether the route exists; a route closed in the meantime is
  // caught by the check on the next frame.
  routes::view_route(s.ui, 1);
  EXPECT_EQ(s.r().selected_route, std::optional<uint32_t>(1));
  EXPECT_FALSE(s.r().route_price_edit.has_value());
  EXPECT_FALSE(s.r().route_planner_open);
  // This is only a request: the call does not switch screens itself.
  EXPECT_EQ(s.ui.nav_request, std::optional<ui::Screen>(ui::Screen::Routes));
  s.frame();
  EXPECT_EQ(s.r().selected_route, std::optional<uint32_t>(1));
  EXPECT_FALSE(s.r().route_planner_open);
}

TEST(RoutesViewRoute, BeforeTheFirstVisitAPendingPlannerTextCannotHideTheRoute) {
  Scene s({5, 9});
  s.ui.tab_request = "planner";
  routes::view_route(s.ui, 1);
  // This is the first frame, where the start would normally act on the waiting \"planner\". The
  // route chosen before it has to win, and the word is gone afterwards.
  s.frame();
  EXPECT_EQ(s.r().selected_route, std::optional<uint32_t>(1));
  EXPECT_FALSE(s.r().route_planner_open);
  EXPECT_FALSE(s.ui.tab_request.has_value());
}

// The list counts every route's aircraft in one pass over the schedules: its
// figures must stay those of the route's own summary through every kind of
// change to the game.
TEST(RoutesList, ListFiguresAreEachRoutesOwnSummaryThroughGameChanges) {
  struct Step {
    const char* name;
    void (*change)(GameState&);
  };
  // The steps build on each other, so their order matters. After \"a week passes\" it is day 18
  // and the window starts on day 12, which leaves the earlier profits outside. Clearing the first
  // schedule keeps aircraft 1 on route 1 through its one-off entry, and closing route 1 leaves its
  // entries behind without a route.
  const std::vector<Step> steps = {
      {"as built", [](GameState&) {}},
      {"an aircraft flies a second route", [](GameState& g) { g.schedules.push_back(entry(7, 2)); }},
      {"the same aircraft again on its route", [](GameState& g) { g.schedules.push_back(entry(7, 2, true)); }},
      {"a new route without aircraft", [](GameState& g) { g.routes.push_back(earning(9, 10, 40)); }},
      {"an entry for a route the game does not hold", [](GameState& g) { g.schedules.push_back(entry(8, 77)); }},
      {"a day passes", [](GameState& g) { g.minute += DAY; }},
      {"a week passes", [](GameState& g) { g.minute += 7 * DAY; }},
      {"a profit lands", [](GameState& g) { g.routes[0].daily_profit.push_back({uint32_t(g.minute / DAY), -500}); }},
      {"seats fly", [](GameState& g) {
         g.routes[1].stats.seats_flown += 100;
         g.routes[1].stats.pax[0] += 60;
       }},
      {"a schedule is cleared", [](GameState& g) { g.schedules.erase(g.schedules.begin()); }},
      {"a route is closed", [](GameState& g) { g.routes.erase(g.routes.begin()); }},
  };
  GameState g = empty_game();
  g.minute = 10 * DAY;
  // Profits rise with the id, so the sorted list runs 3, 2, 1, the reverse of the stored order.
  // Aircraft counts matched to rows by position instead of by id would land on the wrong route.
  for (uint32_t id = 1; id <= 3; ++id) g.routes.push_back(earning(id, 9, int64_t(id) * 10));
  // Route 1 gets three entries but two aircraft, routes 2 and 3 one each, so repeated aircraft are
  // covered from the first step on.
  for (const ScheduleEntry& e : {entry(1, 1), entry(2, 1), entry(1, 1, true), entry(3, 2), entry(4, 3)})
    g.schedules.push_back(e);
  for (const Step& step : steps) {
    step.change(g);
    const auto rows = routes::sorted_routes(g);
    // Entries for a route the game does not hold must not add a row, and a route without aircraft
    // must not lose its own.
    ASSERT_EQ(rows.size(), g.routes.size()) << step.name;
    for (const auto& [r, s] : rows) EXPECT_EQ(s, routes::summarize(g, *r)) << step.name << ", route " << r->id;
  }
}
