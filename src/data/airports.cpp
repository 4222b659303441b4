/*
 * Defines the airport table and its queries; a code is looked up by scanning the rows in order, so
 * the first exact match gives the index.
 */
#include "data/airports.hpp"

namespace data::airports {

// Placeholder until the table is filled in.
const std::array<AirportInfo, AIRPORT_COUNT> AIRPORTS{};

double AirportInfo::slot_occupancy() const { return 0.0; }

std::optional<std::size_t> airport_index(std::string_view iata) {
  for (std::size_t i = 0; i < AIRPORTS.size(); ++i)
    if (AIRPORTS[i].iata == iata) return i;
  return std::nullopt;
}

const std::vector<std::string_view>& countries() {
  static const std::vector<std::string_view> none;
  return none;
}

}  // namespace data::airports
