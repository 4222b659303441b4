// Headless balance simulation: a seeded run of the game under one strategy,
// and the plain-text report of how it went.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/autopilot.hpp"
#include "engine/records.hpp"
#include "engine/rng.hpp"
#include "engine/state.hpp"

namespace engine::sim {

enum class Strategy : uint8_t { Demo, Grow, Starter };

// ASCII letters lower-cased, the whole key matched: demo/none, grow, starter.
std::optional<Strategy> strategy_from_key(std::string_view key);
// The variant name: "Demo", "Grow", "Starter".
std::string_view strategy_name(Strategy s);

// Every run's generator starts from this seed.
inline constexpr uint64_t SIM_SEED = 2027;
// The longest simulation the command line starts: a thousand years. A day
// count past it could only be a typo, and would run until the process is killed.
inline constexpr uint64_t MAX_SIM_DAYS = 365'250;

// Watches how full the flights of established routes are.
struct LoadWatch {
  // A route counts as established this long after opening.
  static constexpr uint64_t ESTABLISHED_MIN = 10'080;
  static constexpr double LOW_LOAD = 0.2;

  uint32_t last_seen_id = 0;  // the highest flight id already examined
  uint64_t sampled = 0;
  uint64_t low_load = 0;  // sampled flights below 20 % of their seats

  // Examines the archived flights newer than last_seen_id.
  void scan(const state::GameState& g);
  // 100 x low_load / sampled; 0 before anything was sampled.
  double low_share() const;
};

// One simulation run: its game, generator and the figures the report needs.
struct Run {
  Strategy strategy = Strategy::Demo;
  rng::Rng rng;
  state::GameState game;
  int64_t start_cash = 0;
  int64_t lowest_cash = 0;  // at day ends
  int64_t first_type_price = 0;
  bool second_aircraft = false;
  uint64_t second_aircraft_day = 0;
  std::optional<double> reputation_day30;
  DispatchCursors dispatch_cursors;
  LoadWatch watch;
  uint64_t day = 0;  // days played
  // Called after every minute step that reaches a game midnight.
  std::function<void(const state::GameState&)> on_midnight;

  // Seeds the generator, creates the strategy's game and records the start.
  static Run start(Strategy strategy);
  // One run day: the strategy's day of 24 hours, then the day-end checks.
  void play_day();
  // The strategy's hourly work followed by 60 minute steps.
  void play_hour();
};

// Per-category sums over the day reports the game holds.
std::array<int64_t, state::TX_CATEGORY_COUNT> summary(const state::GameState& g);
// 100 x passengers / seats flown over every route; 0 before any seat flew.
double network_load_factor(const state::GameState& g);

// The report of a run after `days` days.
std::string report(const Run& run, uint64_t days);
// Plays `days` days under the strategy and returns the report.
std::string run_simulation(uint64_t days, Strategy strategy);

}  // namespace engine::sim
