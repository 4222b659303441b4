// Texts of numbers, money, durations, dates and clock times, shared by the
// engine's messages and every screen. Each call returns a new string.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/clock.hpp"

namespace engine {

// Decimal with "," between groups of three digits; "-" in front when negative.
// INT64_MIN is written correctly.
std::string fmt_int(int64_t v);

// Short money text for tiles, tables and charts: "R 9,999", "R 12.3K",
// "R 1.23M", "R 12.35B"; a negative amount gets "-" in front of the whole text.
std::string fmt_money(int64_t money);

// Exact money text for messages, prices and the ledger: "R 1,234" / "-R 1,234".
std::string fmt_money_full(int64_t money);

// "{h}h {mm}m"; hours are not wrapped at 24.
std::string fmt_duration(uint32_t minutes);

}  // namespace engine

namespace engine::time {

// Day 0 of the game is Friday 1 January 2027.
inline constexpr uint32_t EPOCH_YEAR = 2027;

// Gregorian leap-year rule.
constexpr bool is_leap_year(uint64_t year) {
  return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

// A calendar date. month is 1 to 12, day 1 to 31, weekday 0 (Mon) to 6 (Sun).
struct CivilDate {
  uint64_t year;
  uint32_t month;
  uint32_t day;
  uint32_t weekday;
};

// The calendar date of a game day.
CivilDate civil_from_day(uint64_t day);

// Three-letter names, Monday first / January first.
std::string_view weekday_name(uint32_t weekday);
std::string_view month_name(uint32_t month);  // 1 to 12

// "Fri 01 Jan 2027": the date of the day the minute falls in.
std::string date_string(uint64_t minute);

// "HH:MM" of the minute of day.
std::string time_string(uint64_t minute);

}  // namespace engine::time
