// The minute step: the only way game time moves. Everything that happens in
// a game minute runs here in one fixed order, so a seeded generator replays
// the same game.
#include "engine/clock.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/demand.hpp"
#include "engine/finance.hpp"
#include "engine/format.hpp"
#include "engine/state.hpp"

namespace engine::time {

namespace {

uint32_t clamp_month(uint32_t month) { return std::clamp<uint32_t>(month, 1, 12); }

}  // namespace

double season_factor(uint32_t month) { return demand::SEASON_FACTORS[clamp_month(month) - 1]; }

std::string_view season_label(uint32_t month) {
  switch (clamp_month(month)) {
    case 1: case 4: case 7: case 8: case 12: return "a busy season";
    case 2: case 11: return "a quiet season";
    default: return "a normal season";
  }
}

}  // namespace engine::time

namespace engine::state {

namespace {

using time::MINUTES_PER_HOUR;

// Experience for a day that ended with an operating profit.
constexpr uint64_t PROFIT_DAY_XP = 40;

}  // namespace

void GameState::step_minute_with(rng::Rng& rng) {
  minute += 1;
  const uint64_t m = minute;
  if (m % MINUTES_PER_DAY == 0) on_new_day_with(rng);
  // At midnight the day is closed before the new day's flights are made.
  if (m % MINUTES_PER_HOUR == 0) {
    generate_flights();
    auto_ferry_home();
  }
  process_flights_with(rng);
  process_maintenance();
  process_research();
  process_staff_training();
  expire_events();
}

void GameState::advance_with(uint64_t minutes, rng::Rng& rng) {
  for (uint64_t i = 0; i < minutes; ++i) step_minute_with(rng);
}

void GameState::advance(uint64_t minutes) { advance_with(minutes, rng::thread_rng()); }

void GameState::on_new_day_with(rng::Rng& rng) {
  const uint64_t m = minute;
  const uint64_t ended = (m - 1) / MINUTES_PER_DAY;
  const auto day = static_cast<uint32_t>(std::min<uint64_t>(ended, std::numeric_limits<uint32_t>::max()));

  // Everything the daily finance books belongs to the day that ended.
  minute = m - 1;
  process_daily_finance();
  minute = m;

  snapshot_day_report(day);
  int64_t profit = 0;
  for (auto it = reports.rbegin(); it != reports.rend(); ++it) {
    if (it->day == day) {
      profit = finance::operating_profit(*it);
      break;
    }
  }
  if (profit > 0) add_xp(PROFIT_DAY_XP);
  stats.best_day_profit = std::max(stats.best_day_profit, profit);
  task_event(daily::TaskEvent{daily::TaskEvent::ProfitDay{profit}});

  apply_daily_drifts();
  walk_fuel_index(rng);
  roll_world_event(rng);
  route_loss_warnings();
  check_achievements();

  const time::CivilDate date = time::civil_from_day(m / MINUTES_PER_DAY);
  if (date.day == 1) {
    notify(NoteLevel::Info, NoteCategory::Event, fmt::format("Welcome to {}", finance::month_full_name(date.month)),
           fmt::format("Expect {}: travel demand is at {} of the yearly average.",
                       time::season_label(date.month), fmt_share(time::season_factor(date.month))));
  }

  if (settings.autosave) autosave_due = true;
}

std::expected<void, std::string> GameState::set_speed(uint8_t value) {
  if (std::find(time::SPEEDS.begin(), time::SPEEDS.end(), value) == time::SPEEDS.end())
    return std::unexpected(std::string("Unknown speed."));
  if (value == 4)
    if (auto ok = require(design::Feature::Speed4x); !ok) return ok;
  if (value == 8)
    if (auto ok = require(design::Feature::Speed8x); !ok) return ok;
  speed = value;
  return {};
}

void GameState::clamp_speed() {
  while (speed > 2 && !set_speed(speed)) speed = static_cast<uint8_t>(speed / 2);
}

std::expected<void, std::string> GameState::can_skip_time() const { return require(design::Feature::TimeSkip); }

}  // namespace engine::state
