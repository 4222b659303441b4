// Daily tasks: a small set drawn per local calendar day from the design
// settings' pool, advanced by TaskEvents and claimed for a reward. The
// records live in records.hpp, the operations are GameState methods
// (declared in state.hpp).
#pragma once

#include <cstdint>
#include <string>

#include "engine/records.hpp"

namespace engine::daily {

// The task's description, as the daily-tasks screen and the claim notice show it.
std::string task_text(const DailyTask& task);

// The bound a task gets when its pool entry names none.
double default_threshold(TaskKind kind);

// Day number of a proleptic Gregorian date, 1 January of year 1 being day 1,
// so consecutive dates differ by 1. month 1 to 12, day 1 to 31.
int32_t day_number(int32_t year, uint32_t month, uint32_t day);

// A reading of the player's local wall clock, as its face shows it (no
// zone): month 1 to 12, day 1 to 31, second 0 to 60 (a leap second).
struct LocalClock {
  int32_t year = 1970;
  uint32_t month = 1;
  uint32_t day = 1;
  uint32_t hour = 0;
  uint32_t minute = 0;
  uint32_t second = 0;
  friend bool operator==(const LocalClock&, const LocalClock&) = default;
};

// The local wall clock now.
LocalClock local_clock();

// Day number of today's date on the player's local clock.
int32_t local_day_number();

// The draw's seed: FNV-1a of the airline code, XOR the day sign-extended.
uint64_t draw_seed(std::string_view code, int32_t day);

}  // namespace engine::daily
