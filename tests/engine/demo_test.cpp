// The demo game: a level-3 Johannesburg airline with two aircraft on daily
// rotations, three days into play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/format.hpp"
#include "engine/progression.hpp"
#include "engine/rng.hpp"
#include "engine/save_codec.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "game_fixture.hpp"

namespace {

using engine::rng::Rng;
using engine::state::GameState;
using engine::state::ResearchArea;

// The row indexes the airport table directly, so callers pass rows that the game state itself
// stores, such as a route's dest or the home airport.
std::string_view iata(uint64_t row) { return data::airports::AIRPORTS[row].iata; }

// The demo is played once, at the first call, and shared by the tests that only read it. It is
// const, so no test can change what a later one sees.
const GameState& seeded_demo() {
  static const GameState g = game_fixture::demo_game(2027);
  return g;
}

// The staff a new Normal airline at Johannesburg starts with.
std::array<uint32_t, 5> new_game_staff() {
  // A fresh airline is built and its counts are read back, so the demo's hires are checked as
  // additions to whatever the game starts with and not as fixed totals.
  const GameState g = game_fixture::jnb_game("Vantor Demo", "VND");
  std::array<uint32_t, 5> out{};
  for (std::size_t i = 0; i < 5; ++i) out[i] = g.staff.groups[i].count;
  return out;
}

// Returns the first repeating entry whose route ends at dest, or nullptr. One-off entries and
// entries whose route id finds no route are passed over. The pointer leads into g.schedules, so it
// holds only while that game lives and its schedule is unchanged.
const engine::state::ScheduleEntry* entry_to(const GameState& g, std::string_view dest) {
  for (const auto& e : g.schedules) {
    const auto* r = g.route_by_id(e.route_id);
    if (r && iata(r->dest) == dest && !e.once_at) return &e;
  }
  return nullptr;
}

TEST(DemoGame, TheAirlineItsFleetAndItsPeople) {
  const GameState& g = seeded_demo();
  EXPECT_EQ(g.airline.name, "Vantor Demo");
  EXPECT_EQ(g.airline.code, "VND");
  EXPECT_EQ(iata(g.airline.home_airport), "JNB");
  EXPECT_EQ(g.airline.difficulty, engine::state::Difficulty::Normal);
  EXPECT_EQ(g.airline.color, (std::array<uint8_t, 3>{255, 138, 31}));
  // Experience and level are lower bounds, which leaves room for what the played days add.
  EXPECT_GE(g.airline.xp, 2828u);
  EXPECT_GE(g.airline_level(), 3u);
  // The built-in rule for weekly schedules asks for airline level 2 and Operations research 1, so
  // this level is half of what opens the feature checked next.
  EXPECT_EQ(g.research.levels[static_cast<std::size_t>(ResearchArea::Operations)], 1);
  EXPECT_TRUE(g.is_unlocked(engine::design::Feature::WeeklySchedules));

  ASSERT_EQ(g.aircraft.size(), 2u);
  EXPECT_EQ(g.aircraft[0].type_id, "AT76");
  EXPECT_FALSE(engine::state::is_leased(g.aircraft[0].ownership));
  EXPECT_EQ(g.aircraft[1].type_id, "E190");
  EXPECT_TRUE(engine::state::is_leased(g.aircraft[1].ownership));
  EXPECT_EQ(g.aircraft[1].cabin, data::aircraft::aircraft_type("E190").default_cabin);

  const auto base = new_game_staff();
  // Added to the starting counts group by group. The last group gets nobody, so its count must
  // equal that of a new airline.
  const std::array<uint32_t, 5> hired = {4, 4, 2, 4, 0};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(g.staff.groups[i].count, base[i] + hired[i]) << "group " << i;

  // 4680 is 3 * 1440 + 360: three whole days and six hours. Minute 0 is thus the start of Friday 1
  // January, and the clock stands at 06:00 on the Monday.
  EXPECT_EQ(g.minute, 4680u);
  EXPECT_EQ(engine::time::date_string(g.minute), "Mon 04 Jan 2027");
}

TEST(DemoGame, BothRotationsAreDailyFromTheirFirstTimes) {
  const GameState& g = seeded_demo();
  struct Case {
    const char* dest;
    uint32_t aircraft_index;
    uint32_t first;
  };
  for (const Case c : {Case{"DUR", 0, 480}, Case{"CPT", 1, 420}}) {
    const auto* e = entry_to(g, c.dest);
    ASSERT_NE(e, nullptr) << c.dest;
    EXPECT_EQ(e->aircraft_id, g.aircraft[c.aircraft_index].id) << c.dest;
    EXPECT_EQ(e->days, (std::array<bool, 7>{true, true, true, true, true, true, true}));
    EXPECT_EQ(e->extra_ground_min, 0u);
    // A rotation may start later than its first time, but only by whole half hours and by less
    // than eight hours. For Cape Town that allows 420, 450 and so on up to 870.
    EXPECT_GE(e->dep_minute, c.first) << c.dest;
    EXPECT_LT(e->dep_minute, c.first + 480) << c.dest;
    EXPECT_EQ((e->dep_minute - c.first) % 30, 0u) << c.dest;
  }
  EXPECT_GT(g.stats.flights, 0u) << "three days were flown";
  EXPECT_TRUE(g.is_unlocked(engine::design::Feature::Leasing));
}

TEST(DemoGame, SeededRunsDrawTheSameDays) {
  Rng r1 = Rng::seeded(2027);
  Rng r2 = Rng::seeded(2027);
  const GameState a = engine::setup::demo_game_with(r1);
  const GameState b = engine::setup::demo_game_with(r2);
  // Equal end states show that both runs took the same draws from their generators, not just that
  // they reached similar results.
  EXPECT_EQ(r1.s, r2.s);
  // Registrations come from the thread's generator and may differ; the
  // figures may not.
  EXPECT_EQ(a.cash, b.cash);
  EXPECT_EQ(a.fuel_index, b.fuel_index);
  EXPECT_EQ(a.airline, b.airline);
  EXPECT_EQ(a.stats, b.stats);
  EXPECT_EQ(a.reports, b.reports);
  EXPECT_EQ(a.schedules, b.schedules);
  EXPECT_EQ(a.events, b.events);
  EXPECT_EQ(a.next_id, b.next_id);
  // The sizes must match before the loop, because the index runs over a's entries and is used on
  // b's too. Only the four tied fields are compared, so a difference in another field does not
  // fail the test.
  ASSERT_EQ(a.ledger.entries.size(), b.ledger.entries.size());
  for (std::size_t i = 0; i < a.ledger.entries.size(); ++i) {
    const auto& x = a.ledger.entries[i];
    const auto& y = b.ledger.entries[i];
    EXPECT_EQ(std::tie(x.id, x.time, x.category, x.amount), std::tie(y.id, y.time, y.category, y.amount)) << i;
  }
  ASSERT_EQ(a.flight_log.size(), b.flight_log.size());
  for (std::size_t i = 0; i < a.flight_log.size(); ++i) {
    const auto& x = a.flight_log[i];
    const auto& y = b.flight_log[i];
    EXPECT_EQ(std::tie(x.id, x.sched_dep, x.delay_min, x.status, x.carried, x.financials),
              std::tie(y.id, y.sched_dep, y.delay_min, y.status, y.carried, y.financials))
        << i;
  }
}

TEST(DemoGame, DifferentSeedsPlayDifferentDays) {
  Rng r1 = Rng::seeded(1);
  Rng r2 = Rng::seeded(2);
  const GameState a = engine::setup::demo_game_with(r1);
  const GameState b = engine::setup::demo_game_with(r2);
  // One figure is enough to tell the two games apart. Both seeds are fixed, so the outcome does
  // not vary from run to run.
  EXPECT_NE(a.fuel_index, b.fuel_index);
}

TEST(DemoGame, TheUnseededDemoIsTheSameGameShape) {
  const GameState g = engine::setup::demo_game();
  EXPECT_EQ(g.airline.code, "VND");
  EXPECT_EQ(g.aircraft.size(), 2u);
  EXPECT_EQ(g.minute, 4680u);
  EXPECT_NE(entry_to(g, "DUR"), nullptr);
  EXPECT_NE(entry_to(g, "CPT"), nullptr);
  // Cash must equal the balance worked out from the ledger, so money moved without an entry would
  // show here.
  EXPECT_EQ(g.cash, g.ledger_balance());
}

// Every launch shows the same demo: its whole saved document, registrations
// included, is the same from one call to the next, whatever the thread's
// generator drew before; and the generator goes on afterwards as if the demo
// had not been made.
TEST(DemoGame, EveryDemoIsTheSameGame) {
  const GameState a = engine::setup::demo_game();
  (void)engine::rng::thread_rng().next_u64();  // a launch that drew something first
  // A copy of the generator's state, taken just before the second demo, to compare with the state
  // after it.
  const Rng before = engine::rng::thread_rng();
  const GameState b = engine::setup::demo_game();
  EXPECT_EQ(engine::rng::thread_rng().s, before.s) << "the thread's generator goes on where it was";
  EXPECT_EQ(a.cash, b.cash);
  EXPECT_EQ(a.fuel_index, b.fuel_index);
  EXPECT_EQ(a.aircraft.front().registration, b.aircraft.front().registration);
  // The encoded text covers the whole saved game; the three checks before it name the figure when
  // a common one differs.
  EXPECT_EQ(engine::save::encode_game(a), engine::save::encode_game(b));
}

// A Johannesburg airline at the level given, with weekly schedules open and
// no slots held at Cape Town.
GameState slotless_game(uint32_t level) {
  GameState g = game_fixture::jnb_game("Slot Air", "SLT");
  // Experience is set to the threshold itself, the least that gives the level. With Operations
  // research 1, weekly schedules are open from level 2, so a refusal in these tests does not come
  // from that rule.
  g.airline.xp = engine::progression::level_threshold(level);
  g.research.levels[static_cast<std::size_t>(ResearchArea::Operations)] = 1;
  g.holding_mut_or_insert(data::airports::airport_index("CPT").value()).slots = 0;
  return g;
}

// Gives the first route ending at dest, or 0 when there is none.
uint32_t route_id_to(const GameState& g, std::string_view dest) {
  for (const auto& r : g.routes)
    if (iata(r.dest) == dest) return r.id;
  return 0;
}

TEST(DemoRotation, ASlotRefusalBuysTwoSlotsAndRetriesTheSameTime) {
  GameState g = slotless_game(3);
  const uint64_t cpt = data::airports::airport_index("CPT").value();
  ASSERT_TRUE(engine::setup::demo_rotation(g, g.aircraft.front().id, route_id_to(g, "CPT"), 420));
  ASSERT_EQ(g.schedules.size(), 1u);
  // The entry stands at 420 itself, which shows that the refused time was tried again after the
  // purchase instead of the search moving on to a later mark.
  EXPECT_EQ(g.schedules[0].dep_minute, 420u);
  EXPECT_EQ(g.holding(cpt)->slots, 2u);
}

TEST(DemoRotation, WithoutSlotsForSaleNothingIsScheduled) {
  GameState g = slotless_game(2);  // buying slots opens at level 3
  ASSERT_FALSE(g.is_unlocked(engine::design::Feature::BuySlots));
  // Cash is noted first, so the test can show that a failed rotation costs nothing as well as
  // leaving the schedule empty.
  const int64_t cash = g.cash;
  EXPECT_FALSE(engine::setup::demo_rotation(g, g.aircraft.front().id, route_id_to(g, "CPT"), 420));
  EXPECT_TRUE(g.schedules.empty());
  EXPECT_EQ(g.cash, cash);
}

TEST(DemoRotation, AnUnknownRouteIsRefused) {
  GameState g = slotless_game(3);
  EXPECT_FALSE(engine::setup::demo_rotation(g, g.aircraft.front().id, 9999, 420));
}

}  // namespace
