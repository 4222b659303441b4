// Texts of numbers, money, percentages, durations, dates, clock times and
// route labels, shared by the engine's messages and every screen. Each call
// returns a new string. A screen never writes its own copy of one of these:
//
//   need                                   call
//   "1,234"                                fmt_int
//   "1,272 km" (a distance)                fmt_km
//   "1272 km" (a distance, no grouping)    fmt_km_plain
//   "1,271 km" (whole kilometres flown)    fmt_km_truncated
//   "1234 h" (hours, no grouping)          fmt_hours
//   "R 12.3K" of whole money / of a double fmt_money / fmt_money_rounded
//   "R 1,234" exact (messages, prices)     fmt_money_full
//   "+R 12.3K" (gains signed, zero bare)   fmt_money_signed / fmt_money_signed_rounded
//   "42%" (half away from zero)            fmt_percent (of a percentage) / fmt_share (of a fraction)
//   "12.5%" with decimals                  fmt_percent(percent, decimals)
//   "+6%" (a change, zero "+0%")           fmt_percent_signed
//   "R 12.34" (a share price)              fmt_share_price
//   "2h 05m"                               fmt_duration / fmt_duration_rounded
//   "5h 00m left" / "2d 3h left"           fmt_time_left
//   "1 airport" / "2 airports"             fmt_count
//   "5h" / "5 h ago" (an age)              fmt_ago
//   "06:30" of a game minute               time::time_string
//   "Fri 01 Jan 2027"                      time::date_string
//   "01 Jan 2027" (no weekday)             time::short_date_string
//   "JNB – CPT" (titles, cards, rows)      route_label
//   "JNB - CPT" (fleet, messages)          route_label_hyphen
//   "JNB–CPT" (timeline legend)            route_label_tight
//   "JNB-CPT" (boards, ledger, fees)       route_code
//   "JNB · Johannesburg" (an airport)      airport_city_label
//   "JNB - Johannesburg" (home airport)    airport_city_label_hyphen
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

// A distance in whole kilometres, rounded half away from zero and grouped:
// "1,272 km". A broken figure (NaN, infinite) reads "0 km".
std::string fmt_km(double km);
// The same rounded to whole kilometres without grouping, as the route cards,
// the route picture and the destination lists write it: "1272 km". A broken
// figure reads "0 km".
std::string fmt_km_plain(double km);
// Whole kilometres cut toward zero and grouped, as the leaderboard counts
// them: 1,271.8 reads "1,271 km". A broken figure reads "0 km".
std::string fmt_km_truncated(double km);
// Hours rounded to whole hours without grouping: "1234 h" (NaN "0 h").
std::string fmt_hours(double hours);

// Short money text for tiles, tables and charts: "R 9,999", "R 12.3K",
// "R 1.23M", "R 12.35B"; a negative amount gets "-" in front of the whole text.
std::string fmt_money(int64_t money);

// Exact money text for messages, prices and the ledger: "R 1,234" / "-R 1,234".
std::string fmt_money_full(int64_t money);

// The short money text of an amount that is not whole yet (an estimate, an
// animated figure): rounded half away from zero, held to the i64 range, NaN 0.
std::string fmt_money_rounded(double money);

// The short money text with "+" before a gain; a loss keeps its "-" and zero
// has no sign: "+R 12.3K", "R 0", "-R 950".
std::string fmt_money_signed(int64_t money);
std::string fmt_money_signed_rounded(double money);

// "{}%" of a percentage rounded half away from zero ("12.5" gives "13%");
// NaN gives "0%" and a value that rounds to zero never shows "-0%".
std::string fmt_percent(double percent);
// The same of a fraction (0.42 gives "42%").
std::string fmt_share(double fraction);
// A percentage change rounded the same way, always signed: "+6%", "+0%",
// "-3%" (NaN gives "+0%").
std::string fmt_percent_signed(double percent);
// A percentage with a number of decimals (0 to 6), also rounded half away
// from zero: 12.25 with one gives "12.3%"; "-0.0%" is never written.
std::string fmt_percent(double percent, int decimals);

// A share price with its cents: "R 12.34" (NaN gives "R 0.00").
std::string fmt_share_price(double price);

// "{h}h {mm}m"; hours are not wrapped at 24.
std::string fmt_duration(uint32_t minutes);
// The same of minutes not whole yet: rounded half away from zero, NaN and
// negatives 0, held to the u32 range.
std::string fmt_duration_rounded(double minutes);

// How long ago something happened, from the whole minutes since, floored to
// its largest unit (a day is 1440 minutes, an hour 60):
//   Compact (notes on a card):  "3d", "5h", "42m", "0m"
//   Worded (a save's age):      "3 d ago", "5 h ago", "42 min ago", "Just now" under a minute
enum class AgoStyle : uint8_t { Compact, Worded };
std::string fmt_ago(uint64_t minutes, AgoStyle style);

// Route labels from two IATA codes, or from two airport rows (a row outside
// the table reads "???"). Each spelling is the one its screens print.
std::string route_label(std::string_view origin, std::string_view dest);         // "JNB – CPT"
std::string route_label(uint64_t origin_row, uint64_t dest_row);
std::string route_label_hyphen(std::string_view origin, std::string_view dest);  // "JNB - CPT"
std::string route_label_hyphen(uint64_t origin_row, uint64_t dest_row);
std::string route_label_tight(std::string_view origin, std::string_view dest);   // "JNB–CPT"
std::string route_label_tight(uint64_t origin_row, uint64_t dest_row);
std::string route_code(std::string_view origin, std::string_view dest);          // "JNB-CPT"
std::string route_code(uint64_t origin_row, uint64_t dest_row);

// An airport by its code and city, "JNB · Johannesburg"; a row outside the
// table reads "???".
std::string airport_city_label(uint64_t row);
// The same with a hyphen, "JNB - Johannesburg" (the airline's home).
std::string airport_city_label_hyphen(uint64_t row);

// What is left of a running job (research, training, an event): "5h 00m left"
// under a day, "2d 3h left" from a day on.
std::string fmt_time_left(uint64_t minutes);

// A count and its noun, the singular for exactly one: "1 airport",
// "2 airports", "1,200 flights".
std::string fmt_count(uint64_t count, std::string_view one, std::string_view many);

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

// "01 Jan 2027": the date without its weekday.
std::string short_date_string(uint64_t minute);

// "Fri 01 Jan 2027 · 06:30": the date and the clock of a minute.
std::string date_time_string(uint64_t minute);

}  // namespace engine::time
