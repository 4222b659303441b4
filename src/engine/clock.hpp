// The game clock: the minute step and the game speed are GameState methods
// (clock.cpp, in the clock block of state.hpp); this header holds the day, hour
// and week lengths, the weekday rule, the season lookups and the speed steps.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine::time {

// The one length of a game day and of an hour; every day/minute and
// hour/minute conversion uses them.
inline constexpr uint64_t MINUTES_PER_DAY = 1440;
inline constexpr uint64_t MINUTES_PER_HOUR = 60;

// Weekdays count from Monday (0) to Sunday (6), and day 0 of the game is a
// Friday: the one place that says so.
inline constexpr uint64_t DAYS_PER_WEEK = 7;
inline constexpr uint32_t WEEKDAY_OF_DAY_ZERO = 4;

// The weekday of a game day, 0 = Monday.
constexpr uint32_t weekday_of_day(uint64_t day) {
  return static_cast<uint32_t>((day + WEEKDAY_OF_DAY_ZERO) % DAYS_PER_WEEK);
}

// The speeds the clock runs at, slowest first.
inline constexpr std::array<uint8_t, 4> SPEEDS = {1, 2, 4, 8};

// The demand factor of a calendar month (1 = January). 0 reads as January and
// anything above 12 as December. The demand model reads the same table.
double season_factor(uint32_t month);

// "a busy season", "a quiet season" or "a normal season", as the month-start
// notice says it; months clamped like season_factor.
std::string_view season_label(uint32_t month);

}  // namespace engine::time
