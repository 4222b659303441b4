/*
 * Turns an aircraft type, its upgrades and a route distance into the minutes of a round trip. A
 * base ground time per category is cut by two levels and rounded, then paired with the block time
 * of one leg. From that pair, one GameState method adds up the offsets of the return departure and
 * the rotation's end, and the other checks its input with error texts and spreads the same figures
 * over a full plan. Nothing here changes the game state.
 */
#include "engine/rotation.hpp"

#include <algorithm>

#include "engine/geo.hpp"
#include "engine/num.hpp"
#include "engine/research.hpp"

namespace engine::schedule {

using data::aircraft::AircraftType;
using data::aircraft::Category;

uint32_t category_base_minutes(const AircraftType& type) {
  switch (type.category) {
    case Category::Turboprop: return 25;
    case Category::RegionalJet: return 30;
    case Category::NarrowBody: return 40;
    case Category::WideBody: return 80;
    case Category::Jumbo: return 110;
    // The limit is strict: a freighter carrying exactly 60,000 kg still gets 50 minutes.
    case Category::Freighter: return type.cargo_kg > 60'000 ? 100 : 50;
  }
  return 40;
}

uint32_t turnaround_minutes(const AircraftType& type, uint8_t terminal_level, uint8_t operations_level) {
  const double base = category_base_minutes(type);
  // The two cuts multiply rather than add. A wide-body at terminal level 2 and operations level 3
  // gets 0.84 * (0.7 * 80) = 47.04, which rounds to 45.
  const double cut = (1.0 - 0.08 * terminal_level) * ((1.0 - 0.1 * operations_level) * base);
  // A level beyond the table could drive the product negative; the floor
  // of 15 minutes catches it before the conversion.
  const double rounded = num::round_half_away(cut / 5.0) * 5.0;
  return num::round_u32(std::max(static_cast<double>(MIN_TURNAROUND_MIN), rounded));
}

}  // namespace engine::schedule

namespace engine::state {

namespace {

struct LegTiming {
  uint32_t block = 0;
  uint32_t turn = 0;
};

// Block time of one leg and the turnaround at either end. The terminal that
// counts is the one at the aircraft's base.
LegTiming leg_timing(const GameState& g, const Aircraft& ac, const Route& route) {
  const data::aircraft::AircraftType& type = GameState::ac_type(ac);
  const AirportHolding* base = g.holding(ac.base);
  // Without a holding at the base the terminal counts as level 0, so only research shortens the
  // turnaround.
  return LegTiming{
      geo::block_minutes(route.distance_km, type.cruise_kmh),
      schedule::turnaround_minutes(type, base ? base->terminal : 0,
                                   research::level_of(g.research, ResearchArea::Operations))};
}

}  // namespace

std::optional<std::pair<uint32_t, uint32_t>> GameState::rotation_offsets(uint32_t aircraft_id, uint32_t route_id,
                                                                         uint32_t extra_ground_min) const {
  const Aircraft* ac = aircraft_by_id(aircraft_id);
  const Route* route = route_by_id(route_id);
  if (!ac || !route) return std::nullopt;
  const LegTiming t = leg_timing(*this, *ac, *route);
  // Too large a value is capped silently here, while plan_rotation refuses it.
  const uint32_t extra = std::min(extra_ground_min, schedule::MAX_EXTRA_GROUND_MIN);
  // Extra time is spent at the far end only. With block 120, turn 45 and extra 30, the return
  // leaves at 195 and the rotation ends at 360.
  const uint32_t ret = num::add_sat(num::add_sat(t.block, t.turn), extra);
  const uint32_t length = num::add_sat(num::add_sat(ret, t.block), t.turn);
  return std::pair{ret, length};
}

std::expected<GameState::RotationPlan, std::string> GameState::plan_rotation(uint32_t aircraft_id, uint32_t route_id,
                                                                              uint32_t dep_minute_of_day,
                                                                              uint32_t extra_ground_min) const {
  if (dep_minute_of_day >= time::MINUTES_PER_DAY)
    return std::unexpected(std::string("The departure time must be within the day (00:00 to 23:59)."));
  if (extra_ground_min > schedule::MAX_EXTRA_GROUND_MIN)
    return std::unexpected(std::string("Extra ground time can be at most 24 hours."));
  const Aircraft* ac = aircraft_by_id(aircraft_id);
  if (!ac) return std::unexpected(std::string("Aircraft not found."));
  const Route* route = route_by_id(route_id);
  if (!route) return std::unexpected(std::string("Route not found."));

  // The same figures as rotation_offsets; the time of day only had to be valid.
  const LegTiming t = leg_timing(*this, *ac, *route);
  // Dereferencing is valid because the result is empty only for an unknown aircraft or route, and
  // both were found above.
  const auto [ret, length] = *rotation_offsets(aircraft_id, route_id, extra_ground_min);
  RotationPlan plan;
  plan.block_min = t.block;
  plan.turnaround_min = t.turn;
  // Plan times count from the outbound departure, not from midnight.
  plan.out_depart = 0;
  plan.out_arrive = t.block;
  plan.return_depart = ret;
  plan.return_arrive = num::add_sat(ret, t.block);
  // Includes the turnaround back home, so it runs past return_arrive: 360 against 315 in the
  // example above.
  plan.rotation_min = length;
  return plan;
}

}  // namespace engine::state
