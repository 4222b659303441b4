// The decisions the headless balance simulation takes in the player's place:
// the once-a-day growth plan, the hourly hand dispatch, and the two demand
// measures they rest on. Everything goes through the ordinary game-state
// operations; a refusal only means "skip this step".
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/records.hpp"
#include "engine/state.hpp"

namespace engine::sim {

// Per aircraft, how many dispatches have chosen among its candidate routes,
// so an aircraft without a preferred route takes them in turn.
using DispatchCursors = std::map<uint32_t, uint64_t>;

// Research the growth plan works through, (area, target level) in order.
inline constexpr std::array<std::pair<state::ResearchArea, uint8_t>, 4> GROW_RESEARCH_PLAN = {{
    {state::ResearchArea::Operations, 1},
    {state::ResearchArea::Comfort, 1},
    {state::ResearchArea::Operations, 2},
    {state::ResearchArea::Cargo, 1},
}};

// Research and acquisitions happen only with more cash than this.
inline constexpr int64_t CASH_GATE = 40'000'000;
// What an acquisition must leave in the bank.
inline constexpr int64_t RESERVE = 20'000'000;
// A type is worth buying when its best destination fills this share of its seats.
inline constexpr double DEMAND_FACTOR = 0.9;
// Cash a new route needs: the opening cost plus the reserve, by destination size.
inline constexpr int64_t ROUTE_RESERVE_BASE = 20'075'000;
inline constexpr int64_t ROUTE_RESERVE_PER_SIZE = 150'000;
// A destination must be reachable and back within this many hours at 0.85 of cruise.
inline constexpr double ROUND_TRIP_LIMIT_H = 20.0;
inline constexpr double ROUND_TRIP_SPEED_SHARE = 0.85;
// An aircraft whose next departure is this close is not idle.
inline constexpr uint64_t DISPATCH_WINDOW_MIN = 480;
// One-off departures are booked only between 06:00 and 19:59.
inline constexpr uint64_t DISPATCH_DAY_FROM = 360;
inline constexpr uint64_t DISPATCH_DAY_UNTIL = 1200;
// Daily rotations: the span a day's rotations may fill, the first start,
// the departure times tried and the slot purchases per refusal.
inline constexpr uint32_t ROTATION_SPAN_MIN = 1380;
inline constexpr uint32_t FIRST_ROTATION_MIN = 360;
inline constexpr uint32_t ROTATION_TRIES = 48;
inline constexpr uint32_t ROTATION_TRY_STEP = 30;
inline constexpr uint32_t SLOT_ATTEMPTS = 4;
inline constexpr uint32_t SLOTS_PER_REFUSAL = 2;
// A lease's deposit is this many days of its rate.
inline constexpr int64_t LEASE_DEPOSIT_DAYS = 90;
inline constexpr double LEASE_RATE = 0.0003;

// Seats of a cabin, all three classes.
uint64_t cabin_seats(const state::Cabin& cabin);

// The Grow strategy's day: research, up to two acquisitions, staff, routes
// and rotations for idle aircraft, staff again.
void grow_day(state::GameState& g);
// Hires every group up to its requirement, halving a refused batch.
void staff_up(state::GameState& g);
// The day plan's routes and rotations: each aircraft without a weekly entry
// (without a last route before weekly schedules unlock) gets the best
// destination from its base, the route there and as many daily rotations as
// its demand asks for and the day holds.
void route_idle_aircraft(state::GameState& g);
// One pass over the fleet: an idle aircraft at its base gets a one-off
// departure while its route's demand exceeds today's seats.
void hand_dispatch(state::GameState& g, DispatchCursors& cursors, bool prefer_last_route);
// The two steps of that pass for one aircraft. First the route it would fly:
// none when it is away, busy, due out within DISPATCH_WINDOW_MIN or has no
// route from its base; its last route when asked for and still open to it;
// else the next of its candidates in turn (the cursor moves on). `scratch`
// holds the candidates, kept between calls to spare allocations.
std::optional<uint32_t> dispatch_route(const state::GameState& g, uint32_t aircraft_id, DispatchCursors& cursors,
                                       bool prefer_last_route, std::vector<uint32_t>& scratch);
// Then the flight: a one-off departure at its earliest slot within the
// dispatch day, unless the route's `flown` rotations today already seat its
// `demand`. Whether one was added.
bool dispatch_flight(state::GameState& g, uint32_t aircraft_id, uint32_t route_id, uint32_t flown, double demand);

// Captured passengers a day between two airports: the smaller direction.
double pair_demand(const state::GameState& g, uint64_t a, uint64_t b);
// The airport with the most unserved demand for the type from the origin.
std::optional<std::pair<uint64_t, double>> best_destination(const state::GameState& g, std::string_view type_code,
                                                            uint64_t origin);
// Outbound legs of the route departing on the game day, cancelled ones excepted.
uint32_t rotations_today(const state::GameState& g, uint32_t route_id, uint64_t day);

}  // namespace engine::sim
