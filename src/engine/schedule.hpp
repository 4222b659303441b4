// Schedule entries and the rotations they start: validation of a new entry,
// adding and removing entries, the weekly timeline and the schedule queries
// (GameState methods in schedule.cpp), plus the week-interval arithmetic the
// overlap rules are built on. Turning entries into flights is
// GameState::generate_flights, also in schedule.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/records.hpp"
#include "engine/rotation.hpp"
#include "engine/state.hpp"

namespace engine::schedule {

// The records live in GameState so that it can name them.
using Reject = state::GameState::Reject;
using WeekBlock = state::GameState::WeekBlock;

inline constexpr uint32_t MINUTES_PER_WEEK = time::DAYS_PER_WEEK * time::MINUTES_PER_DAY;
// Flights are generated this far ahead of now.
inline constexpr uint64_t HORIZON_MIN = 2880;
// A one-off must leave at least this far in the future.
inline constexpr uint64_t ONE_OFF_LEAD_MIN = 60;
// Whether a one-off starting at `once_at` leaves far enough ahead of `now`.
inline constexpr bool one_off_in_time(uint64_t once_at, uint64_t now) { return once_at >= now + ONE_OFF_LEAD_MIN; }
// The first five-minute mark a one-off may start at.
inline constexpr uint64_t first_one_off_mark(uint64_t now) { return (now + ONE_OFF_LEAD_MIN + 4) / 5 * 5; }
// earliest_departure tries this many five-minute marks (one day).
inline constexpr uint32_t DEPARTURE_SEARCH_STEPS = 288;

// Full weekday names for messages, Monday first.
inline constexpr std::array<std::string_view, 7> WEEKDAY_NAMES = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Weekday of a game day, 0 = Monday: the clock's rule.
using time::weekday_of_day;

// Minute within the Monday-based week, 0 to 10,079.
constexpr uint32_t week_minute(uint64_t t) {
  return static_cast<uint32_t>(weekday_of_day(t / time::MINUTES_PER_DAY) * time::MINUTES_PER_DAY + t % time::MINUTES_PER_DAY);
}

// The number of an entry's outbound leg; the return leg is one higher.
constexpr uint32_t flight_number_base(const state::ScheduleEntry& e) {
  return (e.once_at ? 900u : 100u) + 2u * e.seq;
}

// An aircraft's entries in the order its timetable reads: the weekly ones by
// the time of day they leave (then the first day they fly), the one-offs
// after them by their date. Stable: entries alike keep their order.
void timetable_order(std::vector<const state::ScheduleEntry*>& entries);

// A half-open span of week minutes, start < end <= 10,080.
using Interval = std::pair<uint32_t, uint32_t>;

// Two intervals overlap when they share a minute; touching ones do not.
constexpr bool overlap(const Interval& a, const Interval& b) { return a.first < b.second && b.first < a.second; }

// A span starting at a week minute, split in two where it runs past Sunday
// midnight. The wrapped part never covers more than one whole week.
std::vector<Interval> split_week(uint32_t start, uint32_t length);
// The spans of a rotation started on each selected weekday, Monday first.
std::vector<Interval> recurring_intervals(uint32_t dep_minute, const std::array<bool, 7>& days, uint32_t length);
// Whether two different members of the list overlap.
bool overlaps_itself(const std::vector<Interval>& list);
// Whether any member of a overlaps any member of b.
bool intervals_overlap(const std::vector<Interval>& a, const std::vector<Interval>& b);

}  // namespace engine::schedule
