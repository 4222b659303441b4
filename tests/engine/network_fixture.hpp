// A hand-built South African airline for the holdings, route and new-game
// tests, and a whole-state comparison for "a refusal changes nothing".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "data/airports.hpp"
#include "engine/design.hpp"
#include "engine/progression.hpp"
#include "engine/state.hpp"
#include "game_fixture.hpp"

namespace network_fixture {

using engine::state::GameState;

using game_fixture::row;

// An airline at Johannesburg with its home base (2 gates, 20 slots), the
// built-in design settings, the experience of `level` and `cash` in the bank.
inline GameState airline(uint32_t level = 1, int64_t cash = 300'000'000) {
  GameState g = game_fixture::bare_airline();
  g.airline.xp = engine::progression::level_threshold(level);
  g.airline.reputation = 15.0;
  auto& base = g.holding_mut_or_insert(row("JNB"));
  base.is_base = true;
  base.gates_owned = 2;
  base.slots = 20;
  if (cash != 0) g.post(engine::state::TxCategory::InitialCapital, cash, "Initial capital");
  return g;
}

// Takes all cash but `left` away, through the ledger so cash stays its balance.
inline void leave_cash(GameState& g, int64_t left) {
  g.post(engine::state::TxCategory::OtherIncome, left - g.cash, "adjust");
}

// An aircraft of a type at a base; ids follow next_id.
inline uint32_t add_aircraft(GameState& g, std::string type, std::string_view base,
                             std::string registration = "ZS-AAA") {
  engine::state::Aircraft a;
  a.id = g.next_id++;
  a.type_id = std::move(type);
  a.registration = std::move(registration);
  a.base = a.location = row(base);
  a.cabin = {70, 0, 0};
  g.aircraft.push_back(a);
  return a.id;
}

// A route record pushed as is: no fee, no slots, no checks.
inline uint32_t add_route(GameState& g, std::string_view from, std::string_view to) {
  engine::state::Route r;
  r.id = g.next_id++;
  r.origin = row(from);
  r.dest = row(to);
  g.routes.push_back(r);
  return r.id;
}

// The whole state, for "a refusal changes nothing".
using game_fixture::same_state;
using game_fixture::state_fields;

}  // namespace network_fixture
