// A hand-built airline at Johannesburg for the demand, economics and
// rotation tests: routes, aircraft and flights are added directly, without
// the player operations, so every figure is under the test's control.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/design.hpp"
#include "engine/geo.hpp"
#include "engine/state.hpp"
#include "game_fixture.hpp"

namespace market_fixture {

using engine::state::GameState;

using game_fixture::row;

// Day 0, 06:00; Normal difficulty, reputation 50, level 1, no research.
inline GameState game() {
  GameState g = game_fixture::bare_airline();
  g.airline.reputation = 50.0;
  return g;
}

inline uint32_t add_route(GameState& g, std::string_view from, std::string_view to) {
  engine::state::Route r;
  r.id = g.next_id++;
  r.origin = row(from);
  r.dest = row(to);
  r.distance_km = engine::geo::airport_distance_km(r.origin, r.dest);
  r.prices.pax = {1500.0, 4000.0, 9000.0};
  r.prices.cargo = 8.0;
  g.routes.push_back(r);
  return r.id;
}

inline uint32_t add_aircraft(GameState& g, std::string_view type, std::string_view base = "JNB") {
  engine::state::Aircraft a;
  a.id = g.next_id++;
  a.type_id = std::string(type);
  a.base = row(base);
  a.location = a.base;
  a.cabin = data::aircraft::aircraft_type(type).default_cabin;
  g.aircraft.push_back(a);
  return a.id;
}

inline uint32_t add_flight(GameState& g, uint32_t route_id, uint32_t aircraft_id, uint8_t dir, uint64_t sched_dep,
                           uint32_t delay = 0) {
  engine::state::Flight f;
  f.id = g.next_id++;
  f.route_id = route_id;
  f.aircraft_id = aircraft_id;
  f.dir = dir;
  if (const engine::state::Route* r = g.route_by_id(route_id)) {
    f.origin = dir == 0 ? r->origin : r->dest;
    f.dest = dir == 0 ? r->dest : r->origin;
    f.distance_km = r->distance_km;
  }
  f.sched_dep = sched_dep;
  f.delay_min = delay;
  g.flights.push_back(f);
  return f.id;
}

}  // namespace market_fixture
