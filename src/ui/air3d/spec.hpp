// The geometric description of one aircraft type: fuselage profiles, lifting
// surfaces, engines, gear, doors, windows and livery anchors, all in metres
// and degrees in the aircraft frame. The mesher, the painter and the
// registry of all 44 types read it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ui::air3d::spec {

// One (station, value) pair of a profile, or an (x, z) point of a point list.
struct P2 {
  float x = 0.0f;
  float v = 0.0f;
  friend constexpr bool operator==(const P2&, const P2&) = default;
};

// Stations strictly increasing; read with `mono`.
using Profile = std::vector<P2>;

// Value of a profile at station x: monotone piecewise cubic (Fritsch-Carlson
// with Brodlie's weights), held at the end values outside the stations.
// An empty list gives 0; one point gives its value everywhere.
float mono(std::span<const P2> points, float x);

// Degrees to radians in single precision, the one conversion every reader uses.
constexpr float rad(float degrees) { return degrees * 0.017453292f; }

struct Wing {
  float root_le_x = 0.0f;
  float root_z = 0.0f;     // not read on a high-wing type
  float root_te_x = 0.0f;
  float kink_y = 0.0f;     // span positions are from the fuselage side
  float kink_te_x = 0.0f;
  float semi_span = 0.0f;
  float sweep = 0.0f;      // leading edge, degrees
  float dihedral = 0.0f;   // degrees
  float tip_chord = 0.0f;
  float root_thick = 0.0f;
  float tip_thick = 0.0f;

  // Leading-edge station at span position y.
  float le(float y) const;
  // Trailing-edge station: straight from root to kink, straight from kink to tip.
  float te(float y) const;
  friend bool operator==(const Wing&, const Wing&) = default;
};

struct Fin {
  float root_z = 0.0f;
  float root_le_x = 0.0f;
  float root_te_x = 0.0f;
  float tip_z = 0.0f;  // absolute height
  float tip_le_x = 0.0f;
  float tip_te_x = 0.0f;
  friend bool operator==(const Fin&, const Fin&) = default;
};

struct Stab {
  float root_le_x = 0.0f;
  float root_z = 0.0f;  // not read on a T-tail
  float root_chord = 0.0f;
  float semi_span = 0.0f;  // from the fuselage side
  float sweep = 0.0f;
  float dihedral = 0.0f;
  float tip_chord = 0.0f;
  friend bool operator==(const Stab&, const Stab&) = default;
};

// Wing-tip device. kind 0/1: one upward blade of height `size`; 2: upper blade
// `size` and lower blade `extra`; 3: raked extension of length `size`;
// anything else: a plain capped tip.
struct Tip {
  uint32_t kind = 4;
  float size = 0.0f;
  float extra = 0.0f;
  friend bool operator==(const Tip&, const Tip&) = default;
};

struct Leg {
  float x = 0.0f;
  float y = 0.0f;  // 0 = on the centre line, not mirrored
  float axle_pitch = 0.0f;
  float wheel_pitch = 0.0f;
  float wheel_r = 0.0f;
  uint8_t axles = 1;
  uint8_t wheels = 2;
  friend bool operator==(const Leg&, const Leg&) = default;
};

namespace door_kind {
inline constexpr uint8_t PASSENGER = 0;
inline constexpr uint8_t OVERWING_EXIT = 1;
inline constexpr uint8_t LOWER_CARGO = 2;
inline constexpr uint8_t MAIN_CARGO = 3;
}  // namespace door_kind

struct Door {
  float x = 0.0f;  // forward edge
  float w = 0.0f;
  float z = 0.0f;  // sill
  float h = 0.0f;
  uint8_t kind = door_kind::PASSENGER;
  friend bool operator==(const Door&, const Door&) = default;
};

struct Span {
  float x0 = 0.0f;
  float x1 = 0.0f;
  friend bool operator==(const Span&, const Span&) = default;
};

// One row of identical passenger windows.
struct Windows {
  std::vector<Span> gaps;
  float z = 0.0f;  // centre height
  float w = 0.0f;
  float h = 0.0f;
  float pitch = 0.0f;
  float x0 = 0.0f;  // first window centre
  float x1 = 0.0f;  // last station a window may occupy
  friend bool operator==(const Windows&, const Windows&) = default;
};

// One mirrored pair of engines.
//   on_body 0 (wing): pos = {offset from the fuselage side, nacelle front x, axis z}
//   on_body 1 (fuselage pods): pos = {nacelle front x, lateral y, axis z}
//   turbofan shape = {fan_end, core_end, flat_bottom}; turboprop shape = {prop_diameter, 0, 0}
struct EngineMount {
  uint8_t on_body = 0;
  std::array<float, 3> pos{};
  uint8_t prop = 0;    // 0 turbofan, 1 turboprop
  uint8_t blades = 0;  // propeller blades; on a turbofan 1 = chevron nozzle
  float length = 0.0f;
  float radius = 0.0f;
  std::array<float, 3> shape{};

  bool wing_mounted() const { return on_body == 0; }
  // Station of the nacelle front, whichever way the engine is mounted.
  float front_x() const { return wing_mounted() ? pos[1] : pos[0]; }
  float& front_x() { return wing_mounted() ? pos[1] : pos[0]; }
  float axis_z() const { return pos[2]; }
  friend bool operator==(const EngineMount&, const EngineMount&) = default;
};

inline constexpr uint8_t TURBOFAN = 0;
inline constexpr uint8_t TURBOPROP = 1;

struct Spec {
  Profile half_width;
  Profile crown;
  Profile keel;
  std::optional<Profile> upper_lobe;
  std::vector<P2> dorsal;                 // (x, z), z increasing, ends at the fin
  std::vector<std::vector<P2>> cockpit;   // three panes of four (x, z); windshield first
  std::vector<Windows> windows;
  std::vector<Door> doors;
  std::vector<EngineMount> engines;
  std::vector<Leg> main_gear;
  Leg nose_gear;
  float length = 0.0f;
  float body_half_width = 0.0f;
  float radome_len = 0.0f;
  Wing wing;
  Fin fin;
  Stab stab;
  Tip tip;
  float title_x = 0.0f;
  float title_z = 0.0f;
  float title_height = 0.0f;
  float title_len = 0.0f;
  float logo_x = 0.0f;
  float logo_z = 0.0f;
  float sweep_start_x = 0.0f;
  float sweep_end_x = 0.0f;
  float beacon_x = 0.0f;
  bool window_band = false;
  bool high_wing = false;
  bool t_tail = false;

  friend bool operator==(const Spec&, const Spec&) = default;
};

// The two measured narrow-bodies; fresh lists on every call.
Spec a320();
Spec b738();

// ---- registry -------------------------------------------------------------

struct Entry {
  std::string_view code;
  Spec spec;
};

inline constexpr std::size_t TYPE_COUNT = 44;

// Builds all 44 specs afresh, in registry order. `entries` calls it once.
std::vector<Entry> registry();
// The registry, built on first use by whichever thread asks first.
const std::vector<Entry>& entries();
// The spec of a type code (exact, case-sensitive), or nullptr.
const Spec* spec(std::string_view code);

// ---- rough proportions ----------------------------------------------------

struct Dimensions {
  float length = 0.0f;    // metres
  float diameter = 0.0f;  // fuselage, metres
  friend constexpr bool operator==(const Dimensions&, const Dimensions&) = default;
};

struct DimensionsRow {
  std::string_view code;
  Dimensions dims;
};

extern const std::array<DimensionsRow, TYPE_COUNT> DIMENSIONS;

// Length and fuselage diameter of a type code (exact match), or none.
std::optional<Dimensions> dimensions(std::string_view code);

}  // namespace ui::air3d::spec
