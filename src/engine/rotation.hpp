// How long a rotation takes: the outbound leg, ground time at the far end,
// the return leg and ground time back home. Schedule checks, flight
// generation, slot usage, boarding and landing all take their figures from
// here (GameState::rotation_offsets and GameState::plan_rotation, rotation.cpp).
#pragma once

#include <cstdint>

#include "data/aircraft.hpp"
#include "engine/state.hpp"
#include "engine/clock.hpp"

namespace engine::schedule {

// The record lives in GameState so that it can name it.
using RotationPlan = state::GameState::RotationPlan;

// Extra ground time is capped at a day.
inline constexpr uint32_t MAX_EXTRA_GROUND_MIN = time::MINUTES_PER_DAY;
inline constexpr uint32_t MIN_TURNAROUND_MIN = 15;

// Ground time a type needs before research and terminal upgrades.
uint32_t category_base_minutes(const data::aircraft::AircraftType& type);

// The minimum turnaround: the category base cut by Operations research (10 % a
// level) and the base's terminal (8 % a level), rounded to a multiple of 5
// (halves away from zero), never below 15 minutes.
uint32_t turnaround_minutes(const data::aircraft::AircraftType& type, uint8_t terminal_level,
                            uint8_t operations_level);

}  // namespace engine::schedule
