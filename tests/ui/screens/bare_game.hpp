// The game the screens' table tests build their cases on: a new airline at
// Johannesburg with nothing in it yet.
#pragma once

#include "data/airports.hpp"
#include "engine/state.hpp"

namespace screen_fixtures {

// A new game at JNB with no fleet, routes, schedules, flights, flight log,
// reports, notifications or events, at the new game's first minute.
inline engine::state::GameState bare_game() {
  engine::state::GameState::NewGameConfig c;
  c.name = "Screen Test Air";
  c.code = "STA";
  c.home_airport = data::airports::airport_index("JNB").value();
  engine::state::GameState g = engine::state::GameState::new_game(c);
  g.routes.clear();
  g.schedules.clear();
  g.aircraft.clear();
  g.flights.clear();
  g.flight_log.clear();
  g.reports.clear();
  g.notifications.clear();
  g.events.clear();
  return g;
}

}  // namespace screen_fixtures
