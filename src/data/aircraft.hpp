// The 44 aircraft types. Saves and the design document refer to a type by its
// code, so the row order is free to change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/cabin.hpp"

namespace data::aircraft {

enum class Manufacturer : uint8_t { Airbus, Boeing, Embraer, Atr, DeHavillandCanada, Bombardier, Beechcraft };
enum class Category : uint8_t { Turboprop, RegionalJet, NarrowBody, WideBody, Jumbo, Freighter };

std::string_view manufacturer_label(Manufacturer m);
std::string_view category_label(Category c);

struct AircraftType {
  std::string_view code;
  std::string_view name;
  double fuel_burn;        // kg per km
  int64_t price;           // list_price_musd x 18,000,000
  double list_price_musd;
  double mtow_t;
  double maint_per_hour;
  double op_per_hour;
  uint32_t max_seats;      // space units: y + 2j + 3f must fit
  uint32_t cargo_kg;
  uint32_t range_km;
  uint32_t cruise_kmh;
  uint32_t fuel_capacity_l;
  engine::state::Cabin default_cabin;
  uint32_t runway_m;
  uint32_t pilots;
  uint32_t level;
  uint8_t engines;
  uint8_t size_class;
  Manufacturer manufacturer;
  Category category;
};

inline constexpr std::size_t AIRCRAFT_TYPE_COUNT = 44;
extern const std::array<AircraftType, AIRCRAFT_TYPE_COUNT> AIRCRAFT_TYPES;

// The row of a code (exact, case-sensitive), or nullptr.
const AircraftType* try_aircraft_type(std::string_view code);
// The row of a code; an unknown code gives the ATR 72-600 ("AT76").
const AircraftType& aircraft_type(std::string_view code);

}  // namespace data::aircraft
