// Daily drifts, the fuel index walk, the world-event roll and the end of
// events and campaigns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/events.hpp"
#include "engine/rng.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "game_fixture.hpp"

namespace {

using engine::rng::Rng;
using engine::state::ActiveEvent;
using engine::state::Campaign;
using engine::state::CampaignKind;
using engine::state::EventKind;
using engine::state::GameState;
using engine::state::NoteCategory;
using engine::state::NoteLevel;
using engine::state::ResearchArea;

// Takes a row of the catalogue and does no bounds check, so callers must pass a row below
// AIRPORT_COUNT, as the rows from served_airports() or an index draw over the catalogue are.
const data::airports::AirportInfo& info(uint64_t r) { return data::airports::AIRPORTS[r]; }

// Johannesburg on Normal: one ATR, routes to Cape Town (id 2) and Durban (id 3).
GameState jnb_game() { return game_fixture::jnb_game("Events Air", "EVA"); }

// Overwrites the headcounts of the five staff groups by position, so a test does not depend on
// what the starting game employs. The last entry is management, which the reputation drift weighs
// against the other four.
void set_staff(GameState& g, std::array<uint32_t, 5> counts) {
  for (std::size_t i = 0; i < 5; ++i) g.staff.groups[i].count = counts[i];
}

// ---------------------------------------------------------------------------
// Drifts
// ---------------------------------------------------------------------------

TEST(DailyDrifts, AgeCapsTheCondition) {
  struct Case {
    double condition;
    double age_at_acquisition;
    uint64_t held_years;
    double expected;
  };
  // The rows fit a cap of 100 less half a point per year of age, with a floor of 70. In the last
  // row 4 years at acquisition and 6 in the fleet make 10, so 100 becomes 95. The cap only lowers
  // a condition: 85 at 20 years stays 85 although the cap is 90.
  const std::vector<Case> cases = {
      {95.0, 20.0, 0, 90.0},   // a 20-year-old aircraft cannot be above 90 %
      {95.0, 0.0, 0, 95.0},    // a new one is unaffected
      {85.0, 20.0, 0, 85.0},   // below the cap nothing changes
      {100.0, 60.0, 0, 70.0},  // 60 years reach the floor
      {100.0, 90.0, 0, 70.0},  // and it holds beyond
      {100.0, 4.0, 6, 95.0},   // years in the fleet count too
  };
  for (const Case& c : cases) {
    GameState g = jnb_game();
    auto& a = g.aircraft.front();
    a.condition = c.condition;
    a.age_at_acquisition = c.age_at_acquisition;
    // The acquisition time is pinned to the clock before the clock moves, so the years in the
    // fleet are exactly held_years. A year is 365 days of 1,440 minutes, or 525,600.
    a.acquired_at = g.minute;
    g.minute += c.held_years * 525'600;
    g.apply_daily_drifts();
    EXPECT_NEAR(g.aircraft.front().condition, c.expected, 1e-9)
        << c.condition << " at " << c.age_at_acquisition << " + " << c.held_years;
  }
}

TEST(DailyDrifts, AcquiredInTheFutureCountsAsNew) {
  GameState g = jnb_game();
  // An acquisition ten years ahead must count as no time held. If the difference wrapped around in
  // unsigned arithmetic, the aircraft would look immensely old and drop to the floor of 70 instead
  // of keeping its 99.
  g.aircraft.front().acquired_at = g.minute + 10 * 525'600;
  g.aircraft.front().age_at_acquisition = 0.0;
  g.aircraft.front().condition = 99.0;
  g.apply_daily_drifts();
  EXPECT_DOUBLE_EQ(g.aircraft.front().condition, 99.0);
}

TEST(DailyDrifts, PopularityRelaxesTowardsNeutral) {
  GameState g = jnb_game();
  g.routes[0].popularity = 1.3;
  g.routes[1].popularity = 0.7;
  g.apply_daily_drifts();
  EXPECT_NEAR(g.routes[0].popularity, 1.297, 1e-12);
  EXPECT_NEAR(g.routes[1].popularity, 0.703, 1e-12);
}

TEST(DailyDrifts, ReputationFollowsCampaignsAndManagement) {
  struct Case {
    const char* name;
    std::array<uint32_t, 5> staff;
    std::vector<CampaignKind> campaigns;
    uint8_t marketing;
    double start;
    double expected;
  };
  // One manager for 25 others costs nothing, one for 50 loses 0.025 a day and none at all loses
  // 0.05. The two campaigns together give 1.0, which marketing level 2 scales by 1.5, so 40
  // becomes 41.5. The last two rows start so near the ends of the scale that the result has to be
  // clamped to 100 and 0.
  const std::vector<Case> cases = {
      {"full cover, no campaign", {10, 10, 5, 0, 1}, {}, 0, 40.0, 40.0},
      {"half the managers", {50, 0, 0, 0, 1}, {}, 0, 40.0, 39.975},
      {"no managers", {10, 0, 0, 0, 0}, {}, 0, 40.0, 39.95},
      {"regional campaign", {10, 0, 0, 0, 1}, {CampaignKind::Regional}, 0, 40.0, 40.25},
      {"two campaigns, marketing 2", {10, 0, 0, 0, 1}, {CampaignKind::National, CampaignKind::Global}, 2, 40.0,
       40.0 + (0.4 + 0.6) * 1.5},
      {"held at 100", {10, 0, 0, 0, 1}, {CampaignKind::Global}, 0, 99.9, 100.0},
      {"held at 0", {10, 0, 0, 0, 0}, {}, 0, 0.01, 0.0},
  };
  for (const Case& c : cases) {
    GameState g = jnb_game();
    set_staff(g, c.staff);
    g.research.levels[static_cast<std::size_t>(ResearchArea::Marketing)] = c.marketing;
    // The campaign starts at the current minute and ends a day later, so it counts as running when
    // the drift is applied. The start is inclusive.
    for (CampaignKind k : c.campaigns) g.campaigns.push_back(Campaign{k, g.minute, g.minute + 1440});
    g.airline.reputation = c.start;
    g.apply_daily_drifts();
    EXPECT_NEAR(g.airline.reputation, c.expected, 1e-9) << c.name;
  }
}

TEST(DailyDrifts, CampaignsNotYetRunningOrOverGiveNothing) {
  GameState g = jnb_game();
  // Ten pilots under one manager are fully covered, so management takes nothing off and an
  // unchanged 30.0 can only mean that neither campaign gave anything.
  set_staff(g, {10, 0, 0, 0, 1});
  // These two sit on either side of the running window: one starts a minute from now, the other
  // ends exactly now. The end minute is exclusive, so a campaign is already over when the clock
  // reaches it.
  g.campaigns.push_back(Campaign{CampaignKind::Global, g.minute + 1, g.minute + 100});
  g.campaigns.push_back(Campaign{CampaignKind::Global, g.minute - 100, g.minute});
  g.airline.reputation = 30.0;
  g.apply_daily_drifts();
  EXPECT_DOUBLE_EQ(g.airline.reputation, 30.0);
}

// ---------------------------------------------------------------------------
// Fuel index walk
// ---------------------------------------------------------------------------

TEST(FuelWalk, DrawsOneStepAndPullsBackTowardsOne) {
  // At 1.0 the pull is zero and only the draw moves the index. 0.6 and 1.6 are the ends of the
  // band, where the clamp can take effect, and 1.35 and 0.75 lie in between on either side.
  for (const double start : {1.0, 0.6, 1.6, 1.35, 0.75}) {
    for (uint64_t seed = 1; seed <= 50; ++seed) {
      GameState g = jnb_game();
      g.fuel_index = start;
      Rng rng = Rng::seeded(seed);
      // Copying the generator before the walk lets the test make the same draw for itself and work
      // out the expected index from it.
      Rng replay = rng;
      g.walk_fuel_index(rng);
      const double u = replay.range_f64_incl(-0.015, 0.015);
      // The pull is 2% of the gap to 1.0, added to the draw before multiplying. From 1.6 it is
      // -0.012, so the highest draw of 0.015 gives 1.6 x 1.003 = 1.6048, which is clamped back to
      // 1.6. From 0.6 the lowest draw gives 0.6 x 0.993 = 0.5958, clamped to 0.6.
      const double expected = std::min(1.6, std::max(0.6, start * (1.0 + u + 0.02 * (1.0 - start))));
      EXPECT_DOUBLE_EQ(g.fuel_index, expected) << start << " seed " << seed;
      // Comparing the generator states also catches an extra draw that leaves the index right but
      // would shift every later random result of the same seed.
      EXPECT_EQ(rng.s, replay.s) << "one draw only";
    }
  }
}

TEST(FuelWalk, StaysInsideItsBandOverYears) {
  GameState g = jnb_game();
  Rng rng = Rng::seeded(7);
  // Ten years of 365 days from one fixed seed, so a failure can be repeated. The assertions are
  // fatal to stop at the first day outside the band rather than report thousands of them.
  for (int day = 0; day < 3650; ++day) {
    g.walk_fuel_index(rng);
    ASSERT_GE(g.fuel_index, 0.6);
    ASSERT_LE(g.fuel_index, 1.6);
  }
}

// ---------------------------------------------------------------------------
// World-event roll
// ---------------------------------------------------------------------------

TEST(WorldEvents, RollPicksTheKindByShare) {
  struct Case {
    uint64_t roll;
    EventKind kind;
  };
  // Each pair holds the first and last roll of a kind's range, so a limit that is off by one shows
  // up. The shares are 25, 20, 15, 15, 10 and 15, which fill the 100 possible rolls without a gap.
  const std::vector<Case> cases = {
      {0, EventKind::FuelPrice},          {24, EventKind::FuelPrice},
      {25, EventKind::DemandSurge},       {44, EventKind::DemandSurge},
      {45, EventKind::AirportDisruption}, {59, EventKind::AirportDisruption},
      {60, EventKind::CompetitorEntry},   {74, EventKind::CompetitorEntry},
      {75, EventKind::CompetitorExit},    {84, EventKind::CompetitorExit},
      {85, EventKind::TourismBoom},       {99, EventKind::TourismBoom},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::events::kind_for_roll(c.roll), c.kind) << c.roll;
}

// Replays the roll's draws on a copy of the generator and checks that the game
// did exactly what they say, in every field and text.
void expect_roll_matches_draws(GameState g, uint64_t seed, std::set<EventKind>& seen, int& quiet_days) {
  // Both generators start in the same state: the game uses one and the test the other. From here
  // on the replay must draw in the same order and with the same limits as the game, or the later
  // values no longer match.
  Rng rng = Rng::seeded(seed);
  Rng replay = rng;
  // The choices depend on the state as it was before the roll, such as the served airports, the
  // routes and the fuel index, so the expected values are worked out from this copy and not from
  // the changed game.
  const GameState before = g;
  g.roll_world_event(rng);

  const std::string where = fmt::format("seed {}", seed);
  const double r = replay.unit();
  // An event comes on 22% of days. On the others the first draw is also the last, and events,
  // notices and fuel index must be exactly as before, which is why the comparison has no
  // tolerance.
  if (r >= 0.22) {
    ++quiet_days;
    EXPECT_EQ(g.events, before.events) << where;
    EXPECT_EQ(g.notifications.size(), before.notifications.size()) << where;
    EXPECT_EQ(g.fuel_index, before.fuel_index) << where;
    EXPECT_EQ(rng.s, replay.s) << "a quiet day draws r only, " << where;
    return;
  }
  // Both limits are inclusive, so the roll is one of the 100 values from 0 to 99 that
  // kind_for_roll shares out among the kinds.
  const EventKind kind = engine::events::kind_for_roll(replay.range_u64(0, 99));
  seen.insert(kind);
  const uint64_t now = g.minute;
  // Notifications are kept newest first and events newest last, so the two results of one roll are
  // found at opposite ends of their lists.
  const auto& note = g.notifications.front();
  // A function rather than a reference, because a skipped event can leave the list empty. The
  // branches call it only after they have asserted that the list grew by one.
  const auto newest_event = [&]() -> const ActiveEvent& { return g.events.back(); };

  switch (kind) {
    case EventKind::FuelPrice: {
      const bool rising = replay.coin();
      const double factor = rising ? replay.range_f64_incl(1.08, 1.20) : replay.range_f64_incl(0.85, 0.93);
      // The jump is clamped to the same band as the daily walk: 1.6 x 1.10 = 1.76 stays at 1.6,
      // and 0.6 x 0.90 = 0.54 stays at 0.6.
      EXPECT_DOUBLE_EQ(g.fuel_index, std::min(1.6, std::max(0.6, before.fuel_index * factor))) << where;
      EXPECT_EQ(g.events, before.events) << "a fuel jump is never stored, " << where;
      EXPECT_EQ(note.level, rising ? NoteLevel::Warning : NoteLevel::Info);
      EXPECT_EQ(note.category, NoteCategory::Event);
      EXPECT_EQ(note.title, rising ? "Fuel prices rising" : "Fuel prices falling");
      // The notice quotes the drawn factor, not the change that was left after clamping. With the
      // index already at 1.6 a factor of 1.10 is still announced as 10% higher.
      EXPECT_EQ(note.text, fmt::format("Jet fuel moved {:.0f}% {}.", std::abs(factor - 1.0) * 100.0,
                                       rising ? "higher" : "lower"));
      break;
    }
    case EventKind::DemandSurge: {
      // The continent is drawn first, then the strength, then the length. Both limits are
      // inclusive, so 0 to 6 can pick among seven entries of CONTINENTS.
      const auto c = static_cast<uint8_t>(replay.range_u64(0, 6));
      const double mult = 1.0 + replay.range_f64_incl(0.15, 0.30);
      const uint64_t days = replay.range_u64(5, 10);
      ASSERT_EQ(g.events.size(), before.events.size() + 1) << where;
      const ActiveEvent& e = newest_event();
      EXPECT_EQ(e.kind, EventKind::DemandSurge);
      EXPECT_EQ(e.continent, c);
      EXPECT_DOUBLE_EQ(e.demand_mult, mult);
      // The multiplier above comes from the replay with the same limits, so these two checks state
      // the permitted range on its own: between 15% and 30% more demand.
      EXPECT_GE(e.demand_mult, 1.15);
      EXPECT_LE(e.demand_mult, 1.30);
      EXPECT_EQ(e.start, now);
      EXPECT_EQ(e.end, now + days * 1440);
      EXPECT_EQ(e.title, "Passenger demand increased");
      EXPECT_EQ(e.description, fmt::format("Travel to and from {} is up {:.0f}% for {} days.",
                                           data::airports::CONTINENTS[c], (mult - 1.0) * 100.0, days));
      EXPECT_EQ(note.level, NoteLevel::Info);
      EXPECT_EQ(note.title, e.title);
      EXPECT_EQ(note.text, e.description);
      EXPECT_LT(e.id, note.id) << "the event takes its id before its notice";
      break;
    }
    case EventKind::AirportDisruption: {
      const std::vector<uint64_t> served = before.served_airports();
      if (served.empty()) {
        // The kind has been drawn by now, but with no airport to disrupt the day passes without
        // event or notice. Leaving by break instead of return keeps the final generator check,
        // which proves that nothing more was drawn.
        EXPECT_EQ(g.events, before.events) << where;
        EXPECT_EQ(g.notifications.size(), before.notifications.size()) << where;
        break;
      }
      // The draw is a position in the list of served airports, and the entry there is the
      // catalogue row. The order of that list therefore decides which airport a seed hits.
      const uint64_t airport = served[replay.index(served.size())];
      const uint64_t hours = replay.range_u64(6, 24);
      ASSERT_EQ(g.events.size(), before.events.size() + 1) << where;
      const ActiveEvent& e = newest_event();
      const auto& a = info(airport);
      EXPECT_EQ(e.airport, airport);
      EXPECT_EQ(e.end, now + hours * 60);
      EXPECT_EQ(e.title, fmt::format("Airport disruption at {}", a.iata));
      EXPECT_EQ(e.description,
                fmt::format("Disruption at {} ({}) for the next {} hours. Flights may be delayed.", a.city, a.iata, hours));
      EXPECT_EQ(note.level, NoteLevel::Warning);
      EXPECT_EQ(note.title, e.title);
      EXPECT_EQ(note.text, fmt::format("Flights through {} may be delayed.", a.city));
      break;
    }
    case EventKind::CompetitorEntry:
    case EventKind::CompetitorExit: {
      if (before.routes.empty()) {
        EXPECT_EQ(g.events, before.events) << where;
        break;
      }
      const auto& route = before.routes[replay.index(before.routes.size())];
      const bool entering = kind == EventKind::CompetitorEntry;
      ASSERT_EQ(g.events.size(), before.events.size() + 1) << where;
      const ActiveEvent& e = newest_event();
      EXPECT_EQ(e.kind, kind);
      EXPECT_EQ(e.route_id, route.id);
      // The event changes the route in the game at once, by one competitor up or down. The delta
      // is compared with the route's earlier value because it is a running sum and not a flag.
      EXPECT_EQ(g.route_by_id(route.id)->competitor_delta, route.competitor_delta + (entering ? 1 : -1));
      EXPECT_EQ(note.level, entering ? NoteLevel::Warning : NoteLevel::Success);
      break;
    }
    case EventKind::TourismBoom: {
      const std::vector<uint64_t> served = before.served_airports();
      // With no airport served the pick is made from the whole catalogue, so a tourism boom is
      // never skipped, unlike disruptions and competitor events. The draw is then the catalogue
      // row itself and not a position in the served list.
      const uint64_t n = served.empty() ? data::airports::AIRPORT_COUNT : served.size();
      const uint64_t pick = replay.index(n);
      const uint64_t airport = served.empty() ? pick : served[pick];
      const uint64_t days = replay.range_u64(7, 14);
      ASSERT_EQ(g.events.size(), before.events.size() + 1) << where;
      const ActiveEvent& e = newest_event();
      // The airport only serves to choose a country: the event stores the country, so the boom is
      // not tied to the one airport drawn.
      EXPECT_EQ(e.country, std::string(info(airport).country));
      EXPECT_DOUBLE_EQ(e.demand_mult, 1.2);
      EXPECT_EQ(e.end, now + days * 1440);
      EXPECT_EQ(e.description,
                fmt::format("Tourism is booming in {}. Demand is up 20% for {} days.", info(airport).country, days));
      EXPECT_EQ(note.title, "Passenger demand increased");
      EXPECT_EQ(note.text, e.description);
      break;
    }
  }
  // Equal states at the end mean that the game used up exactly the draws replayed above, including
  // in the branches where the event was skipped.
  EXPECT_EQ(rng.s, replay.s) << "draws in the written order, " << where;
}

TEST(WorldEvents, EveryRollDoesWhatItsDrawsSay) {
  const GameState base = jnb_game();
  std::set<EventKind> seen;
  int quiet = 0;
  for (uint64_t seed = 1; seed <= 1500; ++seed) {
    // Each seed starts from a fresh copy of the same game, so no event or fuel jump carries over
    // and a failing seed can be run alone.
    GameState g = base;
    g.fuel_index = seed % 3 == 0 ? 1.6 : (seed % 3 == 1 ? 0.6 : 1.0);  // the jumps meet both ends
    expect_roll_matches_draws(g, seed, seen, quiet);
  }
  // At 22% about 330 of the 1,500 seeds bring an event and about 1,170 are quiet. The rarest kind
  // has a tenth of the events, around 33, so all six should appear, and the limits on quiet days
  // leave ample room. The seeds are fixed, so the counts do not vary between runs.
  EXPECT_EQ(seen.size(), 6u) << "every kind came up";
  EXPECT_GT(quiet, 1000);
  EXPECT_LT(quiet, 1300);
}

TEST(WorldEvents, WithoutAirportsOrRoutesAirportAndCompetitorEventsAreSkipped) {
  GameState base = jnb_game();
  // Both lists are emptied and the assertion confirms that no airport is left as served. Otherwise
  // the helper would not reach its branches for skipped events.
  base.routes.clear();
  base.holdings.clear();
  ASSERT_TRUE(base.served_airports().empty());
  std::set<EventKind> seen;
  int quiet = 0;
  for (uint64_t seed = 1; seed <= 600; ++seed) expect_roll_matches_draws(base, seed, seen, quiet);
  // The helper records a kind as soon as it is drawn, even when the event is then skipped. Seeing
  // both kinds proves that the skipped disruption and the catalogue-wide boom were really
  // exercised.
  EXPECT_TRUE(seen.count(EventKind::AirportDisruption));
  EXPECT_TRUE(seen.count(EventKind::TourismBoom));
}

// ---------------------------------------------------------------------------
// Competitor events and expiry
// ---------------------------------------------------------------------------

TEST(CompetitorEvents, EntryAndExitAreUndoneWhenTheyEnd) {
  struct Case {
    bool entering;
    int32_t during;
    NoteLevel level;
    const char* title;
    const char* text;
  };
  const std::vector<Case> cases = {
      {true, 1, NoteLevel::Warning, "New competitor on JNB-CPT",
       "A rival airline now flies JNB-CPT. Expect a smaller share of the market for 30 days."},
      {false, -1, NoteLevel::Success, "Competitor left JNB-CPT",
       "A rival airline pulled out of JNB-CPT. Expect a bigger share of the market for 30 days."},
  };
  for (const Case& c : cases) {
    GameState g = jnb_game();
    const uint32_t route = g.routes[0].id;
    // Read before the call, because the event must take the next free id and the counter moves on
    // when it does.
    const uint32_t id = g.next_id;
    g.start_competitor_event(route, c.entering);
    ASSERT_EQ(g.events.size(), 1u);
    const ActiveEvent& e = g.events.back();
    EXPECT_EQ(e.id, id);
    EXPECT_EQ(e.kind, c.entering ? EventKind::CompetitorEntry : EventKind::CompetitorExit);
    // 43,200 minutes are the 30 days named in the description.
    EXPECT_EQ(e.end, g.minute + 43'200);
    EXPECT_EQ(e.title, c.title);
    EXPECT_EQ(e.description, c.text);
    EXPECT_EQ(g.notifications.front().level, c.level);
    EXPECT_EQ(g.notifications.front().title, c.title);
    EXPECT_EQ(g.routes[0].competitor_delta, c.during);

    // The end is copied out because the reference e is no longer valid once expire_events removes
    // the event.
    const uint64_t end = e.end;
    g.minute = end - 1;
    g.expire_events();
    EXPECT_EQ(g.events.size(), 1u) << "still running in its last minute";
    const std::size_t notes = g.notifications.size();
    g.minute = end;
    g.expire_events();
    EXPECT_TRUE(g.events.empty());
    // The delta goes back by the amount the event had added, so entry and exit both return the
    // route to 0.
    EXPECT_EQ(g.routes[0].competitor_delta, 0);
    EXPECT_EQ(g.notifications.size(), notes) << "ending an event gives no notice";
  }
}

TEST(CompetitorEvents, UnknownRouteDoesNothing) {
  GameState g = jnb_game();
  const GameState before = g;
  g.start_competitor_event(9999, true);
  EXPECT_EQ(g.events, before.events);
  EXPECT_EQ(g.notifications, before.notifications);
  // An unchanged counter shows that the route is looked up before an id is taken.
  EXPECT_EQ(g.next_id, before.next_id);
}

TEST(CompetitorEvents, ARouteClosedMeanwhileIsSimplyNotFound) {
  GameState g = jnb_game();
  const uint32_t closed = g.routes[0].id;
  g.start_competitor_event(closed, true);
  g.start_competitor_event(g.routes[1].id, false);
  // The first route is gone before its event ends. That event must still be removed, and the -1 on
  // the remaining route must still be undone by its own event and not by the other.
  g.routes.erase(g.routes.begin());
  g.minute += 43'200;
  g.expire_events();
  EXPECT_TRUE(g.events.empty());
  ASSERT_EQ(g.routes.size(), 1u);
  EXPECT_EQ(g.routes[0].competitor_delta, 0);
}

TEST(CompetitorEvents, OverlappingEventsOnOneRouteEachUndoTheirOwn) {
  GameState g = jnb_game();
  const uint32_t route = g.routes[0].id;
  g.start_competitor_event(route, true);
  g.minute += 1000;
  g.start_competitor_event(route, true);
  EXPECT_EQ(g.routes[0].competitor_delta, 2);
  // The first event started 1,000 minutes earlier, so this lands exactly on its end while the
  // second has 1,000 minutes left. One of the two steps is undone and the delta falls from 2 to 1,
  // which would fail if ending an event simply reset it to 0.
  g.minute += 43'200 - 1000;
  g.expire_events();
  EXPECT_EQ(g.routes[0].competitor_delta, 1);
  EXPECT_EQ(g.events.size(), 1u);
  g.minute += 1000;
  g.expire_events();
  EXPECT_EQ(g.routes[0].competitor_delta, 0);
}

TEST(ExpireEvents, KeepsTheOthersInOrder) {
  GameState g = jnb_game();
  for (uint32_t i = 0; i < 4; ++i) {
    ActiveEvent e;
    e.id = 100 + i;
    e.start = g.minute;
    // Events 100 and 102 end after 10 minutes, 101 and 103 after 20. Alternating them means that
    // removing one must neither skip its neighbour nor disturb the order of those that stay.
    e.end = g.minute + (i % 2 == 0 ? 10 : 20);
    g.events.push_back(e);
  }
  g.minute += 10;
  g.expire_events();
  ASSERT_EQ(g.events.size(), 2u);
  EXPECT_EQ(g.events[0].id, 101u);
  EXPECT_EQ(g.events[1].id, 103u);
}

TEST(ExpireEvents, CampaignsEndWithANoticeEachInListOrder) {
  GameState g = jnb_game();
  const uint64_t now = g.minute;
  // The campaign that runs five minutes longer stands between two that end now, so the removal has
  // to pass over it and still reach the last one.
  g.campaigns = {Campaign{CampaignKind::National, now - 100, now}, Campaign{CampaignKind::Global, now - 50, now + 5},
                 Campaign{CampaignKind::Regional, now - 10, now}};
  const std::size_t notes = g.notifications.size();
  g.expire_events();
  ASSERT_EQ(g.campaigns.size(), 1u);
  EXPECT_EQ(g.campaigns[0].kind, CampaignKind::Global);
  ASSERT_EQ(g.notifications.size(), notes + 2);
  // Newest first: the Regional notice came second.
  EXPECT_EQ(g.notifications[0].text, "The Regional campaign has finished.");
  EXPECT_EQ(g.notifications[1].text, "The National campaign has finished.");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(g.notifications[i].title, "Campaign ended");
    EXPECT_EQ(g.notifications[i].level, NoteLevel::Info);
    EXPECT_EQ(g.notifications[i].category, NoteCategory::Finance);
  }
}

TEST(NotifyLastEvent, AnnouncesTheNewestOrNothing) {
  GameState g = jnb_game();
  const std::size_t notes = g.notifications.size();
  // With no events there is nothing to announce, and the call must not touch the last element of
  // an empty list.
  g.notify_last_event();
  EXPECT_EQ(g.notifications.size(), notes);

  ActiveEvent a;
  a.title = "Old";
  a.description = "old";
  ActiveEvent b;
  b.title = "Passenger demand increased";
  b.description = "Tourism is booming in Kenya. Demand is up 20% for 9 days.";
  // The newest event is the last in the list, so b is announced. The text is the stored
  // description, passed on unchanged.
  g.events = {a, b};
  g.notify_last_event();
  EXPECT_EQ(g.notifications.front().title, b.title);
  EXPECT_EQ(g.notifications.front().text, b.description);
  EXPECT_EQ(g.notifications.front().level, NoteLevel::Info);
  EXPECT_EQ(g.notifications.front().category, NoteCategory::Event);
}

}  // namespace
