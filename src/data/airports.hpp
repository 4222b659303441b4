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

// One row of the table. Texts point at constant data that lives as long as
// the program.
struct AirportInfo {
  std::string_view iata;     // unique, capitals; the key of airport_index
  std::string_view icao;     // unique
  std::string_view name;     // English, UTF-8
  std::string_view city;     // UTF-8
  std::string_view country;  // compared exactly by same-country rules
  double lat;                // degrees, north positive
  double lon;                // degrees, east positive
  double pax_m;              // annual passengers, millions
  uint32_t runway_m;         // longest runway
  uint8_t size;              // 1 (smallest) to 5
  uint8_t continent;         // index into CONTINENTS

  // Share of the airport's gates and slots held by other airlines: a fixed
  // value per airport, from the size class plus a small per-code jitter.
  double slot_occupancy() const;
};

inline constexpr std::size_t AIRPORT_COUNT = 198;
extern const std::array<AirportInfo, AIRPORT_COUNT> AIRPORTS;

inline constexpr std::array<std::string_view, 7> CONTINENTS = {
    "Africa", "Europe", "Middle East", "Asia", "North America", "South America", "Oceania"};

// Row of the first airport whose IATA code equals `iata` byte for byte
// (so case-sensitive), or none.
std::optional<uint64_t> airport_index(std::string_view iata);

// The IATA code of a row, or "???" for a row outside the table, so that a
// damaged save or a stale row can never make a text read past the table.
// Every text that names an airport by its row goes through here.
std::string_view iata_of(uint64_t row);

// The distinct country names of the table in byte order (100 of them). The
// views point into the table.
std::vector<std::string_view> countries();

}  // namespace data::airports
