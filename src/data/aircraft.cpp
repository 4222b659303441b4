#include "data/aircraft.hpp"

namespace data::aircraft {

// Placeholder until the table is filled in.
const std::array<AircraftType, AIRCRAFT_TYPE_COUNT> AIRCRAFT_TYPES{};

std::string_view manufacturer_label(Manufacturer) { return ""; }
std::string_view category_label(Category) { return ""; }

const AircraftType* try_aircraft_type(std::string_view code) {
  for (const auto& t : AIRCRAFT_TYPES)
    if (t.code == code) return &t;
  return nullptr;
}

const AircraftType& aircraft_type(std::string_view code) {
  if (const auto* t = try_aircraft_type(code)) return *t;
  return AIRCRAFT_TYPES[0];
}

}  // namespace data::aircraft
