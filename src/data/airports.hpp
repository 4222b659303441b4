// The 198 airports of the game. A row index is an airport's identity
// everywhere (saves included), so the row order never changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace data::airports {

struct AirportInfo {
  std::string_view iata;
  std::string_view icao;
  std::string_view name;
  std::string_view city;
  std::string_view country;
  double lat;
  double lon;
  double pax_m;
  uint32_t runway_m;
  uint8_t size;       // 1 (smallest) to 5
  uint8_t continent;  // index into CONTINENTS

  // Background share of an airport's slots taken by other airlines.
  double slot_occupancy() const;
};

inline constexpr std::size_t AIRPORT_COUNT = 198;
extern const std::array<AirportInfo, AIRPORT_COUNT> AIRPORTS;

inline constexpr std::array<std::string_view, 7> CONTINENTS = {
    "Africa", "Europe", "Middle East", "Asia", "North America", "South America", "Oceania"};

// Row of an IATA code (exact, case-sensitive), or none.
std::optional<std::size_t> airport_index(std::string_view iata);

// The distinct country names, sorted.
const std::vector<std::string_view>& countries();

}  // namespace data::airports
