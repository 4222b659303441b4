// A new Johannesburg airline on Normal (ATR 72-600, routes to Cape Town and
// Durban) for the schedule, flight and completion tests, with helpers to open
// the schedule features, add aircraft and flights, and run the flight steps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/progression.hpp"
#include "engine/rng.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "game_fixture.hpp"

namespace flights_fixture {

using engine::state::Aircraft;
using engine::state::Flight;
using engine::state::FlightStatus;
using engine::state::GameState;
using engine::state::ResearchArea;

using game_fixture::row;
inline std::string_view iata(uint64_t r) { return data::airports::AIRPORTS[r].iata; }

// The new game: aircraft 1 (AT76, 78 economy seats) at JNB, route 2 JNB-CPT,
// route 3 JNB-DUR; 6 pilots and 6 cabin crew; CPT and DUR hold 2 slots each.
inline GameState jnb_game() { return game_fixture::jnb_game("Halcyon Air", "HA"); }

inline constexpr uint32_t ATR = 1;
inline constexpr uint32_t CPT_ROUTE = 2;
inline constexpr uint32_t DUR_ROUTE = 3;

inline void set_research(GameState& g, ResearchArea area, uint8_t level) {
  g.research.levels[static_cast<std::size_t>(area)] = level;
}

// Weekly schedules: level 2 and Operations 1.
inline void open_weekly(GameState& g) {
  if (g.airline.xp < engine::progression::level_threshold(2)) g.airline.xp = engine::progression::level_threshold(2);
  const uint8_t ops = g.research.levels[static_cast<std::size_t>(ResearchArea::Operations)];
  set_research(g, ResearchArea::Operations, std::max<uint8_t>(ops, 1));
}

// Several rotations a day as well: level 5 and Operations 2.
inline void open_multi(GameState& g) {
  g.airline.xp = engine::progression::level_threshold(5);
  set_research(g, ResearchArea::Operations, 2);
}

inline GameState weekly_game() {
  GameState g = jnb_game();
  open_weekly(g);
  return g;
}

inline Aircraft& ac(GameState& g, uint32_t id) { return *g.aircraft_by_id(id); }
inline Flight& live(GameState& g, uint32_t id) {
  for (Flight& f : g.flights)
    if (f.id == id) return f;
  throw std::out_of_range("no live flight " + std::to_string(id));
}

// Another aircraft at JNB with the type's default cabin (a full economy cabin
// for passenger types); ids follow next_id.
inline uint32_t add_aircraft(GameState& g, std::string_view type, std::string registration) {
  const auto& t = data::aircraft::aircraft_type(type);
  Aircraft a;
  a.id = g.next_id++;
  a.type_id = std::string(type);
  a.registration = std::move(registration);
  a.base = a.location = row("JNB");
  a.cabin = t.is_freighter() ? engine::state::Cabin{} : engine::state::Cabin{t.max_seats, 0, 0};
  a.purchase_price = t.price;
  a.acquired_at = g.minute;
  g.aircraft.push_back(a);
  return a.id;
}

// A hand-made live flight of an aircraft on a route; ids follow next_id.
inline uint32_t add_flight(GameState& g, uint32_t aircraft_id, std::optional<uint32_t> route_id, uint64_t from,
                           uint64_t to, uint64_t sched_dep, FlightStatus status = FlightStatus::Scheduled,
                           uint32_t block_min = 100) {
  Flight f;
  f.id = g.next_id++;
  f.number = "HA" + std::to_string(f.id);
  f.route_id = route_id;
  f.aircraft_id = aircraft_id;
  f.origin = from;
  f.dest = to;
  f.distance_km = 1000.0;
  f.block_min = block_min;
  f.sched_dep = sched_dep;
  f.status = status;
  f.pilots = 2;
  f.cabin_crew = 2;
  g.flights.push_back(f);
  return f.id;
}

// Runs the minute step's flight part over [from, to]: the clock is set to
// each minute in turn, then the flight steps run.
inline void run_minutes(GameState& g, uint64_t from, uint64_t to, engine::rng::Rng& rng) {
  for (uint64_t m = from; m <= to; ++m) {
    g.minute = m;
    g.process_flights_with(rng);
  }
}

inline std::vector<uint32_t> ids(const auto& list) {
  std::vector<uint32_t> out;
  for (const Flight& f : list) out.push_back(f.id);
  return out;
}

// The whole state, for "a refusal changes nothing".
using game_fixture::same_state;
using game_fixture::state_fields;

inline bool has_note(const GameState& g, std::string_view title) {
  for (const auto& n : g.notifications)
    if (n.title == title) return true;
  return false;
}
inline int count_notes(const GameState& g, std::string_view title) {
  int n = 0;
  for (const auto& note : g.notifications) n += note.title == title;
  return n;
}

}  // namespace flights_fixture
