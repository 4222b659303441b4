// Games the screen benchmarks draw, each built once per process: the demo
// game, the demo strategy's airline grown for 60 days, and big airlines of
// 50 to 160 aircraft grown from it through the game's own operations.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/holdings.hpp"
#include "engine/rng.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"

namespace bench_games {

inline const engine::sim::Run& grown_run() {
  static const engine::sim::Run r = [] {
    engine::sim::Run run = engine::sim::Run::start(engine::sim::Strategy::Grow);
    for (int d = 0; d < 60; ++d) run.play_day();
    return run;
  }();
  return r;
}

inline const engine::state::GameState& demo() {
  static const engine::state::GameState g = [] {
    engine::rng::Rng rng = engine::rng::Rng::seeded(2027);
    return engine::setup::demo_game_with(rng);
  }();
  return g;
}

inline const engine::state::GameState& grown() { return grown_run().game; }

namespace detail {

using engine::state::GameState;

// Capital paid in through the ledger, so cash and the books stay equal.
inline void top_up(GameState& g, int64_t need) {
  if (g.cash < need) g.post(engine::state::TxCategory::InitialCapital, need - g.cash, "Capital injection");
}

inline std::vector<uint64_t> airports_by_size();

// A base with room for one more aircraft: an existing one with a free gate
// place or a gate to buy, else a new base at the largest airport that takes
// one (as the airline's level allows).
inline std::optional<uint64_t> base_with_room(GameState& g) {
  for (const uint64_t b : g.bases()) {
    if (g.has_gate_capacity(b)) return b;
    top_up(g, engine::network::airport_figures(b).gate_price + 1'000'000);
    if (g.buy_gate(b)) return b;
  }
  for (const uint64_t a : airports_by_size()) {
    top_up(g, engine::network::airport_figures(a).base_cost + 1'000'000);
    if (g.establish_base(a)) return a;
  }
  return std::nullopt;
}

// A route and a daily rotation for an aircraft the day plan left without
// one, as a player would set them up: a route from its base to the largest
// airport its type reaches that the base does not serve yet, and a daily
// rotation at the first half hour from 06:00 that the slots allow, slots
// bought where they run short.
inline void give_rotation(GameState& g, uint32_t aircraft_id, const std::vector<uint64_t>& by_size) {
  constexpr std::array<bool, 7> DAILY = {true, true, true, true, true, true, true};
  const engine::state::Aircraft* a = g.aircraft_by_id(aircraft_id);
  if (a == nullptr) return;
  const uint64_t base = a->base;
  const std::string type = a->type_id;
  for (const uint64_t dest : by_size) {
    if (dest == base || !g.check_type_for_pair(type, base, dest)) continue;
    const bool served = std::any_of(g.routes.begin(), g.routes.end(), [&](const engine::state::Route& r) {
      return (r.origin == base && r.dest == dest) || (r.origin == dest && r.dest == base);
    });
    if (served) continue;
    top_up(g, 50'000'000);
    const auto route = g.open_route(base, dest);
    if (!route) continue;
    for (uint32_t t = 360; t < 1380; t += 30) {
      for (int attempt = 0; attempt < 3; ++attempt) {
        const auto added = g.add_entry(aircraft_id, *route, t, DAILY, 0, std::nullopt);
        if (added) return;
        if (added.error().find("slot") == std::string::npos) break;
        top_up(g, 50'000'000);
        (void)g.buy_slots(dest, 2);
        (void)g.buy_slots(base, 2);
      }
    }
    return;
  }
}

// The airports, largest first.
inline std::vector<uint64_t> airports_by_size() {
  std::vector<uint64_t> rows(data::airports::AIRPORT_COUNT);
  for (uint64_t i = 0; i < rows.size(); ++i) rows[i] = i;
  std::stable_sort(rows.begin(), rows.end(), [](uint64_t a, uint64_t b) {
    return data::airports::AIRPORTS[a].size > data::airports::AIRPORTS[b].size;
  });
  return rows;
}

}  // namespace detail

// An airline of `aircraft` aircraft, grown from the 60-day game the way a
// player grows one, through the game's operations: cash topped up through
// the ledger, and day by day gates and aircraft bought at the bases (every
// passenger type the level allows in turn) while they have room, staff
// hired, the autopilot's day plan giving each new aircraft a route and daily
// rotations, and the day played; new bases open at the largest airports as
// the levels their flights earn allow; an aircraft the day plan finds no
// destination for gets a route of its own. Then three and a half days more are
// played, so the board, the log and the ledger are full and aircraft are in
// the air.
inline engine::state::GameState fleet_of(std::size_t aircraft) {
  using detail::top_up;
  engine::state::GameState g = grown();
  engine::rng::Rng rng = grown_run().rng;
  const std::vector<uint64_t> by_size = detail::airports_by_size();
  // Staff, and a route and rotation for every aircraft without one: the
  // autopilot's day plan first, the player's hand where it finds nothing.
  auto route = [&](engine::state::GameState& game) {
    top_up(game, 500'000'000);
    engine::sim::staff_up(game);
    engine::sim::route_idle_aircraft(game);
    engine::sim::staff_up(game);
    for (const engine::state::Aircraft& a : std::vector<engine::state::Aircraft>(game.aircraft)) {
      const bool weekly = std::any_of(game.schedules.begin(), game.schedules.end(), [&](const auto& e) {
        return e.aircraft_id == a.id && !e.once_at;
      });
      if (!weekly) detail::give_rotation(game, a.id, by_size);
    }
    engine::sim::staff_up(game);
  };
  std::size_t turn = 0;
  for (int day = 0; day < 200 && g.aircraft.size() < aircraft; ++day) {
    while (g.aircraft.size() < aircraft) {
      std::vector<const data::aircraft::AircraftType*> types;
      for (const auto& t : data::aircraft::AIRCRAFT_TYPES)
        if (!t.is_freighter() && g.type_required_level(t.code) <= g.airline_level()) types.push_back(&t);
      const std::optional<uint64_t> base = detail::base_with_room(g);
      if (!base || types.empty()) break;
      const data::aircraft::AircraftType& t = *types[turn++ % types.size()];
      top_up(g, t.price + 1'000'000);
      if (!g.buy_aircraft(t.code, *base, t.default_cabin)) break;
    }
    route(g);
    g.advance_with(1440, rng);
  }
  route(g);
  g.advance_with(3 * 1440 + 720, rng);
  top_up(g, 60'000'000);
  return g;
}

// The big airline the screens are measured on, with 160 aircraft.
inline const engine::state::GameState& big() {
  static const engine::state::GameState g = fleet_of(160);
  return g;
}

}  // namespace bench_games
