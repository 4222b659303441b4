// The 44 aircraft types the player can buy or lease. Saves and the design
// document refer to a type by its code, so the row order is free to change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/cabin.hpp"

namespace data::aircraft {

enum class Manufacturer : uint8_t { Airbus, Boeing, Embraer, Atr, DeHavillandCanada, Bombardier, Beechcraft };
enum class Category : uint8_t { Turboprop, RegionalJet, NarrowBody, WideBody, Jumbo, Freighter };

// Every value of each enumeration, in order (for filters and legends).
inline constexpr std::array<Manufacturer, 7> MANUFACTURERS = {
    Manufacturer::Airbus, Manufacturer::Boeing,     Manufacturer::Embraer,   Manufacturer::Atr,
    Manufacturer::DeHavillandCanada, Manufacturer::Bombardier, Manufacturer::Beechcraft};
inline constexpr std::array<Category, 6> CATEGORIES = {
    Category::Turboprop, Category::RegionalJet, Category::NarrowBody,
    Category::WideBody,  Category::Jumbo,       Category::Freighter};

// Display labels ("Airbus" ... "Beechcraft", "Turboprop" ... "Freighter").
std::string_view manufacturer_label(Manufacturer m);
std::string_view category_label(Category c);

struct AircraftType {
  std::string_view code;   // unique; the key of lookups, saves and the design document
  std::string_view name;   // model name, e.g. "737-800"
  double fuel_burn;        // kg per km
  int64_t price;           // list_price_musd x 18,000,000
  double list_price_musd;
  double mtow_t;           // landing fees are charged per tonne of this
  double maint_per_hour;   // per block hour
  double op_per_hour;      // per block hour
  uint32_t max_seats;      // space units: y + 2j + 3f must fit; 0 for freighters
  uint32_t cargo_kg;
  uint32_t range_km;
  uint32_t cruise_kmh;
  uint32_t fuel_capacity_l;
  engine::state::Cabin default_cabin;  // all zero for freighters
  uint32_t runway_m;       // needed at both ends of a route
  uint32_t pilots;         // 2 or 3
  uint32_t level;          // airline level that unlocks it, unless the design document says otherwise
  uint8_t engines;         // 2 or 4
  uint8_t size_class;      // 0 to 8; picks the body shape of the pictures
  Manufacturer manufacturer;
  Category category;

  bool is_freighter() const { return category == Category::Freighter; }
};

inline constexpr std::size_t AIRCRAFT_TYPE_COUNT = 44;
extern const std::array<AircraftType, AIRCRAFT_TYPE_COUNT> AIRCRAFT_TYPES;

// Row that stands in for an unknown code: the ATR 72-600.
inline constexpr std::size_t FALLBACK_TYPE_ROW = 2;

// The row of a code (exact, case-sensitive), or nullptr.
const AircraftType* try_aircraft_type(std::string_view code);
// The row of a code; an unknown code gives the ATR 72-600 ("AT76"), so an
// aircraft with a stale saved code still flies and is priced.
const AircraftType& aircraft_type(std::string_view code);

}  // namespace data::aircraft
