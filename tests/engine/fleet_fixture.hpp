// A hand-built South African airline for the fleet, maintenance and staff
// tests, with helpers to place aircraft, flights and schedules, compare whole
// states and look for references to an aircraft that has left.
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

namespace fleet_fixture {

using engine::state::Aircraft;
using engine::state::Flight;
using engine::state::FlightStatus;
using engine::state::GameState;
using engine::state::ScheduleEntry;

using game_fixture::row;

// An airline based at Johannesburg (2 gates), at `level`, with `cash`.
inline GameState airline(uint32_t level = 1, int64_t cash = 500'000'000) {
  GameState g = game_fixture::bare_airline();
  g.airline.xp = engine::progression::level_threshold(level);
  auto& base = g.holding_mut_or_insert(row("JNB"));
  base.is_base = true;
  base.gates_owned = 2;
  base.slots = 20;
  if (cash != 0) g.post(engine::state::TxCategory::InitialCapital, cash, "Initial capital");
  return g;
}

// Every feature gate open: top level and every research area done.
inline void open_everything(GameState& g) {
  g.airline.xp = engine::progression::level_threshold(engine::progression::MAX_LEVEL);
  g.research.levels.fill(5);
}

// Moves the cash to exactly `left`, through the ledger.
inline void leave_cash(GameState& g, int64_t left) {
  g.post(engine::state::TxCategory::OtherIncome, left - g.cash, "adjust");
}

// Another base at the airport with the given gates.
inline void add_base(GameState& g, std::string_view iata, uint32_t gates) {
  auto& h = g.holding_mut_or_insert(row(iata));
  h.is_base = true;
  h.gates_owned = gates;
}

// An owned aircraft of the type at a base with the type's default cabin;
// acquired now, new. Ids follow next_id.
inline uint32_t add_aircraft(GameState& g, std::string_view type, std::string_view base,
                             std::string registration = "ZS-AAA") {
  Aircraft a;
  a.id = g.next_id++;
  a.type_id = std::string(type);
  a.registration = std::move(registration);
  a.base = a.location = row(base);
  a.cabin = data::aircraft::aircraft_type(type).default_cabin;
  a.purchase_price = data::aircraft::aircraft_type(type).price;
  a.acquired_at = g.minute;
  g.aircraft.push_back(a);
  return a.id;
}

inline Aircraft& ac(GameState& g, uint32_t id) { return *g.aircraft_by_id(id); }

// A live flight of the aircraft, appended.
inline uint32_t add_flight(GameState& g, uint32_t aircraft_id, std::string_view from, std::string_view to,
                           FlightStatus status, uint64_t sched_dep, uint8_t dir = 0) {
  Flight f;
  f.id = g.next_id++;
  f.number = "TA" + std::to_string(f.id);
  f.aircraft_id = aircraft_id;
  f.origin = row(from);
  f.dest = row(to);
  f.status = status;
  f.sched_dep = sched_dep;
  f.dir = dir;
  g.flights.push_back(f);
  return f.id;
}

// A weekly schedule entry of the aircraft flying on the given weekdays.
inline uint32_t add_schedule(GameState& g, uint32_t aircraft_id, std::array<bool, 7> days) {
  ScheduleEntry e;
  e.id = g.next_id++;
  e.seq = g.schedule_seq++;
  e.aircraft_id = aircraft_id;
  e.days = days;
  g.schedules.push_back(e);
  return e.id;
}

// The whole state, for "a refusal changes nothing".
using game_fixture::same_state;
using game_fixture::state_fields;

// Places in the live state that still name the aircraft. Archived flights,
// ledger entries and notifications may keep its id; nothing else may.
inline std::vector<std::string> dangling_references(const GameState& g, uint32_t id) {
  std::vector<std::string> found;
  for (const Aircraft& a : g.aircraft)
    if (a.id == id) found.push_back("aircraft list");
  for (const ScheduleEntry& e : g.schedules)
    if (e.aircraft_id == id) found.push_back("schedule entry " + std::to_string(e.id));
  for (const Flight& f : g.flights)
    if (f.aircraft_id == id) found.push_back("live flight " + std::to_string(f.id));
  // Every other aircraft's current flight and every schedule's route must
  // still resolve.
  for (const Aircraft& a : g.aircraft)
    if (a.current_flight && !g.flight_by_id(*a.current_flight))
      found.push_back("current flight of aircraft " + std::to_string(a.id));
  for (const Flight& f : g.flights) {
    if (f.schedule_id) {
      bool known = false;
      for (const ScheduleEntry& e : g.schedules) known = known || e.id == *f.schedule_id;
      if (!known && f.status != FlightStatus::Landed && f.status != FlightStatus::Cancelled)
        found.push_back("schedule of live flight " + std::to_string(f.id));
    }
  }
  return found;
}

}  // namespace fleet_fixture
