// Read-only figures the screens show about routes, aircraft and the current
// day, and the breakdown of where the reputation is heading. The queries are
// GameState methods in queries.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/clock.hpp"

namespace engine::queries {

// reputation_breakdown's labels, in its order.
inline constexpr std::array<std::string_view, 6> REPUTATION_FACTORS = {
    "On-time performance", "Load factor",         "Passenger comfort",
    "Marketing",           "Management coverage", "Recent cancellations"};

// The breakdown averages the last three days.
inline constexpr uint64_t BREAKDOWN_WINDOW_MIN = 3 * time::MINUTES_PER_DAY;

// Scale of reputation gains at a reputation: easier below 50, harder towards
// 100, never below 0.05.
double gain_scale(double reputation);

// The automatic A-check threshold is kept within 0..this (percent).
inline constexpr double MAX_AUTO_MAINT_THRESHOLD = 80.0;

}  // namespace engine::queries
