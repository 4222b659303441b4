// The quick departure search against the rules it walks.
//
// earliest_departure works out once what does not depend on the departure
// time, passes over the marks whose days are short of slots, and asks the
// rules validate_inner asks at the others. Here the same search is done the
// slow way, one validate_inner call per mark, on many games grown by the
// simulation and then shaken (maintenance, groundings, busy aircraft, slots,
// terminals, research, crews, ferries, extra schedule entries), from now and
// from a later time with extra ground time, and the two answers must match
// to the letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/clock.hpp"
#include "engine/num.hpp"
#include "engine/research.hpp"
#include "engine/rng.hpp"
#include "engine/schedule.hpp"
#include "engine/sim.hpp"
#include "engine/staff.hpp"
#include "game_fixture.hpp"

using engine::rng::Rng;
using engine::state::GameState;
using engine::time::MINUTES_PER_DAY;

namespace {

using Answer = std::expected<uint64_t, std::string>;

// The search done by the rules: every mark from the first allowed one, each
// tried with validate_inner as a one-off with the ground time asked.
Answer search_by_rules(const GameState& g, uint32_t aircraft_id, uint32_t route_id,
                       const engine::state::DepartureAsk& ask) {
  const engine::state::Aircraft* ac = g.aircraft_by_id(aircraft_id);
  if (!ac) return std::unexpected(std::string("Aircraft not found."));
  const uint64_t from = std::max({g.minute + engine::schedule::ONE_OFF_LEAD_MIN, ac->busy_until, ask.not_before});
  const uint64_t t0 = (from + 4) / 5 * 5;
  std::string last;
  for (uint32_t i = 0; i < engine::schedule::DEPARTURE_SEARCH_STEPS; ++i) {
    const uint64_t t = t0 + 5 * uint64_t{i};
    auto v = g.validate_inner(aircraft_id, route_id, static_cast<uint32_t>(t % MINUTES_PER_DAY), {},
                              ask.extra_ground_min, t);
    if (v) return t;
    last = std::move(v.error().message);
  }
  return std::unexpected(std::move(last));
}

std::string show(const Answer& a) { return a ? fmt::format("departs at {}", *a) : "refused: " + a.error(); }

// The games the variants start from: the growth strategy played for a few
// days on generators seeded differently.
std::vector<const GameState*> grown_games(std::size_t count) {
  std::vector<const GameState*> games;
  for (std::size_t k = 0; k < count; ++k) games.push_back(&game_fixture::grown_game(1 + (k * 5) % 17, 1000 + k));
  return games;
}

// A schedule entry written as is, the way a save could hold it.
void push_entry(GameState& g, Rng& rng, uint32_t aircraft_id, uint32_t route_id) {
  engine::state::ScheduleEntry e;
  e.id = g.next_id++;
  e.seq = g.schedule_seq++;
  e.aircraft_id = aircraft_id;
  e.route_id = route_id;
  e.extra_ground_min = rng.coin() ? 0 : static_cast<uint32_t>(rng.range_u64(0, 6) * 30);
  e.created_at = g.minute;
  if (rng.coin()) {
    // A one-off from the recent past to two days ahead.
    const uint64_t at = engine::num::sub_sat<uint64_t>(g.minute + rng.range_u64(0, 3 * MINUTES_PER_DAY), 600);
    e.once_at = at;
    e.dep_minute = static_cast<uint32_t>(at % MINUTES_PER_DAY);
  } else {
    e.dep_minute = static_cast<uint32_t>(rng.range_u64(0, 287) * 5);
    for (bool& d : e.days) d = rng.index(3) == 0;
  }
  g.schedules.push_back(e);
}

// The grown game shaken by one seed.
GameState variant(const GameState& base, uint64_t seed) {
  GameState g = base;
  Rng rng = Rng::seeded(seed);
  g.minute += rng.range_u64(0, 2 * MINUTES_PER_DAY);
  for (engine::state::Aircraft& a : g.aircraft) {
    if (rng.index(6) == 0) a.maintenance = engine::state::MaintJob{engine::state::MaintKind::Inspection, g.minute,
                                                                    g.minute + 600, 0, std::nullopt, std::nullopt};
    if (rng.index(10) == 0) a.grounded = true;
    if (rng.index(3) == 0) a.busy_until = g.minute + rng.range_u64(0, 2 * MINUTES_PER_DAY);
  }
  for (engine::state::AirportHolding& h : g.holdings) {
    if (rng.coin()) h.slots = static_cast<uint32_t>(rng.range_u64(0, 40));
    h.terminal = static_cast<uint8_t>(rng.range_u64(0, 3));
  }
  g.research.levels[static_cast<std::size_t>(engine::state::ResearchArea::Operations)] =
      static_cast<uint8_t>(rng.range_u64(0, engine::research::MAX_RESEARCH_LEVEL));
  auto& groups = g.staff.groups;
  if (rng.index(5) == 0) groups[engine::staff::group_index(engine::staff::Group::Pilots)].count =
      static_cast<uint32_t>(rng.range_u64(0, 6));
  if (rng.index(5) == 0) groups[engine::staff::group_index(engine::staff::Group::CabinCrew)].count =
      static_cast<uint32_t>(rng.range_u64(0, 12));
  if (!g.aircraft.empty() && rng.index(4) == 0) {
    engine::state::Flight ferry;
    ferry.id = g.next_id++;
    ferry.aircraft_id = g.aircraft[rng.index(g.aircraft.size())].id;
    ferry.ferry = true;
    ferry.sched_dep = g.minute + 30;
    g.flights.push_back(ferry);
  }
  if (!g.aircraft.empty() && !g.routes.empty()) {
    const uint64_t extra = rng.range_u64(0, 6);
    for (uint64_t i = 0; i < extra; ++i)
      push_entry(g, rng, g.aircraft[rng.index(g.aircraft.size())].id, g.routes[rng.index(g.routes.size())].id);
  }
  return g;
}

struct Tally {
  uint64_t games = 0;
  uint64_t candidates = 0;
  uint64_t departures = 0;
  std::map<std::string, uint64_t> refusals;  // by their first words
};

std::string kind_of(const std::string& message) {
  for (const char* key : {"Airport slot unavailable", "overlaps", "in maintenance", "is grounded", "ferry flight",
                          "pilots on the payroll", "cabin crew on the payroll", "Aircraft not found",
                          "Route not found", "is based at"})
    if (message.find(key) != std::string::npos) return key;
  return "other";
}

// Checks every aircraft on every route (and ids that name nothing) in
// `variants` shaken copies of each grown game. Stops a game at its first few
// differences so one fault does not flood the log.
Tally compare(std::size_t grown, uint64_t variants) {
  Tally tally;
  const std::vector<const GameState*> bases = grown_games(grown);
  for (std::size_t b = 0; b < bases.size(); ++b) {
    for (uint64_t v = 0; v < variants; ++v) {
      const uint64_t seed = b * 100'000 + v;
      const GameState g = variant(*bases[b], seed);
      tally.games += 1;
      std::vector<std::pair<uint32_t, uint32_t>> pairs;
      for (const auto& a : g.aircraft)
        for (const auto& r : g.routes) pairs.emplace_back(a.id, r.id);
      pairs.emplace_back(g.next_id + 7, g.routes.empty() ? 1 : g.routes.front().id);
      if (!g.aircraft.empty()) pairs.emplace_back(g.aircraft.front().id, g.next_id + 7);
      int differences = 0;
      // From now, and from up to two days later with up to 90 minutes of
      // ground time at the far end.
      const engine::state::DepartureAsk later{.not_before = g.minute + (seed * 317) % (2 * MINUTES_PER_DAY),
                                             .extra_ground_min = static_cast<uint32_t>(seed % 4) * 30};
      for (const auto& [aircraft_id, route_id] : pairs) {
        for (const engine::state::DepartureAsk& ask : {engine::state::DepartureAsk{}, later}) {
          const Answer fast = g.earliest_departure(aircraft_id, route_id, ask);
          const Answer slow = search_by_rules(g, aircraft_id, route_id, ask);
          tally.candidates += 1;
          if (fast) tally.departures += 1;
          else tally.refusals[kind_of(fast.error())] += 1;
          if (fast != slow) {
            ADD_FAILURE() << "grown game " << b << ", variant seed " << seed << ", aircraft " << aircraft_id
                          << ", route " << route_id << " at minute " << g.minute << " from " << ask.not_before
                          << " with " << ask.extra_ground_min << " ground minutes: the search " << show(fast)
                          << ", the rules say it " << show(slow);
            if (++differences == 3) break;
          }
        }
        if (differences == 3) break;
      }
    }
  }
  return tally;
}

void report(const Tally& t) {
  std::string kinds;
  for (const auto& [kind, n] : t.refusals) kinds += fmt::format(" {}: {};", kind, n);
  std::cout << fmt::format("[ compared ] {} games, {} aircraft-route candidates: {} departures; refusals:{}\n",
                           t.games, t.candidates, t.departures, kinds);
}

// The generator must reach the rules that matter, or agreement proves little.
void expect_coverage(const Tally& t) {
  EXPECT_GT(t.departures, 0u);
  for (const char* kind : {"Airport slot unavailable", "overlaps", "in maintenance", "is grounded", "ferry flight",
                           "Aircraft not found", "Route not found"})
    EXPECT_GT(t.refusals.count(kind), 0u) << kind << " never came up";
}

}  // namespace

TEST(DepartureSearch, AgreesWithTheRulesMarkByMark) {
  const Tally t = compare(4, 12);
  report(t);
  expect_coverage(t);
}

// Many more games: `make slow-test` runs it.
TEST(DepartureSearchSlow, AgreesWithTheRulesOnManyGames) {
  const char* flag = std::getenv("TW_SLOW");
  if (!flag || std::string(flag) != "1") GTEST_SKIP() << "set TW_SLOW=1 to run";
  const Tally t = compare(12, 60);
  report(t);
  expect_coverage(t);
}
