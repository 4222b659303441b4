// Daily drifts and world events. The operations are GameState methods
// (events.cpp, declared in the clock block of state.hpp); this header holds
// the odds, ranges and durations they use.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/records.hpp"

namespace engine::events {

// The fuel index never leaves this band.
inline constexpr double FUEL_INDEX_MIN = 0.6;
inline constexpr double FUEL_INDEX_MAX = 1.6;
// Daily walk: a uniform step in [-FUEL_WALK, FUEL_WALK] plus a pull back to 1.0.
inline constexpr double FUEL_WALK = 0.015;
inline constexpr double FUEL_PULL = 0.02;

// Chance of a world event at a midnight.
inline constexpr double EVENT_CHANCE = 0.22;

// Aircraft lose this much of their best condition per year of age, down to a floor.
inline constexpr double AGE_WEAR_PER_YEAR = 0.5;
inline constexpr double AGE_CONDITION_FLOOR = 70.0;
inline constexpr double MINUTES_PER_YEAR = state::MINUTES_PER_YEAR;

// Route popularity relaxes towards 1.0 by this share a day.
inline constexpr double POPULARITY_RELAX = 0.01;

// Reputation lost a day with no management at all; less with partial cover.
inline constexpr double MANAGEMENT_SHORTFALL_PENALTY = 0.05;

// A competitor entering or leaving a route changes its market for 30 days.
inline constexpr uint64_t COMPETITOR_EVENT_MIN = 43'200;
// A tourism boom raises demand to and from its country by this factor.
inline constexpr double TOURISM_MULT = 1.2;

// The world-event kind a roll of 0..99 gives (shares 25, 20, 15, 15, 10, 15 %).
state::EventKind kind_for_roll(uint64_t roll);

// "Africa" ... "Oceania"; empty for an index outside 0..6.
std::string_view continent_name(uint8_t continent);

// start <= now < end.
inline bool is_running(const state::ActiveEvent& e, uint64_t now) { return e.start <= now && now < e.end; }

}  // namespace engine::events
