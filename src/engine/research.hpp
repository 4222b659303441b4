// Research: eight areas of three levels each, one project at a time. The
// operations are GameState methods (declared in state.hpp); the area names
// live with the records (research_area_label).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/design.hpp"
#include "engine/records.hpp"

namespace engine::research {

using state::ResearchArea;

inline constexpr uint8_t MAX_RESEARCH_LEVEL = 3;
inline constexpr uint64_t COMPLETION_XP = 150;

// What finishing a level does, as the completion notice tells the player. The
// effects themselves belong to the areas that compute those figures.
inline constexpr std::array<std::string_view, 8> EFFECT_TEXTS = {
    "Reduces fuel burn by 3% per level.",
    "Raises passenger demand by 4% and reputation by 0.005 per flight, per level.",
    "Cuts turnaround times by 10% and airport fees by 5% per level.",
    "Reduces aircraft wear and maintenance reserve costs by 10% per level.",
    "Raises demand by 3% and marketing campaign effect by 25% per level.",
    "Increases cargo capture by 10% per level.",
    "Cuts facility costs by 15% and raises airport handling capacity by 20% per level.",
    "Makes passengers 8% less sensitive to price per level."};

// One row per level being researched (1 to 3); the same for every area.
struct LevelCost {
  int64_t cost;
  uint64_t minutes;
  uint32_t days;            // what the start notice says
  uint32_t airline_level;   // needed to start it
};

inline constexpr std::array<LevelCost, MAX_RESEARCH_LEVEL> LEVEL_COSTS = {{
    {1'500'000, 5760, 4, 1},
    {4'000'000, 11520, 8, 2},
    {10'000'000, 21600, 15, 4},
}};

// The row of a level 1 to 3; other values are held at the ends.
constexpr const LevelCost& level_cost(uint8_t level) {
  if (level <= 1) return LEVEL_COSTS[0];
  if (level >= MAX_RESEARCH_LEVEL) return LEVEL_COSTS[MAX_RESEARCH_LEVEL - 1];
  return LEVEL_COSTS[level - 1];
}

// Whether a value names one of the areas (a damaged save or a bad cast may not).
constexpr bool known_area(ResearchArea a) { return static_cast<std::size_t>(a) < state::RESEARCH_AREA_COUNT; }

// The level reached in an area; an area outside the table has level 0, so it
// never has an effect and is never read past the end.
constexpr uint8_t level_of(const state::ResearchState& r, ResearchArea a) {
  return known_area(a) ? r.levels[static_cast<std::size_t>(a)] : uint8_t{0};
}

constexpr std::string_view effect_text(ResearchArea a) {
  auto i = static_cast<std::size_t>(a);
  return i < EFFECT_TEXTS.size() ? EFFECT_TEXTS[i] : std::string_view{};
}

}  // namespace engine::research
