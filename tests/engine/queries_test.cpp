// Performance queries: seven-day route figures, load factors, on-time rates,
// the reputation breakdown and the automatic maintenance threshold.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "finance_fixture.hpp"

namespace {

using namespace finance_fixture;
using engine::state::CampaignKind;
using engine::state::DayReport;
using engine::state::Flight;
using engine::state::FlightStatus;
using engine::state::Route;

// Puts a JNB to CPT route into the state under the next free id. The reference points into
// g.routes, so adding another route may leave it dangling.
Route& add_route(GameState& g) {
  Route r;
  r.id = g.next_id++;
  r.origin = row("JNB");
  r.dest = row("CPT");
  g.routes.push_back(r);
  return g.routes.back();
}

// The window is seven days with today included: an entry counts while day + 6 >= today. For today
// = 20, day 13 gives 19 and is out, day 14 gives 20 and is in, so the first case adds 20 + 3 = 23.
TEST(RouteSevenDays, CountsTodayAndTheSixDaysBefore) {
  struct Case {
    std::string name;
    uint32_t today;
    std::vector<std::pair<uint32_t, int64_t>> profit;
    int64_t sum;
  };
  const std::vector<Case> cases = {
      {"today-7 out, today-6 in", 20, {{13, 100}, {14, 20}, {20, 3}}, 23},
      {"nothing recent", 20, {{1, 100}, {13, 5}}, 0},
      // The first week: day + 6 >= today holds for every entry, nothing wraps.
      {"day 0", 0, {{0, -40}}, -40},
      {"day 3", 3, {{0, 10}, {1, 10}, {3, 10}}, 30},
      {"day 6 still sees day 0", 6, {{0, 1}, {6, 2}}, 3},
      {"day 7 drops day 0", 7, {{0, 1}, {1, 2}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline(0);
    Route& r = add_route(g);
    r.daily_profit = c.profit;
    // Flights go on the same days as the profit, with the profit's size as the count, so both
    // queries have to pick the same entries. A loss of 40 becomes 40 flights because the count is
    // unsigned.
    for (const auto& [day, p] : c.profit) r.daily_flights.push_back({day, static_cast<uint32_t>(std::abs(p))});
    // The clock stands 720 minutes into the day, so the queries must work out the day from a
    // minute that is not on a day boundary.
    g.minute = uint64_t{c.today} * DAY + 720;
    EXPECT_EQ(g.route_profit_7d(r.id), c.sum);
    // The expected count follows the same rule, widened to 64 bits so that day + 6 cannot wrap.
    uint32_t flights = 0;
    for (const auto& [day, p] : c.profit)
      if (uint64_t{day} + 6 >= c.today) flights += static_cast<uint32_t>(std::abs(p));
    EXPECT_EQ(g.route_flights_7d(r.id), flights);
  }
}

// A hand-made save may hold any value on any day: the totals stay at the
// end of the range they reach instead of wrapping to the other sign.
TEST(RouteSevenDays, TotalsHoldAtTheEnds) {
  constexpr int64_t TOP = std::numeric_limits<int64_t>::max();
  constexpr int64_t BOTTOM = std::numeric_limits<int64_t>::min();
  constexpr uint32_t U32_TOP = std::numeric_limits<uint32_t>::max();
  struct Case {
    std::string name;
    std::vector<std::pair<uint32_t, int64_t>> profit;
    std::vector<std::pair<uint32_t, uint32_t>> flights;
    int64_t profit_sum;
    uint32_t flights_sum;
  };
  // The total is held after each entry in stored order, not once at the end. In "past the top,
  // then back" TOP + 10 stays at TOP and the later -10 gives TOP - 10, where an exact sum would
  // give TOP. The two ends together need no holding and give -1.
  const std::vector<Case> cases = {
      {"two days at the top", {{1, TOP}, {2, TOP}}, {{1, U32_TOP}, {2, U32_TOP}}, TOP, U32_TOP},
      {"two days at the bottom", {{1, BOTTOM}, {2, BOTTOM}}, {{1, 0}, {2, 0}}, BOTTOM, 0},
      {"the top and a loss", {{1, TOP}, {2, -5}}, {{1, U32_TOP}, {2, 0}}, TOP - 5, U32_TOP},
      {"past the top, then back", {{1, TOP}, {2, 10}, {3, -10}}, {{1, U32_TOP - 1}, {2, 1}}, TOP - 10, U32_TOP},
      {"the ends together", {{1, TOP}, {2, BOTTOM}}, {}, -1, 0},
      {"an old day at the top is out", {{0, TOP}, {3, TOP}, {4, 1}}, {{0, U32_TOP}, {4, 7}}, TOP, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline(0);
    Route& r = add_route(g);
    r.daily_profit = c.profit;
    r.daily_flights = c.flights;
    g.minute = uint64_t{7} * DAY + 60;  // day 7: days 1 to 7 count
    EXPECT_EQ(g.route_profit_7d(r.id), c.profit_sum);
    EXPECT_EQ(g.route_flights_7d(r.id), c.flights_sum);
  }
}

// Adding the three classes stops at the largest 64-bit value instead of wrapping; {TOP, 5, 0}
// would otherwise come out as 4.
TEST(Passengers, TheThreeClassesTogetherHoldAtTheTop) {
  constexpr uint64_t TOP = std::numeric_limits<uint64_t>::max();
  const struct {
    std::array<uint64_t, 3> pax;
    uint64_t sum;
  } cases[] = {
      {{0, 0, 0}, 0},
      {{60, 10, 5}, 75},
      {{TOP, 5, 0}, TOP},
      {{TOP / 2 + 1, TOP / 2 + 1, 0}, TOP},  // would wrap to 0
      {{TOP, TOP, TOP}, TOP},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::queries::passengers(c.pax), c.sum);
}

// The load factor reads the passengers the same way: a wrapped count would
// show an empty route as full or a full one as empty.
TEST(Rates, RouteLoadFactorOverHeldPassengers) {
  constexpr uint64_t TOP = std::numeric_limits<uint64_t>::max();
  GameState g = airline(0);
  Route& r = add_route(g);
  // The two halves add up to one more than TOP, so the count is held at TOP. With TOP seats flown
  // the factor is 1.0; a wrapped count of 0 would give 0.0.
  r.stats.pax = {TOP / 2 + 1, TOP / 2 + 1, 0};
  r.stats.seats_flown = TOP;
  ASSERT_TRUE(g.route_load_factor(r.id).has_value());
  EXPECT_DOUBLE_EQ(*g.route_load_factor(r.id), 1.0);
}

// An id that matches no route gives plain zeros here, while the rate queries below answer with no
// value at all.
TEST(RouteSevenDays, UnknownRouteIsZero) {
  GameState g = airline(0);
  EXPECT_EQ(g.route_profit_7d(42), 0);
  EXPECT_EQ(g.route_flights_7d(42), 0u);
}

// A rate without a denominator is an empty optional, so callers can tell "nothing flown yet" from
// a real 0. The same answer covers ids that do not exist.
TEST(Rates, LoadFactorsAndOnTimeRatesAreNoneWithoutData) {
  GameState g = airline(0);
  Route& r = add_route(g);
  const uint32_t route = r.id;
  const uint32_t ac = add_owned(g, "A320");

  EXPECT_EQ(g.route_load_factor(route), std::nullopt);  // no seat flown: none, not 0
  EXPECT_EQ(g.route_on_time_rate(route), std::nullopt);
  EXPECT_EQ(g.aircraft_load_factor(ac), std::nullopt);
  EXPECT_EQ(g.route_load_factor(999), std::nullopt);
  EXPECT_EQ(g.route_on_time_rate(999), std::nullopt);
  EXPECT_EQ(g.aircraft_load_factor(999), std::nullopt);
  EXPECT_EQ(g.today_load_factor(), std::nullopt);
  EXPECT_EQ(g.today_on_time_rate(), std::nullopt);

  // Passengers are summed over the classes: 60 + 10 + 2 = 72 of 96 seats is 0.75. On time is 3 of
  // 3 + 1 landed flights; with the 7 cancellations in the denominator it would be 3 of 11.
  g.routes[0].stats.pax = {60, 10, 2};
  g.routes[0].stats.seats_flown = 96;
  g.routes[0].stats.on_time = 3;
  g.routes[0].stats.delayed = 1;
  g.routes[0].stats.cancelled = 7;  // cancellations are not delays
  EXPECT_DOUBLE_EQ(*g.route_load_factor(route), 0.75);
  EXPECT_DOUBLE_EQ(*g.route_on_time_rate(route), 0.75);

  // The aircraft keeps its own totals, apart from the route's: 150 of 200 seats.
  g.aircraft_by_id(ac)->pax_carried = 150;
  g.aircraft_by_id(ac)->seats_flown = 200;
  EXPECT_DOUBLE_EQ(*g.aircraft_load_factor(ac), 0.75);
}

// Yesterday's report is full and punctual, so a query that took the latest report without checking
// its day would return 1.0 instead of nothing.
TEST(Rates, TodayReadsOnlyTodaysReport) {
  GameState g = airline(0, 5);
  DayReport yesterday;
  yesterday.day = 4;
  yesterday.pax = 10;
  yesterday.seats = 10;
  yesterday.on_time = 5;
  g.reports.push_back(yesterday);
  EXPECT_EQ(g.today_load_factor(), std::nullopt);
  EXPECT_EQ(g.today_on_time_rate(), std::nullopt);

  // Later writes go through this reference into the state, so each expectation below sees the
  // report as filled in up to that line.
  DayReport& today = g.today_report_mut();
  today.cancelled = 2;  // only cancelled flights: no rate
  EXPECT_EQ(g.today_on_time_rate(), std::nullopt);
  EXPECT_EQ(g.today_load_factor(), std::nullopt);  // no seats yet
  // The 2 cancellations are still in the report, so 0.75 also shows that they stay out of the
  // rate: 3 of 4, not 3 of 6. The load factor is 45 of 60.
  today.on_time = 3;
  today.delayed = 1;
  today.pax = 45;
  today.seats = 60;
  EXPECT_DOUBLE_EQ(*g.today_on_time_rate(), 0.75);
  EXPECT_DOUBLE_EQ(*g.today_load_factor(), 0.75);
}

// ---------------------------------------------------------------------------
// Reputation breakdown
// ---------------------------------------------------------------------------

double factor(const GameState& g, std::string_view label) {
  // Looks a term up by its label, so the tests using it do not depend on the order of the
  // breakdown.
  for (const auto& [l, v] : g.reputation_breakdown())
    if (l == label) return v;
  ADD_FAILURE() << "no factor " << label;
  // NaN equals nothing and is near nothing, so the caller's own expectation fails as well as the
  // one recorded above.
  return std::numeric_limits<double>::quiet_NaN();
}

// Builds a landed flight that each test places in the window by its landing minute. The id comes
// from that minute too, so flights landing at different minutes get different ids.
Flight landed(uint32_t aircraft, uint64_t at, uint32_t delay, std::array<uint32_t, 3> carried = {}) {
  Flight f;
  f.id = 1000 + static_cast<uint32_t>(at);
  f.aircraft_id = aircraft;
  f.status = FlightStatus::Landed;
  // The minutes are unsigned: a landing before minute 90 would wrap to a huge departure time, so
  // it departs at 0.
  f.sched_dep = at > 90 ? at - 90 : 0;
  f.landed_at = at;
  f.delay_min = delay;
  f.carried = carried;
  return f;
}

// A cancelled flight has no landing time; its scheduled departure decides whether it falls in the
// window.
Flight cancelled(uint64_t sched_dep) {
  Flight f;
  f.status = FlightStatus::Cancelled;
  f.sched_dep = sched_dep;
  return f;
}

TEST(ReputationBreakdown, LabelsInOrder) {
  GameState g = airline(0);
  const auto b = g.reputation_breakdown();
  // Stops the test on a wrong size, because the loop below indexes all six entries.
  ASSERT_EQ(b.size(), 6u);
  const std::vector<std::string_view> labels = {"On-time performance", "Load factor",         "Passenger comfort",
                                                "Marketing",           "Management coverage", "Recent cancellations"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(b[i].first, labels[i]);
}

// Gains shrink as reputation grows, along two lines that meet at 50. Below it the scale is 1 +
// 0.12 for each point missing, so 20 gives 1 + 30 x 0.12 = 4.6. Above it 0.02 is lost per point,
// so 75 gives 0.5, and 98 would give 0.04 but is held at the floor of 0.05.
TEST(ReputationBreakdown, GainScale) {
  const std::vector<std::pair<double, double>> cases = {{20, 4.6}, {0, 7.0}, {49.99, 1.0012}, {50, 1.0},
                                                        {75, 0.5}, {98, 0.05}, {100, 0.05}};
  for (const auto& [rep, scale] : cases) EXPECT_NEAR(engine::queries::gain_scale(rep), scale, 1e-12) << rep;
}

// Each flight below probes one rule or one edge of the window. The sums are divided by the
// window's 3 days, and only positive ones are scaled by reputation.
TEST(ReputationBreakdown, FlightTermsOverTheLastThreeDays) {
  GameState g = airline(0, 10);
  g.airline.reputation = 75;  // gains scaled by 0.5
  g.minute = 10 * DAY;
  const uint64_t s = g.minute - 3 * DAY;
  const uint32_t ac = add_owned(g, "A320");  // 180 economy seats
  // A hundred seats make the passengers carried a percentage: 91 counts as full and 90 does not.
  g.aircraft_by_id(ac)->cabin = {100, 0, 0};
  g.aircraft_by_id(ac)->upgrades.premium_seats = true;
  // Level 2 is worth 2 x 0.005 = 0.01 comfort per flight.
  g.research.levels[static_cast<std::size_t>(engine::state::ResearchArea::Comfort)] = 2;

  // This flight is in g.flights and the others are in the log, so both lists must be read. It is
  // also the only full one: without it the load factor term would be 0.
  g.flights.push_back(landed(ac, s, 5, {91, 0, 0}));        // on time, full, at the window's start
  g.flight_log.push_back(landed(ac, s + 100, 30, {90, 0, 0}));  // neither on time nor late; not full
  g.flight_log.push_back(landed(ac, s + 200, 61));           // late
  g.flight_log.push_back(landed(ac, s - 1, 0, {100, 0, 0}));  // before the window
  Flight ferry = landed(ac, s + 300, 0, {100, 0, 0});
  ferry.ferry = true;
  g.flight_log.push_back(ferry);
  // No aircraft has id 777, so there is no cabin to measure the load against and no premium seats
  // to credit. Punctuality and the research bonus still count.
  Flight gone = landed(777, s + 400, 0, {100, 0, 0});  // aircraft sold since
  g.flight_log.push_back(gone);
  // Marked as landed but without a landing time, it cannot be placed in the window and must add
  // nothing, although its delay of 0 would earn 0.02.
  Flight unlanded = landed(ac, s + 500, 0);
  unlanded.landed_at.reset();
  g.flight_log.push_back(unlanded);
  // Both ends of the window are inclusive: the cancellations at s and at the present minute count,
  // those one minute outside do not. Two at -0.3 each make -0.6.
  g.flight_log.push_back(cancelled(s));
  g.flight_log.push_back(cancelled(g.minute));
  g.flight_log.push_back(cancelled(s - 1));
  g.flight_log.push_back(cancelled(g.minute + 1));
  // A cancelled ferry flight falls inside the window but costs no reputation.
  Flight ferry_cancel = cancelled(s + 10);
  ferry_cancel.ferry = true;
  g.flight_log.push_back(ferry_cancel);

  // On time: 0.02 + 0.02 (the sold aircraft's flight) - 0.05 = -0.01: not scaled.
  EXPECT_NEAR(factor(g, "On-time performance"), -0.01 / 3, 1e-12);
  EXPECT_NEAR(factor(g, "Load factor"), 0.01 * 0.5 / 3, 1e-12);
  // Comfort: 4 flights x 0.01 research, 3 of them with premium seats.
  EXPECT_NEAR(factor(g, "Passenger comfort"), (4 * 0.01 + 3 * 0.005) * 0.5 / 3, 1e-12);
  // Losses keep their full size: the 0.5 that halves the gains at reputation 75 is not applied
  // here.
  EXPECT_NEAR(factor(g, "Recent cancellations"), -0.6 / 3, 1e-12);
}

TEST(ReputationBreakdown, PositiveOnTimeIsScaledAndFreightersFillNoSeats) {
  GameState g = airline(0, 10);
  g.airline.reputation = 20;  // x 4.6
  const uint32_t freighter = add_owned(g, "B77F");
  g.flight_log.push_back(landed(freighter, g.minute - 10, 0, {1, 0, 0}));
  // With one seat and one passenger the flight would be completely full, so a load factor of
  // exactly 0 shows that the aircraft type is what rules it out.
  g.aircraft_by_id(freighter)->cabin = {1, 0, 0};
  EXPECT_NEAR(factor(g, "On-time performance"), 0.02 * 4.6 / 3, 1e-12);
  EXPECT_EQ(factor(g, "Load factor"), 0.0);
}

TEST(ReputationBreakdown, WindowAtTheStartOfTheGame) {
  // Minute 0 and the first hours: the window starts at 0 and is one day long.
  for (uint64_t minute : {uint64_t{0}, uint64_t{360}, uint64_t{DAY}, uint64_t{2 * DAY}, uint64_t{3 * DAY}}) {
    SCOPED_TRACE(minute);
    GameState g = airline(0);
    g.minute = minute;
    g.flight_log.push_back(cancelled(0));
    // The divisor is the time played but at least one day: minute 360 gives -0.3 / 1, two days
    // give -0.3 / 2. At three days the window still starts at 0, so the cancellation there is just
    // inside.
    const double days = std::max(static_cast<double>(minute) / DAY, 1.0);
    EXPECT_NEAR(factor(g, "Recent cancellations"), -0.3 / days, 1e-12);
  }
}

TEST(ReputationBreakdown, MarketingAndManagement) {
  struct Case {
    std::string name;
    std::array<uint32_t, 5> staff;
    double management;
  };
  // One manager is needed per 25 other staff, rounded up, and at least one. Managers, the last
  // group, are not counted as staff to be managed: 100 others with 4 managers need 4. The penalty
  // is 0.05 times the missing share, so 2 of 4 gives -0.025 and 4 of 5 gives -0.01.
  const std::vector<Case> cases = {
      {"100 staff, 2 managers of 4 needed", {40, 30, 20, 10, 2}, -0.025},
      {"enough managers", {40, 30, 20, 10, 4}, 0.0},
      {"more than enough", {1, 0, 0, 0, 3}, 0.0},
      {"nobody at all still needs one", {0, 0, 0, 0, 0}, -0.05},
      {"101 staff need 5", {101, 0, 0, 0, 4}, -0.05 * 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline(0);
    for (std::size_t i = 0; i < 5; ++i) g.staff.groups[i].count = c.staff[i];
    EXPECT_NEAR(factor(g, "Management coverage"), c.management, 1e-12);
  }

  GameState g = airline(0, 2);
  // A campaign is over at its end minute, so only the national one counts. Marketing level 1
  // raises its 0.40 by a quarter.
  g.campaigns = {{CampaignKind::National, 0, g.minute + 1}, {CampaignKind::Regional, 0, g.minute}};
  g.research.levels[static_cast<std::size_t>(engine::state::ResearchArea::Marketing)] = 1;
  EXPECT_NEAR(factor(g, "Marketing"), 0.40 * 1.25, 1e-12);  // not divided by the window
}

// ---------------------------------------------------------------------------
// Automatic maintenance threshold
// ---------------------------------------------------------------------------

TEST(AutoMaintThreshold, KeptWithinZeroToEighty) {
  // Finite values are clamped to the nearer end, but anything not finite becomes 0, so positive
  // infinity does not turn into 80.
  const std::vector<std::pair<double, double>> cases = {
      {55.5, 55.5},
      {95, 80},
      {-5, 0},
      {0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0},
      {-std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& [in, stored] : cases) {
    SCOPED_TRACE(in);
    GameState g = airline(0);
    const uint32_t ac = add_owned(g, "A320");
    // A value out of range is corrected and accepted, not refused.
    ASSERT_TRUE(g.set_auto_maint_threshold(ac, in).has_value());
    EXPECT_EQ(g.aircraft_by_id(ac)->auto_maint_threshold, stored);
  }
  // The airline owns no aircraft, so id 5 is refused and the state must be exactly as before.
  GameState g = airline(0);
  const GameState before = g;
  EXPECT_EQ(g.set_auto_maint_threshold(5, 30).error(), "Aircraft not found.");
  EXPECT_TRUE(same_state(g, before));
}

}  // namespace

// ---- the lookups the screens ask for ----

namespace {

TEST(QueriesLookups, BaseCodeOptionsKeepTheGivenOrder) {
  const std::vector<uint64_t> bases = {row("CPT"), row("JNB"), row("DUR"), uint64_t{9'999}};
  const auto options = engine::queries::base_code_options(bases);
  const std::vector<std::pair<uint64_t, std::string_view>> want = {
      {row("CPT"), "CPT"}, {row("JNB"), "JNB"}, {row("DUR"), "DUR"}, {9'999, "???"}};
  EXPECT_EQ(options, want);
  EXPECT_TRUE(engine::queries::base_code_options({}).empty());
}

TEST(QueriesLookups, AFlownPairCountsEitherWay) {
  GameState g;
  Route& r = add_route(g);  // JNB - CPT
  struct Case {
    const char* a;
    const char* b;
    bool flown;
  };
  // Direction does not matter, but both ends must match: CPT to CPT shares an airport with the
  // route and is still not flown.
  const Case cases[] = {{"JNB", "CPT", true}, {"CPT", "JNB", true}, {"JNB", "DUR", false}, {"CPT", "CPT", false}};
  for (const Case& c : cases) EXPECT_EQ(engine::queries::is_flown(g, row(c.a), row(c.b)), c.flown) << c.a << c.b;
  g.routes.clear();
  EXPECT_FALSE(engine::queries::is_flown(g, r.origin, r.dest));
}

TEST(QueriesLookups, GuideFaresAreWholeAndCargoToTheCent) {
  for (const auto& [a, b] : {std::pair("JNB", "DUR"), std::pair("JNB", "LHR"), std::pair("CPT", "SYD")}) {
    const engine::state::Prices p = engine::queries::guide_fares(row(a), row(b));
    // A fare that equals its own rounding is whole. The cargo check below does the same after
    // scaling by 100, which allows two decimals.
    for (const double fare : p.pax) EXPECT_EQ(fare, std::round(fare)) << a << b;
    EXPECT_EQ(p.cargo, std::round(p.cargo * 100.0) / 100.0) << a << b;
    EXPECT_GT(p.pax[0], 0.0);
    // Business above economy, first above business: the guide's order.
    EXPECT_GT(p.pax[1], p.pax[0]);
    EXPECT_GT(p.pax[2], p.pax[1]);
  }
}

// Values outside the known range still get a name: status 200 reads as "Scheduled" and size 0 as
// "Mega Hub".
TEST(QueriesLookups, StatusAndSizeNames) {
  const std::pair<FlightStatus, const char*> statuses[] = {
      {FlightStatus::Scheduled, "Scheduled"}, {FlightStatus::Boarding, "Boarding"},  {FlightStatus::Departed, "Departed"},
      {FlightStatus::InFlight, "In flight"},  {FlightStatus::Landed, "Landed"},      {FlightStatus::Delayed, "Delayed"},
      {FlightStatus::Cancelled, "Cancelled"}, {FlightStatus(200), "Scheduled"},
  };
  for (auto [s, want] : statuses) EXPECT_EQ(engine::queries::flight_status_label(s), want);
  const std::pair<uint8_t, const char*> sizes[] = {{1, "Regional Airport"}, {2, "Domestic Airport"}, {3, "Major Airport"},
                                                   {4, "International Hub"}, {5, "Mega Hub"},       {0, "Mega Hub"}};
  // The size is printed as an int because a uint8_t would be streamed as a character.
  for (auto [s, want] : sizes) EXPECT_EQ(engine::queries::airport_size_name(s), want) << int(s);
}

}  // namespace
