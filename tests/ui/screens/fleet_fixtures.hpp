// Games the fleet screen's tests start from: the demo airline, every feature
// opened, and idle aircraft added at its Johannesburg base.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/state.hpp"

namespace fleet_fixtures {

inline uint64_t airport(std::string_view iata) { return data::airports::airport_index(iata).value(); }

// The demo game with its generator seeded, so registrations repeat.
inline engine::state::GameState demo_game(uint64_t seed) {
  engine::rng::Rng rng = engine::rng::Rng::seeded(seed);
  return engine::setup::demo_game_with(rng);
}

// Level 20, every research area at 3, and money: every feature open.
inline void open_everything(engine::state::GameState& g) {
  g.airline.xp = 786'781;
  g.research.levels.fill(3);
  g.post(engine::state::TxCategory::OtherIncome, 2'000'000'000, "test capital");
}

// An idle aircraft of the type at JNB with nothing scheduled; returns its id.
inline uint32_t add_idle(engine::state::GameState& g, std::string_view code = "AT76",
                         const engine::state::Ownership& own = engine::state::Owned{}) {
  const data::aircraft::AircraftType& type = data::aircraft::aircraft_type(code);
  return g.add_new_aircraft(type, airport("JNB"), type.default_cabin, own);
}
inline uint32_t add_idle(engine::state::GameState& g, const engine::state::Ownership& own) {
  return add_idle(g, "AT76", own);
}

}  // namespace fleet_fixtures
