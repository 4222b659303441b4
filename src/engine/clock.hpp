// The game clock: the minute step and the game speed are GameState methods
// (clock.cpp, declared in the clock block of state.hpp); this header holds the
// season table's lookups and the speed steps.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine::time {

// The one length of a game day; every day/minute conversion uses it.
inline constexpr uint64_t MINUTES_PER_DAY = 1440;

// The speeds the clock runs at, slowest first.
inline constexpr std::array<uint8_t, 4> SPEEDS = {1, 2, 4, 8};

// The demand factor of a calendar month (1 = January). 0 reads as January and
// anything above 12 as December. The demand model reads the same table.
double season_factor(uint32_t month);

// "a busy season", "a quiet season" or "a normal season", as the month-start
// notice says it; months clamped like season_factor.
std::string_view season_label(uint32_t month);

}  // namespace engine::time
