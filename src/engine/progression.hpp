// Experience levels and achievements. The operations are GameState methods
// (declared in state.hpp); this header holds the tables they read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine::progression {

inline constexpr uint32_t MAX_LEVEL = 20;

// Experience needed for levels 1 to 20: round(500 x (n - 1)^2.5).
inline constexpr std::array<uint64_t, MAX_LEVEL> LEVEL_THRESHOLDS = {
    0,       500,     2828,    7794,    16000,   27951,   44091,   64821,   90510,   121500,
    158114,  200656,  249415,  304669,  366682,  435711,  512000,  595789,  687308,  786781};

// The level that an experience total gives: the largest whose threshold it reaches.
constexpr uint32_t level_for_xp(uint64_t xp) {
  uint32_t level = 1;
  for (uint32_t n = 2; n <= MAX_LEVEL; ++n)
    if (xp >= LEVEL_THRESHOLDS[n - 1]) level = n;
  return level;
}

// Experience needed for a level; levels outside 1..20 are held at the ends.
constexpr uint64_t level_threshold(uint32_t level) {
  if (level <= 1) return 0;
  if (level >= MAX_LEVEL) return LEVEL_THRESHOLDS[MAX_LEVEL - 1];
  return LEVEL_THRESHOLDS[level - 1];
}

// How far the experience has come from its level's threshold toward the
// next, 0..1 in single precision; 1 at the top level.
constexpr float level_progress(uint64_t xp) {
  const uint32_t level = level_for_xp(xp);
  if (level >= MAX_LEVEL) return 1.0f;
  const uint64_t prev = level_threshold(level);
  const uint64_t next = level_threshold(level + 1);
  const uint64_t into = xp > prev ? xp - prev : 0;
  const uint64_t step = next > prev ? next - prev : 1;
  return float(into) / float(step);
}

// What an achievement measures. Counts reach their target; the flags are
// conditions without a count.
enum class Goal : uint8_t {
  Flights, Passengers, Fleet, Routes, ProfitDay, Cash, WideBody, Freighter, Superjumbo,
  Reputation, Level, Bases, Intercontinental, OnTime, ResearchFirst, ResearchAll,
};

struct Achievement {
  std::string_view id;
  std::string_view title;
  std::string_view description;
  uint64_t xp;    // granted once
  int64_t cash;   // granted once
  Goal goal;
  double target;  // what the progress bar fills up to
};

inline constexpr std::size_t ACHIEVEMENT_COUNT = 31;

// Checked, granted and shown in this order.
inline constexpr std::array<Achievement, ACHIEVEMENT_COUNT> ACHIEVEMENTS = {{
    {"first_flight", "First Departure", "Complete your first flight", 50, 0, Goal::Flights, 1},
    {"pax_1k", "Thousand Travellers", "Carry 1,000 passengers", 100, 250'000, Goal::Passengers, 1e3},
    {"pax_10k", "10,000 Passengers", "Carry 10,000 passengers", 250, 1'000'000, Goal::Passengers, 1e4},
    {"pax_100k", "100,000 Passengers", "Carry 100,000 passengers", 600, 5'000'000, Goal::Passengers, 1e5},
    {"pax_1m", "One Million Club", "Carry 1,000,000 passengers", 2000, 25'000'000, Goal::Passengers, 1e6},
    {"flights_100", "Century", "Complete 100 flights", 150, 500'000, Goal::Flights, 100},
    {"flights_1000", "1,000 Flights", "Complete 1,000 flights", 500, 3'000'000, Goal::Flights, 1e3},
    {"flights_10000", "10,000 Flights", "Complete 10,000 flights", 1500, 15'000'000, Goal::Flights, 1e4},
    {"fleet_5", "Growing Fleet", "Operate 5 aircraft", 150, 1'000'000, Goal::Fleet, 5},
    {"fleet_10", "Fleet of Ten", "Operate 10 aircraft", 300, 3'000'000, Goal::Fleet, 10},
    {"fleet_25", "Fleet of 25", "Operate 25 aircraft", 800, 10'000'000, Goal::Fleet, 25},
    {"fleet_50", "Fleet of 50", "Operate 50 aircraft", 1500, 25'000'000, Goal::Fleet, 50},
    {"routes_5", "Network Builder", "Open 5 routes", 120, 500'000, Goal::Routes, 5},
    {"routes_10", "Ten Routes", "Open 10 routes", 250, 2'000'000, Goal::Routes, 10},
    {"routes_25", "25 Routes", "Open 25 routes", 600, 8'000'000, Goal::Routes, 25},
    {"profit_day", "In The Black", "Make an operating profit in a day", 100, 0, Goal::ProfitDay, 1},
    {"cash_1b", "Billionaire", "Hold R1 billion in cash", 400, 0, Goal::Cash, 1e9},
    {"cash_10b", "R10 Billion Club", "Hold R10 billion in cash", 2000, 0, Goal::Cash, 1e10},
    {"widebody", "Going Wide", "Own a wide-body or jumbo aircraft", 300, 2'000'000, Goal::WideBody, 1},
    {"freighter", "Cargo Carrier", "Own a freighter", 200, 1'000'000, Goal::Freighter, 1},
    {"superjumbo", "Superjumbo", "Own an A380", 800, 5'000'000, Goal::Superjumbo, 1},
    {"rep_50", "Respected", "Reach reputation 50", 150, 0, Goal::Reputation, 50},
    {"rep_75", "Admired", "Reach reputation 75", 400, 0, Goal::Reputation, 75},
    {"rep_90", "World Class", "Reach reputation 90", 1000, 0, Goal::Reputation, 90},
    {"level_5", "Rising Carrier", "Reach airline level 5", 0, 2'000'000, Goal::Level, 5},
    {"level_10", "Major Airline", "Reach airline level 10", 0, 10'000'000, Goal::Level, 10},
    {"bases_3", "Multi-Hub", "Establish 3 bases", 400, 3'000'000, Goal::Bases, 3},
    {"intercontinental", "Intercontinental", "Open a route between two continents", 200, 1'000'000,
     Goal::Intercontinental, 1},
    {"ontime_95", "Punctual", "95% on-time over at least 100 flights", 300, 1'000'000, Goal::OnTime, 95},
    {"research_first", "Innovator", "Complete your first research", 100, 0, Goal::ResearchFirst, 1},
    {"research_all", "Research Complete", "Bring every research area to level 3", 2000, 20'000'000,
     Goal::ResearchAll, 24},
}};

// The row with exactly this id, or null.
constexpr const Achievement* find_achievement(std::string_view id) {
  for (const Achievement& a : ACHIEVEMENTS)
    if (a.id == id) return &a;
  return nullptr;
}

}  // namespace engine::progression
