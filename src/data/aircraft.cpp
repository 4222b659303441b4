/*
 * Holds the fixed table of aircraft types, the display labels of their makers and categories, and
 * the lookup that turns a type code into a table row. The first lookup builds a hash index over
 * the table, and later lookups share it unchanged. A code is packed into an integer, hashed to a
 * slot and probed from there, which yields a row number and then a pointer into the table. Those
 * pointers and references stay valid for the life of the program, because the rows are constant
 * and never move. One entry point reports an unknown code as a null pointer, while the other
 * builds on it and substitutes a fallback row.
 */
#include "data/aircraft.hpp"


namespace data::aircraft {

namespace {
using M = Manufacturer;
using C = Category;
}  // namespace

// Four older passenger types (B737, B752, B763, B744) list far below their
// newer neighbours on purpose: they are the cheap way into a size class.
// clang-format off
const std::array<AircraftType, AIRCRAFT_TYPE_COUNT> AIRCRAFT_TYPES = {{
    // code, name, fuel_burn, price, list_price_musd, mtow_t, maint_per_hour, op_per_hour,
    // max_seats, cargo_kg, range_km, cruise_kmh, fuel_capacity_l, default_cabin {y, j, f},
    // runway_m, pilots, level, engines, size_class, manufacturer, category
    {"B1900D", "Beechcraft 1900D", 0.65, 81'000'000, 4.5, 7.7, 550.0, 400.0, 19, 300, 1'200, 518, 2'580, {19, 0, 0}, 1'100, 2, 1, 2, 0, M::Beechcraft, C::Turboprop},
    {"AT46", "ATR 42-600", 1.35, 351'000'000, 19.5, 18.6, 900.0, 600.0, 48, 900, 1'300, 556, 5'600, {48, 0, 0}, 1'150, 2, 1, 2, 1, M::Atr, C::Turboprop},
    {"AT76", "ATR 72-600", 1.7, 477'000'000, 26.5, 23.0, 1100.0, 750.0, 78, 1'200, 1'500, 510, 6'400, {70, 0, 0}, 1'300, 2, 1, 2, 1, M::Atr, C::Turboprop},
    {"DH8D", "Dash 8-400", 2.1, 579'600'000, 32.2, 29.6, 1300.0, 850.0, 90, 1'400, 2'000, 667, 6'500, {76, 0, 0}, 1'400, 2, 1, 2, 1, M::DeHavillandCanada, C::Turboprop},
    {"CRJ9", "CRJ900", 2.6, 864'000'000, 48.0, 38.3, 1700.0, 1100.0, 90, 1'600, 2'900, 830, 11'000, {64, 12, 0}, 1'800, 2, 1, 2, 2, M::Bombardier, C::RegionalJet},
    {"E170", "E170", 2.5, 819'000'000, 45.5, 38.6, 1600.0, 1050.0, 80, 1'500, 3'900, 830, 11'600, {64, 6, 0}, 1'650, 2, 1, 2, 3, M::Embraer, C::RegionalJet},
    {"E175", "E175", 2.6, 889'200'000, 49.4, 40.4, 1650.0, 1100.0, 88, 1'700, 3'700, 830, 11'600, {64, 12, 0}, 1'750, 2, 1, 2, 3, M::Embraer, C::RegionalJet},
    {"E190", "E190", 2.9, 910'800'000, 50.6, 51.8, 1850.0, 1250.0, 114, 2'100, 4'500, 830, 16'200, {88, 9, 0}, 1'700, 2, 2, 2, 3, M::Embraer, C::RegionalJet},
    {"E195", "E195", 3.0, 963'000'000, 53.5, 52.3, 1900.0, 1300.0, 124, 2'300, 4'200, 830, 16'200, {108, 6, 0}, 1'800, 2, 2, 2, 3, M::Embraer, C::RegionalJet},
    {"E290", "E190-E2", 2.5, 1'072'800'000, 59.6, 56.4, 1750.0, 1200.0, 114, 2'200, 5'300, 833, 17'000, {96, 8, 0}, 1'650, 2, 3, 2, 3, M::Embraer, C::RegionalJet},
    {"E295", "E195-E2", 2.7, 1'198'800'000, 66.6, 61.5, 1900.0, 1300.0, 146, 2'600, 4'800, 833, 17'000, {120, 6, 0}, 1'850, 2, 3, 2, 3, M::Embraer, C::RegionalJet},
    {"BCS1", "A220-100", 2.6, 1'458'000'000, 81.0, 63.1, 1900.0, 1350.0, 135, 2'600, 6'300, 829, 21'500, {97, 12, 0}, 1'500, 2, 2, 2, 3, M::Airbus, C::RegionalJet},
    {"BCS3", "A220-300", 2.8, 1'647'000'000, 91.5, 70.9, 2000.0, 1450.0, 160, 3'000, 6'200, 829, 21'500, {130, 8, 0}, 1'900, 2, 3, 2, 3, M::Airbus, C::RegionalJet},
    {"A319", "A319", 3.0, 1'661'400'000, 92.3, 75.5, 2300.0, 1500.0, 156, 2'900, 6'900, 828, 24'200, {120, 8, 0}, 1'850, 2, 2, 2, 4, M::Airbus, C::NarrowBody},
    {"A320", "A320", 3.2, 1'818'000'000, 101.0, 78.0, 2500.0, 1600.0, 180, 3'400, 6'100, 828, 24'200, {150, 12, 0}, 2'000, 2, 2, 2, 4, M::Airbus, C::NarrowBody},
    {"A321", "A321", 3.7, 2'129'400'000, 118.3, 93.5, 2800.0, 1800.0, 236, 4'200, 5'900, 828, 30'000, {178, 16, 0}, 2'200, 2, 3, 2, 4, M::Airbus, C::NarrowBody},
    {"A21X", "A321XLR", 3.6, 2'556'000'000, 142.0, 101.0, 2900.0, 1850.0, 220, 3'500, 8'700, 828, 32'900, {170, 14, 0}, 2'400, 2, 4, 2, 4, M::Airbus, C::NarrowBody},
    {"B737", "737-700", 3.0, 270'000'000, 15.0, 70.0, 2300.0, 1500.0, 149, 2'800, 6'300, 838, 26'000, {120, 8, 0}, 1'900, 2, 2, 2, 4, M::Boeing, C::NarrowBody},
    {"B738", "737-800", 3.3, 1'909'800'000, 106.1, 79.0, 2500.0, 1600.0, 189, 3'500, 5'400, 842, 26'000, {150, 12, 0}, 2'100, 2, 2, 2, 4, M::Boeing, C::NarrowBody},
    {"B739", "737-900", 3.6, 2'026'800'000, 112.6, 85.1, 2700.0, 1750.0, 220, 3'900, 5'000, 842, 29'600, {160, 16, 0}, 2'300, 2, 3, 2, 4, M::Boeing, C::NarrowBody},
    {"B38M", "737 MAX 8", 2.9, 2'188'800'000, 121.6, 82.2, 2400.0, 1600.0, 210, 3'600, 6'500, 839, 25'800, {156, 12, 0}, 2'100, 2, 3, 2, 4, M::Boeing, C::NarrowBody},
    {"B39M", "737 MAX 9", 3.1, 2'320'200'000, 128.9, 88.3, 2500.0, 1700.0, 220, 3'900, 6'500, 839, 25'800, {162, 16, 0}, 2'250, 2, 3, 2, 4, M::Boeing, C::NarrowBody},
    {"B752", "757-200", 4.3, 216'000'000, 12.0, 115.7, 3400.0, 2100.0, 239, 5'500, 7'200, 850, 43'400, {176, 16, 0}, 2'100, 2, 3, 2, 5, M::Boeing, C::NarrowBody},
    {"B763", "767-300ER", 5.6, 540'000'000, 30.0, 186.9, 4800.0, 3000.0, 290, 12'000, 11'000, 851, 91'400, {211, 30, 0}, 2'600, 2, 4, 2, 6, M::Boeing, C::WideBody},
    {"A332", "A330-200", 6.0, 4'293'000'000, 238.5, 242.0, 5200.0, 3300.0, 406, 14'000, 13'400, 871, 139'100, {230, 30, 0}, 2'500, 2, 4, 2, 6, M::Airbus, C::WideBody},
    {"A333", "A330-300", 6.3, 4'755'600'000, 264.2, 242.0, 5500.0, 3500.0, 440, 17'000, 11'750, 871, 97'500, {260, 36, 0}, 2'600, 2, 5, 2, 6, M::Airbus, C::WideBody},
    {"A339", "A330-900", 5.5, 5'335'200'000, 296.4, 251.0, 5300.0, 3400.0, 460, 17'500, 13'300, 871, 139'100, {260, 32, 0}, 2'600, 2, 5, 2, 6, M::Airbus, C::WideBody},
    {"B788", "787-8", 5.1, 4'469'400'000, 248.3, 228.0, 5000.0, 3200.0, 359, 14'000, 13'600, 903, 126'200, {210, 30, 0}, 2'600, 2, 4, 2, 6, M::Boeing, C::WideBody},
    {"B789", "787-9", 5.6, 5'265'000'000, 292.5, 254.0, 5400.0, 3500.0, 420, 17'000, 14'100, 903, 126'400, {250, 36, 0}, 2'800, 3, 5, 2, 6, M::Boeing, C::WideBody},
    {"B78X", "787-10", 6.0, 6'091'200'000, 338.4, 254.0, 5700.0, 3700.0, 440, 19'000, 11'900, 903, 126'400, {288, 40, 0}, 2'900, 2, 6, 2, 6, M::Boeing, C::WideBody},
    {"A359", "A350-900", 6.2, 5'713'200'000, 317.4, 283.0, 5800.0, 3700.0, 440, 18'000, 15'000, 903, 141'000, {264, 40, 0}, 2'700, 3, 6, 2, 6, M::Airbus, C::WideBody},
    {"A35K", "A350-1000", 6.9, 6'597'000'000, 366.5, 319.0, 6300.0, 4000.0, 480, 21'000, 16'100, 903, 159'000, {300, 44, 0}, 2'900, 3, 6, 2, 6, M::Airbus, C::WideBody},
    {"B772", "777-200ER", 7.5, 5'518'800'000, 306.6, 297.6, 6500.0, 4100.0, 440, 20'000, 13'000, 905, 171'200, {260, 40, 8}, 2'900, 3, 5, 2, 6, M::Boeing, C::WideBody},
    {"B77W", "777-300ER", 8.5, 6'759'000'000, 375.5, 351.5, 7200.0, 4500.0, 550, 23'000, 13'600, 905, 181'300, {300, 50, 8}, 3'100, 3, 6, 2, 6, M::Boeing, C::WideBody},
    {"B779", "777-9", 7.9, 7'959'600'000, 442.2, 351.5, 7000.0, 4400.0, 426, 24'000, 13'500, 905, 197'900, {340, 40, 0}, 3'100, 3, 7, 2, 6, M::Boeing, C::WideBody},
    {"B744", "747-400", 11.0, 324'000'000, 18.0, 396.9, 9500.0, 5800.0, 660, 20'000, 13'400, 913, 216'800, {344, 58, 14}, 3'100, 3, 7, 4, 7, M::Boeing, C::Jumbo},
    {"B748", "747-8", 11.5, 7'531'200'000, 418.4, 447.7, 9800.0, 6000.0, 605, 22'000, 14'300, 914, 243'100, {300, 70, 8}, 3'200, 3, 7, 4, 7, M::Boeing, C::Jumbo},
    {"A388", "A380-800", 13.5, 8'020'800'000, 445.6, 575.0, 11500.0, 7000.0, 853, 18'000, 15'000, 903, 320'000, {399, 76, 14}, 3'000, 3, 8, 4, 8, M::Airbus, C::Jumbo},
    {"AT7F", "ATR 72-600F", 1.75, 540'000'000, 30.0, 23.0, 1100.0, 750.0, 0, 8'500, 1'500, 510, 6'400, {0, 0, 0}, 1'300, 2, 2, 2, 1, M::Atr, C::Freighter},
    {"B38F", "737-800BCF", 3.4, 396'000'000, 22.0, 79.0, 2500.0, 1600.0, 0, 23'900, 3'700, 842, 26'000, {0, 0, 0}, 2'100, 2, 3, 2, 4, M::Boeing, C::Freighter},
    {"B75F", "757-200F", 4.5, 360'000'000, 20.0, 115.7, 3400.0, 2100.0, 0, 39'000, 5'800, 850, 43'400, {0, 0, 0}, 2'200, 2, 4, 2, 5, M::Boeing, C::Freighter},
    {"A33F", "A330-200F", 6.4, 4'350'600'000, 241.7, 233.0, 5200.0, 3300.0, 0, 70'000, 7'400, 871, 139'100, {0, 0, 0}, 2'500, 2, 5, 2, 6, M::Airbus, C::Freighter},
    {"B77F", "777F", 8.9, 6'341'400'000, 352.3, 347.8, 7200.0, 4500.0, 0, 102'000, 9'070, 905, 181'300, {0, 0, 0}, 3'000, 3, 6, 2, 6, M::Boeing, C::Freighter},
    {"B48F", "747-8F", 12.2, 7'545'600'000, 419.2, 447.7, 9800.0, 6000.0, 0, 137'700, 8'130, 908, 229'900, {0, 0, 0}, 3'200, 3, 7, 4, 7, M::Boeing, C::Freighter},
}};
// clang-format on

std::string_view manufacturer_label(Manufacturer m) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a manufacturer is added.
  switch (m) {
    case M::Airbus: return "Airbus";
    case M::Boeing: return "Boeing";
    case M::Embraer: return "Embraer";
    case M::Atr: return "ATR";
    case M::DeHavillandCanada: return "De Havilland Canada";
    case M::Bombardier: return "Bombardier";
    case M::Beechcraft: return "Beechcraft";
  }
  // Reached only by a value outside the enumeration, such as one cast from a raw number; the
  // caller then gets an empty label.
  return "";
}

// Works like manufacturer_label: a new category needs its own case here, or it would show as an
// empty label.
std::string_view category_label(Category c) {
  switch (c) {
    case C::Turboprop: return "Turboprop";
    case C::RegionalJet: return "Regional Jet";
    case C::NarrowBody: return "Narrow-body";
    case C::WideBody: return "Wide-body";
    case C::Jumbo: return "Jumbo";
    case C::Freighter: return "Freighter";
  }
  return "";
}

namespace {

// Every rotation, boarding and slot count looks a type up by its code. Codes
// of up to eight bytes are found through a small open-addressed table keyed by
// the code's bytes packed into one integer; longer ones by a scan of the rows.
class CodeIndex {
 public:
  // Eight bytes of eight bits fill the 64-bit key exactly. A ninth byte would be shifted by 64
  // bits, which is undefined, so pack must never see a longer code.
  static constexpr std::size_t MAX_PACKED = 8;

  // Enters the rows in table order, each at its hashed slot or the next free one after it,
  // wrapping from slot 127 to slot 0.
  CodeIndex() {
    for (std::size_t r = 0; r < AIRCRAFT_TYPES.size(); ++r) {
      const std::string_view code = AIRCRAFT_TYPES[r].code;
      // An empty code cannot be stored, since size 0 marks a free slot. Codes skipped here are
      // still found, because find scans the rows for the same two cases.
      if (code.empty() || code.size() > MAX_PACKED) continue;
      const uint64_t bits = pack(code);
      std::size_t s = slot_of(bits);
      // The first row with a code keeps it.
      while (sizes_[s] != 0 && !(sizes_[s] == code.size() && bits_[s] == bits)) s = (s + 1) % SLOTS;
      // The probe stops at a free slot or at an equal code, so a slot still in use here means a
      // duplicate, and the later row is left out.
      if (sizes_[s] != 0) continue;
      bits_[s] = bits;
      sizes_[s] = static_cast<uint8_t>(code.size());
      rows_[s] = static_cast<uint16_t>(r);
    }
  }

  // Takes the same probe path as the constructor, so the two must agree on packing, starting slot
  // and step. It only reads, so lookups need no lock once the index is built.
  const AircraftType* find(std::string_view code) const {
    if (code.empty() || code.size() > MAX_PACKED) {
      // Scanning from the top also returns the first row with a code, the same choice the hashed
      // path makes for duplicates.
      for (const auto& t : AIRCRAFT_TYPES)
        if (t.code == code) return &t;
      return nullptr;
    }
    const uint64_t bits = pack(code);
    // The size is compared as well as the bits because trailing zero bytes vanish in packing:
    // "E170" and "E170" followed by a NUL give the same integer. The loop always ends, since at
    // least half of the slots are free.
    for (std::size_t s = slot_of(bits); sizes_[s] != 0; s = (s + 1) % SLOTS)
      if (sizes_[s] == code.size() && bits_[s] == bits) return &AIRCRAFT_TYPES[rows_[s]];
    // A free slot proves the code absent: an entry would have been placed there at the latest, and
    // entries are never removed.
    return nullptr;
  }

 private:
  // A power of two at least twice the row count keeps the probes short.
  static constexpr std::size_t SLOTS = 128;
  // With 44 rows this is 88 against 128. A table of 65 rows would need 130 and stop the build;
  // SLOTS must then grow together with the shift in slot_of.
  static_assert(AIRCRAFT_TYPE_COUNT * 2 <= SLOTS);

  // Built in a register byte by byte: a copy of variable length into the
  // integer stalls the load that follows it on every lookup.
  static uint64_t pack(std::string_view code) {
    uint64_t bits = 0;
    // The first character lands in the lowest byte, whatever the machine's byte order: "AT76"
    // becomes 0x36375441. The cast to unsigned char keeps a byte above 127 from being
    // sign-extended over the higher ones.
    for (std::size_t i = 0; i < code.size(); ++i)
      bits |= uint64_t{static_cast<unsigned char>(code[i])} << (8 * i);
    return bits;
  }
  // Multiplying spreads the code's bytes into the high bits, and shifting by 57 keeps the top 7 of
  // 64, giving 0 to 127. That range must match SLOTS, or the first probe could index past the
  // arrays.
  static std::size_t slot_of(uint64_t bits) { return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 57); }

  // Three parallel arrays share one slot number; bits_ and rows_ mean something only where sizes_
  // is not zero. Zero initialisation therefore starts the table with every slot free.
  std::array<uint64_t, SLOTS> bits_{};
  std::array<uint8_t, SLOTS> sizes_{};  // 0: an empty slot
  std::array<uint16_t, SLOTS> rows_{};
};

}  // namespace

// The index is built during the first call, and threads arriving meanwhile wait for it to finish.
// Use this form where an unknown code must be noticed.
const AircraftType* try_aircraft_type(std::string_view code) {
  static const CodeIndex index;
  return index.find(code);
}

// Never fails, but a caller cannot tell a substituted row from a genuine match.
const AircraftType& aircraft_type(std::string_view code) {
  if (const auto* t = try_aircraft_type(code)) return *t;
  return AIRCRAFT_TYPES[FALLBACK_TYPE_ROW];
}

}  // namespace data::aircraft
