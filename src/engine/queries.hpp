// Read-only figures the screens show about routes, aircraft and the current
// day, and the breakdown of where the reputation is heading. The queries are
// GameState methods in queries.cpp.
//
// The rules and lookups a screen asks for instead of working them out again:
//
//   need                                         ask
//   the (row, IATA code) list of a base chooser  queries::base_code_options
//   a route joins two airports (either way)      queries::is_flown
//   the fares an estimate of a new pair assumes  queries::guide_fares
//   "In flight", "Cancelled" … of a flight       queries::flight_status_label
//   "Available", "Grounded" … of an aircraft     maintenance::status_label
//   "Regional Airport" … "Mega Hub"              queries::airport_size_name
//   cabin crew an aircraft needs                 flights::cabin_crew_needed
//   a route, an aircraft, a flight by id         GameState::route_by_id, aircraft_by_id, flight_by_id
//   a search text as matched                     text::search_query
//   a route's last seven days (profit, flights)  GameState::route_profit_7d, route_flights_7d
//   the three classes' passengers together       queries::passengers
//   a period's revenue, costs, profit, cash flow PeriodReport::revenue … cash_flow
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/clock.hpp"
#include "engine/records.hpp"

namespace engine::state {
struct GameState;
}

namespace engine::queries {

// reputation_breakdown's labels, in its order.
inline constexpr std::array<std::string_view, 6> REPUTATION_FACTORS = {
    "On-time performance", "Load factor",         "Passenger comfort",
    "Marketing",           "Management coverage", "Recent cancellations"};

// The breakdown averages the last three days.
inline constexpr uint64_t BREAKDOWN_WINDOW_MIN = 3 * time::MINUTES_PER_DAY;

// Scale of reputation gains at a reputation: easier below 50, harder towards
// 100, never below 0.05.
double gain_scale(double reputation);

// The automatic A-check threshold is kept within 0..this (percent).
inline constexpr double MAX_AUTO_MAINT_THRESHOLD = 80.0;

// (airport row, IATA code) for each row, in the slice's order: the origin
// choosers of the route planner, the passenger market and the map's airport
// panel. A row outside the table reads "???".
std::vector<std::pair<uint64_t, std::string_view>> base_code_options(std::span<const uint64_t> rows);

// A route of the airline joins the two airports, either way round.
bool is_flown(const state::GameState& game, uint64_t origin, uint64_t dest);

// The fares an estimate of a pair not flown yet assumes: the price guide's
// at no change of rivals, passenger fares whole, cargo to the cent.
state::Prices guide_fares(uint64_t origin, uint64_t dest);

// What a flight's status reads as on the boards, cards and panels.
inline constexpr std::array<std::string_view, 7> FLIGHT_STATUS_LABELS = {
    "Scheduled", "Boarding", "Departed", "In flight", "Landed", "Delayed", "Cancelled"};
// The label of a status; "Scheduled" for a byte that is no status.
std::string_view flight_status_label(state::FlightStatus status);

// The three classes' passengers together, held at the top of the range (a
// hand-made save may hold any count in each).
uint64_t passengers(const std::array<uint64_t, state::CLASS_COUNT>& pax);

// The name of an airport size class: "Regional Airport", "Domestic Airport",
// "Major Airport", "International Hub", and "Mega Hub" for any other class.
std::string_view airport_size_name(uint8_t size);

}  // namespace engine::queries
