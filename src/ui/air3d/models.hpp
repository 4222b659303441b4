// Compact aircraft designs and the recipes that turn them into full specs:
// the parametric fuselage builder, the wide-body proportions, fuselage
// plugs (stretches and shrinks), freighter conversions, and one constructor
// per type code.
#pragma once

#include <optional>
#include <vector>

#include "ui/air3d/spec.hpp"

namespace ui::air3d::models {

using spec::Door;
using spec::EngineMount;
using spec::Leg;
using spec::Spec;
using spec::Stab;
using spec::Tip;
using spec::Wing;

// A raised upper deck behind the cockpit.
struct UpperDeck {
  float end_x = 0.0f;       // the raised crown fades back to the normal crown around here
  float rise = 0.0f;        // height above the normal crown
  float half_width = 0.0f;  // half-width of the upper-deck lobe
};

struct Design {
  std::vector<EngineMount> engines;
  std::vector<Leg> main_gear;
  std::vector<float> exits;        // over-wing exit stations
  std::vector<float> extra_doors;  // passenger doors besides the first and the rear one
  std::optional<UpperDeck> upper_deck;
  Leg nose_gear;
  Tip tip;
  float length = 0.0f;
  float height = 0.0f;
  float width = 0.0f;
  float keel_z = 0.0f;
  float nose_len = 0.0f;
  float nose_tip = 0.0f;    // fraction of the height above the keel
  float nose_power = 1.0f;
  float tail_len = 0.0f;
  float tail_z = 0.0f;      // fraction of the height above the keel
  float tail_r = 0.0f;
  Wing wing;
  float fin_le_x = 0.0f;
  float fin_chord = 0.0f;
  float fin_tip_z = 0.0f;
  float fin_sweep = 0.0f;
  float fin_tip_chord = 0.0f;
  float dorsal_len = 0.0f;  // 0 or less: a short default fillet
  Stab stab;
  float win_pitch = 0.0f;
  float win_w = 0.0f;
  float win_h = 0.0f;
  float rear_door_x = 0.0f;
  bool belly_fairing = false;
  bool high_wing = false;
  bool t_tail = false;
  bool freighter = false;
  bool window_band = false;
  bool upper_windows = false;
  bool blade_tail = false;
  bool nose_blister = false;

  // Keeps only the extra doors strictly inside the cabin stretch.
  void clamp_to_hw();
};

// One engine pair of a wide-body: lateral offset of the axis from the
// fuselage side, nacelle radius and length, chevron nozzle.
struct WideEngine {
  float offset = 0.0f;
  float radius = 0.0f;
  float length = 0.0f;
  bool chevrons = false;
};

struct BodyGear {
  float y = 0.0f;
  uint8_t axles = 2;
};

// Wide-body inputs; `design` applies the shared wide-body proportions.
struct Wide {
  std::vector<WideEngine> engines;
  std::optional<UpperDeck> upper_deck;
  std::optional<BodyGear> body_gear;
  Tip tip;
  float length = 0.0f;
  float height = 0.0f;
  float width = 0.0f;
  float keel_z = 0.0f;
  float nose_len = 0.0f;
  float nose_tip = 0.0f;
  float nose_power = 1.0f;
  float tail_len = 0.0f;
  float wing_le_x = 0.0f;
  float root_chord = 0.0f;
  float semi_span = 0.0f;
  float sweep = 0.0f;
  float tip_chord = 0.0f;
  float fin_tip_z = 0.0f;
  float fin_chord = 0.0f;
  float fin_tip_chord = 0.0f;
  float stab_half_span = 0.0f;  // from the centre line
  float stab_chord = 0.0f;
  float wheelbase = 0.0f;
  float gear_y = 0.0f;
  float wheel_r = 0.0f;
  float win_pitch = 0.0f;
  float win_w = 0.0f;
  float win_h = 0.0f;
  bool window_band = false;
  bool upper_windows = false;
  bool blade_tail = false;
  bool nose_blister = false;
  bool freighter = false;
  uint8_t axles = 2;

  Design design() const;
};

// sin(clamp(t, 0, 1) * pi/2) ^ p: the nose crown and the upper-deck hump.
float nose_curve(float t, float p);

// Expands a design into the full description.
Spec build(const Design& design);

// The wing every built-in design derives from seven planform inputs.
Wing wing_rule(float root_le_x, float root_z, float root_te_x, float semi_span, float sweep,
               float dihedral, float tip_chord);

// Fuselage plugs: a station x moves by d1 when x > a1 and by d2 when x > a2.
float plug(float x, float a1, float d1, float a2, float d2);
Spec stretch_spec(const Spec& base, float a1, float d1, float a2, float d2);
Design stretch(const Design& base, float a1, float d1, float a2, float d2);

// Freighter conversion of a finished spec: no windows, no over-wing exits, a
// main-deck cargo door behind the first passenger door.
Spec freighter(const Spec& base);

// Spec-level variants (from the A320 or the 737-800 spec).
Spec a319(const Spec& a320);
Spec a321(const Spec& a320);
Spec a21x(const Spec& a320);
Spec b737(const Spec& b738);
Spec b739(const Spec& b738);
Spec b38m(const Spec& b738);
Spec b39m(const Spec& b738);

// Designs, passed to `build`.
Design b752();
Design b1900d();
Design dh8d();
Design crj9();
Design e170();
Design at46();
Design bcs1();
Design a332();
Design a359();
Design a388();
Design b744();
Design b763();
Design b772();
Design b788();
Design a333();
Design a339();
Design a33f();
Design a35k();
Design at76();
Design at7f();
Design b748();
Design b48f();
Design b77w();
Design b779();
Design b77f();
Design b789();
Design b78x();
Design bcs3();
Design e175();
Design e190();
Design e195();
Design e290();
Design e295();

}  // namespace ui::air3d::models
