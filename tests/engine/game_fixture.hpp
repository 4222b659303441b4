// The games the engine tests start from, built in one place: a new airline at
// Johannesburg, the demo game, and a game grown by the simulation's growth
// strategy. The area fixtures (flights, save, network …) build on these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/design.hpp"
#include "engine/rng.hpp"
#include "engine/setup.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"

namespace game_fixture {

using engine::state::GameState;

inline uint64_t row(std::string_view iata) { return data::airports::airport_index(iata).value(); }

// A hand-made airline at Johannesburg, "Test Air" (TA), with the built-in
// design settings and nothing else: no aircraft, routes, staff, holdings or
// cash. The area fixtures add what their rules read.
inline GameState bare_airline() {
  GameState g;
  g.design = engine::design::DesignConfig::embedded();
  g.airline.name = "Test Air";
  g.airline.code = "TA";
  g.airline.home_airport = row("JNB");
  g.airline.home_country = "South Africa";
  return g;
}

// The settings of a new airline at Johannesburg on Normal. Name and code are
// each test's own, since texts such as flight numbers carry the code.
inline engine::setup::NewGameConfig jnb_config(std::string name = "Halcyon Air", std::string code = "HA") {
  engine::setup::NewGameConfig c;
  c.name = std::move(name);
  c.code = std::move(code);
  c.home_airport = row("JNB");
  c.difficulty = engine::state::Difficulty::Normal;
  return c;
}

// The new game: aircraft 1 (an ATR 72-600) at JNB, route 2 JNB-CPT and route
// 3 JNB-DUR, the starting staff and slots.
inline GameState jnb_game(std::string name = "Halcyon Air", std::string code = "HA") {
  return GameState::new_game(jnb_config(std::move(name), std::move(code)));
}

// The demo game with its three days drawn from a generator seeded with `seed`.
inline GameState demo_game(uint64_t seed) {
  engine::rng::Rng rng = engine::rng::Rng::seeded(seed);
  return engine::setup::demo_game_with(rng);
}

// The demo game played on by the growth strategy for `days` days:
// routes, rotations, leases and weeks of history. The days are drawn from the
// simulation's own seed, or from `seed` when another is given (the demo part
// is the same for every seed). Built once per length and seed in a test
// program.
inline const GameState& grown_game(uint64_t days, uint64_t seed = engine::sim::SIM_SEED) {
  static std::map<std::pair<uint64_t, uint64_t>, GameState> games;
  auto it = games.find({days, seed});
  if (it == games.end()) {
    engine::sim::Run run = engine::sim::Run::start(engine::sim::Strategy::Grow);
    if (seed != engine::sim::SIM_SEED) run.rng = engine::rng::Rng::seeded(seed);
    for (uint64_t d = 0; d < days; ++d) run.play_day();
    it = games.emplace(std::pair{days, seed}, std::move(run.game)).first;
  }
  return it->second;
}

// ---- the whole state ----

// Every field of the state, saved or not, for whole-state comparisons ("a
// refusal changes nothing", "a seed replays the same game"). The two id
// lookup indexes are left out: caches a lookup rebuilds, not state.
inline auto state_fields(const GameState& g) {
  return std::tie(g.save_version, g.airline, g.minute, g.paused, g.speed, g.fuel_index, g.aircraft, g.routes,
                  g.schedules, g.flights, g.flight_log, g.holdings, g.staff, g.ledger, g.cash, g.reports, g.loans,
                  g.research, g.campaigns, g.events, g.notifications, g.achievements, g.stats, g.settings, g.next_id,
                  g.schedule_seq, g.daily, g.design, g.autosave_due);
}

inline bool same_state(const GameState& a, const GameState& b) { return state_fields(a) == state_fields(b); }

namespace detail {
// Stands in for any one field when counting an aggregate's fields.
struct AnyField {
  template <typename T>
  operator T() const;
};
template <typename T, typename... Fields>
constexpr std::size_t field_count() {
  if constexpr (requires { T{Fields{}..., AnyField{}}; })
    return field_count<T, Fields..., AnyField>();
  else
    return sizeof...(Fields);
}
}  // namespace detail

// A field added to the state and not to the list above fails here, so no
// comparison quietly skips it.
inline constexpr std::size_t STATE_INDEXES = 2;  // aircraft_index, route_index
static_assert(detail::field_count<GameState>() ==
                  std::tuple_size_v<decltype(state_fields(std::declval<const GameState&>()))> + STATE_INDEXES,
              "a field of GameState is missing from game_fixture::state_fields");

}  // namespace game_fixture
