// A small hand-built airline for the progression tests: a South African
// carrier at Johannesburg with the built-in design settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/airports.hpp"
#include "engine/design.hpp"
#include "engine/progression.hpp"
#include "engine/state.hpp"
#include "game_fixture.hpp"

namespace progression_fixture {

using engine::state::GameState;

using game_fixture::row;

inline GameState airline_at_level(uint32_t level) {
  GameState g = game_fixture::bare_airline();
  g.airline.xp = engine::progression::level_threshold(level);
  g.airline.reputation = 30.0;
  return g;
}

// An aircraft of the given type; ids follow next_id.
inline void add_aircraft(GameState& g, std::string type, double condition = 100.0) {
  engine::state::Aircraft a;
  a.id = g.next_id++;
  a.type_id = std::move(type);
  a.condition = condition;
  g.aircraft.push_back(std::move(a));
}

inline void add_route(GameState& g, std::string_view from, std::string_view to) {
  engine::state::Route r;
  r.id = g.next_id++;
  r.origin = row(from);
  r.dest = row(to);
  g.routes.push_back(r);
}

// Notifications oldest first, as "title | text".
inline std::vector<std::string> notices(const GameState& g) {
  std::vector<std::string> out;
  for (auto it = g.notifications.rbegin(); it != g.notifications.rend(); ++it)
    out.push_back(it->title + " | " + it->text);
  return out;
}

// A foreign airport of a size class (none of South Africa's).
inline uint64_t foreign_of_size(uint8_t size) {
  for (uint64_t i = 0; i < data::airports::AIRPORT_COUNT; ++i) {
    const auto& a = data::airports::AIRPORTS[i];
    if (a.size == size && a.country != "South Africa") return i;
  }
  return UINT64_MAX;
}

}  // namespace progression_fixture
