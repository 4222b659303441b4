// The headless balance simulation: strategies, the report, the autopilot and
// long runs that must keep the game consistent.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/autopilot.hpp"
#include "engine/demand.hpp"
#include "engine/flights.hpp"
#include "engine/geo.hpp"
#include "engine/progression.hpp"
#include "engine/setup.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"
#include "game_fixture.hpp"
#include "../game_binary.hpp"

namespace {

using engine::sim::LoadWatch;
using SimRun = engine::sim::Run;
using engine::sim::Strategy;
using engine::state::Aircraft;
using engine::state::Flight;
using engine::state::FlightStatus;
using engine::state::GameState;
using engine::state::ResearchArea;

// Lets the thirty-day report test run every strategy through the same checks.
constexpr std::array<Strategy, 3> STRATEGIES = {Strategy::Demo, Strategy::Grow, Strategy::Starter};

using game_fixture::row;

// Splitting with getline consumes the final newline, so text ending in "\n" gives no empty last
// entry, and empty text gives an empty vector. A test that cares about the closing newline has to
// look at the raw text.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Compares whole lines, so the two leading spaces of an indented report line are part of the
// match, and a line that merely contains the wanted text does not count.
bool has_line(const std::string& report, const std::string& line) {
  const auto lines = lines_of(report);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A Johannesburg airline on Normal: an ATR at JNB, routes to CPT and DUR.
GameState jnb_game() { return game_fixture::jnb_game("Sim Test Air", "STA"); }

// ---------------------------------------------------------------------------
// Invariants a game keeps at every midnight, whatever the strategy does
// ---------------------------------------------------------------------------

void check_invariants(const GameState& g, std::vector<std::string>& problems) {
  // Problems are collected instead of asserted, because this runs inside a callback in the middle
  // of a run. The game minute in front of each message tells which midnight it came from.
  const auto bad = [&](std::string what) {
    problems.push_back(fmt::format("minute {}: {}", g.minute, std::move(what)));
  };
  // Airports are stored as row numbers of the airport table. The type is unsigned, so the upper
  // bound is the only one to test.
  const auto airport_ok = [](uint64_t a) { return a < data::airports::AIRPORT_COUNT; };

  // The comparison is exact, with no tolerance: a cash change that bypasses the ledger, even by
  // one unit, shows up at the next midnight.
  if (g.cash != g.ledger_balance()) bad(fmt::format("cash {} != ledger {}", g.cash, g.ledger_balance()));

  // The set does two jobs. A failed insert exposes a duplicate id here, and the finished set is
  // the lookup for the schedule and flight checks below, so aircraft have to be walked before
  // those.
  std::set<uint32_t> aircraft_ids;
  for (const Aircraft& a : g.aircraft) {
    if (!aircraft_ids.insert(a.id).second) bad(fmt::format("aircraft id {} twice", a.id));
    if (!airport_ok(a.base) || !airport_ok(a.location)) bad(fmt::format("aircraft {} off the map", a.id));
    if (a.log.size() > engine::state::MAX_AIRCRAFT_LOG) bad(fmt::format("aircraft {} log {}", a.id, a.log.size()));
    if (a.current_flight) {
      // The link must hold from both ends: the id an aircraft carries has to be found among the
      // live flights, that flight has to name the same aircraft, and its status has to be
      // underway. A flight found only in the log leaves f null and is reported.
      const Flight* f = nullptr;
      for (const Flight& x : g.flights)
        if (x.id == *a.current_flight) f = &x;
      if (!f || f->aircraft_id != a.id || !engine::flights::is_underway(f->status))
        bad(fmt::format("aircraft {} current flight {} is not its live flight", a.id, *a.current_flight));
    }
  }
  // Filled in the same way as the aircraft ids and used again for schedules and flights, so this
  // loop also has to run before them.
  std::set<uint32_t> route_ids;
  for (const auto& r : g.routes) {
    if (!route_ids.insert(r.id).second) bad(fmt::format("route id {} twice", r.id));
    if (!airport_ok(r.origin) || !airport_ok(r.dest) || r.origin == r.dest) bad(fmt::format("route {} ends", r.id));
    // The two histories are tested separately because each is its own list, and either one could
    // outgrow the cap alone.
    if (r.daily_profit.size() > engine::state::ROUTE_HISTORY_DAYS || r.daily_flights.size() > engine::state::ROUTE_HISTORY_DAYS)
      bad(fmt::format("route {} history too long", r.id));
  }
  std::set<uint32_t> entry_ids;
  for (const auto& e : g.schedules) {
    if (!entry_ids.insert(e.id).second) bad(fmt::format("schedule id {} twice", e.id));
    // A schedule entry left behind for an aircraft or route that is gone would be caught by these
    // two lookups.
    if (!aircraft_ids.count(e.aircraft_id)) bad(fmt::format("schedule {} names aircraft {}", e.id, e.aircraft_id));
    if (!route_ids.count(e.route_id)) bad(fmt::format("schedule {} names route {}", e.id, e.route_id));
  }
  // Holdings have no id to test. They are identified by their airport, so a second holding at the
  // same row is the duplicate.
  std::set<uint64_t> held;
  for (const auto& h : g.holdings) {
    if (!airport_ok(h.airport)) bad(fmt::format("holding at row {}", h.airport));
    if (!held.insert(h.airport).second) bad(fmt::format("two holdings at row {}", h.airport));
  }

  // One id set serves both the live list and the log. A flight copied to the log without being
  // removed from the live list therefore appears as a duplicate.
  std::set<uint32_t> flight_ids;
  std::map<uint32_t, int> underway;
  // The live flag keeps logged flights out of the underway count, while all the other checks apply
  // to both lists.
  const auto check_flight = [&](const Flight& f, bool live) {
    if (!flight_ids.insert(f.id).second) bad(fmt::format("flight id {} twice", f.id));
    if (!airport_ok(f.origin) || !airport_ok(f.dest)) bad(fmt::format("flight {} off the map", f.id));
    // The simulation never sells aircraft or closes routes.
    if (!aircraft_ids.count(f.aircraft_id)) bad(fmt::format("flight {} names aircraft {}", f.id, f.aircraft_id));
    // An empty route id is accepted, as a ferry flight belongs to no route. Only an id that is
    // present has to resolve.
    if (f.route_id && !route_ids.count(*f.route_id)) bad(fmt::format("flight {} names route {}", f.id, *f.route_id));
    if (live && engine::flights::is_underway(f.status)) underway[f.aircraft_id] += 1;
  };
  for (const Flight& f : g.flights) check_flight(f, true);
  for (const Flight& f : g.flight_log) check_flight(f, false);
  // Needs the complete tally, so it comes after both lists are walked. An aircraft with no flight
  // underway has no entry in the map.
  for (const auto& [id, n] : underway)
    if (n > 1) bad(fmt::format("aircraft {} flies {} flights at once", id, n));

  if (g.notifications.size() > engine::state::MAX_NOTIFICATIONS) bad("notifications over the cap");
  if (g.flight_log.size() > engine::state::MAX_FLIGHT_LOG) bad("flight log over the cap");
  if (g.reports.size() > engine::state::MAX_REPORTS) bad("reports over the cap");
  if (g.ledger.entries.size() > engine::state::LEDGER_MAX_ENTRIES) bad("ledger over the cap");
  // Starts at 1 so that an empty or single-entry list compares nothing. The test is strict: two
  // reports for the same day fail just as a reversed pair does.
  for (std::size_t i = 1; i < g.reports.size(); ++i)
    if (g.reports[i - 1].day >= g.reports[i].day) bad("reports out of order");
  // Written as a negated range instead of two "outside" tests so that NaN is caught as well. Every
  // comparison with NaN is false, which makes the negation true and reports it. The reputation
  // check below works the same way.
  if (!(g.fuel_index >= 0.6 && g.fuel_index <= 1.6)) bad(fmt::format("fuel index {}", g.fuel_index));
  if (!(g.airline.reputation >= 0.0 && g.airline.reputation <= 100.0)) bad("reputation out of range");
}

// Plays a run with the invariants checked at every game midnight.
void run_checked(Strategy strategy, uint64_t days) {
  // The callback has to be set before the first play_day, or the first midnight would go unchecked
  // and the count below would be one short.
  SimRun run = SimRun::start(strategy);
  std::vector<std::string> problems;
  uint64_t midnights = 0;
  run.on_midnight = [&](const GameState& g) {
    ++midnights;
    // Stops checking once 20 problems are held, so one persistent fault does not flood a run of
    // 3,650 days. The size is read before the call, so a single midnight can still take the list
    // past 20. Midnights go on being counted.
    if (problems.size() < 20) check_invariants(g, problems);
  };
  for (uint64_t d = 0; d < days; ++d) run.play_day();
  // A played day is 1,440 minutes long and so crosses exactly one midnight, whatever the starting
  // hour. A mismatch means the callback was skipped or fired twice, and the invariants were not
  // checked as often as intended.
  EXPECT_EQ(midnights, days);
  ASSERT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
  // Keeps the test from passing on an idle game: with no flights, most of the invariants would
  // hold without being exercised.
  EXPECT_GT(run.game.stats.flights, 0u);
}

TEST(SimInvariants, SixtyDaysOfGrowthStayConsistent) { run_checked(Strategy::Grow, 60); }

// Ten game years under the sanitizers: `make slow-test` runs it.
TEST(SimSlow, TenYearsOfGrowthStayConsistent) {
  // getenv returns null for an unset variable, so the pointer is tested before a string is built
  // from it. Only the exact value "1" enables the run. GTEST_SKIP returns from the test body, so
  // the long run is not started.
  const char* flag = std::getenv("TW_SLOW");
  if (!flag || std::string(flag) != "1") GTEST_SKIP() << "set TW_SLOW=1 to run";
  run_checked(Strategy::Grow, 3650);
}

// ---------------------------------------------------------------------------
// Strategies and the report
// ---------------------------------------------------------------------------

TEST(SimStrategy, KeysAndNames) {
  struct Case {
    const char* key;
    std::optional<Strategy> expected;
  };
  // The cases fix three rules: letter case is ignored, "none" is a second key for Demo, and the
  // whole key must match. A stray space on either side or a longer word such as "growth" gives no
  // strategy, as does the empty key.
  const std::vector<Case> cases = {
      {"demo", Strategy::Demo},   {"none", Strategy::Demo},       {"NONE", Strategy::Demo},
      {"grow", Strategy::Grow},   {"Grow", Strategy::Grow},       {"GROW", Strategy::Grow},
      {"starter", Strategy::Starter}, {"StArTeR", Strategy::Starter}, {"", std::nullopt},
      {"demo ", std::nullopt},    {" grow", std::nullopt},        {"growth", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::sim::strategy_from_key(c.key), c.expected) << "'" << c.key << "'";
  EXPECT_EQ(engine::sim::strategy_name(Strategy::Demo), "Demo");
  EXPECT_EQ(engine::sim::strategy_name(Strategy::Grow), "Grow");
  EXPECT_EQ(engine::sim::strategy_name(Strategy::Starter), "Starter");
}

// With zero days no play_day takes place, so the report shows the starting state and each measured
// target has to print its "nothing yet" form.
TEST(SimReport, ZeroDaysDescribeTheStart) {
  const std::string starter = engine::sim::run_simulation(0, Strategy::Starter);
  const auto s = lines_of(starter);
  // The line count is asserted before indexing, because reading s[1] of a shorter report would be
  // undefined behaviour.
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[0], "Starter Sim (SSM) after 0 simulated days (Starter strategy)");
  EXPECT_EQ(s[1], "Day: 0 (Fri 01 Jan 2027 06:00)");
  EXPECT_TRUE(has_line(starter, "Cash: R 300,000,000"));
  EXPECT_TRUE(has_line(starter, "Fleet: 1 aircraft"));
  EXPECT_TRUE(has_line(starter, "  (g) second aircraft affordable by day 25: FAIL (never)"));
  EXPECT_TRUE(has_line(starter, "  (h) reputation 30-50 at day 30: FAIL (not reached)"));
  EXPECT_TRUE(has_line(starter, "  InitialCapital: R 300.00M"));
  EXPECT_TRUE(has_line(starter, "  (c) load factor 55-95%: FAIL (0.0%)"));
  // With no samples the share prints as 0.0% instead of the result of dividing zero by zero.
  EXPECT_TRUE(has_line(starter, "  (f) flights below 20% load on established routes: 0.0% (0 of 0 sampled)"));

  const std::string demo = engine::sim::run_simulation(0, Strategy::Demo);
  const auto d = lines_of(demo);
  ASSERT_GE(d.size(), 2u);
  EXPECT_EQ(d[0], "Vantor Demo (VND) after 0 simulated days (Demo strategy)");
  // This game starts on day 3, not day 0. Day 0 is Friday 1 January, so three days later is Monday
  // 4 January.
  EXPECT_EQ(d[1], "Day: 3 (Mon 04 Jan 2027 06:00)");
  EXPECT_TRUE(has_line(demo, "Fleet: 2 aircraft"));
  // Finds the line by its prefix because the cash amounts in it are not fixed here. rfind with
  // position 0 can match only at the very start, which makes it a starts-with test.
  const auto a = std::find_if(d.begin(), d.end(), [](const std::string& l) { return l.rfind("  (a) ", 0) == 0; });
  ASSERT_NE(a, d.end());
  // At zero days the start and end cash are equal, so FAIL shows that the target needs the end to
  // be strictly higher than the start.
  EXPECT_EQ(a->rfind("  (a) cash-positive: FAIL (start ", 0), 0u) << "the cash is not above itself";

  // Grow begins from the same airline as Demo, so only the strategy name in the first line
  // differs.
  const auto grow = lines_of(engine::sim::run_simulation(0, Strategy::Grow));
  EXPECT_EQ(grow[0], "Vantor Demo (VND) after 0 simulated days (Grow strategy)");
}

// Every line of a report against the templates, in order.
void expect_report_shape(const std::string& report, Strategy strategy) {
  // A failed ASSERT in this helper leaves the helper, not the test that called it, so the caller
  // carries on with its next statement.
  ASSERT_FALSE(report.empty());
  ASSERT_EQ(report.back(), '\n');
  const auto lines = lines_of(report);
  // Full amounts are digits and commas only. The short form may add decimals and a K, M or B, but
  // only together: "R 300.00M" and "R 950" match, while "R 9.50" and "R 9M" do not.
  const std::string money = R"(-?R [0-9,]+)";
  const std::string short_money = R"(-?R [0-9,]+(\.[0-9]+[KMB])?)";
  const std::vector<std::string> head = {
      R"(.+ \([A-Z0-9]{2,3}\) after [0-9]+ simulated days \((Demo|Grow|Starter) strategy\))",
      R"(Day: [0-9]+ \((Mon|Tue|Wed|Thu|Fri|Sat|Sun) [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}\))",
      "Cash: " + money,
      "Valuation: " + money,
      R"(Fleet: [0-9]+ aircraft)",
      R"(Routes: [0-9]+)",
      R"(Flights completed: [0-9]+ \([0-9]+ on time, [0-9]+ delayed, [0-9]+ cancelled\))",
      R"(Passengers: [0-9,]+ \(load factor [0-9]+%\), cargo [0-9]+ t)",
      "Revenue: " + money,
      R"(Reputation: [0-9]+\.[0-9])",
      R"(Level: [0-9]+ \([0-9]+ XP\))",
      R"(Achievements: [0-9]+)",
      R"(Fuel index: [01]\.[0-9]{3})",
      "Per route:",
  };
  // Strictly more lines than the head are required, so the loop can index the lines without a
  // check of its own and at least one line is left for the sections after it.
  ASSERT_GT(lines.size(), head.size());
  std::size_t i = 0;
  for (; i < head.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], std::regex(head[i]))) << lines[i];

  // The report's own route count decides how many route lines are read next. Index 5 is tied to
  // the order of the head templates, so a line inserted above "Routes:" has to move it too.
  const std::size_t routes = std::stoul(lines[5].substr(std::string("Routes: ").size()));
  const std::regex route_line("  [A-Z]{3}-[A-Z]{3}: [0-9]+ flights, load [0-9]+%, revenue " + short_money +
                              ", costs " + short_money);
  // at() throws when the report has fewer route lines than it announced, which fails the test
  // instead of reading past the end.
  for (std::size_t r = 0; r < routes; ++r, ++i) EXPECT_TRUE(std::regex_match(lines.at(i), route_line)) << lines[i];

  EXPECT_EQ(lines.at(i++), "Totals by category:");
  // Each category index has to be greater than the one before, which rules out both a wrong order
  // and a repeat. The first flag is needed because index 0 is not greater than the initial
  // last_cat of 0.
  std::size_t last_cat = 0;
  bool first = true;
  for (; i < lines.size() && lines[i] != "Balance targets:"; ++i) {
    const std::string& l = lines[i];
    const auto colon = l.find(": ");
    ASSERT_NE(colon, std::string::npos) << l;
    // Skips the two-space indent. In "  InitialCapital: R 300.00M" the colon is at position 16, so
    // 14 characters from position 2 give the bare name.
    const std::string name = l.substr(2, colon - 2);
    const auto& names = engine::state::TX_CATEGORY_NAMES;
    const auto at = std::find(names.begin(), names.end(), name);
    ASSERT_NE(at, names.end()) << l;
    const auto index = static_cast<std::size_t>(at - names.begin());
    EXPECT_TRUE(first || index > last_cat) << "categories in their order: " << l;
    first = false;
    last_cat = index;
    EXPECT_TRUE(std::regex_match(l.substr(colon + 2), std::regex(short_money))) << l;
    EXPECT_NE(l.substr(colon + 2), "R 0") << "a zero total prints no line";
  }
  // The loop also ends when the lines run out, so this separates a missing heading from a found
  // one before lines[i] is read.
  ASSERT_LT(i, lines.size());
  EXPECT_EQ(lines[i++], "Balance targets:");

  // The order of the pushes is the order expected in the report: the lines of the chosen strategy
  // first, then the four shared ones. Demo and Grow come to five lines and Starter to six.
  std::vector<std::string> targets;
  switch (strategy) {
    case Strategy::Demo:
      targets.push_back(R"(  \(a\) cash-positive: (PASS|FAIL) \(start )" + short_money + ", end " + short_money +
                        ", lowest " + short_money + R"(\))");
      break;
    case Strategy::Grow:
      targets.push_back(
          R"(  \(b\) 8-15 aircraft and level 4-6 at day 60: (PASS|FAIL) \([0-9]+ aircraft, level [0-9]+, day [0-9]+\))");
      break;
    case Strategy::Starter:
      targets.push_back(R"(  \(g\) second aircraft affordable by day 25: (PASS|FAIL) \((never|day [0-9]+)\))");
      targets.push_back(R"(  \(h\) reputation 30-50 at day 30: (PASS|FAIL) \((not reached|[0-9]+\.[0-9])\))");
      break;
  }
  targets.push_back(R"(  \(c\) load factor 55-95%: (PASS|FAIL) \([0-9]+\.[0-9]%\))");
  targets.push_back(R"(  \(d\) technical failures <= 3% of flights: (PASS|FAIL) \([0-9]+\.[0-9]{2}%\))");
  targets.push_back(R"(  \(e\) cancellations <= 5%: (PASS|FAIL) \([0-9]+\.[0-9]{2}%\))");
  targets.push_back(
      R"(  \(f\) flights below 20% load on established routes: [0-9]+\.[0-9]% \([0-9]+ of [0-9]+ sampled\))");
  // An exact count, so extra text after the last target fails, and the loop below cannot run past
  // the end.
  ASSERT_EQ(lines.size() - i, targets.size());
  for (const std::string& t : targets) {
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(t))) << lines[i];
    ++i;
  }
}

// Each strategy is simulated twice from scratch and the texts compared in full. Any dependence on
// the clock, on addresses or on state left over from the first run would make them differ.
TEST(SimReport, ThirtyDaysFollowTheTemplatesAndRepeatExactly) {
  for (const Strategy s : STRATEGIES) {
    const std::string first = engine::sim::run_simulation(30, s);
    const std::string second = engine::sim::run_simulation(30, s);
    EXPECT_EQ(first, second) << engine::sim::strategy_name(s);
    expect_report_shape(first, s);
    // Both searches have to land on the same position, which means the first "after" in the line
    // is the one that begins "after 30 simulated days".
    EXPECT_EQ(lines_of(first)[0].find("after 30 simulated days"), lines_of(first)[0].find("after"));
  }
}

TEST(SimReport, ReputationIsRecordedAtTheEndOfDayThirty) {
  // One day short of thirty, so the value has not been recorded yet and the target has no number
  // to print.
  const std::string short_run = engine::sim::run_simulation(29, Strategy::Starter);
  EXPECT_TRUE(has_line(short_run, "  (h) reputation 30-50 at day 30: FAIL (not reached)"));

  SimRun run = SimRun::start(Strategy::Starter);
  double at_thirty = -1.0;
  // Plays two days past the thirtieth so that the reputation has a chance to move on. The stored
  // value must still be the one from day 30.
  for (int d = 1; d <= 32; ++d) {
    run.play_day();
    // Read after play_day returns, so it is the value at the end of the thirtieth day. The later
    // comparison can be exact because the recorded number should be the same one, not a recomputed
    // one.
    if (d == 30) at_thirty = run.game.airline.reputation;
  }
  ASSERT_TRUE(run.reputation_day30);
  EXPECT_EQ(*run.reputation_day30, at_thirty);
  const bool pass = at_thirty >= 30.0 && at_thirty <= 50.0;
  // The report is asked for at day 32, yet this line must show the day-30 figure. Both ends of the
  // 30 to 50 band count as a pass.
  EXPECT_TRUE(has_line(engine::sim::report(run, 32), fmt::format("  (h) reputation 30-50 at day 30: {} ({:.1f})",
                                                                 pass ? "PASS" : "FAIL", at_thirty)));
}

TEST(SimReport, DayCountsAndDaysAreTheRunsOwn) {
  SimRun run = SimRun::start(Strategy::Demo);
  const uint64_t start = run.game.minute;
  run.play_day();
  run.play_day();
  // The run counts its own days from zero, although the Demo game's calendar already stands at day
  // 3 when it starts.
  EXPECT_EQ(run.day, 2u);
  EXPECT_EQ(run.game.minute, start + 2 * 1440) << "a run's day is 1,440 minutes from its start";
  // Holds even if cash only rises: the lowest value may equal the starting cash but not exceed it.
  EXPECT_LE(run.lowest_cash, run.start_cash);
}

TEST(SimReport, TheCommandLinePrintsTheReport) {
  const std::string cmd = game_binary() + " --simulate 0 --strategy starter";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  // A pipe can deliver its output in pieces, so reading goes on until fread returns 0. The length
  // is passed to append because the buffer has no terminating zero.
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // Called after the output is drained, so the child is not left blocked on a full pipe. The
  // result is a wait status, and 0 means a normal exit with code 0.
  const int status = pclose(p);
  EXPECT_EQ(status, 0);
  // The program's output ends with one newline more than the report text itself.
  EXPECT_EQ(out, engine::sim::run_simulation(0, Strategy::Starter) + "\n");
}

TEST(SimReport, SummaryAndLoadFactorOfEdgeCases) {
  GameState g = jnb_game();
  engine::state::DayReport shortr;
  shortr.day = 5;
  shortr.cats = {7, 8};  // a short list adds zeros for the rest
  g.reports.push_back(shortr);
  const auto sums = engine::sim::summary(g);
  // The game already holds a report before the short one is added, so each sum is that report's
  // value plus the new one: plus 7 at index 0, and plus nothing at index 25, which the two-item
  // list does not reach.
  EXPECT_EQ(sums[0], g.reports.front().cats[0] + 7);
  EXPECT_EQ(sums[25], g.reports.front().cats[25]);

  EXPECT_EQ(engine::sim::network_load_factor(g), 0.0) << "no seat flown yet";
  // Passengers of all cabins are added over both routes and divided by all seats flown: (60 + 10 +
  // 30) / (100 + 100) gives 50%.
  g.routes[0].stats.pax = {60, 10, 0};
  g.routes[0].stats.seats_flown = 100;
  g.routes[1].stats.pax = {30, 0, 0};
  g.routes[1].stats.seats_flown = 100;
  EXPECT_DOUBLE_EQ(engine::sim::network_load_factor(g), 50.0);
}

// ---------------------------------------------------------------------------
// Load watch
// ---------------------------------------------------------------------------

TEST(LoadWatchScan, SamplesLandedFlightsOfEstablishedRoutes) {
  GameState g = jnb_game();
  const uint32_t ac = g.aircraft.front().id;  // 78 seats
  const uint32_t route = g.routes[0].id;
  // With the route opened at minute 0, it counts as established from minute 10,080, which is seven
  // days of 1,440 minutes. The "young route" case departs one minute earlier and must be left out.
  g.routes[0].opened_at = 0;
  const uint64_t established = 10'080;

  struct Case {
    const char* name;
    uint32_t carried;
    bool ferry;
    FlightStatus status;
    std::optional<uint32_t> route_id;
    uint32_t aircraft_id;
    uint64_t dep;
    bool sampled;
    bool low;
  };
  const std::vector<Case> cases = {
      {"full flight", 70, false, FlightStatus::Landed, route, ac, established, true, false},
      {"low flight", 15, false, FlightStatus::Landed, route, ac, established, true, true},
      {"just under 20 %", 15, false, FlightStatus::Landed, route, ac, established + 5, true, true},
      {"20 % exactly is not low", 16, false, FlightStatus::Landed, route, ac, established, true, false},
      {"young route", 0, false, FlightStatus::Landed, route, ac, established - 1, false, false},
      {"ferry", 0, true, FlightStatus::Landed, std::nullopt, ac, established, false, false},
      {"cancelled", 0, false, FlightStatus::Cancelled, route, ac, established, false, false},
      {"closed route", 0, false, FlightStatus::Landed, 9999, ac, established, false, false},
      {"sold aircraft", 0, false, FlightStatus::Landed, route, 9999, established, false, false},
  };
  // 78 seats: 15.6 is the line; 15 is below it, 16 is not.
  ASSERT_EQ(engine::sim::cabin_seats(g.aircraft.front().cabin), 78u);
  // The nine cases get ids 500 to 508. Setting last_seen_id to 499 below makes them all new to the
  // scan.
  uint32_t id = 500;
  for (const Case& c : cases) {
    Flight f;
    f.id = id++;
    f.carried = {c.carried, 0, 0};
    f.ferry = c.ferry;
    f.status = c.status;
    f.route_id = c.route_id;
    f.aircraft_id = c.aircraft_id;
    f.sched_dep = c.dep;
    g.flight_log.push_front(f);  // newest first
  }
  LoadWatch w;
  w.last_seen_id = 499;
  w.scan(g);
  uint64_t sampled = 0;
  uint64_t low = 0;
  // The expected totals come from the table, so a new case needs no other edit. As it stands, four
  // flights are sampled and two of them are low, a share of 50%.
  for (const Case& c : cases) {
    sampled += c.sampled;
    low += c.low;
  }
  EXPECT_EQ(w.sampled, sampled);
  EXPECT_EQ(w.low_load, low);
  // The mark advances to 508 even though the last few cases are not sampled: examined flights move
  // it, not just counted ones.
  EXPECT_EQ(w.last_seen_id, id - 1);
  EXPECT_DOUBLE_EQ(w.low_share(), 100.0 * static_cast<double>(low) / static_cast<double>(sampled));

  // A second scan finds nothing new; a late flight with an old id is never examined.
  Flight late;
  // Apart from its id, this flight meets every condition for sampling. Being below the mark of 508
  // is the only thing that keeps it out, even at the front of the log.
  late.id = 300;
  late.status = FlightStatus::Landed;
  late.route_id = route;
  late.aircraft_id = ac;
  late.sched_dep = established;
  g.flight_log.push_front(late);
  w.scan(g);
  EXPECT_EQ(w.sampled, sampled);
  EXPECT_EQ(w.last_seen_id, id - 1);
}

TEST(LoadWatchScan, NothingSampledIsAZeroShare) {
  LoadWatch w;
  // Without samples the share must be a plain 0, not the NaN that 0.0 / 0.0 would give.
  EXPECT_EQ(w.low_share(), 0.0);
}

// ---------------------------------------------------------------------------
// Autopilot
// ---------------------------------------------------------------------------

const engine::state::ScheduleEntry* newest_one_off(const GameState& g) {
  // Searches from the back, which finds the newest entry as long as new ones are appended. once_at
  // is set only on one-off entries, so recurring ones are passed over. The pointer refers into
  // g.schedules and is valid only until that list changes.
  for (auto it = g.schedules.rbegin(); it != g.schedules.rend(); ++it)
    if (it->once_at) return &*it;
  return nullptr;
}

TEST(HandDispatch, AnIdleAircraftTakesItsCandidateRoutesInTurn) {
  const GameState base = jnb_game();
  const uint32_t ac = base.aircraft.front().id;
  engine::sim::DispatchCursors cursors;

  std::vector<uint32_t> chosen;
  // Every round starts from a fresh copy of the game, so the aircraft is idle again each time.
  // Only the cursors carry over, and they alone produce the change of route.
  for (int i = 0; i < 3; ++i) {
    GameState g = base;
    engine::sim::hand_dispatch(g, cursors, false);
    const auto* e = newest_one_off(g);
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(e->aircraft_id, ac);
    // Taken modulo 1,440 the departure is a time of day: from 06:00 (360) up to but not including
    // 20:00 (1,200).
    EXPECT_GE(*e->once_at % 1440, 360u);
    EXPECT_LT(*e->once_at % 1440, 1200u);
    chosen.push_back(e->route_id);
  }
  // Two candidate routes and three turns: first, second, then back to the first. The cursor itself
  // is not wrapped, so it ends at 3 and not at 1.
  EXPECT_EQ(chosen, (std::vector<uint32_t>{base.routes[0].id, base.routes[1].id, base.routes[0].id}));
  EXPECT_EQ(cursors[ac], 3u);
}

TEST(HandDispatch, TheLastRouteIsPreferredWhenAsked) {
  GameState g = jnb_game();
  const uint32_t ac = g.aircraft.front().id;
  const uint32_t durban = g.routes[1].id;
  Flight past;
  past.id = 700;
  past.aircraft_id = ac;
  past.route_id = durban;
  past.status = FlightStatus::Landed;
  past.sched_dep = 0;
  g.flight_log.push_front(past);
  // Confirms that the hand-made log entry really is seen as the aircraft's last route. Otherwise
  // the preference below would have nothing to follow.
  ASSERT_EQ(g.last_route_of(ac), durban);

  engine::sim::DispatchCursors cursors;
  // The first dispatch works on a copy, which leaves g undispatched for the second. Both share one
  // cursor map, so the second call shows that the first did not advance it: it still begins at
  // route 0.
  GameState preferring = g;
  engine::sim::hand_dispatch(preferring, cursors, true);
  ASSERT_NE(newest_one_off(preferring), nullptr);
  EXPECT_EQ(newest_one_off(preferring)->route_id, durban);
  EXPECT_TRUE(cursors.empty()) << "the cursor is not used";

  engine::sim::hand_dispatch(g, cursors, false);
  ASSERT_NE(newest_one_off(g), nullptr);
  EXPECT_EQ(newest_one_off(g)->route_id, g.routes[0].id);
}

TEST(HandDispatch, BusyOrAwayAircraftAreLeftAlone) {
  struct Case {
    const char* name;
    void (*setup)(GameState&);
  };
  // Each case breaks one condition on a game that would otherwise be dispatched. Flight 12345 does
  // not exist, so a filled current_flight is enough to mark the aircraft busy. The two clock cases
  // are 19:30 on day 0 and 01:00 on day 1.
  const std::vector<Case> cases = {
      {"flying", [](GameState& g) { g.aircraft.front().current_flight = 12345; }},
      {"in maintenance",
       [](GameState& g) {
         g.aircraft.front().maintenance =
             engine::state::MaintJob{engine::state::MaintKind::Inspection, g.minute, g.minute + 600, 0, {}, {}};
       }},
      {"grounded", [](GameState& g) { g.aircraft.front().grounded = true; }},
      {"away from base", [](GameState& g) { g.aircraft.front().location = row("CPT"); }},
      {"departing within 8 hours",
       [](GameState& g) {
         // 479 minutes ahead is one minute inside the 8-hour limit of 480.
         Flight f;
         f.id = 800;
         f.aircraft_id = g.aircraft.front().id;
         f.route_id = g.routes[0].id;
         f.origin = g.routes[0].origin;
         f.dest = g.routes[0].dest;
         f.sched_dep = g.minute + 479;
         g.flights.push_back(f);
       }},
      {"too late in the day", [](GameState& g) { g.minute = 19 * 60 + 30; }},
      {"too early in the day", [](GameState& g) { g.minute = 1440 + 60; }},
  };
  for (const Case& c : cases) {
    GameState g = jnb_game();
    c.setup(g);
    // A dispatch would add a schedule entry, so an unchanged count means the aircraft was left
    // alone.
    const std::size_t entries = g.schedules.size();
    engine::sim::DispatchCursors cursors;
    engine::sim::hand_dispatch(g, cursors, false);
    EXPECT_EQ(g.schedules.size(), entries) << c.name;
  }
}

TEST(HandDispatch, ARouteWithEnoughSeatsTodayGetsNoMore) {
  GameState g = jnb_game();
  // Only Cape Town is a candidate.
  g.routes.pop_back();
  // Taken after the pop_back above. The loop below grows g.flights, not g.routes, so the reference
  // stays valid.
  const auto& r = g.routes[0];
  const double demand = engine::sim::pair_demand(g, r.origin, r.dest);
  // Dividing, dropping the fraction and adding one gives strictly more seats than the demand. A
  // demand of 200, for example, would give 2 + 1 = 3 flights and 234 seats.
  const auto flown_needed = static_cast<uint32_t>(demand / 78.0) + 1;
  for (uint32_t i = 0; i < flown_needed; ++i) {
    Flight f;
    f.id = 900 + i;
    f.aircraft_id = 4242;  // another airline's business as far as this aircraft goes
    f.route_id = r.id;
    f.sched_dep = g.minute + 10;
    g.flights.push_back(f);
  }
  // Checks that the added flights are counted as today's rotations. Without this the final check
  // could pass for some other reason.
  ASSERT_EQ(engine::sim::rotations_today(g, r.id, g.minute / 1440), flown_needed);
  engine::sim::DispatchCursors cursors;
  const std::size_t entries = g.schedules.size();
  engine::sim::hand_dispatch(g, cursors, false);
  EXPECT_EQ(g.schedules.size(), entries);
}

TEST(RotationsToday, CountsTodaysOutboundLegsThatStillFly) {
  GameState g = jnb_game();
  const uint32_t route = g.routes[0].id;
  // Day 3 runs from minute 4,320 to 5,759. The table puts departures on both of those ends, which
  // count, and on 4,319 and 5,760, which do not.
  const uint64_t today = 3;
  struct Case {
    uint8_t dir;
    uint64_t dep;
    FlightStatus status;
    bool live;
    std::optional<uint32_t> route_id;
    bool counts;
  };
  const std::vector<Case> cases = {
      {0, today * 1440, FlightStatus::Scheduled, true, route, true},
      {0, today * 1440 + 1439, FlightStatus::Landed, false, route, true},
      {0, today * 1440 + 600, FlightStatus::Delayed, true, route, true},
      {1, today * 1440 + 600, FlightStatus::Scheduled, true, route, false},
      {0, today * 1440 + 600, FlightStatus::Cancelled, false, route, false},
      {0, (today + 1) * 1440, FlightStatus::Scheduled, true, route, false},
      {0, today * 1440 - 1, FlightStatus::Landed, false, route, false},
      {0, today * 1440 + 5, FlightStatus::Scheduled, true, g.routes[1].id, false},
      {0, today * 1440 + 5, FlightStatus::Scheduled, true, std::nullopt, false},
  };
  uint32_t expected = 0;
  uint32_t id = 1000;
  // Cases go to the live list or the log by their live flag, and three of them count: two live and
  // one logged. A count that looked at just one of the lists would come out wrong.
  for (const Case& c : cases) {
    Flight f;
    f.id = id++;
    f.dir = c.dir;
    f.sched_dep = c.dep;
    f.status = c.status;
    f.route_id = c.route_id;
    (c.live ? g.flights.push_back(f) : g.flight_log.push_front(f));
    expected += c.counts;
  }
  EXPECT_EQ(engine::sim::rotations_today(g, route, today), expected);
}

TEST(PairDemand, TheSmallerDirectionAtTheRoutesOwnFares) {
  GameState g = jnb_game();
  const auto& r = g.routes[0];
  const uint32_t day = static_cast<uint32_t>(g.minute / 1440);
  const auto sum = [](const std::array<double, 3>& v) { return v[0] + v[1] + v[2]; };
  // Adds up the three cabins for one direction, using the route's own prices, popularity and
  // competitor delta. The reverse direction uses the same values with the ends swapped.
  const double fwd = sum(g.captured_demand_between(r.origin, r.dest, day, r.competitor_delta, r.prices, r.popularity));
  const double back = sum(g.captured_demand_between(r.dest, r.origin, day, r.competitor_delta, r.prices, r.popularity));
  EXPECT_DOUBLE_EQ(engine::sim::pair_demand(g, r.origin, r.dest), std::min(fwd, back));
  EXPECT_DOUBLE_EQ(engine::sim::pair_demand(g, r.dest, r.origin), std::min(fwd, back)) << "either direction";

  // Dearer fares on the route lower its demand.
  const double before = engine::sim::pair_demand(g, r.origin, r.dest);
  // r refers to this same route, so the dearer first-cabin fare is what the next call sees. The
  // earlier result has to be stored before this line.
  g.routes[0].prices.pax[0] *= 1.5;
  EXPECT_LT(engine::sim::pair_demand(g, r.origin, r.dest), before);
}

TEST(PairDemand, AnUnservedPairUsesTheGuidesRoundedFares) {
  const GameState g = jnb_game();
  const uint64_t a = row("JNB");
  const uint64_t b = row("PLZ");
  // The fallback fares apply only when no route joins the pair, so this has to hold for the test
  // to reach them.
  ASSERT_FALSE(g.find_route(a, b));
  const double d = engine::geo::airport_distance_km(a, b);
  const auto guide = engine::demand::price_guide(a, b, d, engine::demand::competitors(a, b, 0));
  engine::state::Prices fares;
  // Passenger fares are rounded to whole units and cargo to two decimals. The rounding has to be
  // repeated exactly, since unrounded fares would shift the demand and fail the tight comparison
  // below. With no route to read from, competitor delta is 0 and popularity 1.0.
  for (int c = 0; c < 3; ++c) fares.pax[c] = std::round(guide.base[c]);
  fares.cargo = std::round(guide.cargo * 100.0) / 100.0;
  const uint32_t day = static_cast<uint32_t>(g.minute / 1440);
  const auto sum = [](const std::array<double, 3>& v) { return v[0] + v[1] + v[2]; };
  const double expected =
      std::min(sum(g.captured_demand_between(a, b, day, 0, fares, 1.0)), sum(g.captured_demand_between(b, a, day, 0, fares, 1.0)));
  EXPECT_DOUBLE_EQ(engine::sim::pair_demand(g, a, b), expected);
}

TEST(BestDestination, FindsAReachableUnservedMarket) {
  const GameState g = jnb_game();
  // The result pairs an airport row with the demand left there, and is empty when nothing
  // qualifies.
  const auto best = engine::sim::best_destination(g, "AT76", row("JNB"));
  ASSERT_TRUE(best);
  const auto& t = data::aircraft::aircraft_type("AT76");
  EXPECT_NE(best->first, row("JNB"));
  EXPECT_LE(engine::geo::airport_distance_km(row("JNB"), best->first), t.range_km);
  EXPECT_GT(best->second, 0.0);
  EXPECT_FALSE(engine::sim::best_destination(g, "ZZZZ", row("JNB"))) << "an unknown type";
}

TEST(BestDestination, ARouteFlownFromTheOtherEndEndsTheSearch) {
  GameState g = jnb_game();
  // Cape Town to Johannesburg, flown from Cape Town.
  g.routes.clear();
  // The result below is empty altogether. The search does not skip Cape Town and offer another
  // airport, although the same airline in the test above does get a destination.
  g.create_route(row("CPT"), row("JNB"), false);
  EXPECT_FALSE(engine::sim::best_destination(g, "AT76", row("JNB")));
}

TEST(BestDestination, ScheduledSeatsLowerAServedMarket) {
  GameState g = jnb_game();
  // Level and research are raised before the weekly entry is requested, and the assertion on
  // add_entry stops the test if it is still refused.
  g.airline.xp = engine::progression::level_threshold(2);
  g.research.levels[static_cast<std::size_t>(ResearchArea::Operations)] = 1;
  const uint64_t home = row("JNB");
  const uint64_t cpt = row("CPT");
  ASSERT_TRUE(g.add_entry(g.aircraft.front().id, *g.find_route(home, cpt), 480,
                          {true, true, true, true, true, true, true}, 0, std::nullopt));
  // Seven rotations a week of 78 seats: 78 seats a day are already offered.
  const double left = engine::sim::pair_demand(g, home, cpt) - 78.0;
  const auto best = engine::sim::best_destination(g, "AT76", home);
  ASSERT_TRUE(best);
  // Which airport wins depends on the demand data, so both outcomes are covered. If Cape Town is
  // still best, its value must be the reduced one. If another airport wins, it must be worth at
  // least what Cape Town has left.
  if (best->first == cpt) {
    EXPECT_NEAR(best->second, left, 1e-9);
  } else {
    EXPECT_GE(best->second, left);
  }
}

TEST(StaffUp, HiresEachGroupUpToItsNeed) {
  GameState g = jnb_game();
  // Empties every group, so the whole need has to be hired. The equality below also shows that
  // nobody is hired beyond it.
  g.staff.groups = {};
  engine::sim::staff_up(g);
  for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(g.staff.groups[i].count, g.required_staff(i)) << int(i);
}

TEST(StaffUp, ARefusedBatchIsHalvedDownToOne) {
  GameState g = jnb_game();
  // Four ATRs need 20 pilots.
  for (uint32_t i = 0; i < 3; ++i) {
    // The copies get their own ids, because two aircraft with one id would break the rule that ids
    // are unique.
    Aircraft copy = g.aircraft.front();
    copy.id = 5000 + i;
    g.aircraft.push_back(copy);
  }
  // Every group is first put 50 above its need, so the only shortage is the one made for group 0
  // and no other hiring touches the cash.
  for (uint8_t i = 0; i < 5; ++i) g.staff.groups[i].count = g.required_staff(i) + 50;
  const uint32_t need = g.required_staff(0);
  ASSERT_GE(need, 9u);
  g.staff.groups[0].count = need - 9;
  // Cash for one pilot's hiring fee but not two.
  g.post(engine::state::TxCategory::OtherIncome, 33'000 + 10'000 - g.cash, "Set aside");
  // The amount posted is the difference to the current balance, so cash lands on 43,000 whatever
  // it was before. Going through post keeps the ledger in step with it.
  ASSERT_EQ(g.cash, 43'000);
  // Counted after the cash adjustment, so the one extra entry is the single successful hire.
  // Refused batches must leave no entry.
  const std::size_t entries = g.ledger.entries.size();
  engine::sim::staff_up(g);
  EXPECT_EQ(g.staff.groups[0].count, need - 8) << "9, 4 and 2 refused, 1 hired";
  EXPECT_EQ(g.ledger.entries.size(), entries + 1);
}

TEST(GrowDay, NoResearchOrAircraftAtTheCashGate) {
  SimRun run = SimRun::start(Strategy::Grow);
  GameState& g = run.game;
  // Puts cash exactly on the gate, not below it. That nothing is started or bought shows the gate
  // has to be exceeded, not just reached.
  g.post(engine::state::TxCategory::OtherIncome, engine::sim::CASH_GATE - g.cash, "To the gate");
  ASSERT_EQ(g.cash, 40'000'000);
  const std::size_t fleet = g.aircraft.size();
  engine::sim::grow_day(g);
  EXPECT_FALSE(g.research.active);
  EXPECT_EQ(g.aircraft.size(), fleet);
}

TEST(GrowDay, ARunningProjectDoesNotStopTheAcquisitions) {
  SimRun run = SimRun::start(Strategy::Grow);
  GameState& g = run.game;
  ASSERT_TRUE(g.start_research(ResearchArea::Comfort));
  // Kept for comparison after the day, to show that grow_day neither replaces nor clears the
  // project that is running.
  const auto project = g.research.active;
  const std::size_t fleet = g.aircraft.size();
  engine::sim::grow_day(g);
  EXPECT_EQ(g.research.active, project);
  // Buying has to go ahead while research is active. The staff check after it uses "at least" and
  // covers the first four groups only.
  EXPECT_GT(g.aircraft.size(), fleet);
  // Every aircraft has work or was at least offered it; staff match the fleet.
  for (uint8_t i = 0; i < 4; ++i) EXPECT_GE(g.staff.groups[i].count, g.required_staff(i)) << int(i);
}

}  // namespace
