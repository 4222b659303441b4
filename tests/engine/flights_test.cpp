/*
 * Tests the path of a flight from waiting, through boarding, departure, cruise and landing, to the
 * archive log, plus the queries that read it. Most tests build a small Johannesburg game, place
 * flights by hand at minutes around a fixed clock, run the flight steps for one minute and compare
 * the state with worked-out values. Limits are tested in pairs, one minute or one unit apart, so a
 * shifted comparison shows up. Random outcomes are pinned by copying the generator, replaying the
 * expected draws on the copy and comparing both generators afterwards. The order and number of
 * draws are therefore part of what is tested: an extra draw in the engine fails these tests even
 * if the flight ends up the same.
 */
#include "engine/flights.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/rng.hpp"
#include "flights_fixture.hpp"

using namespace engine::state;
using engine::flights::archive_flights;

namespace {

// Sets just what archiving looks at: identity, status and landing minute. The other fields keep
// their defaults, so two such flights differ only in these three.
Flight flight(uint32_t id, FlightStatus status, std::optional<uint64_t> landed_at) {
  Flight f;
  f.id = id;
  f.status = status;
  f.landed_at = landed_at;
  return f;
}

// Takes any container of flights, because the live list is a vector and the log a deque. The order
// is kept, so comparing the result also checks the sorting.
std::vector<uint32_t> ids(const auto& list) {
  std::vector<uint32_t> out;
  for (const Flight& f : list) out.push_back(f.id);
  return out;
}

// The usual predicate for the archive tests. Archiving takes the choice from its caller, so
// another rule can be passed in as well.
bool finished(const Flight& f) { return f.status == FlightStatus::Landed || f.status == FlightStatus::Cancelled; }

}  // namespace

// Eight flights go in, one for each listed status with InFlight twice. Departed counts once and
// InFlight twice, which gives 3; a count that included Boarding would give 4.
TEST(FlightsAirborne, CountsOnlyDepartedAndInFlight) {
  GameState g;
  for (FlightStatus s : {FlightStatus::Scheduled, FlightStatus::Boarding, FlightStatus::Departed, FlightStatus::InFlight,
                         FlightStatus::Landed, FlightStatus::Delayed, FlightStatus::Cancelled, FlightStatus::InFlight})
    g.flights.push_back(flight(uint32_t(g.flights.size() + 1), s, std::nullopt));
  EXPECT_EQ(engine::flights::airborne_count(g), 3u);
  EXPECT_FALSE(engine::flights::is_airborne(FlightStatus::Boarding));
  EXPECT_EQ(engine::flights::airborne_count(GameState{}), 0u);
}

// Flights 1, 3 and 5 finished at 500, 300 and 700, so they go in front of the older entry 90 as 5,
// 1, 3. What is already in the log is not sorted again: 90 stays behind them.
TEST(FlightsArchive, MovesMatchesLatestLandingFirstAndKeepsTheRestInOrder) {
  GameState g;
  g.flight_log.push_back(flight(90, FlightStatus::Landed, 10));  // archived earlier
  g.flights = {
      flight(1, FlightStatus::Landed, 500),
      flight(2, FlightStatus::Scheduled, std::nullopt),
      flight(3, FlightStatus::Cancelled, 300),
      flight(4, FlightStatus::InFlight, std::nullopt),
      flight(5, FlightStatus::Landed, 700),
      flight(6, FlightStatus::Delayed, std::nullopt),
  };
  archive_flights(g, finished);
  EXPECT_EQ(ids(g.flights), (std::vector<uint32_t>{2, 4, 6}));
  EXPECT_EQ(ids(g.flight_log), (std::vector<uint32_t>{5, 1, 3, 90}));
}

// A missing landing minute must sort like minute 0 and not be skipped, since a finished flight
// without one still has to leave the live list.
TEST(FlightsArchive, NoLandingMinuteCountsAsZeroAndTiesKeepListOrder) {
  GameState g;
  g.flights = {
      flight(1, FlightStatus::Cancelled, 200),
      flight(2, FlightStatus::Cancelled, std::nullopt),
      flight(3, FlightStatus::Landed, 200),
      flight(4, FlightStatus::Landed, 0),
  };
  archive_flights(g, finished);
  // Ascending by landing (2 and 4 at 0, then 1 and 3 at 200), each pushed to
  // the front: the last pushed comes first.
  EXPECT_EQ(ids(g.flight_log), (std::vector<uint32_t>{3, 1, 4, 2}));
  EXPECT_TRUE(g.flights.empty());
}

// Flight 3 is only Scheduled, yet it is archived because the predicate accepts it. Having no
// landing minute it sorts as 0, below flight 1 at minute 5, and so ends up behind it in the log.
TEST(FlightsArchive, ThePredicateDecides) {
  GameState g;
  g.flights = {flight(1, FlightStatus::Landed, 5), flight(2, FlightStatus::Landed, 6),
               flight(3, FlightStatus::Scheduled, std::nullopt)};
  // The removal of an aircraft archives its flights whatever their status.
  archive_flights(g, [](const Flight& f) { return f.id != 2; });
  EXPECT_EQ(ids(g.flights), (std::vector<uint32_t>{2}));
  EXPECT_EQ(ids(g.flight_log), (std::vector<uint32_t>{1, 3}));

  // Copied before the second call, so that a predicate matching nothing can be shown to leave both
  // the live list and the log as they were.
  const std::deque<Flight> log = g.flight_log;
  archive_flights(g, [](const Flight&) { return false; });
  EXPECT_EQ(ids(g.flights), (std::vector<uint32_t>{2}));
  EXPECT_EQ(g.flight_log, log);
}

// The kept flights close up in place: every field of each, strings included,
// comes through unchanged whichever neighbours left.
TEST(FlightsArchive, KeptFlightsKeepEveryField) {
  GameState g;
  std::vector<Flight> all;
  for (uint32_t i = 1; i <= 9; ++i) {
    // Flights 3, 6 and 9 stay, and each is followed or preceded by two that leave. The kept ones
    // therefore have to move by different distances: 3 by two places, 6 by four and 9 by six.
    Flight f = flight(i, i % 3 == 0 ? FlightStatus::Scheduled : FlightStatus::Landed, i % 3 == 0 ? std::nullopt : std::optional<uint64_t>(i));
    f.number = fmt::format("TST{}", 100 + i);
    // Each flight gets its own letter, so a note that ended up on the wrong flight would not
    // compare equal.
    f.note = std::string(40, static_cast<char>('a' + i));  // past the short-string buffer
    f.sched_dep = 1000 + i;
    all.push_back(f);
  }
  g.flights = all;
  archive_flights(g, finished);
  std::vector<Flight> want;
  // The expected list is built by copying out of the untouched vector, independently of how the
  // engine closes the gaps. Comparing whole flights then covers the number, note and departure as
  // well as the id.
  std::copy_if(all.begin(), all.end(), std::back_inserter(want), [](const Flight& f) { return !finished(f); });
  EXPECT_EQ(g.flights, want);
  // Nine flights less the three kept ones. The assertion stops the test here if the count is off,
  // before front and back are read.
  ASSERT_EQ(g.flight_log.size(), 6u);
  EXPECT_EQ(g.flight_log.front(), all[7]);  // landed last (minute 8)
  // Flight 1 landed at minute 1, the earliest, and so lies at the end.
  EXPECT_EQ(g.flight_log.back(), all[0]);
}

// The log starts exactly full, with 400 in front and 1 at the back. Two more make 402, and the cut
// has to take two from the back, not refuse the new ones.
TEST(FlightsArchive, LogKeepsTheNewest400) {
  GameState g;
  for (uint32_t i = 1; i <= 400; ++i) g.flight_log.push_front(flight(i, FlightStatus::Landed, i));
  g.flights = {flight(401, FlightStatus::Landed, 401), flight(402, FlightStatus::Landed, 402)};
  archive_flights(g, finished);
  ASSERT_EQ(g.flight_log.size(), 400u);
  EXPECT_EQ(g.flight_log.front().id, 402u);
  EXPECT_EQ(g.flight_log[1].id, 401u);
  EXPECT_EQ(g.flight_log.back().id, 3u);  // 1 and 2, the oldest, are gone
}

// ---------------------------------------------------------------------------
// The life cycle on a new Johannesburg game
// ---------------------------------------------------------------------------

namespace {

using engine::flights::Step;
using engine::rng::Rng;
namespace ff = flights_fixture;

// Far enough from zero that departures up to 300 minutes earlier can be written as unsigned
// minutes without wrapping. It lies on day 0, as 1000 / 1440 is 0.
constexpr uint64_t NOW = 1000;

// A game at minute NOW with one hand-made flight of the ATR from JNB to CPT
// due to board now (departure NOW + 40), its checks already rolled.
struct BoardSetup {
  // The game is held by value, so each BoardSetup is independent and a case can spoil it freely.
  GameState g = ff::jnb_game();
  uint32_t id = 0;
  BoardSetup() {
    g.minute = NOW;
    id = ff::add_flight(g, ff::ATR, ff::CPT_ROUTE, ff::row("JNB"), ff::row("CPT"), NOW + 40);
    // With the checks marked as rolled, boarding makes no technical, staffing, congestion or
    // disruption draws, so the outcome depends on the setup alone. Tests of the rolls set this
    // back to false.
    ff::live(g, id).checks_rolled = true;
  }
  // Looks the flight up by id on each call, because adding a flight can reallocate the list and
  // leave an older reference dangling. It throws once the flight has been archived.
  Flight& f() { return ff::live(g, id); }
  // Needs the aircraft to be in the fleet, as the lookup result is dereferenced unchecked. A case
  // that removes the aircraft must go through aircraft_by_id instead.
  Aircraft& a() { return ff::ac(g, ff::ATR); }
};

}  // namespace

// Most rules appear as a due case and one a minute short of it. Boarding opens 40 minutes before
// departure, cruise starts 10 minutes after it, landing follows after the block time and archiving
// 60 minutes after landing. The delay counts towards the departure: NOW + 10 with 30 minutes of
// delay is NOW + 40 and boards, with 31 it does not.
TEST(FlightsWorkList, ChoosesOneStepPerDueFlightAndRunsLandingsFirst) {
  GameState g = ff::jnb_game();
  g.minute = NOW;
  struct Case {
    FlightStatus status;
    uint64_t sched_dep;
    uint32_t delay;
    std::optional<uint64_t> landed_at;
    // Empty means that the flight must not appear in the work list at all during this minute.
    std::optional<Step> step;
  };
  const std::vector<Case> cases = {
      {FlightStatus::Scheduled, NOW + 40, 0, {}, Step::Board},
      {FlightStatus::Scheduled, NOW + 41, 0, {}, std::nullopt},
      {FlightStatus::Delayed, NOW + 10, 30, {}, Step::Board},
      {FlightStatus::Delayed, NOW + 10, 31, {}, std::nullopt},
      {FlightStatus::Boarding, NOW, 0, {}, Step::Depart},
      {FlightStatus::Boarding, NOW - 5, 6, {}, std::nullopt},
      {FlightStatus::Departed, NOW - 10, 0, {}, Step::Airborne},
      {FlightStatus::Departed, NOW - 9, 0, {}, std::nullopt},
      {FlightStatus::InFlight, NOW - 100, 0, {}, Step::Arrive},  // block time 100
      {FlightStatus::InFlight, NOW - 99, 0, {}, std::nullopt},
      {FlightStatus::Landed, 0, 0, NOW - 60, Step::Archive},
      {FlightStatus::Landed, 0, 0, NOW - 59, std::nullopt},
      {FlightStatus::Cancelled, 0, 0, std::nullopt, Step::Archive},
      {FlightStatus::InFlight, NOW - 150, 50, {}, Step::Arrive},
  };
  // Collected in list order along with the ids handed out by the fixture, so the expected work is
  // derived from the table instead of being written out a second time.
  std::vector<std::pair<Step, uint32_t>> want;
  for (const Case& c : cases) {
    const uint32_t id = ff::add_flight(g, ff::ATR, ff::CPT_ROUTE, 0, 1, c.sched_dep, c.status);
    ff::live(g, id).delay_min = c.delay;
    ff::live(g, id).landed_at = c.landed_at;
    if (c.step) want.emplace_back(*c.step, id);
  }
  // The declared order of the Step values is the order of execution. The sort has to be stable
  // because flights with the same step are expected in list order, and an unstable one could swap
  // the Arrive entries.
  std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto work = engine::flights::work_list(g);
  EXPECT_EQ(work, want);
  // front and back on an empty list would be undefined, so the test stops here first.
  ASSERT_GE(work.size(), 2u);
  EXPECT_EQ(work.front().first, Step::Arrive);
  EXPECT_EQ(work.back().first, Step::Archive);
}

// The return value is the total delay so far, not the part just added: 15, then 15 + 30 = 45.
// Callers can compare it directly with a limit. The older reason is dropped, not joined to the new
// one.
TEST(FlightsDelay, AddsUpAndReplacesTheReason) {
  GameState g = ff::jnb_game();
  const uint32_t id = ff::add_flight(g, ff::ATR, ff::CPT_ROUTE, 0, 1, 5000, FlightStatus::Boarding);
  EXPECT_EQ(GameState::delay_flight(g.flights, id, 15, "first"), 15u);
  EXPECT_EQ(GameState::delay_flight(g.flights, id, 30, "second"), 45u);
  EXPECT_EQ(ff::live(g, id).status, FlightStatus::Delayed);
  EXPECT_EQ(ff::live(g, id).note, "second");

  // An unknown id reports 0 and must leave the other flights alone, so the whole list is compared
  // and not just its length.
  const std::vector<Flight> before = g.flights;
  EXPECT_EQ(GameState::delay_flight(g.flights, 999, 15, "nobody"), 0u);
  EXPECT_EQ(g.flights, before);
}

// A flight that has left the gate, or is already finished, must ignore a cancellation completely.
// That covers cancelling twice, which would otherwise take the reputation and the counters down a
// second time.
TEST(FlightsCancel, OnlyWaitingOrBoardingFlightsAreCancelled) {
  struct Case {
    FlightStatus status;
    bool cancelled;
  };
  const std::vector<Case> cases = {
      {FlightStatus::Scheduled, true}, {FlightStatus::Delayed, true},  {FlightStatus::Boarding, true},
      {FlightStatus::Departed, false}, {FlightStatus::InFlight, false}, {FlightStatus::Landed, false},
      {FlightStatus::Cancelled, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::state::enum_name(c.status));
    GameState g = ff::jnb_game();
    g.minute = NOW;
    const uint32_t id = ff::add_flight(g, ff::ATR, ff::CPT_ROUTE, ff::row("JNB"), ff::row("CPT"), NOW + 10, c.status);
    // Ties the aircraft to the flight even where the engine would not have done so yet, so that
    // the release of the aircraft by the cancellation can be seen.
    ff::ac(g, ff::ATR).current_flight = id;
    // Taken after the flight and the aircraft are in place, so that any difference found later
    // comes from the cancellation alone.
    const GameState before = g;
    g.cancel_flight(id, "Testing");
    if (!c.cancelled) {
      EXPECT_TRUE(ff::same_state(g, before));
      continue;
    }
    const Flight& f = ff::live(g, id);
    EXPECT_EQ(f.status, FlightStatus::Cancelled);
    EXPECT_EQ(f.note, "Testing");
    // For a cancelled flight this field holds the minute of the cancellation. Archiving counts its
    // hour from there, so leaving it empty would make the flight vanish from the live list too
    // early.
    EXPECT_EQ(f.landed_at, NOW);
    EXPECT_EQ(ff::ac(g, ff::ATR).current_flight, std::nullopt);
    EXPECT_DOUBLE_EQ(g.airline.reputation, before.airline.reputation - 0.3);
    EXPECT_DOUBLE_EQ(g.route_by_id(ff::CPT_ROUTE)->popularity, 0.99);
    EXPECT_EQ(g.route_by_id(ff::CPT_ROUTE)->stats.cancelled, 1u);
    EXPECT_EQ(g.stats.cancelled, 1u);
    EXPECT_EQ(g.today_report_mut().cancelled, 1u);
    const Notification& n = g.notifications.front();
    EXPECT_EQ(n.title, "Flight cancelled");
    EXPECT_EQ(n.text, fmt::format("HA{} JNB to CPT was cancelled: Testing.", id));
    EXPECT_EQ(n.level, NoteLevel::Warning);
    EXPECT_EQ(n.category, NoteCategory::Flight);
  }
}

// A ferry has no route and so no popularity to lower. Reputation, counters and reports must stay
// untouched too, and only the message to the player remains.
TEST(FlightsCancel, FerriesOnlyNotifyAndLimitsHold) {
  GameState g = ff::jnb_game();
  const uint32_t ferry = ff::add_flight(g, ff::ATR, std::nullopt, ff::row("JNB"), ff::row("CPT"), 5000);
  ff::live(g, ferry).ferry = true;
  const GameState before = g;
  g.cancel_flight(ferry, "No");
  EXPECT_EQ(ff::live(g, ferry).status, FlightStatus::Cancelled);
  EXPECT_EQ(g.airline.reputation, before.airline.reputation);
  EXPECT_EQ(g.stats.cancelled, 0u);
  EXPECT_EQ(g.reports, before.reports);
  EXPECT_EQ(g.notifications.front().title, "Flight cancelled");

  // Reputation and popularity stay within their ranges.
  g.airline.reputation = 0.1;
  // A cancellation takes 0.01, which would give 0.695, so the floor of 0.7 has to hold. In the
  // same way 0.1 - 0.3 would make the reputation negative and must stop at 0.
  g.route_by_id(ff::CPT_ROUTE)->popularity = 0.705;
  const uint32_t id = ff::add_flight(g, ff::ATR, ff::CPT_ROUTE, ff::row("JNB"), ff::row("CPT"), 5000);
  g.cancel_flight(id, "No");
  EXPECT_EQ(g.airline.reputation, 0.0);
  EXPECT_EQ(g.route_by_id(ff::CPT_ROUTE)->popularity, 0.7);
}

// Each case spoils one thing in a flight that would otherwise board, then runs one minute. Where
// two checks could both fail, the expected note tells which one comes first. An expected status of
// Scheduled with no delay means that the flight simply waits and is looked at again in the next
// minute.
TEST(FlightsBoard, ChecksInOrder) {
  struct Case {
    std::string name;
    // Runs on a fresh BoardSetup before the flight steps, so cases cannot influence each other and
    // their order in the table does not matter.
    std::function<void(BoardSetup&)> setup;
    FlightStatus status;
    uint32_t delay;
    std::string note;
  };
  const std::string not_at = "Aircraft is not at JNB";
  // The limits are tied to the departure at NOW + 40. Maintenance ending at that minute lets the
  // flight wait, but one minute later cancels it. An aircraft busy until NOW + 40 also makes it
  // wait, while NOW + 41 adds a delay of 15 minutes.
  const std::vector<Case> cases = {
      {"aircraft gone", [](BoardSetup& s) { s.g.aircraft.clear(); }, FlightStatus::Cancelled, 0,
       "Aircraft no longer in the fleet"},
      {"return leg of a cancelled outbound leg",
       [](BoardSetup& s) {
         s.f().dir = 1;
         s.f().schedule_id = 77;
         // At DUR the aircraft would also fail the location check. Getting the inbound note
         // instead shows that the cancelled outbound leg is tested first.
         s.a().location = ff::row("DUR");
         Flight out;
         out.id = 500;
         out.schedule_id = 77;
         out.status = FlightStatus::Cancelled;
         // Must lie before the return leg's departure, as only an earlier outbound leg of the same
         // schedule counts.
         out.sched_dep = NOW - 300;
         s.g.flight_log.push_front(out);
       },
       FlightStatus::Cancelled, 0, "Inbound flight cancelled"},
      {"maintenance ending after the departure",
       [](BoardSetup& s) { s.a().maintenance = MaintJob{MaintKind::Inspection, NOW - 10, NOW + 41, 0, {}, {}}; },
       FlightStatus::Cancelled, 0, "Aircraft unavailable: in maintenance"},
      {"maintenance ending in time",
       [](BoardSetup& s) { s.a().maintenance = MaintJob{MaintKind::Inspection, NOW - 10, NOW + 40, 0, {}, {}}; },
       FlightStatus::Scheduled, 0, ""},
      {"grounded", [](BoardSetup& s) { s.a().grounded = true; }, FlightStatus::Cancelled, 0,
       "Aircraft unavailable: grounded"},
      {"aircraft ready before the departure", [](BoardSetup& s) { s.a().busy_until = NOW + 40; },
       FlightStatus::Scheduled, 0, ""},
      {"aircraft ready after the departure", [](BoardSetup& s) { s.a().busy_until = NOW + 41; },
       FlightStatus::Delayed, 15, "Waiting for the aircraft"},
      {"waiting for the aircraft past six hours",
       [](BoardSetup& s) {
         s.a().busy_until = NOW + 1000;
         // One more wait of 15 minutes makes 361, just past the limit of 360, so the flight is
         // cancelled. The total is still stored, which is why the case expects 361 and not 346.
         s.f().delay_min = 346;
         // Moves the planned departure back by the delay, so that both together still give NOW +
         // 40 and boarding is due in this minute.
         s.f().sched_dep = NOW + 40 - 346;
       },
       FlightStatus::Cancelled, 361, "Aircraft not available: delayed over 6 hours"},
      {"exactly six hours of waiting",
       [](BoardSetup& s) {
         s.a().busy_until = NOW + 1000;
         // 345 + 15 is exactly 360, which is still allowed: the limit is passed only above six
         // hours.
         s.f().delay_min = 345;
         s.f().sched_dep = NOW + 40 - 345;
       },
       FlightStatus::Delayed, 360, "Waiting for the aircraft"},
      {"aircraft still to come in on an earlier flight",
       [](BoardSetup& s) {
         s.a().location = ff::row("CPT");
         // This earlier flight to JNB has not left yet, so the aircraft may still come and the
         // later one is delayed instead of cancelled. It is in the list only; the aircraft's
         // current_flight is not set.
         ff::add_flight(s.g, ff::ATR, ff::CPT_ROUTE, ff::row("CPT"), ff::row("JNB"), NOW - 100, FlightStatus::Delayed);
       },
       FlightStatus::Delayed, 15, "Waiting for the aircraft"},
      {"aircraft elsewhere", [](BoardSetup& s) { s.a().location = ff::row("CPT"); }, FlightStatus::Cancelled, 0,
       not_at},
      {"aircraft elsewhere, its inbound flight already in the air",
       [](BoardSetup& s) {
         s.a().location = ff::row("CPT");
         // Left at NOW - 50 with a block time of 100, so it lands at NOW + 50 and not within this
         // minute. Unlike an inbound flight still waiting to leave, it does not keep the later one
         // alive here.
         ff::add_flight(s.g, ff::ATR, ff::CPT_ROUTE, ff::row("CPT"), ff::row("JNB"), NOW - 50, FlightStatus::InFlight);
       },
       FlightStatus::Cancelled, 0, not_at},
      {"too few free pilots",
       [](BoardSetup& s) { s.g.staff.duties.push_back({NOW + 1, 5, 0}); },
       FlightStatus::Delayed, 30, "Waiting for crew"},
      {"crew that went off duty is free again",
       [](BoardSetup& s) { s.g.staff.duties.push_back({NOW, 5, 5}); },
       FlightStatus::Boarding, 0, ""},
      {"too few free cabin crew past four hours",
       [](BoardSetup& s) {
         s.g.staff.groups[1].count = 1;
         // Crew waits add 30 minutes at a time and have their own limit of 240: 211 + 30 = 241 is
         // one minute too many. At this delay a wait for the aircraft would still be allowed.
         s.f().delay_min = 211;
         s.f().sched_dep = NOW + 40 - 211;
       },
       FlightStatus::Cancelled, 241, "Crew shortage: no crew available"},
      {"a stale current flight does not hold the aircraft",
       [](BoardSetup& s) {
         // A landed flight is not under way, so a current_flight that still points to it must not
         // block the next boarding, which then replaces it.
         const uint32_t old = ff::add_flight(s.g, ff::ATR, ff::CPT_ROUTE, 0, ff::row("JNB"), 0, FlightStatus::Landed);
         s.a().current_flight = old;
       },
       FlightStatus::Boarding, 0, ""},
      {"a late flight whose aircraft is ready now",
       [](BoardSetup& s) {
         s.f().sched_dep = NOW - 5;
         // Ready after the planned departure but already in the past. Comparing with the departure
         // alone would add another delay, although the aircraft is standing there ready.
         s.a().busy_until = NOW - 2;
       },
       FlightStatus::Boarding, 0, ""},
      {"all clear", [](BoardSetup&) {}, FlightStatus::Boarding, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardSetup s;
    c.setup(s);
    Rng rng = Rng::seeded(7);
    s.g.process_flights_with(rng);
    // Looked up only after the run. A flight cancelled in this minute is still live, as it is
    // archived an hour later, so the lookup works for each outcome.
    const Flight& f = ff::live(s.g, s.id);
    EXPECT_EQ(f.status, c.status);
    EXPECT_EQ(f.delay_min, c.delay);
    EXPECT_EQ(f.note, c.note);
    if (c.status == FlightStatus::Cancelled) {
      EXPECT_EQ(s.g.notifications.front().text, fmt::format("HA{} JNB to CPT was cancelled: {}.", s.id, c.note));
    }
    // The aircraft is missing in the case that empties the fleet, hence the test for null.
    if (Aircraft* a = s.g.aircraft_by_id(ff::ATR)) {
      // Only a successful boarding may claim the aircraft. A flight that waits or is cancelled
      // must leave it free for others.
      EXPECT_EQ(a->current_flight == s.id, c.status == FlightStatus::Boarding);
    }
  }
}

TEST(FlightsBoard, RecomputesCabinCrewFromTheCurrentCabin) {
  BoardSetup s;
  s.f().cabin_crew = 5;
  // 101 economy seats need a crew of 3, where the default cabin of 78 needs 2. The 5 stored in the
  // flight is out of date and must be overwritten, since the cabin may have changed after the
  // flight was planned.
  s.a().cabin = {101, 0, 0};
  Rng rng = Rng::seeded(1);
  s.g.process_flights_with(rng);
  EXPECT_EQ(s.f().cabin_crew, 3u);
  EXPECT_EQ(s.f().status, FlightStatus::Boarding);

  // A ferry keeps its crew.
  BoardSetup t;
  t.f().ferry = true;
  t.f().route_id.reset();
  // A crew worked out from the seats would not be 0 here, so an unchanged 0 shows that the
  // calculation is skipped for ferries.
  t.f().cabin_crew = 0;
  t.g.process_flights_with(rng);
  EXPECT_EQ(t.f().cabin_crew, 0u);
}

TEST(FlightsBoard, BoardingLocksPricesBooksAndRostersCrew) {
  BoardSetup s;
  // Prices chosen by the test, so that the locked copy is compared with values set here and not
  // with whatever the new game starts with.
  s.g.route_by_id(ff::CPT_ROUTE)->prices.pax = {1500, 3000, 6000};
  Rng rng = Rng::seeded(3);
  s.g.process_flights_with(rng);
  const Flight& f = s.f();
  ASSERT_EQ(f.status, FlightStatus::Boarding);
  EXPECT_TRUE(f.bookings_final);
  // Stops the test before the optional is dereferenced on the next line.
  ASSERT_TRUE(f.locked_prices.has_value());
  EXPECT_EQ(*f.locked_prices, s.g.route_by_id(ff::CPT_ROUTE)->prices);
  for (std::size_t c = 0; c < 3; ++c) {
    EXPECT_LE(f.carried[c], f.booked[c]);
    // No-shows are under 4 % of the bookings, rounded.
    EXPECT_LE(f.booked[c] - f.carried[c], static_cast<uint32_t>(std::lround(0.04 * f.booked[c])));
  }
  // Without at least one booking the limits in the loop would hold trivially, with 0 carried out
  // of 0 booked.
  EXPECT_GT(f.booked[0], 0u);
  ASSERT_EQ(s.g.staff.duties.size(), 1u);
  // The duty runs from boarding to 100 minutes after the planned landing: departure at NOW + 40,
  // 100 minutes of block time and 100 more give minute 1240. Until then these 2 pilots and 2 cabin
  // crew are not free for other flights.
  EXPECT_EQ(s.g.staff.duties[0], (CrewDuty{NOW + 40 + 100 + 100, 2, 2}));
  EXPECT_EQ(s.a().current_flight, s.id);
}

TEST(FlightsBoard, CrewShortageWarnsOncePerDay) {
  // Day 0 is included because a stored last day of 0 must not be mistaken for "already warned"
  // when nothing has been reported yet.
  for (const uint64_t day : {0u, 5u}) {
    SCOPED_TRACE(day);
    BoardSetup s;
    s.g.minute = day * 1440 + 600;
    s.f().sched_dep = s.g.minute + 40;
    // One pilot where the flight needs two, while the cabin crew stays at 6. The message names
    // both groups, including the one that is not short.
    s.g.staff.groups[0].count = 1;
    Rng rng = Rng::seeded(1);
    s.g.process_flights_with(rng);
    ASSERT_EQ(ff::count_notes(s.g, "Staff shortage"), 1);
    EXPECT_EQ(s.g.notifications.front().text,
              "Flights are waiting for crew: JNB needs 2 pilots and 2 cabin crew but only 1 pilots and 6 cabin crew "
              "are free. Hire more staff.");
    EXPECT_EQ(s.g.staff.last_shortage_day, day);
    // Again later that day: a delay, no second warning.
    s.g.minute += 30;
    // The first wait moved the departure by 30 minutes and the boarding window with it. Advancing
    // the clock by the same 30 makes the flight due again, and the delay becomes 60.
    s.g.process_flights_with(rng);
    EXPECT_EQ(s.f().delay_min, 60u);
    EXPECT_EQ(ff::count_notes(s.g, "Staff shortage"), 1);
    // The next day warns again.
    s.g.minute += 1440;
    // Puts the departure, with the 60 minutes of delay included, 40 minutes ahead of the new
    // clock, so that boarding is tried at once. The delay then grows to 90, well below the limit
    // of 240, so the flight waits for crew and is not cancelled.
    s.f().sched_dep = s.g.minute + 40 - s.f().delay_min;
    s.g.process_flights_with(rng);
    EXPECT_EQ(ff::count_notes(s.g, "Staff shortage"), 2);
  }
}

// ---------------------------------------------------------------------------
// The one-time rolls. A copy of the generator tells in advance what each
// draw will be, so every outcome can be picked by its seed.
// ---------------------------------------------------------------------------

namespace {

// The first seed from 1 up whose draws satisfy the predicate.
Rng seed_where(const std::function<bool(Rng&)>& pred) {
  for (uint64_t seed = 1; seed < 100000; ++seed) {
    Rng probe = Rng::seeded(seed);
    // Testing the predicate uses up draws of the probe, so a new generator with the same seed is
    // returned. The caller sees the very sequence that was accepted.
    if (pred(probe)) return Rng::seeded(seed);
  }
  // Reached when no seed fits, for example if a predicate asks for an impossible combination.
  // Failing here is clearer than going on with an arbitrary seed.
  throw std::runtime_error("no seed");
}

}  // namespace

TEST(FlightsRolls, TechnicalFailureGroundsTheAircraftForRepairs) {
  BoardSetup s;
  s.f().checks_rolled = false;
  s.a().condition = 0.0;
  s.g.staff.groups[2].count = 0;  // no engineers: coverage 0, twice the risk
  // The full wear part of 0.06 at condition 0, plus the base risk of 0.003, doubled for lack of
  // engineers: 0.126.
  const double p = (60.0 / 60.0 * 0.06 + 0.003) * 2.0;
  // The first draw decides whether there is a failure, the second how bad it is: below 0.75 it
  // only delays the flight, from 0.75 up it grounds the aircraft.
  Rng rng = seed_where([&](Rng& r) { return r.unit() < p && r.unit() >= 0.75; });
  // Copied before the run and moved past the two draws above, so that the repair time is predicted
  // from the same point at which the engine will draw it.
  Rng probe = rng;
  probe.unit();
  probe.unit();
  // Cost, duration and cash are read before the run, because the repair itself changes the
  // aircraft and the cash they are worked out from.
  const int64_t cost = s.g.maintenance_cost(ff::ATR, MaintKind::Unscheduled);
  const uint32_t minutes = s.g.maintenance_duration_with(ff::ATR, MaintKind::Unscheduled, probe);
  const int64_t cash = s.g.cash;

  s.g.process_flights_with(rng);
  EXPECT_EQ(s.f().status, FlightStatus::Cancelled);
  EXPECT_EQ(s.f().note, "Technical failure: aircraft on ground");
  EXPECT_TRUE(s.f().checks_rolled);
  EXPECT_EQ(s.g.stats.technical, 1u);
  ASSERT_TRUE(s.a().maintenance.has_value());
  EXPECT_EQ(s.a().maintenance->kind, MaintKind::Unscheduled);
  EXPECT_EQ(s.a().maintenance->end, NOW + minutes);
  EXPECT_EQ(s.g.cash, cash - cost);
  EXPECT_EQ(rng.s, probe.s);  // no draw beyond the repair time
  EXPECT_EQ(s.g.notifications[0].title, "Aircraft on ground");
  EXPECT_EQ(s.g.notifications[0].text,
            fmt::format("{} suffered a technical failure and is in for repairs for about {}.", s.a().registration,
                        engine::fmt_duration(minutes)));
  // The newest message comes first, so the cancellation was reported before the grounding.
  // Swapping the two calls in the engine would swap these entries.
  EXPECT_EQ(s.g.notifications[1].title, "Flight cancelled");
}

TEST(FlightsRolls, DelaysAddUpWithTheirReasons) {
  struct Case {
    std::string name;
    std::function<void(BoardSetup&)> setup;
    // Replays the draws on a probe: whether the seed gives the wanted
    // outcome, the delay and the reasons.
    std::function<bool(Rng&, uint32_t&, std::string&)> draws;
  };
  // Passes when the technical draw finds no failure. With a sound aircraft and full staff only the
  // base risk of 0.003 applies.
  const auto no_technical = [](Rng& r) { return r.unit() >= 0.003; };
  const std::vector<Case> cases = {
      {"technical issue",
       [](BoardSetup& s) { s.a().condition = 0.0; },
       [](Rng& r, uint32_t& d, std::string& why) {
         // The second draw is made only if the first one hits, just as in the engine. A probe that
         // drew both regardless would be out of step with it for the rest of the sequence.
         if (!(r.unit() < 0.063) || !(r.unit() < 0.75)) return false;
         d = static_cast<uint32_t>(r.range_u64(30, 150));
         why = "Technical issue";
         return true;
       }},
      {"ground staff shortage",
       [](BoardSetup& s) { s.g.staff.groups[3].count = 0; },
       [no_technical](Rng& r, uint32_t& d, std::string& why) {
         if (!no_technical(r)) return false;
         r.unit();  // 1 - 0 beats any draw
         d = static_cast<uint32_t>(r.range_u64(10, 40));
         why = "Ground staff shortage";
         return true;
       }},
      {"congestion and a disruption at the destination",
       [](BoardSetup& s) {
         AirportHolding& h = *s.g.holding(ff::row("JNB"));
         // The handled passengers are set for today. NOW is on day 0, so this is 0.
         h.handled_day = NOW / 1440;
         h.handled_pax = 7500;  // three times the capacity: always congested
         ActiveEvent e;
         e.kind = EventKind::AirportDisruption;
         e.airport = ff::row("CPT");
         e.start = NOW;
         // The end is one minute ahead, so the event is active at NOW and over by the time the
         // flight is tried again at the end of the test.
         e.end = NOW + 1;
         s.g.events.push_back(e);
       },
       [no_technical](Rng& r, uint32_t& d, std::string& why) {
         if (!no_technical(r)) return false;
         // The congestion draw is used up but its value does not matter, since at three times the
         // capacity it always hits.
         r.unit();
         d = static_cast<uint32_t>(r.range_u64(15, 45));
         if (!r.coin()) return false;
         // Added to the congestion delay, not put in its place: 20 and 60 minutes would give 80.
         // The reasons are joined in the order of the checks.
         d += static_cast<uint32_t>(r.range_u64(45, 150));
         why = "Airport congestion, Disruption at CPT";
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardSetup s;
    s.f().checks_rolled = false;
    c.setup(s);
    uint32_t delay = 0;
    std::string why;
    Rng rng = seed_where([&](Rng& r) { return c.draws(r, delay, why); });
    Rng probe = rng;
    // Replays the accepted draws on a copy, which leaves the probe where the engine's generator
    // should stand afterwards. Delay and reason are filled in again with the same values.
    c.draws(probe, delay, why);
    s.g.process_flights_with(rng);
    EXPECT_EQ(rng.s, probe.s);
    EXPECT_EQ(s.f().status, FlightStatus::Delayed);
    EXPECT_EQ(s.f().delay_min, delay);
    EXPECT_EQ(s.f().note, why);
    EXPECT_TRUE(s.f().checks_rolled);
    EXPECT_EQ(s.g.notifications.front().title, "Flight delayed");
    EXPECT_EQ(s.g.notifications.front().text,
              fmt::format("HA{} JNB to CPT is delayed by {} minutes: {}.", s.id, delay, why));

    // The rolls are never repeated: back in the window, it boards.
    s.g.minute = ff::live(s.g, s.id).sched_dep + delay - 40;
    // Gives the ground staff back, so the second try runs without the shortage that one of the
    // cases set up.
    s.g.staff.groups[3].count = 10;
    s.g.process_flights_with(rng);
    EXPECT_EQ(s.f().status, FlightStatus::Boarding);
  }
}

TEST(FlightsRolls, CalmConditionsDrawOnceAndBoard) {
  // A sound aircraft, full staff, no congestion or disruption: only the
  // technical draw, then the three no-show draws.
  BoardSetup s;
  s.f().checks_rolled = false;
  Rng rng = seed_where([](Rng& r) { return r.unit() >= 0.003; });
  Rng probe = rng;
  probe.unit();
  // One no-show draw for each of the three cabin classes. They are made even though this aircraft
  // has economy seats only, so skipping the empty classes would change later random results.
  for (int i = 0; i < 3; ++i) probe.range_f64(0.0, 0.04);
  s.g.process_flights_with(rng);
  EXPECT_EQ(s.f().status, FlightStatus::Boarding);
  EXPECT_EQ(rng.s, probe.s);
}

// ---------------------------------------------------------------------------
// Whole flights, minute by minute
// ---------------------------------------------------------------------------

TEST(FlightsLifeCycle, ARotationFromBoardingToTheLog) {
  GameState g = ff::jnb_game();
  const uint32_t entry = g.depart_now(ff::ATR, ff::CPT_ROUTE).value();
  ASSERT_EQ(g.flights.size(), 2u);
  // Ids and times are copied out before the loop, because both flights leave the live list during
  // it and the indices would no longer be valid.
  const uint32_t out = g.flights[0].id, back = g.flights[1].id;
  const uint32_t block = g.flights[0].block_min;
  const uint64_t dep = g.flights[0].sched_dep;
  const uint64_t ret = g.flights[1].sched_dep;
  EXPECT_EQ(dep, 420u);
  // The first value of the offsets is the time from the outbound departure to the return
  // departure.
  EXPECT_EQ(ret, dep + g.rotation_offsets(ff::ATR, ff::CPT_ROUTE, 0)->first);

  // The minute at which each flight first showed each status.
  std::map<std::pair<uint32_t, FlightStatus>, uint64_t> seen;
  std::map<uint32_t, uint64_t> archived;
  Rng rng = Rng::seeded(11);
  // Starts before boarding opens at minute 380 and ends at the very minute in which the return leg
  // is due for the archive.
  for (uint64_t m = 361; m <= ret + block + 60; ++m) {
    g.minute = m;
    g.process_flights_with(rng);
    // try_emplace keeps the first entry and ignores later ones, so the map holds the minute at
    // which a status was first seen at the end of a step.
    for (const Flight& f : g.flights) seen.try_emplace({f.id, f.status}, m);
    for (const Flight& f : g.flight_log) archived.try_emplace(f.id, m);
  }
  // A status that was never seen is inserted here with minute 0 and fails the comparison. To show
  // that a status did not occur, count has to be used, as done for Delayed below.
  auto first = [&](uint32_t id, FlightStatus s) { return seen[std::pair{id, s}]; };
  EXPECT_EQ(first(out, FlightStatus::Boarding), dep - 40);
  EXPECT_EQ(first(out, FlightStatus::Departed), dep);
  EXPECT_EQ(first(out, FlightStatus::InFlight), dep + 10);
  EXPECT_EQ(first(out, FlightStatus::Landed), dep + block);
  EXPECT_EQ(archived[out], dep + block + 60);
  // The return leg waits for the turnaround: ready exactly at its departure,
  // it boards then and leaves a minute later.
  EXPECT_EQ(first(back, FlightStatus::Boarding), ret);
  // A flight gets one step per minute. Boarding at its departure minute therefore takes up that
  // minute, and it can leave only in the next.
  EXPECT_EQ(first(back, FlightStatus::Departed), ret + 1);
  // The clock of a flight runs from its departure minute, not from the step
  // that moved it.
  EXPECT_EQ(first(back, FlightStatus::InFlight), ret + 10);
  EXPECT_EQ(first(back, FlightStatus::Landed), ret + block);
  EXPECT_EQ(seen.count(std::pair{back, FlightStatus::Delayed}), 0u);
  EXPECT_EQ(archived[back], ret + block + 60);

  const Aircraft& a = ff::ac(g, ff::ATR);
  EXPECT_EQ(a.location, ff::row("JNB"));
  EXPECT_EQ(a.current_flight, std::nullopt);
  // One cycle for each of the two landings.
  EXPECT_EQ(a.cycles, 2u);
  // The one-off is retired by the next generation once its rotation is over.
  g.generate_flights();
  EXPECT_TRUE(g.schedules.empty());
  (void)entry;
}

TEST(FlightsLifeCycle, LandingsRunBeforeBoardingsInTheSameMinute) {
  // The boarding flight comes first in the list, but the aircraft it needs
  // lands this minute: the landing must run first and put it at JNB.
  GameState g = ff::jnb_game();
  g.minute = NOW;
  Aircraft& a = ff::ac(g, ff::ATR);
  a.location = ff::row("CPT");
  const uint32_t next =
      ff::add_flight(g, ff::ATR, ff::CPT_ROUTE, ff::row("JNB"), ff::row("CPT"), NOW + 40, FlightStatus::Scheduled);
  ff::live(g, next).checks_rolled = true;
  // Left at NOW - 100 with the default block time of 100, so it is due to land exactly now.
  const uint32_t landing =
      ff::add_flight(g, ff::ATR, ff::CPT_ROUTE, ff::row("CPT"), ff::row("JNB"), NOW - 100, FlightStatus::InFlight);
  Rng rng = Rng::seeded(5);
  g.process_flights_with(rng);
  EXPECT_EQ(ff::live(g, landing).status, FlightStatus::Landed);
  // Had boarding run first, the aircraft would still have been at CPT and the flight would have
  // been cancelled. After the landing it is at JNB and ready at NOW + 25, before the departure at
  // NOW + 40, so the flight waits without a delay.
  EXPECT_EQ(ff::live(g, next).status, FlightStatus::Scheduled);  // waits for the turnaround
  EXPECT_EQ(ff::live(g, next).note, "");
}

TEST(FlightsLifeCycle, CancelledFlightsLeaveAfterAnHour) {
  GameState g = ff::jnb_game();
  g.minute = NOW;
  const uint32_t id = ff::add_flight(g, ff::ATR, ff::CPT_ROUTE, ff::row("JNB"), ff::row("CPT"), NOW + 500);
  g.cancel_flight(id, "Testing");
  Rng rng = Rng::seeded(5);
  // Covers the last minute before the hour is up: at NOW + 59 the flight must still be live, at
  // NOW + 60 it moves to the log.
  ff::run_minutes(g, NOW + 1, NOW + 59, rng);
  EXPECT_EQ(g.flights.size(), 1u);
  ff::run_minutes(g, NOW + 60, NOW + 60, rng);
  EXPECT_TRUE(g.flights.empty());
  ASSERT_EQ(g.flight_log.size(), 1u);
  EXPECT_EQ(g.flight_log.front().id, id);
}

TEST(FlightsLifeCycle, DepartureNotesFollowTheSetting) {
  for (const bool notes : {false, true}) {
    GameState g = ff::jnb_game();
    // The setting affects the message only. The flight has to depart in both rounds.
    g.settings.flight_movement_notes = notes;
    g.minute = NOW;
    const uint32_t id = ff::add_flight(g, ff::ATR, ff::CPT_ROUTE, ff::row("JNB"), ff::row("CPT"), NOW,
                                       FlightStatus::Boarding);
    const std::size_t before = g.notifications.size();
    Rng rng = Rng::seeded(5);
    g.process_flights_with(rng);
    EXPECT_EQ(ff::live(g, id).status, FlightStatus::Departed);
    EXPECT_EQ(g.notifications.size(), before + (notes ? 1 : 0));
    if (notes) {
      EXPECT_EQ(g.notifications.front().title, "Flight departed");
      EXPECT_EQ(g.notifications.front().text, fmt::format("HA{} departed JNB for CPT.", id));
    }
  }
  // Only a boarding flight departs.
  GameState g = ff::jnb_game();
  const uint32_t id = ff::add_flight(g, ff::ATR, ff::CPT_ROUTE, 0, 1, 5000);
  // Called directly, without the work list that would normally pick only boarding flights, so the
  // method's own check of the status is what is tested.
  g.depart_flight(id);
  EXPECT_EQ(ff::live(g, id).status, FlightStatus::Scheduled);
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

TEST(FlightsQueries, AircraftReadyAt) {
  GameState g = ff::jnb_game();
  g.minute = NOW;
  const uint64_t JNB = ff::row("JNB"), CPT = ff::row("CPT");
  Aircraft& a = ff::ac(g, ff::ATR);
  // With no current flight the answer is this minute, but only for the airport where the aircraft
  // stands. For another airport there is no answer, as nothing is bringing it there.
  a.busy_until = 1234;
  EXPECT_EQ(g.aircraft_ready_at(ff::ATR, JNB), 1234u);
  EXPECT_EQ(g.aircraft_ready_at(ff::ATR, CPT), std::nullopt);
  EXPECT_EQ(g.aircraft_ready_at(999, JNB), std::nullopt);

  const uint32_t turn = engine::flights::turnaround_for(g, a);
  EXPECT_EQ(turn, 25u);  // turboprop, no research, no terminal
  struct Case {
    FlightStatus status;
    uint64_t dest;
    // The expected answer for CPT while the aircraft itself is still at JNB. A value can thus only
    // come from the current flight, and an empty one shows that the flight was not used.
    std::optional<uint64_t> at_cpt;
  };
  const std::vector<Case> cases = {
      {FlightStatus::Boarding, CPT, NOW + 20 + 100 + turn},
      {FlightStatus::Departed, CPT, NOW + 20 + 100 + turn},
      {FlightStatus::InFlight, CPT, NOW + 20 + 100 + turn},
      {FlightStatus::InFlight, ff::row("DUR"), std::nullopt},
      {FlightStatus::Landed, CPT, std::nullopt},  // a live current flight that is not under way
  };
  for (const Case& c : cases) {
    // A copy for each case, so that neither the added flight nor the changed aircraft reaches the
    // next one or the final check on the untouched game.
    GameState h = g;
    const uint32_t id = ff::add_flight(h, ff::ATR, ff::CPT_ROUTE, JNB, c.dest, NOW + 10, c.status);
    // Departure NOW + 10 plus 10 of delay, 100 of block time and 25 of turnaround give NOW + 145,
    // or 1145. This is earlier than the busy_until of 1234, so the flight's own times replace that
    // value and are not combined with it.
    ff::live(h, id).delay_min = 10;
    ff::ac(h, ff::ATR).current_flight = id;
    EXPECT_EQ(h.aircraft_ready_at(ff::ATR, CPT), c.at_cpt) << engine::state::enum_name(c.status);
  }
  // A current flight that is no longer live: the aircraft's own position counts.
  a.current_flight = 4242;
  EXPECT_EQ(g.aircraft_ready_at(ff::ATR, JNB), 1234u);
}

// Builds up the legs one at a time around a return leg at minute 5000 and asks again after each
// group. The query has to read both the live list and the log, since the outbound leg may have
// been archived already.
TEST(FlightsQueries, OutboundCancelled) {
  GameState g = ff::jnb_game();
  Flight ret;
  ret.id = 100;
  ret.dir = 1;
  ret.sched_dep = 5000;
  EXPECT_FALSE(g.outbound_cancelled(ret));  // no schedule
  ret.schedule_id = 9;
  EXPECT_FALSE(g.outbound_cancelled(ret));  // no outbound leg

  // Names the four things that decide whether a leg counts: schedule, direction, departure and
  // status. The id only keeps the legs apart.
  auto leg = [](uint32_t id, uint32_t schedule, uint8_t dir, uint64_t dep, FlightStatus s) {
    Flight f;
    f.id = id;
    f.schedule_id = schedule;
    f.dir = dir;
    f.sched_dep = dep;
    f.status = s;
    return f;
  };
  g.flight_log.push_back(leg(1, 9, 0, 3000, FlightStatus::Cancelled));
  EXPECT_TRUE(g.outbound_cancelled(ret));
  // The latest earlier outbound leg decides.
  g.flights.push_back(leg(2, 9, 0, 4000, FlightStatus::Landed));
  EXPECT_FALSE(g.outbound_cancelled(ret));
  // Other schedules, return legs and later legs do not count.
  g.flights.push_back(leg(3, 8, 0, 4500, FlightStatus::Cancelled));
  g.flights.push_back(leg(4, 9, 1, 4600, FlightStatus::Cancelled));
  // Departs in the same minute as the return leg. Only strictly earlier legs count, so this
  // cancelled one must not change the answer.
  g.flights.push_back(leg(5, 9, 0, 5000, FlightStatus::Cancelled));
  EXPECT_FALSE(g.outbound_cancelled(ret));
  // On a tie the later one in scan order (the log) wins.
  g.flight_log.push_back(leg(6, 9, 0, 4000, FlightStatus::Cancelled));
  EXPECT_TRUE(g.outbound_cancelled(ret));
}

// Progress is the time since departure divided by the block time, held between 0 and 1: 30 of 100
// minutes give 0.3, 150 of 100 give 1 and a departure still ahead gives 0. A block time of 0 has
// no answer, which avoids the division. Neither has a flight that is not under way.
TEST(FlightsQueries, ProgressAndActiveFlight) {
  GameState g = ff::jnb_game();
  g.minute = NOW;
  struct Case {
    FlightStatus status;
    uint64_t sched_dep;
    uint32_t block;
    std::optional<double> progress;
  };
  const std::vector<Case> cases = {
      {FlightStatus::Departed, NOW - 30, 100, 0.3},
      {FlightStatus::InFlight, NOW - 150, 100, 1.0},
      {FlightStatus::InFlight, NOW + 5, 100, 0.0},
      {FlightStatus::InFlight, NOW - 30, 0, std::nullopt},
      {FlightStatus::Boarding, NOW - 30, 100, std::nullopt},
      {FlightStatus::Landed, NOW - 30, 100, std::nullopt},
  };
  for (const Case& c : cases) {
    const uint32_t id = ff::add_flight(g, ff::ATR, ff::CPT_ROUTE, 0, 1, c.sched_dep, c.status, c.block);
    EXPECT_EQ(g.flight_progress(id), c.progress) << engine::state::enum_name(c.status);
  }
  EXPECT_EQ(g.flight_progress(999), std::nullopt);
  // Archived flights are found too.
  g.flight_log.push_front(g.flights[0]);
  // A new id, so that the copy can be found in the log only and not through the live flight it was
  // made from.
  g.flight_log.front().id = 777;
  EXPECT_EQ(g.flight_progress(777), 0.3);

  // The first live flight under way: flights[0] (Departed).
  ASSERT_NE(g.active_flight_of(ff::ATR), nullptr);
  // Several flights of this aircraft are under way by now, so the answer depends on the list
  // order: the first match wins.
  EXPECT_EQ(g.active_flight_of(ff::ATR)->id, g.flights[0].id);
  EXPECT_EQ(g.active_flight_of(999), nullptr);
}
