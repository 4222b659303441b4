// The illustration's proportions by aircraft type: a table by size class, two
// classes split by maker, then a few refinements by type code and for
// freighters. Length and diameter come from the type dimensions.
#include <algorithm>
#include <array>
#include <string_view>

#include "ui/air3d/spec.hpp"
#include "ui/pictures/aircraft_art.hpp"

namespace ui::aircraft_art {

namespace {

using data::aircraft::Category;
using data::aircraft::Manufacturer;

// Columns: class 0, 1 other, 1 DHC, 2, 3 Airbus, 3 other, 4 Airbus, 4 other, 5, 6, 7, 8.
constexpr std::size_t COLUMNS = 12;
using Row = std::array<float, COLUMNS>;

// Maps a class to its column in the tables below. The maker matters only in classes 1, 3 and 4,
// which is how nine classes fill twelve columns. Each table relies on this order, so a new column
// has to be added to all of them and to engines_of.
std::size_t column_of(uint32_t size_class, Manufacturer maker) {
  switch (size_class) {
    case 0: return 0;
    case 1: return maker == Manufacturer::DeHavillandCanada ? 2 : 1;
    case 2: return 3;
    case 3: return maker == Manufacturer::Airbus ? 4 : 5;
    case 4: return maker == Manufacturer::Airbus ? 6 : 7;
    case 5: return 8;
    case 6: return 9;
    case 7: return 10;
    default: return 11;
  }
}

// Fuselage.
constexpr Row NOSE_LENGTH = {2.7f, 2.9f, 3.5f, 3.8f, 3.9f, 3.9f, 4.6f, 4.2f, 5, 7, 8, 9};
constexpr Row NOSE_DROOP = {0.05f, 0.06f, 0.06f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.26f, 0.06f};
constexpr Row NOSE_POWER = {1.9f, 2, 2, 2.1f, 2.3f, 2.3f, 2.3f, 2.1f, 2.3f, 2.3f, 2.2f, 2};
constexpr Row TAIL_LENGTH = {6.4f, 7.2f, 7.2f, 9.4f, 8.5f, 8.5f, 9.5f, 9.5f, 12, 16.5f, 18.5f, 20};
constexpr Row TAIL_TIP_HEIGHT = {-0.62f, -0.62f, -0.62f, -0.62f, -0.55f, -0.55f, -0.5f, -0.5f, -0.5f, -0.55f, -0.55f, -0.4f};
constexpr Row TAIL_TIP_DEPTH = {0.2f, 0.2f, 0.2f, 0.2f, 0.16f, 0.16f, 0.16f, 0.16f, 0.16f, 0.16f, 0.16f, 0.16f};
constexpr Row TAIL_TOP_POWER = {1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.7f, 1.7f, 1.7f};
constexpr Row TAIL_BOTTOM_POWER = {1.45f, 1.45f, 1.45f, 1.45f, 1.45f, 1.45f, 1.45f, 1.45f, 1.45f, 1.45f, 1.45f, 1.5f};

// Fin and stabiliser.
constexpr Row FIN_X = {4.4f, 7, 7, 8.4f, 8, 8, 8.6f, 8.6f, 10.6f, 15.5f, 18, 20.5f};
constexpr Row FIN_ROOT_CHORD = {2.6f, 3.8f, 3.8f, 5.4f, 4.6f, 4.6f, 6.3f, 6.3f, 7, 10, 11.5f, 13.5f};
constexpr Row FIN_TIP_CHORD = {1.2f, 1.9f, 1.9f, 2.4f, 1.9f, 1.9f, 2.4f, 2.4f, 2.6f, 3.8f, 4.5f, 4.8f};
constexpr Row FIN_SWEEP = {1.4f, 2.2f, 2.2f, 3.8f, 2.9f, 2.9f, 4.2f, 4.2f, 4.6f, 6.8f, 8, 9};
constexpr Row FIN_HEIGHT = {2.2f, 3.3f, 3.9f, 4.4f, 3.9f, 3.9f, 5.6f, 5.6f, 5.2f, 7.2f, 8.6f, 9.8f};
// The zeros in columns 1 to 3 belong to the T-tails, whose stabiliser is placed from the fin's tip
// without reading this value.
constexpr Row STAB_X = {4.6f, 0, 0, 0, 5, 5, 5.6f, 5.6f, 6.8f, 9.5f, 11.5f, 12.5f};
constexpr Row STAB_ROOT_CHORD = {2, 2.6f, 2.6f, 3.2f, 2.7f, 2.7f, 3.4f, 3.4f, 3.6f, 5.2f, 6.2f, 7};
constexpr Row STAB_TIP_CHORD = {1, 1.3f, 1.3f, 1.4f, 1.2f, 1.2f, 1.5f, 1.5f, 1.6f, 2.1f, 2.4f, 2.6f};
constexpr Row STAB_SWEEP = {0.9f, 1.1f, 1.1f, 1.9f, 2.3f, 2.3f, 3, 3, 3.2f, 5, 6, 6.2f};
constexpr Row STAB_DROP = {0.6f, 0.7f, 0.7f, 0.8f, 0.9f, 0.9f, 1.2f, 1.2f, 1.2f, 1.8f, 2, 2.3f};
// Has to agree with STAB_X: clearing a flag in columns 1 to 3 would put the stabiliser at x = 0,
// the very end of the tail.
constexpr std::array<bool, COLUMNS> T_TAIL = {false, true, true, true, false, false, false, false, false, false, false, false};
// Zero means no fillet is drawn, so only column 0 has one.
constexpr Row DORSAL = {2.4f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Wing.
constexpr Row WING_X = {6.8f, 11, 12.8f, 15, 12, 12, 15.6f, 15.6f, 19, 24, 24.5f, 26};
constexpr Row WING_ROOT_CHORD = {2.6f, 2.7f, 2.7f, 5, 4.8f, 4.8f, 6.1f, 6.1f, 6.6f, 10.5f, 14, 16};
constexpr Row WING_TIP_CHORD = {1.3f, 1.5f, 1.5f, 1.7f, 1.5f, 1.5f, 1.6f, 1.6f, 1.6f, 2.4f, 3.4f, 3.6f};
constexpr Row WING_SWEEP = {0.9f, 0.9f, 0.9f, 5.5f, 5.5f, 5.5f, 8.2f, 8.2f, 8.5f, 15, 18.5f, 19.5f};
// How far the near tip lies below the root on the picture. The far side's parts use multiples of
// it upwards.
constexpr Row WING_DROP = {1.2f, 0.7f, 0.7f, 2, 2.2f, 2.2f, 2.9f, 2.9f, 2.7f, 4.8f, 5.5f, 6};
// The sign also chooses the layout: the negative values of columns 1 and 2 mark a high wing, which
// gets a visible far half and propeller pods hanging below it.
constexpr Row WING_HEIGHT = {0.45f, -0.84f, -0.84f, 0.55f, 0.45f, 0.45f, 0.5f, 0.5f, 0.5f, 0.52f, 0.5f, 0.5f};
constexpr Row WINGLET = {0.5f, 0, 0, 1.2f, 1, 1, 0.9f, 1.3f, 1, 1.6f, 2.6f, 3};

// Cabin and livery.
constexpr Row REAR_DOOR_OFFSET = {0.4f, 0.6f, 0.6f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f};
constexpr Row CHEAT_TOP = {0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.62f};
constexpr Row CHEAT_DEPTH = {0.17f, 0.17f, 0.17f, 0.17f, 0.17f, 0.17f, 0.17f, 0.17f, 0.17f, 0.17f, 0.17f, 0.16f};

// Class fallback of the length and raw diameter, for a code without dimensions.
constexpr std::array<float, 9> FALLBACK_LENGTH = {17.6f, 27.2f, 36.4f, 33, 37.6f, 47.3f, 62.8f, 70.7f, 72.7f};
// Indexed by size class like the length above and the factor below, with nine entries, not by the
// twelve table columns.
constexpr std::array<float, 9> FALLBACK_DIAMETER = {1.9f, 2.8f, 2.75f, 3.3f, 4.14f, 3.76f, 5.77f, 6.5f, 8.4f};
// The drawn fuselage is a little fatter than the real one so small pictures read.
constexpr std::array<float, 9> DIAMETER_FACTOR = {1.1f, 1.1f, 1.1f, 1.14f, 1.14f, 1.14f, 1.17f, 1.13f, 1.0f};

// Takes a column, not a class. Counts are per side, as engines() draws the far and the near side
// separately, so a count of 2 shows four engines.
EngineLayout engines_of(std::size_t col) {
  switch (col) {
    case 0: return Props{4, false, 0.42f, 3.8f, 0.78f, 1.5f, 1.25f};
    case 1: return Props{6, true, 0.4f, 5.6f, 1.15f, 2.0f, 1.95f};
    case 2: return Props{6, true, 0.4f, 6.4f, 1.15f, 2.3f, 2.05f};
    case 3: return RearJets{7.4f, -0.08f, 3.5f, 1.6f};
    // With a count of 1 the second station is never read and its zero is only a filler.
    case 4: return WingJets{1, 3.5f, 1.9f, 0.5f, {0.3f, 0.0f}};
    case 5: return WingJets{1, 3.5f, 1.55f, 0.5f, {0.3f, 0.0f}};
    case 6: return WingJets{1, 4.3f, 2.0f, 0.55f, {0.33f, 0.0f}};
    case 7: return WingJets{1, 4.0f, 1.95f, 0.42f, {0.31f, 0.0f}};
    case 8: return WingJets{1, 4.6f, 2.1f, 0.62f, {0.28f, 0.0f}};
    case 9: return WingJets{1, 6.9f, 3.4f, 0.62f, {0.34f, 0.0f}};
    case 10: return WingJets{2, 6.4f, 3.0f, 0.62f, {0.27f, 0.58f}};
    default: return WingJets{2, 7.0f, 3.5f, 0.62f, {0.21f, 0.52f}};
  }
}

}  // namespace

// Builds the geometry in layers: class defaults, real dimensions where known, the column's table
// values, changes by type code, and finally the freighter settings. Later layers overwrite earlier
// ones, so their order decides which value wins.
Geo geo_of(const data::aircraft::AircraftType& type) {
  // A class outside the table is drawn as the largest.
  const uint32_t cls = std::min<uint32_t>(type.size_class, 8);
  const std::size_t c = column_of(cls, type.manufacturer);

  Geo g;
  float raw_diameter = FALLBACK_DIAMETER[cls];
  g.length = FALLBACK_LENGTH[cls];
  // Length and diameter are replaced together or not at all, so a real length is never paired with
  // a fallback diameter.
  if (const auto dims = air3d::spec::dimensions(type.code)) {
    g.length = dims->length;
    raw_diameter = dims->diameter;
  }
  // Applied after the lookup, so real and fallback diameters are fattened alike: 4.14 in class 4
  // becomes about 4.72.
  g.diameter = raw_diameter * DIAMETER_FACTOR[cls];
  g.radius_top = g.radius_bottom = 0.5f * g.diameter;

  g.nose_length = NOSE_LENGTH[c];
  g.nose_droop = NOSE_DROOP[c];
  g.nose_power = NOSE_POWER[c];
  g.tail_length = TAIL_LENGTH[c];
  g.tail_tip_height = TAIL_TIP_HEIGHT[c];
  g.tail_tip_depth = TAIL_TIP_DEPTH[c];
  g.tail_top_power = TAIL_TOP_POWER[c];
  g.tail_bottom_power = TAIL_BOTTOM_POWER[c];

  g.fin_x = FIN_X[c];
  g.fin_root_chord = FIN_ROOT_CHORD[c];
  g.fin_tip_chord = FIN_TIP_CHORD[c];
  g.fin_sweep = FIN_SWEEP[c];
  g.fin_height = FIN_HEIGHT[c];
  g.stab_x = STAB_X[c];
  g.stab_root_chord = STAB_ROOT_CHORD[c];
  g.stab_tip_chord = STAB_TIP_CHORD[c];
  g.stab_sweep = STAB_SWEEP[c];
  g.stab_drop = STAB_DROP[c];
  g.t_tail = T_TAIL[c];
  g.dorsal = DORSAL[c];

  g.wing_x = WING_X[c];
  g.wing_root_chord = WING_ROOT_CHORD[c];
  g.wing_tip_chord = WING_TIP_CHORD[c];
  g.wing_sweep = WING_SWEEP[c];
  g.wing_drop = WING_DROP[c];
  g.wing_height = WING_HEIGHT[c];
  g.winglet = WINGLET[c];

  // Row heights are in units of the top radius, negative above the axis. Having two rows is what
  // makes window_centres treat the first as an upper deck.
  g.window_rows = cls == 8 ? std::vector<float>{-0.5f, 0.3f} : std::vector<float>{-0.22f};
  if (cls == 6) g.door_fractions = {0.36f, 0.66f};
  else if (cls == 7) g.door_fractions = {0.34f, 0.66f};
  else if (cls == 8) g.door_fractions = {0.3f, 0.55f, 0.78f};
  g.rear_door_offset = REAR_DOOR_OFFSET[c];
  g.cheat_top = CHEAT_TOP[c];
  g.cheat_depth = CHEAT_DEPTH[c];

  // Only class 7 has a hump. The measures below are set for every class, but window_centres reads
  // them only when this is 1.
  g.hump = cls == 7 ? 1 : 0;
  g.upper_windows = cls == 7;
  g.hump_rise = 0.8f;
  g.hump_start = 6.4f;
  g.hump_full = 11.0f;
  g.hump_level = 17.5f;
  g.hump_end = 31.0f;

  g.engines = engines_of(c);

  const std::string_view code = type.code;
  // All codes compared below have four characters, so any other length can skip them.
  if (code.size() == 4) {
    if (code == "B77W" || code == "B772" || code == "B779" || code == "B77F") {
      g.nose_power = 2.5f;
      g.wing_sweep = 17.5f;
      // Zero removes the class's winglet altogether, because near_wing_half draws one only for a
      // positive height.
      g.winglet = code == "B779" ? 1.4f : 0.0f;
      // Enlarges the engines in place and keeps their hang and stations. Nothing happens if the
      // class has another engine layout.
      if (WingJets* w = std::get_if<WingJets>(&g.engines)) {
        w->length = 7.9f;
        w->diameter = 4.0f;
      }
    } else if (code == "B788" || code == "B789" || code == "B78X") {
      g.nose_power = 2.2f;
      g.wing_sweep = 14.0f;
      g.winglet = 0.0f;
    } else if (code == "B748" || code == "B48F") {
      // A longer hump also lengthens its window row, which ends 1.0 short of hump_level: 19.0
      // behind the nose tip instead of 16.5.
      g.hump_level = 20.0f;
      g.hump_end = 34.0f;
    }
  }

  // Has to stay after the class and code settings, since it overrides them. With a depth of 0.17
  // the raised cheatline spans -0.15 to 0.02 R.
  if (type.category == Category::Freighter) {
    g.freighter = true;
    g.window_rows.clear();
    g.cheat_top = -0.15f;
    g.upper_windows = false;
  }
  return g;
}

}  // namespace ui::aircraft_art
