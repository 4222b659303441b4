// The Passenger Market screen's view functions: the destination list and
// the selection rules, the radar's weekday and hour figures, reputation
// terms, running events, the campaign badge and cards, and the acts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/campaigns.hpp"
#include "engine/demand.hpp"
#include "engine/design.hpp"
#include "engine/format.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/market.hpp"
#include "ui/shell/screen.hpp"
#include "ui/shell/ui_state.hpp"

namespace {

using engine::state::ActiveEvent;
using engine::state::Campaign;
using engine::state::CampaignKind;
using engine::state::GameState;
using ui::market::Dest;

// Game time is counted in whole minutes, so DAY - 1 is 23:59 on day 0 and 3 * DAY + 5 * 60 is
// 05:00 on day 3.
constexpr uint64_t DAY = engine::state::MINUTES_PER_DAY;
// NaN equals nothing, not even itself, so the tests pass it in as input and check the finite
// number or text that must come out.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Drops the passenger figures and keeps the order, so a case can state the order it wants as a
// plain list of rows.
std::vector<uint64_t> rows_of(const std::vector<Dest>& list) {
  std::vector<uint64_t> out;
  for (const Dest& d : list) out.push_back(d.row);
  return out;
}

// A game with a design and a home base but no aircraft, routes or campaigns added; each test puts
// in only what it is about. value() throws if the airport code is unknown, which fails the test at
// its setup.
GameState bare_game() {
  GameState g;
  g.design = engine::design::DesignConfig::embedded();
  g.airline.home_airport = data::airports::airport_index("JNB").value();
  return g;
}

// ---- the list and the selection ----

TEST(PassengerMarketList, LargestFirstWithTiesInRowOrder) {
  struct Case {
    const char* name;
    std::vector<Dest> all;
    std::vector<uint64_t> want;
  };
  // The sort must be stable or break ties by row: rows 3, 5 and 6 all have 5.0 and stay in that
  // order behind row 4 with 7.0. The negative zero case needs more than operator<, which takes
  // -0.0 and 0.0 as equal and would leave row 0 in front; the wanted order is {1, 0}.
  const Case cases[] = {
      {"plain", {{0, 1.0}, {1, 3.0}, {2, 2.0}}, {1, 2, 0}},
      {"ties keep ascending rows", {{3, 5.0}, {4, 7.0}, {5, 5.0}, {6, 5.0}}, {4, 3, 5, 6}},
      {"no demand anywhere", {{0, 0.0}, {1, 0.0}, {2, 0.0}}, {0, 1, 2}},
      {"negative zero below zero", {{0, -0.0}, {1, 0.0}}, {1, 0}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(rows_of(ui::market::top_destinations(c.all)), c.want) << c.name;
}

TEST(PassengerMarketList, KeepsTheFirstTwenty) {
  std::vector<Dest> all;
  // Demand repeats 0 to 6, so every value is shared by about seven rows. The cut falls inside a
  // group of ties: seven rows with 6 and seven with 5 make fourteen, then six of the seven rows
  // with 4 fill the list, and row 46 is left out.
  for (uint64_t r = 0; r < 50; ++r) all.push_back({r, double(r % 7)});
  const std::vector<Dest> top = ui::market::top_destinations(all);
  ASSERT_EQ(top.size(), ui::market::TOP_COUNT);
  // The seven rows with 6 passengers, then the sevens with 5 ... in row order.
  EXPECT_EQ(top.front().row, 6u);
  // Row 13 is the next row after 6 with 13 % 7 = 6, so ties keep their row order when the list is
  // cut as well.
  EXPECT_EQ(top[1].row, 13u);
  for (std::size_t i = 1; i < top.size(); ++i) EXPECT_GE(top[i - 1].pax, top[i].pax);
}

TEST(PassengerMarketList, EveryOtherAirportCountsAndTheOriginNever) {
  const GameState g = bare_game();
  const uint64_t origin = g.airline.home_airport;
  const std::vector<Dest> list = ui::market::destination_list(g, origin);
  // Reaching the full count shows that the list is not limited to airports with a route, as the
  // bare game has none.
  ASSERT_EQ(list.size(), ui::market::TOP_COUNT);
  for (const Dest& d : list) EXPECT_NE(d.row, origin);
  // The first is the most demanded pair of all 197.
  double best = 0.0;
  // Works out the largest demand again by trying every row except the origin, with the three
  // classes added up. Day 0 is used because the test never moves the game's clock.
  for (uint64_t r = 0; r < data::airports::AIRPORT_COUNT; ++r) {
    if (r == origin) continue;
    const auto m = g.market_demand(origin, r, 0);
    best = std::max(best, m[0] + m[1] + m[2]);
  }
  EXPECT_DOUBLE_EQ(list.front().pax, best);
}

TEST(PassengerMarketSelection, OriginAndDestinationRules) {
  // The bases are deliberately out of numeric order: the fallback is the first in the list, 7, and
  // not the lowest row, 3.
  const std::vector<uint64_t> bases = {7, 3};
  EXPECT_EQ(ui::market::resolve_origin(bases, 3), 3u);
  EXPECT_EQ(ui::market::resolve_origin(bases, 9), 7u) << "no longer a base: the first base";
  EXPECT_EQ(ui::market::resolve_origin(bases, std::nullopt), 7u);
  // Without bases there is nothing to fall back to, so even a picked row gives no origin.
  EXPECT_EQ(ui::market::resolve_origin({}, 3), std::nullopt);

  const std::vector<Dest> list = {{12, 9.0}, {40, 4.0}};
  // With nothing picked, the head of the list is taken, which is the pair with the largest demand
  // when the list comes from destination_list.
  EXPECT_EQ(ui::market::resolve_dest(std::nullopt, 7, list), 12u);
  EXPECT_EQ(ui::market::resolve_dest(150, 7, list), 150u) << "a picked row stays outside the list";
  EXPECT_EQ(ui::market::resolve_dest(7, 7, list), 12u) << "the origin is never its own destination";
  // An empty list leaves no destination, so callers have to handle the missing value.
  EXPECT_EQ(ui::market::resolve_dest(std::nullopt, 7, {}), std::nullopt);
  // AIRPORT_COUNT is one past the last valid row. A pick like this must be dropped before it is
  // used as an index, and the head of the list takes its place.
  EXPECT_EQ(ui::market::resolve_dest(uint64_t(data::airports::AIRPORT_COUNT), 7, list), 12u);
}

TEST(PassengerMarketLayout, NarrowScreensStackTheColumns) {
  struct Case {
    float width;
    bool one_column;
    float right;
  };
  // Two columns need at least 480 for the left one. At 824 the right column takes 330 and the gap
  // 14, leaving exactly 480; one unit less leaves 479 and the columns stack. From 1000 on the
  // right column widens to 400, which leaves 586 on the left.
  const Case cases[] = {
      {612.0f, true, 612.0f},   // the side panel
      {823.0f, true, 823.0f},   // the left column would be 479
      {824.0f, false, 330.0f},  // 480 left
      {999.0f, false, 330.0f},
      {1000.0f, false, 400.0f},
      {1065.0f, false, 400.0f},  // the compact window
  };
  for (const Case& c : cases) {
    const ui::market::Columns cols = ui::market::columns_for(c.width);
    EXPECT_EQ(cols.one_column, c.one_column) << c.width;
    EXPECT_FLOAT_EQ(cols.right, c.right) << c.width;
    // Side by side, the columns and the gap must use up the width exactly. When stacked there is
    // no gap, and the right column has the whole width, as checked above.
    if (!c.one_column) {
      EXPECT_FLOAT_EQ(cols.left + cols.right + ui::market::COLUMN_GAP, c.width) << c.width;
    }
  }
}

// ---- the board ----

TEST(PassengerMarketBoard, LongestRangeOfTheFleet) {
  GameState g = bare_game();
  EXPECT_EQ(ui::market::longest_range(g), 0u) << "no aircraft: nothing in range";
  engine::state::Aircraft a;
  a.type_id = "NOPE";  // unknown codes read as the ATR 72-600
  g.aircraft.push_back(a);
  EXPECT_EQ(ui::market::longest_range(g), data::aircraft::aircraft_type("AT76").range_km);
  // push_back stored a copy, so changing the type here leaves the first aircraft as it was. The
  // fleet then holds both, and the longer range must win.
  a.type_id = "B77W";
  g.aircraft.push_back(a);
  EXPECT_EQ(ui::market::longest_range(g), data::aircraft::aircraft_type("B77W").range_km);
}

// The limit is inclusive and compares the distance before it is rounded for display. A range of 0,
// which longest_range gives for an empty fleet, puts even a pair 1 km apart out of reach.
TEST(PassengerMarketBoard, RangeOnTheExactDistance) {
  EXPECT_TRUE(ui::market::in_range(1000.0, 1000));
  EXPECT_FALSE(ui::market::in_range(1000.4, 1000)) << "labelled 1000 km, still out of range";
  EXPECT_FALSE(ui::market::in_range(1.0, 0));
}

TEST(PassengerMarketBoard, RivalsUseTheRouteOnThePairEitherWay) {
  GameState g = bare_game();
  const uint64_t a = g.airline.home_airport;
  const uint64_t b = data::airports::airport_index("CPT").value();
  // Without a route on the pair there is no adjustment to read, so the delta is 0 and not an
  // error.
  EXPECT_EQ(ui::market::pair_competitor_delta(g, a, b), 0);
  const uint32_t id = g.create_route(b, a, false);  // opened from the other end
  g.route_by_id(id)->competitor_delta = 2;
  EXPECT_EQ(ui::market::pair_competitor_delta(g, a, b), 2);
  // The delta found on the route feeds the engine's own competitor count, so the screen and the
  // demand model agree on the number of rivals.
  EXPECT_EQ(ui::market::rivals(g, a, b), engine::demand::competitors(a, b, 2));
  // Swapping the ends must not change the count, although the route is stored in one direction
  // only.
  EXPECT_EQ(ui::market::rivals(g, b, a), ui::market::rivals(g, a, b));
}

TEST(PassengerMarketBoard, Texts) {
  // Only 1 takes the singular; 0 reads as a plural like the larger counts.
  const std::pair<uint32_t, const char*> rivals[] = {{0, "0 rivals"}, {1, "1 rival"}, {2, "2 rivals"}};
  for (auto [n, want] : rivals) EXPECT_EQ(ui::market::rivals_text(n), want);
  const std::pair<uint32_t, const char*> badges[] = {{0, "0 competitors"}, {1, "1 competitor"}, {7, "7 competitors"}};
  for (auto [n, want] : badges) EXPECT_EQ(ui::market::competitors_text(n), want);
  // The scale is a divisor for the bars, so it must never be zero. An empty list gives 1.0, and a
  // list without demand gives 1e-9, so that 0 / 1e-9 still draws an empty bar and not NaN.
  EXPECT_DOUBLE_EQ(ui::market::board_scale({}), 1.0);
  const std::vector<Dest> none = {{1, 0.0}, {2, 0.0}};
  EXPECT_DOUBLE_EQ(ui::market::board_scale(none), 1e-9);
  const std::vector<Dest> some = {{1, 250.0}, {2, 100.0}};
  EXPECT_DOUBLE_EQ(ui::market::board_scale(some), 250.0);
}

// ---- the radar ----

TEST(PassengerMarketRadar, TheNextSevenDaysMondayFirst) {
  // Slot 0 is Monday and each slot holds a day number. Day 0 is a Friday, so it lands in slot 4,
  // and the Monday after it is day 3. The seven days include today, which is why a start on
  // Sunday, day 16, puts 16 in the last slot and 17 to 22 before it.
  const std::array<uint64_t, 7> from_friday = {3, 4, 5, 6, 0, 1, 2};
  EXPECT_EQ(ui::market::weekday_days(0), from_friday);
  const std::array<uint64_t, 7> from_monday = {10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(ui::market::weekday_days(10), from_monday);
  const std::array<uint64_t, 7> from_sunday = {17, 18, 19, 20, 21, 22, 16};
  EXPECT_EQ(ui::market::weekday_days(16), from_sunday);
}

TEST(PassengerMarketRadar, WeekdayValuesAreThePairsDemandOnThoseDays) {
  const GameState g = bare_game();
  const uint64_t o = g.airline.home_airport;
  const uint64_t d = data::airports::airport_index("CPT").value();
  // Day 9 is a Sunday, so the slots hold days 10 to 15 and then 9. Values listed from today on
  // instead of from Monday would not match slot by slot.
  const std::array<double, 7> v = ui::market::weekday_values(g, o, d, 9);
  const std::array<uint64_t, 7> days = ui::market::weekday_days(9);
  for (std::size_t w = 0; w < 7; ++w) {
    const auto m = g.market_demand(o, d, uint32_t(days[w]));
    EXPECT_DOUBLE_EQ(v[w], m[0] + m[1] + m[2]) << w;
  }
}

TEST(PassengerMarketRadar, WeekdayBarsScaleToTheTallest) {
  // With no demand all week the maximum falls back to 1e-9, so the height is 0 / 1e-9 = 0 and not
  // the NaN that 0 / 0 gives.
  const std::vector<double> zeros(7, 0.0);
  EXPECT_DOUBLE_EQ(ui::market::weekday_max(zeros), 1e-9);
  EXPECT_FLOAT_EQ(ui::market::weekday_bar_height(0.0, ui::market::weekday_max(zeros), 76.0f), 0.0f);
  // NaN stands first on purpose: a running maximum that starts from the first element could keep
  // it, since comparisons with NaN are false.
  const std::vector<double> some = {NaN, 10.0, 40.0, 20.0};
  EXPECT_DOUBLE_EQ(ui::market::weekday_max(some), 40.0);
  EXPECT_FLOAT_EQ(ui::market::weekday_bar_height(40.0, 40.0, 76.0f), 76.0f);
  // A quarter of the maximum gives a quarter of the room: 10 / 40 * 76 = 19.
  EXPECT_FLOAT_EQ(ui::market::weekday_bar_height(10.0, 40.0, 76.0f), 19.0f);
  EXPECT_FLOAT_EQ(ui::market::weekday_bar_height(NaN, 40.0, 76.0f), 0.0f);
}

TEST(PassengerMarketRadar, HourCurveAndTheBrightHour) {
  // The hours sit on both sides of each step in the curve, where an off-by-one would show: 9 still
  // has the full weight and 10 has dropped to 0.85, while 15 is the last hour before the evening
  // peak starts at 16.
  const std::pair<uint32_t, double> weights[] = {{0, 0.45}, {4, 0.45}, {5, 0.70}, {6, 1.0},  {9, 1.0},  {10, 0.85},
                                                 {15, 0.85}, {16, 1.0}, {20, 1.0}, {21, 0.80}, {22, 0.60}, {23, 0.60}};
  for (auto [h, w] : weights) EXPECT_DOUBLE_EQ(ui::market::hour_weight(h), w) << h;
  // The hour is that of the current day and is cut, not rounded: 5:59 is still hour 5, and whole
  // days fall away, so 05:00 on day 3 gives 5 again.
  const std::pair<uint64_t, uint32_t> hours[] = {
      {0, 0}, {5 * 60 + 30, 5}, {5 * 60 + 59, 5}, {6 * 60, 6}, {DAY - 1, 23}, {3 * DAY + 5 * 60, 5}};
  for (auto [minute, h] : hours) EXPECT_EQ(ui::market::current_hour(minute), h) << minute;
}

// ---- reputation and events ----

TEST(PassengerMarketReputation, TermsScaleAndTexts) {
  using Terms = std::vector<std::pair<std::string_view, double>>;
  const Terms zeros = {{"a", 0.0}, {"b", 0.0}};
  EXPECT_DOUBLE_EQ(ui::market::factor_scale(zeros), 0.1) << "an all-zero breakdown leaves the bars empty";
  // The scale is the largest absolute value but at least 0.1, so small terms such as 0.05 fill
  // half a bar instead of looking like strong ones.
  const Terms small = {{"a", 0.05}, {"b", -0.02}};
  EXPECT_DOUBLE_EQ(ui::market::factor_scale(small), 0.1);
  // The sign is ignored for the scale, so -0.6 outweighs 0.2, and the NaN term is passed over.
  const Terms mixed = {{"a", 0.2}, {"b", -0.6}, {"c", NaN}};
  EXPECT_DOUBLE_EQ(ui::market::factor_scale(mixed), 0.6);

  // The sign is part of the text. Negative zero and NaN have to be caught before formatting, as
  // they would otherwise print as "-0.00" or "nan".
  const std::pair<double, const char*> texts[] = {
      {0.0, "+0.00"}, {-0.0, "+0.00"}, {0.25, "+0.25"}, {-1.1, "-1.10"}, {NaN, "+0.00"}};
  for (auto [v, want] : texts) EXPECT_EQ(ui::market::factor_text(v), want) << v;
}

TEST(PassengerMarketEvents, RunningFromStartUntilBeforeTheEnd) {
  const uint64_t now = 10 * DAY;
  auto event = [](uint32_t id, uint64_t start, uint64_t end) {
    ActiveEvent e;
    e.id = id;
    e.start = start;
    e.end = end;
    return e;
  };
  // An event runs while start <= now < end. The first three entries differ by a single minute
  // around those limits, and the fourth covers the last minute in which an event still counts.
  const std::vector<ActiveEvent> events = {
      event(1, now, now + DAY),      // starts this minute
      event(2, now - DAY, now),      // ended this minute
      event(3, now + 1, now + DAY),  // not yet
      event(4, 0, now + 1),          // its last minute
  };
  std::vector<uint32_t> ids;
  for (const ActiveEvent* e : ui::market::running_events(events, now)) ids.push_back(e->id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 4}));
}

TEST(PassengerMarketEvents, DaysLeftRoundUp) {
  // The 77 minutes keep now off midnight, so the test tells whole days counted from now apart from
  // calendar days.
  const uint64_t now = 5 * DAY + 77;
  // A part of a day counts as a full one: DAY + 1 minutes gives 2. An end at or before now gives
  // 0; the times are unsigned, so a plain subtraction for now - 5 would wrap to a huge number.
  const std::tuple<uint64_t, uint64_t, const char*> cases[] = {
      {now + 1, 1, "1 day left"},           {now + DAY, 1, "1 day left"},
      {now + DAY + 1, 2, "2 days left"},    {now + 2 * DAY, 2, "2 days left"},
      {now + 14 * DAY, 14, "14 days left"}, {now, 0, "0 days left"},
      {now - 5, 0, "0 days left"},
  };
  for (auto [end, days, text] : cases) {
    EXPECT_EQ(ui::market::days_left(end, now), days) << end - now;
    EXPECT_EQ(ui::market::days_left_text(ui::market::days_left(end, now)), text);
  }
}

// ---- campaigns ----

TEST(PassengerMarketCampaigns, BadgeSumsRunningKindsWithMarketingResearch) {
  struct Case {
    const char* name;
    std::vector<Campaign> campaigns;
    uint8_t marketing = 0;
    const char* want;
  };
  const uint64_t now = 20 * DAY;
  // The three campaigns cover the limits of a running campaign: one spans now, one starts exactly
  // now and counts, and one ends exactly now and does not.
  const Campaign regional{CampaignKind::Regional, now - DAY, now + DAY};
  const Campaign global{CampaignKind::Global, now, now + 14 * DAY};
  const Campaign over{CampaignKind::National, now - 10 * DAY, now};
  // Shares of running campaigns add up: 4 + 14 = 18. The research cases fit a quarter more per
  // marketing level: 4 * 1.5 = 6 at level 2, and 18 * 1.75 = 31.5, shown as 32, at level 3.
  const Case cases[] = {
      {"nothing running", {}, 0, "+0%"},
      {"regional at marketing 2", {regional}, 2, "+6%"},
      {"regional and global", {regional, global}, 0, "+18%"},
      {"a finished one counts nothing", {over}, 3, "+0%"},
      {"all research", {regional, global}, 3, "+32%"},
  };
  for (const Case& c : cases) {
    GameState g = bare_game();
    g.minute = now;
    g.campaigns = c.campaigns;
    // Research levels are stored by area, with the enum value as the index.
    g.research.levels[std::size_t(engine::state::ResearchArea::Marketing)] = c.marketing;
    EXPECT_EQ(ui::market::campaign_badge(g), c.want) << c.name;
  }
}

TEST(PassengerMarketCampaigns, ElapsedShare) {
  const Campaign c{CampaignKind::Regional, 1000, 1000 + 7 * DAY};
  // Half of 7 days is 5040 minutes, so the middle case is exact in integers. Minute 500 lies
  // before the start and must be held at 0, because the unsigned difference would wrap.
  const std::pair<uint64_t, float> cases[] = {
      {1000, 0.0f}, {1000 + 7 * DAY / 2, 0.5f}, {1000 + 7 * DAY, 1.0f}, {500, 0.0f}};
  for (auto [minute, share] : cases) EXPECT_FLOAT_EQ(ui::market::elapsed_share(c, minute), share) << minute;
  // A campaign of no length would divide 0 by 0; it counts as finished.
  const Campaign empty{CampaignKind::Regional, 1000, 1000};
  EXPECT_FLOAT_EQ(ui::market::elapsed_share(empty, 1000), 1.0f);
}

TEST(PassengerMarketCampaigns, LaunchNeedsTheWholeCost) {
  GameState g = bare_game();
  for (const CampaignKind kind : ui::market::CAMPAIGN_KINDS) {
    // The cost is read from the engine, so the test holds when prices change. Cash equal to the
    // cost is enough, and one unit less is refused.
    const int64_t cost = engine::campaigns::campaign_info(kind).cost;
    g.cash = cost;
    EXPECT_TRUE(ui::market::can_afford(g, kind));
    g.cash = cost - 1;
    EXPECT_FALSE(ui::market::can_afford(g, kind));
  }
}

TEST(PassengerMarketCampaigns, CardAndQuestionTexts) {
  EXPECT_EQ(ui::market::launch_question(CampaignKind::National),
            "Launch the National campaign for R 1,500,000 (10 days)?");
  // The card's terms depend on the kind alone, so they show the effect before research: +4% here,
  // although the badge reads +6% for the same campaign at marketing level 2.
  EXPECT_EQ(ui::market::campaign_terms(CampaignKind::Regional), "+4% demand · 7 days");
  EXPECT_EQ(ui::market::campaign_terms(CampaignKind::Global), "+14% demand · 14 days");
  EXPECT_EQ(ui::market::campaign_price(CampaignKind::Global), "R 5,000,000 · +0.60 rep/day");
}

// First class on the radar and the Global campaign share one light purple.
TEST(PassengerMarketLooks, ClassBarsAndCampaignCards) {
  const ui::tk::Color32 purple = ui::tk::Color32::from_rgb(185, 140, 255);
  const std::array<ui::tk::Color32, 3> classes = {ui::theme::ACCENT_BLUE, ui::theme::ACCENT_ORANGE, purple};
  for (std::size_t c = 0; c < classes.size(); ++c) EXPECT_EQ(ui::market::class_colour(c), classes[c]) << c;
  struct Case {
    CampaignKind kind;
    ui::Icon icon;
    ui::tk::Color32 colour;
  };
  for (const Case& c : {Case{CampaignKind::Regional, ui::Icon::Bolt, ui::theme::ACCENT_BLUE},
                        Case{CampaignKind::National, ui::Icon::Rocket, ui::theme::ACCENT_ORANGE},
                        Case{CampaignKind::Global, ui::Icon::Sparkle, purple}}) {
    EXPECT_EQ(ui::market::campaign_look(c.kind).icon, c.icon) << int(c.kind);
    EXPECT_EQ(ui::market::campaign_look(c.kind).colour, c.colour) << int(c.kind);
  }
}

// ---- acts and state ----

TEST(PassengerMarketActs, PlanRouteOpensThePlannerOnThePair) {
  ui::UiState state;
  // These start at the opposite of the values expected afterwards, so the checks below prove that
  // the act wrote them.
  state.routes.route_plan_type_picked = true;
  state.routes.route_planner_open = false;
  state.routes.selected_route = 4;
  engine::state::GameState game;
  // The act carries only the destination; the origin is the last argument of apply_acts, 7 here.
  const ui::market::Act acts[] = {ui::market::PlanRoute{42}};
  ui::market::apply_acts(game, state, acts, 7);
  EXPECT_EQ(state.routes.route_plan_origin, 7u);
  EXPECT_EQ(state.routes.route_plan_dest, 42u);
  EXPECT_FALSE(state.routes.route_plan_type_picked);
  EXPECT_TRUE(state.routes.route_planner_open);
  EXPECT_TRUE(state.routes.routes_started);
  // The act does not switch screens itself but leaves a request in the UI state.
  EXPECT_EQ(state.nav_request, ui::Screen::Routes);
}

TEST(PassengerMarketActs, SelectAndAskForALaunch) {
  ui::UiState state;
  engine::state::GameState game;
  // Acts are applied in one call. Asking for a launch only notes the campaign kind, to be
  // confirmed later, so the game stays unchanged.
  const ui::market::Act acts[] = {ui::market::SelectDest{12}, ui::market::AskLaunch{CampaignKind::Global}};
  ui::market::apply_acts(game, state, acts, 7);
  EXPECT_TRUE(game.campaigns.empty()) << "asking launches nothing";
  EXPECT_EQ(state.market.market_dest, 12u);
  EXPECT_EQ(state.market.market_campaign, CampaignKind::Global);
  EXPECT_EQ(state.nav_request, std::nullopt);
}

TEST(PassengerMarketActs, LeavingAGameDropsAPendingLaunchOnly) {
  ui::UiState state;
  state.market.market_origin = 3;
  state.market.market_dest = 9;
  state.market.market_campaign = CampaignKind::Regional;
  // Origin and destination are rows of the fixed airport table and still mean the same in another
  // game; resolve_origin falls back to a base if the row is not one. A pending launch belongs to
  // the game being left and must not carry over.
  state.forget_game_ids();
  EXPECT_EQ(state.market.market_campaign, std::nullopt);
  EXPECT_EQ(state.market.market_origin, 3u) << "rows are rechecked against the next game's bases";
  EXPECT_EQ(state.market.market_dest, 9u);
}

}  // namespace
