// The airline's presence at airports: bases, gates, slots and facilities.
// The operations themselves are GameState methods (holdings.cpp); this header
// holds the price and capacity figures the screens show next to them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine::state {
struct AirportHolding;
}

namespace engine::network {

// What an airport of a size class (1 to 5) offers and costs.
struct SizeFigures {
  uint32_t gate_capacity;
  uint32_t slot_capacity;
  int64_t base_cost;
  int64_t gate_price;
  int64_t slot_price;
};

inline constexpr std::array<SizeFigures, 5> SIZE_FIGURES = {{
    {6, 60, 3'000'000, 1'500'000, 60'000},
    {14, 140, 6'000'000, 3'000'000, 140'000},
    {40, 320, 12'000'000, 6'000'000, 300'000},
    {90, 650, 25'000'000, 11'000'000, 650'000},
    {160, 1'200, 45'000'000, 18'000'000, 1'200'000},
}};

// Figures of a size class; a class outside 1..5 is held at the nearest end.
const SizeFigures& size_figures(uint8_t size);

// Figures of a catalogue row's size class; the row must be valid.
const SizeFigures& airport_figures(uint64_t airport);

// Facilities by index: 0 lounge, 1 terminal, 2 hangar, 3 cargo terminal.
inline constexpr std::size_t FACILITY_COUNT = 4;
inline constexpr uint8_t MAX_FACILITY_LEVEL = 3;
inline constexpr std::array<std::string_view, FACILITY_COUNT> FACILITY_NAMES = {"Lounge", "Terminal", "Hangar",
                                                                               "Cargo terminal"};
// A facility's level in the holding: lounge, terminal, hangar, cargo terminal
// by index; 0 for any other index.
uint8_t facility_level(const state::AirportHolding& holding, uint8_t facility);
inline constexpr std::array<int64_t, FACILITY_COUNT> FACILITY_BASE_COSTS = {2'000'000, 4'000'000, 5'000'000,
                                                                            3'000'000};

// Bases allowed for an experience total, and the airline level that allows
// one more (21 once all seven are allowed: no such level exists).
uint32_t max_bases_for_xp(uint64_t xp);
uint32_t next_base_level_for_xp(uint64_t xp);

// What a base brings with it when established.
inline constexpr uint32_t BASE_SLOTS = 10;
inline constexpr uint64_t BASE_XP = 150;

// Passengers a day one terminal level (level 0 included) handles.
inline constexpr uint32_t HANDLING_PER_TERMINAL_LEVEL = 2'500;

}  // namespace engine::network
