// The flight life cycle: live flights in GameState::flights, archived ones
// in GameState::flight_log (newest first). The per-minute work, boarding,
// delays, cancellations and the flight queries are GameState methods in
// flights.cpp; landing is GameState::complete_flight (completion.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/state.hpp"

namespace engine::flights {

// The work one live flight gets in a minute. The order is the order in which
// the steps of a minute run, so landings free their aircraft before any
// boarding check looks at it.
enum class Step : uint8_t { Arrive, Airborne, Depart, Board, Archive };

// Boarding opens this long before the departure minute.
inline constexpr uint64_t BOARDING_LEAD_MIN = 40;
// A departed flight is in the air this long after its departure minute.
inline constexpr uint64_t TAXI_MIN = 10;
// Landed and cancelled flights stay live this long before the log takes them.
inline constexpr uint64_t ARCHIVE_AFTER_MIN = 60;
// Waiting for the aircraft: each delay and the total at which the flight is given up.
inline constexpr uint32_t AIRCRAFT_WAIT_MIN = 15;
inline constexpr uint32_t AIRCRAFT_WAIT_LIMIT = 360;
// Waiting for crew: the same for crew.
inline constexpr uint32_t CREW_WAIT_MIN = 30;
inline constexpr uint32_t CREW_WAIT_LIMIT = 240;

// Boarding, departed or in the air: the aircraft is committed to the flight.
constexpr bool is_underway(state::FlightStatus s) {
  return s == state::FlightStatus::Boarding || s == state::FlightStatus::Departed ||
         s == state::FlightStatus::InFlight;
}
constexpr bool is_finished(state::FlightStatus s) {
  return s == state::FlightStatus::Landed || s == state::FlightStatus::Cancelled;
}
// Departed or in the air: off the ground (boarding is not).
constexpr bool is_airborne(state::FlightStatus s) {
  return s == state::FlightStatus::Departed || s == state::FlightStatus::InFlight;
}
// The live flights off the ground.
uint64_t airborne_count(const state::GameState& game);

// The departure minute after delays.
constexpr uint64_t departure(const state::Flight& f) { return f.sched_dep + f.delay_min; }

// Cabin crew a flight of the aircraft rosters: none on a freighter, else one
// per started 50 seats and at least one.
uint32_t cabin_crew_needed(const state::Aircraft& aircraft);

// Ground time the aircraft needs after a landing before it can leave again;
// the terminal that counts is the one at its base.
uint32_t turnaround_for(const state::GameState& game, const state::Aircraft& aircraft);

// The minute's work: at most one step per live flight, in list order, then
// stably sorted by step.
std::vector<std::pair<Step, uint32_t>> work_list(const state::GameState& game);

// Moves the live flights that satisfy the predicate to the front of the
// flight log, the one that landed last first, and cuts the log to its cap.
// The others stay live in their order.
void archive_flights(state::GameState& game, const std::function<bool(const state::Flight&)>& pred);

}  // namespace engine::flights
