/*
 * Turns short tables of airliner dimensions into the full Spec that a model is drawn from. A
 * Design comes from a column of numbers or from Wide::design(), can be stretched or altered by the
 * derived types, and then goes through build(), which lays out the body profiles first and hangs
 * cockpit, doors, windows, fin and livery on them. A second set of functions works on a finished
 * Spec and moves, adds or removes single parts. Variants change their own copy of the base, so
 * they can be chained, with later cut stations counted along the already stretched body.
 */
#include "ui/air3d/models.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace ui::air3d::models {

using spec::mono;
using spec::P2;
using spec::rad;
using spec::TURBOFAN;
using spec::TURBOPROP;
using spec::Windows;
namespace door_kind = spec::door_kind;

namespace {

constexpr float HALF_PI = 1.5707964f;

// Clamp that sends NaN to the lower bound, so a bad input cannot leave the range.
float clampf(float x, float lo, float hi) {
  if (!(x >= lo)) return lo;
  return x > hi ? hi : x;
}

// IEEE total order on floats as a signed integer key (-0 before +0, NaNs at the ends).
int32_t total_key(float f) {
  // Negative floats have their lower 31 bits flipped, because a larger magnitude means a larger
  // bit pattern but a smaller value: -2 then sorts below -1. NaNs get a fixed place too, so the
  // sort has a consistent order, which plain < would not give.
  const int32_t i = std::bit_cast<int32_t>(f);
  return i ^ ((i >> 31) & 0x7fffffff);
}

// Sorts a point list by station and drops every point closer than 5 cm to the
// last one kept, so profiles never carry two equal stations.
std::vector<P2> sort_and_thin(std::vector<P2> pts) {
  // Stable, so of two points at one station the one pushed first is the one kept below.
  std::stable_sort(pts.begin(), pts.end(),
                   [](const P2& a, const P2& b) { return total_key(a.x) < total_key(b.x); });
  std::vector<P2> out;
  out.reserve(pts.size());
  for (const P2& p : pts) {
    // Measured from the last point kept, not the last one seen: 1.00, 1.04, 1.08 keeps 1.00 and
    // 1.08.
    if (!out.empty() && p.x - out.back().x < 0.05f) continue;
    out.push_back(p);
  }
  return out;
}

// Drops the doors of one kind past the first keep_first, in list order; 0 drops them all. Other
// kinds pass without being counted.
void remove_doors(Spec& s, uint8_t kind, std::size_t keep_first) {
  std::size_t seen = 0;
  std::erase_if(s.doors, [&](const Door& d) {
    if (d.kind != kind) return false;
    return seen++ >= keep_first;
  });
}

}  // namespace

float nose_curve(float t, float p) { return std::pow(std::sin(clampf(t, 0.0f, 1.0f) * HALF_PI), p); }

// Despite the name nothing is moved: a door that is not strictly between the two limits is erased,
// and so is a NaN. Needs nose_len and rear_door_x set first. With nose_len 6.6 and rear_door_x
// 44.3, doors between 8.73 and 42.3 stay.
void Design::clamp_to_hw() {
  const float lo = 1.02f * nose_len + 2.0f;
  const float hi = rear_door_x - 2.0f;
  std::erase_if(extra_doors, [&](float x) { return !(x > lo && x < hi); });
}

Wing wing_rule(float root_le_x, float root_z, float root_te_x, float semi_span, float sweep,
               float dihedral, float tip_chord) {
  const float c = root_te_x - root_le_x;
  Wing w;
  w.root_le_x = root_le_x;
  w.root_z = root_z;
  w.root_te_x = root_te_x;
  w.kink_y = 0.27f * semi_span;
  // The first rule keeps the trailing edge 0.2 or more behind the root's, the second leaves at
  // least 72 % of the root chord at the kink. With a root from 12.6 to 15.6, half-span 12.86 and 2
  // degrees of sweep the second gives 14.88, so the first wins with 15.8.
  w.kink_te_x = std::max(root_te_x + 0.2f, root_le_x + w.kink_y * std::tan(rad(sweep)) + 0.72f * c);
  w.semi_span = semi_span;
  w.sweep = sweep;
  w.dihedral = dihedral;
  w.tip_chord = tip_chord;
  w.root_thick = 0.13f * c;
  w.tip_thick = 0.11f * tip_chord;
  return w;
}

// ---- build --------------------------------------------------------------------

namespace {

// The fuselage's measures every step of the build reads.
struct BodyMeasures {
  float L, H, k, n, p, tl, tr;
  float top;   // the crown's height
  float hw;    // half the width
  float tipz;  // the nose tip's height
  float ts;    // where the tail cone starts
  float tz;    // the tail cone's end centre

  // Members are initialised in declaration order, so the plain copies must stay declared above
  // top, tipz, ts and tz, which are computed from them.
  explicit BodyMeasures(const Design& d)
      : L(d.length), H(d.height), k(d.keel_z), n(d.nose_len), p(d.nose_power), tl(d.tail_len), tr(d.tail_r),
        top(k + H), hw(d.width / 2.0f), tipz(k + d.nose_tip * H), ts(L - tl), tz(k + d.tail_z * H) {}
};

// The fuselage's crown, keel and half-width profiles before sorting.
struct BodyOutline {
  std::vector<P2> crown;
  std::vector<P2> keel;
  std::vector<P2> half;
};

// Nose: the crown rises on the nose curve, the keel drops fast, the sides
// open out like a square root.
void nose_profiles(BodyOutline& o, const BodyMeasures& b) {
  static constexpr float NOSE_F[] = {0.0f, 0.006f, 0.024f, 0.06f, 0.12f, 0.2f,
                                     0.32f, 0.46f, 0.62f, 0.8f, 1.0f};
  for (const float f : NOSE_F) {
    // Crown and keel both start at the tip height and the half-width at 0, so the nose closes in a
    // point. The keel is fully down at 74 % of the nose length and the sides fully open at 87 %,
    // ahead of the crown.
    const float x = f * b.n;
    o.crown.push_back({x, b.tipz + (b.top - b.tipz) * nose_curve(f, b.p)});
    o.keel.push_back({x, b.tipz - (b.tipz - b.k) * std::pow(std::sin(std::min(1.35f * f, 1.0f) * HALF_PI), 0.4f)});
    o.half.push_back({x, b.hw * std::sqrt(std::sin(std::min(1.15f * f, 1.0f) * HALF_PI))});
  }
}

// Upper-deck hump: full height up to e - 5, faded into the crown at e + 3.
void upper_deck_hump(BodyOutline& o, const BodyMeasures& b, const UpperDeck& deck) {
  const float e = deck.end_x;
  const float r = deck.rise;
  const float x_start = 0.05f * b.n;
  // The nose leaves no crown points behind itself, so 31 stations at plain height are added for
  // the hump to lift.
  for (int i = 0; i <= 30; ++i)
    o.crown.push_back({x_start + (static_cast<float>(i) / 30.0f) * ((e + 6.0f) - x_start), b.top});
  // Lifts crown points already in the list, which is why this runs after nose_profiles(). The
  // hump's own nose curve is a quarter longer than the body's, and max() keeps the crown from
  // dropping below its plain line.
  for (P2& c : o.crown) {
    const float x = c.x;
    if (!(0.0f < x && x < e + 6.5f)) continue;
    const float f = x < b.n ? b.tipz + (b.top - b.tipz) * nose_curve(x / b.n, b.p) : b.top;
    const float g = x < 1.25f * b.n ? b.tipz + (b.top + r - b.tipz) * nose_curve(x / (1.25f * b.n), b.p) : b.top + r;
    // Blend weight, 1 up to e - 5 and 0 from e + 3 on, smoothed in the next line. At e - 1 it is
    // 0.5, which leaves half the rise.
    const float s = clampf((e + 3.0f - x) * 0.125f, 0.0f, 1.0f);
    const float z = b.top + (g - b.top) * s * s * (3.0f - 2.0f * s);
    c.v = std::isnan(z) ? f : std::max(f, z);
  }
}

// The nose gear's blister and the wing's belly fairing under the keel.
void keel_bulges(BodyOutline& o, const BodyMeasures& b, const Design& d) {
  if (d.nose_blister) {
    const float g = d.nose_gear.x;
    o.keel.push_back({g - 3.5f, b.k});
    o.keel.push_back({g - 1.5f, b.k - 0.38f});
    o.keel.push_back({g + 1.5f, b.k - 0.38f});
    o.keel.push_back({g + 3.5f, b.k});
  }
  if (d.belly_fairing) {
    const float le = d.wing.root_le_x;
    const float te = d.wing.root_te_x;
    // The fairing goes in only if its ramps end half a metre clear of nose and tail cone;
    // otherwise its points would be sorted in among their curves.
    if (te + 1.5f < b.ts - 0.5f && b.n + 0.5f < le - 1.5f) {
      o.keel.push_back({le - 1.5f, b.k});
      o.keel.push_back({le, b.k - 0.12f});
      o.keel.push_back({te, b.k - 0.12f});
      o.keel.push_back({te + 1.5f, b.k});
    }
  }
}

// Tail cone: ends centred at tz, tr high, `we` wide.
void tail_cone(BodyOutline& o, const BodyMeasures& b, bool blade_tail) {
  const float we = blade_tail ? 0.18f : 1.1f * b.tr;
  o.crown.push_back({b.ts, b.top});
  o.keel.push_back({b.ts, b.k});
  o.half.push_back({b.ts, b.hw});
  static constexpr float TAIL_T[] = {0.15f, 0.3f, 0.45f, 0.6f, 0.75f, 0.88f, 1.0f};
  for (const float t : TAIL_T) {
    const float x = b.ts + t * b.tl;
    if (!(x > b.ts + 0.15f * b.tl - 0.01f || x > b.n)) continue;
    // The exponents shape the upsweep: at t = 0.3 the crown has gone 7 % of its way down while the
    // keel has gone 16 % of its way up. At t = 1 they stand tr above and below tz.
    o.crown.push_back({x, b.top - std::pow(t, 2.2f) * (b.top - (b.tz + b.tr))});
    o.keel.push_back({x, b.k + std::pow(t, 1.5f) * ((b.tz - b.tr) - b.k)});
    o.half.push_back({x, b.hw - std::pow(t, 1.6f) * (b.hw - we)});
  }
}

// The upper deck's lobe and the cockpit's three panes under the crown.
void cockpit_panes(Spec& s, const Design& d, const BodyMeasures& b) {
  const float n = b.n;
  float zc = 0.68f * b.H + b.k;  // cockpit sill
  if (d.upper_deck) {
    const float e = d.upper_deck->end_x;
    const float uw = d.upper_deck->half_width;
    s.upper_lobe = spec::Profile{{0.0f, 0.2f * uw}, {0.6f * n, uw}, {e - 1.0f, uw}, {e + 1.5f, b.hw}, {b.L, b.hw}};
    // With an upper deck the cockpit moves up with the hump, so its sill hangs 0.75 below the
    // crown at mid-nose instead of following the body height.
    zc = mono(s.crown, 0.5f * n) - 0.75f;
  }
  const auto crown_at = [&](float x) { return mono(s.crown, x); };
  // Pane between a and c, given as fractions of the nose length; g pulls the upper rear corner
  // forward. The top edge follows the finished crown, so s.crown must be sorted before this.
  const auto pane = [&](float a, float c, float g) {
    return std::vector<P2>{{a * n, zc + 0.005f * n},
                           {a * n - 0.03f, crown_at(a * n) - 0.14f},
                           {c * n - g, crown_at(c * n) - 0.12f},
                           {c * n, zc + 0.01f * n}};
  };
  s.cockpit = {{{0.3f * n, zc},
                {0.36f * n, crown_at(0.36f * n) - 0.15f},
                {0.46f * n, crown_at(0.46f * n) - 0.13f},
                {0.47f * n, zc + 0.01f * n}},
               pane(0.49f, 0.66f, 0.0f),
               pane(0.68f, 0.83f, 0.25f)};
}

// Where the front door and the window line are: the windows and the
// livery line up on them.
struct DoorLine {
  float d0;  // the front door's station
  float dw;  // a passenger door's width
  float wz;  // the windows' centre line
};

DoorLine place_doors(Spec& s, const Design& d, const BodyMeasures& b) {
  const float H = b.H, k = b.k;
  const float d0 = 1.02f * b.n + 0.1f;
  const float dw = H < 3.5f ? 0.72f : 0.81f;
  // Heights hang on the keel and the body height. With H 5.64 and keel 1.8 the sill is at 4.056,
  // the door is held at 1.85 tall and the windows centre on 5.076.
  const float sill = 0.4f * H + k;
  const float dh = std::min(0.47f * H + 0.1f, 1.85f);
  const float wz = sill + std::min(0.43f * H, 1.02f);  // window centre line
  // Must stay the first door in the list: freighter() places its cargo door from the first
  // passenger door it finds.
  s.doors.push_back({d0, dw, sill, dh, door_kind::PASSENGER});
  const float exit_h = std::min(0.36f * H, 0.95f);
  for (const float x : d.exits)
    s.doors.push_back({x, 0.51f, wz - 0.55f * exit_h, exit_h, door_kind::OVERWING_EXIT});
  s.doors.push_back({d.rear_door_x, dw, sill, dh, door_kind::PASSENGER});
  for (const float x : d.extra_doors) s.doors.push_back({x, dw, sill, dh, door_kind::PASSENGER});
  // Only deep bodies get hatches to a lower hold: a height of 2.69 gives none, 3.35 gives two.
  if (H >= 2.9f) {
    const float cw = std::min(0.45f * H, 1.4f);
    const float ch = std::min(0.3f * H, 1.7f);
    s.doors.push_back({d0 + dw + 2.0f, cw, k + 0.3f, ch, door_kind::LOWER_CARGO});
    s.doors.push_back({d.rear_door_x - 4.2f, cw, k + 0.35f, ch, door_kind::LOWER_CARGO});
  }
  if (d.freighter) {
    // The last height limit matters on small bodies. With H 2.7 and keel 0.72 the sill is 1.8 and
    // the top 3.42, leaving 1.27, below both 1.62 and 2.6.
    s.doors.push_back({d0 + dw + 0.8f, std::min(0.12f * b.L, 3.6f), sill + 0.05f,
                       std::min({0.6f * H, 2.6f, b.top - sill - 0.35f}), door_kind::MAIN_CARGO});
  }
  return {d0, dw, wz};
}

// Window rows: the main deck's, and the upper deck's or a second row.
void window_rows(Spec& s, const Design& d, const BodyMeasures& b, const DoorLine& line) {
  // Freighters lose the upper row as well, even when upper_windows is set.
  if (d.freighter) return;
  s.windows.push_back(
      Windows{{}, line.wz, d.win_w, d.win_h, d.win_pitch, line.d0 + line.dw + 0.55f, d.rear_door_x - 0.45f});
  if (!d.upper_windows) return;
  // Height and end are filled in below, from the hump if there is one and otherwise from the body:
  // H 8.41 and keel 1.95 put the row at 7.63.
  Windows up{{}, 0.0f, d.win_w, d.win_h, d.win_pitch, line.d0 + 3.5f, 0.0f};
  if (d.upper_deck) {
    up.z = b.top + 0.45f * d.upper_deck->rise;
    up.x1 = d.upper_deck->end_x - 3.0f;
  } else {
    up.z = b.k + 0.55f * b.H + 1.05f;
    up.x1 = d.rear_door_x - 1.5f;
  }
  s.windows.push_back(std::move(up));
}

// Where the fin stands on the crown: the logo is placed on it.
struct FinRoot {
  float fz;    // the root's height
  float span;  // root to tip
  float tn;    // the tangent of its sweep
};

// Fin and dorsal fillet.
FinRoot fin_and_dorsal(Spec& s, const Design& d) {
  const auto crown_at = [&](float x) { return mono(s.crown, x); };
  // The root sits 5 cm below the crown so that the fin does not float over it.
  const float fz = crown_at(d.fin_le_x) - 0.05f;
  const float span = d.fin_tip_z - fz;
  const float tn = std::tan(rad(d.fin_sweep));
  s.fin.root_z = fz;
  s.fin.root_le_x = d.fin_le_x;
  s.fin.root_te_x = d.fin_le_x + d.fin_chord;
  s.fin.tip_z = d.fin_tip_z;
  s.fin.tip_le_x = d.fin_le_x + span * tn;
  s.fin.tip_te_x = s.fin.tip_le_x + d.fin_tip_chord;
  // The fillet runs from just above the crown to the fin's leading edge at 14 % of its height. The
  // third point lies on that edge because its x and its height both use 0.14 of the span.
  if (d.dorsal_len > 0.0f) {
    const float dl = d.dorsal_len;
    s.dorsal = {{d.fin_le_x - dl, crown_at(d.fin_le_x - dl) + 0.01f},
                {d.fin_le_x - 0.45f * dl, fz + 0.05f * span},
                {d.fin_le_x + 0.14f * span * tn, fz + 0.14f * span}};
  } else {
    // Without a fillet length a short one is still laid from 40 cm ahead of the fin, so the dorsal
    // line is not left empty.
    s.dorsal = {{d.fin_le_x - 0.4f, crown_at(d.fin_le_x - 0.4f)},
                {d.fin_le_x + 0.015f * span * tn, fz + 0.05f * span}};
  }
  return {fz, span, tn};
}

// Livery anchors: the title over the windows, the logo on the fin, the sweep
// behind the wing.
void livery_anchors(Spec& s, const Design& d, const BodyMeasures& b, const DoorLine& line, const FinRoot& f) {
  s.title_x = line.d0 + line.dw + 0.9f;
  // Room from the title's start to 1 m ahead of the wing, held between 3 and 14: from 8.54 to a
  // wing at 24 there is 14.46, so 14 is used.
  s.title_len = clampf(d.wing.root_le_x - 1.0f - s.title_x, 3.0f, 14.0f);
  const float room = b.top - line.wz - 0.5f * d.win_h;
  s.title_height = clampf(0.62f * room, 0.45f, 0.95f);
  s.title_z = std::min(line.wz + 0.5f * d.win_h + 0.45f * room, b.top - 0.345f);
  s.logo_z = f.fz + 0.55f * f.span;
  // Midway between the two edges at the logo's height. The 0.55 here must match the 0.55 in
  // logo_z, or the trailing edge is taken at another height.
  s.logo_x = ((s.logo_z - f.fz) * f.tn + d.fin_le_x + 0.55f * (s.fin.tip_te_x - s.fin.root_te_x) + s.fin.root_te_x) /
             2.0f;
  s.sweep_start_x = d.wing.root_te_x + 0.5f;
  s.sweep_end_x = b.L - 0.55f * b.tl;
  s.beacon_x = d.wing.root_le_x + 1.5f;
  s.radome_len = 0.26f * b.n;
}

}  // namespace

Spec build(const Design& d) {
  const BodyMeasures b(d);
  BodyOutline o;
  nose_profiles(o, b);
  // The hump comes after the nose, whose points it lifts, and before the tail cone, whose points
  // it must leave alone.
  if (d.upper_deck) upper_deck_hump(o, b, *d.upper_deck);
  keel_bulges(o, b, d);
  tail_cone(o, b, d.blade_tail);

  Spec s;
  // From here on the profiles are looked up by station, so they are sorted before cockpit and fin
  // read the crown.
  s.crown = sort_and_thin(std::move(o.crown));
  s.keel = sort_and_thin(std::move(o.keel));
  s.half_width = sort_and_thin(std::move(o.half));
  cockpit_panes(s, d, b);
  const DoorLine line = place_doors(s, d, b);
  window_rows(s, d, b, line);
  const FinRoot f = fin_and_dorsal(s, d);
  livery_anchors(s, d, b, line, f);

  s.length = b.L;
  s.body_half_width = b.hw;
  s.engines = d.engines;
  s.main_gear = d.main_gear;
  s.nose_gear = d.nose_gear;
  s.tip = d.tip;
  s.wing = d.wing;
  s.stab = d.stab;
  s.high_wing = d.high_wing;
  s.t_tail = d.t_tail;
  s.window_band = d.window_band;
  return s;
}

// ---- wide bodies ----------------------------------------------------------------

Design Wide::design() const {
  Design d;
  const float k = keel_z;
  const float H = height;
  const float L = length;

  d.wing.root_le_x = wing_le_x;
  d.wing.root_z = k + 0.22f * H;
  d.wing.root_te_x = wing_le_x + root_chord;
  d.wing.kink_y = 0.27f * semi_span;
  // Same kink rule as in wing_rule(); the two have to change together to stay alike.
  d.wing.kink_te_x = std::max(d.wing.root_te_x + 0.2f,
                              wing_le_x + 0.27f * semi_span * std::tan(rad(sweep)) + 0.72f * root_chord);
  d.wing.semi_span = semi_span;
  d.wing.sweep = sweep;
  d.wing.dihedral = 5.5f;
  d.wing.tip_chord = tip_chord;
  d.wing.root_thick = 0.13f * root_chord;
  d.wing.tip_thick = 0.11f * tip_chord;

  for (const WideEngine& e : engines) {
    EngineMount m;
    m.on_body = 0;
    // The nacelle front lies 62 % of its length ahead of the leading edge. The axis hangs radius +
    // 0.25 under the wing height, unless that leaves less than 0.75 above the ground: on a root at
    // 3.04, offset 6.6 and radius 1.5 give 1.93, so 2.25 is used.
    m.pos = {e.offset, wing_le_x + std::tan(rad(sweep)) * e.offset - 0.62f * e.length,
             std::max(e.radius + 0.75f, d.wing.root_z + std::tan(rad(5.5f)) * e.offset - e.radius - 0.25f)};
    m.prop = TURBOFAN;
    m.blades = e.chevrons ? 1 : 0;
    m.length = e.length;
    m.radius = e.radius;
    m.shape = {0.6f, 0.86f, 0.0f};
    d.engines.push_back(m);
  }

  // The gear hangs on the wing: main legs at 66 % of the root chord, the nose leg one wheelbase
  // ahead of them. A wing at 24 with chord 10.6 and wheelbase 22.2 puts them at 31.0 and 8.8.
  const float main_x = wing_le_x + 0.66f * root_chord;
  d.main_gear.push_back(Leg{main_x, gear_y, 1.45f, 1.4f, wheel_r, axles, 2});
  if (body_gear) d.main_gear.push_back(Leg{main_x + 3.6f, body_gear->y, 1.45f, 1.4f, wheel_r, body_gear->axles, 2});
  d.nose_gear = Leg{main_x - wheelbase, 0.0f, 0.0f, 0.5f, 0.8f * wheel_r, 1, 2};

  d.tip = tip;
  d.upper_deck = upper_deck;
  d.length = L;
  d.height = H;
  d.width = width;
  d.keel_z = k;
  d.nose_len = nose_len;
  d.nose_tip = nose_tip;
  d.nose_power = nose_power;
  d.tail_len = tail_len;
  d.tail_z = 0.7f;
  d.tail_r = blade_tail ? 0.5f : 0.38f;
  d.win_pitch = win_pitch;
  d.win_w = win_w;
  d.win_h = win_h;
  d.window_band = window_band;
  d.upper_windows = upper_windows;
  d.blade_tail = blade_tail;
  d.nose_blister = nose_blister;
  d.freighter = freighter;
  d.rear_door_x = L - tail_len - 0.4f;
  d.belly_fairing = true;
  d.high_wing = false;
  d.t_tail = false;

  d.extra_doors = {nose_len + 6.5f, wing_le_x - 2.6f, wing_le_x + root_chord + 1.2f};
  // Runs only now because it reads nose_len and rear_door_x, both set above.
  d.clamp_to_hw();

  d.fin_sweep = 40.0f;
  // Solved backwards from the tail so that the fin tip's trailing edge ends about 0.3 short of the
  // fuselage end. The crown under the fin is estimated as 0.6 below the top, while
  // fin_and_dorsal() later uses the real one.
  d.fin_le_x = L - std::tan(rad(40.0f)) * (fin_tip_z - (k + H - 0.6f)) - fin_tip_chord - 0.3f;
  d.fin_chord = fin_chord;
  d.fin_tip_z = fin_tip_z;
  d.fin_tip_chord = fin_tip_chord;
  d.dorsal_len = 0.32f * fin_chord;

  d.stab.semi_span = stab_half_span - 1.2f;
  d.stab.sweep = 34.0f;
  d.stab.dihedral = 6.5f;
  // Also solved from the tail: the tip's trailing edge ends 0.2 before the fuselage end.
  d.stab.root_le_x = L - std::tan(rad(34.0f)) * d.stab.semi_span - 0.2f - 0.3f * stab_chord;
  d.stab.root_z = k + 0.5f * H;
  d.stab.root_chord = stab_chord;
  d.stab.tip_chord = 0.3f * stab_chord;
  return d;
}

// ---- plugs and conversions ------------------------------------------------------

float plug(float x, float a1, float d1, float a2, float d2) {
  // Both cuts are tested against x before any shift, so a station past both moves by d1 + d2, and
  // one exactly on a cut stays. Cuts at 9 and 21 with -1.6 and -2.13 take x = 30 to 26.27.
  return x + (x > a1 ? d1 : 0.0f) + (x > a2 ? d2 : 0.0f);
}

// In a finished Spec nothing is derived again, so stations are moved one by one, and a new x field
// in Spec that should follow a stretch needs its own line here. Nose gear, cockpit, title and
// radome keep their places.
Spec stretch_spec(const Spec& base, float a1, float d1, float a2, float d2) {
  Spec s = base;
  const auto mv = [&](float& x) { x = plug(x, a1, d1, a2, d2); };
  mv(s.length);
  for (P2& p : s.half_width) mv(p.x);
  for (P2& p : s.crown) mv(p.x);
  for (P2& p : s.keel) mv(p.x);
  if (s.upper_lobe)
    for (P2& p : *s.upper_lobe) mv(p.x);
  for (Windows& w : s.windows) {
    mv(w.x0);
    mv(w.x1);
    for (spec::Span& g : w.gaps) {
      mv(g.x0);
      mv(g.x1);
    }
  }
  for (Door& d : s.doors) mv(d.x);
  for (EngineMount& e : s.engines) mv(e.front_x());
  for (P2& p : s.dorsal) mv(p.x);
  for (Leg& l : s.main_gear) mv(l.x);
  mv(s.wing.root_le_x);
  mv(s.wing.root_te_x);
  mv(s.wing.kink_te_x);
  mv(s.fin.root_le_x);
  mv(s.fin.root_te_x);
  mv(s.fin.tip_le_x);
  mv(s.fin.tip_te_x);
  mv(s.stab.root_le_x);
  mv(s.beacon_x);
  mv(s.logo_x);
  mv(s.sweep_start_x);
  mv(s.sweep_end_x);
  return s;
}

Design stretch(const Design& base, float a1, float d1, float a2, float d2) {
  Design d = base;
  // Tail parts and the rear door take the whole length change wherever the cuts lie; wing,
  // engines, main gear, exits and extra doors go through plug(). The nose gear stays. Profiles and
  // windows follow when build() runs on the result.
  const float total = d1 + d2;
  d.length += total;
  d.fin_le_x += total;
  d.stab.root_le_x += total;
  d.rear_door_x += total;
  const auto mv = [&](float& x) { x = plug(x, a1, d1, a2, d2); };
  // Edges move one by one, so a cut between leading and trailing edge also changes the root chord.
  mv(d.wing.root_le_x);
  mv(d.wing.root_te_x);
  mv(d.wing.kink_te_x);
  for (EngineMount& e : d.engines) mv(e.front_x());
  for (Leg& l : d.main_gear) mv(l.x);
  for (float& x : d.exits) mv(x);
  for (float& x : d.extra_doors) mv(x);
  return d;
}

Spec freighter(const Spec& base) {
  Spec s = base;
  s.windows.clear();
  remove_doors(s, door_kind::OVERWING_EXIT, 0);
  const auto it = std::find_if(s.doors.begin(), s.doors.end(),
                               [](const Door& d) { return d.kind == door_kind::PASSENGER; });
  // Without a passenger door there is nothing to place the cargo door from, so only the windows
  // and overwing exits go.
  if (it == s.doors.end()) return s;
  const Door d = *it;
  s.doors.push_back({d.x + d.w + 0.7f, 3.4f, d.z + 0.05f,
                     std::min(mono(s.crown, d.x + 4.0f) - d.z - 0.4f, 2.3f), door_kind::MAIN_CARGO});
  return s;
}

// ---- spec-level variants ----------------------------------------------------------

Spec a319(const Spec& a320) {
  Spec s = stretch_spec(a320, 9.0f, -1.6f, 21.0f, -2.13f);
  remove_doors(s, door_kind::OVERWING_EXIT, 1);
  return s;
}

Spec a321(const Spec& a320) {
  Spec s = stretch_spec(a320, 9.0f, 4.27f, 21.0f, 2.67f);
  remove_doors(s, door_kind::OVERWING_EXIT, 0);
  s.doors.push_back({s.wing.root_le_x - 2.4f, 0.81f, 3.42f, 1.85f, door_kind::PASSENGER});
  s.doors.push_back({s.wing.root_te_x + 1.6f, 0.81f, 3.42f, 1.85f, door_kind::PASSENGER});
  for (Leg& l : s.main_gear) l.wheel_r = 0.6f;
  return s;
}

Spec a21x(const Spec& a320) {
  // Same cuts as a321(), but the base's overwing exits stay and only the door behind the wing is
  // added.
  Spec s = stretch_spec(a320, 9.0f, 4.27f, 21.0f, 2.67f);
  s.doors.push_back({s.wing.root_te_x + 1.6f, 0.81f, 3.42f, 1.85f, door_kind::PASSENGER});
  return s;
}

Spec b737(const Spec& b738) {
  Spec s = stretch_spec(b738, 8.0f, -2.95f, 22.0f, -2.89f);
  remove_doors(s, door_kind::OVERWING_EXIT, 1);
  return s;
}

Spec b739(const Spec& b738) {
  Spec s = stretch_spec(b738, 8.0f, 1.32f, 22.0f, 1.32f);
  s.doors.push_back({s.wing.root_te_x + 2.2f, 0.61f, 2.66f, 1.52f, door_kind::OVERWING_EXIT});
  return s;
}

Spec b38m(const Spec& b738) {
  Spec s = b738;
  s.tip = Tip{2, 2.5f, 0.95f};
  s.engines = {EngineMount{0, {3.0f, 11.2f, 1.55f}, TURBOFAN, 1, 5.0f, 1.06f, {0.62f, 0.86f, 0.35f}}};
  s.nose_gear.wheel_r = 0.37f;
  return s;
}

Spec b39m(const Spec& b738) {
  // The new engines must be in place before the stretch: their front at 11.2 lies behind the cut
  // at 8 and moves to 12.52.
  Spec s = stretch_spec(b38m(b738), 8.0f, 1.32f, 22.0f, 1.32f);
  s.doors.push_back({s.wing.root_te_x + 2.2f, 0.61f, 2.66f, 1.52f, door_kind::OVERWING_EXIT});
  return s;
}

// ---- directly given designs ---------------------------------------------------------

namespace {

// One column of the table of directly given designs.
struct Column {
  // Filled by position, and nearly all members are floats, so two swapped numbers would still
  // compile. The designs below give their values in this order, row by row.
  float length, height, width, keel_z, nose_len, nose_tip, nose_power, tail_len, tail_z, tail_r;
  float wing_le, wing_z, wing_te, wing_span, wing_sweep, wing_dihedral, wing_tip_chord;
  float fin_le_x, fin_chord, fin_tip_z, fin_sweep, fin_tip_chord, dorsal_len;
  Stab stab;
  float win_pitch, win_w, win_h, rear_door_x;
  std::vector<float> exits;
  Tip tip;
  bool belly_fairing, high_wing, t_tail;
  EngineMount engine;
  Leg main, nose;
};

Design from_column(const Column& c) {
  Design d;
  d.engines = {c.engine};
  d.main_gear = {c.main};
  d.exits = c.exits;
  d.nose_gear = c.nose;
  d.tip = c.tip;
  d.length = c.length;
  d.height = c.height;
  d.width = c.width;
  d.keel_z = c.keel_z;
  d.nose_len = c.nose_len;
  d.nose_tip = c.nose_tip;
  d.nose_power = c.nose_power;
  d.tail_len = c.tail_len;
  d.tail_z = c.tail_z;
  d.tail_r = c.tail_r;
  d.wing = wing_rule(c.wing_le, c.wing_z, c.wing_te, c.wing_span, c.wing_sweep, c.wing_dihedral, c.wing_tip_chord);
  d.fin_le_x = c.fin_le_x;
  d.fin_chord = c.fin_chord;
  d.fin_tip_z = c.fin_tip_z;
  d.fin_sweep = c.fin_sweep;
  d.fin_tip_chord = c.fin_tip_chord;
  d.dorsal_len = c.dorsal_len;
  d.stab = c.stab;
  d.win_pitch = c.win_pitch;
  d.win_w = c.win_w;
  d.win_h = c.win_h;
  d.rear_door_x = c.rear_door_x;
  d.belly_fairing = c.belly_fairing;
  d.high_wing = c.high_wing;
  d.t_tail = c.t_tail;
  return d;
}

EngineMount turbofan(uint8_t on_body, float p0, float p1, float p2, uint8_t chevrons, float length,
                     float radius, float fan_end, float core_end, float flat_bottom) {
  // p0 to p2 go straight into pos, so their meaning depends on on_body. chevrons travels in the
  // blades field.
  return EngineMount{on_body, {p0, p1, p2}, TURBOFAN, chevrons, length, radius, {fan_end, core_end, flat_bottom}};
}

EngineMount turboprop(float offset, float front_x, float axis_z, uint8_t blades, float length,
                      float radius, float prop_diameter) {
  return EngineMount{0, {offset, front_x, axis_z}, TURBOPROP, blades, length, radius, {prop_diameter, 0.0f, 0.0f}};
}

// Sets every engine to one turbofan shape (position kept).
void all_engines(Design& d, uint8_t chevrons, float length, float radius, float fan_end, float core_end,
                 float flat_bottom) {
  // Front and axis height are kept, so a longer nacelle grows aft and a thicker one comes closer
  // to the ground; callers can follow up with wing_engines_move().
  for (EngineMount& e : d.engines) {
    e.prop = TURBOFAN;
    e.blades = chevrons;
    e.length = length;
    e.radius = radius;
    e.shape = {fan_end, core_end, flat_bottom};
  }
}

void wing_engines_move(Design& d, float dx, float dz) {
  for (EngineMount& e : d.engines) {
    // Body mounts are skipped because their pos[1] is a lateral distance, not the front x.
    if (!e.wing_mounted()) continue;
    e.pos[1] += dx;
    e.pos[2] += dz;
  }
}

Design wide(Wide w) {
  // Overrides any tail_len the caller has set, on this function's own copy.
  w.tail_len = 0.24f * w.length;
  return w.design();
}

}  // namespace

Design b752() {
  return from_column({47.32f, 4.0f, 3.76f, 1.55f, 6.0f, 0.34f, 0.8f, 10.5f, 0.72f, 0.26f,
                      17.4f, 2.0f, 25.0f, 17.1f, 27, 5, 1.75f,
                      38.0f, 7.4f, 13.56f, 40, 2.6f, 3.2f,
                      Stab{41.2f, 4.5f, 4.7f, 7.3f, 31, 7, 1.5f},
                      0.508f, 0.25f, 0.36f, 38.4f, {20.9f, 22.0f}, Tip{4, 0, 0}, true, false, false,
                      turbofan(0, 4.6f, 13.6f, 2.0f, 0, 6.2f, 1.22f, 0.62f, 0.86f, 0),
                      Leg{25.7f, 3.66f, 1.14f, 0.86f, 0.58f, 2, 2}, Leg{4.6f, 0, 0, 0.36f, 0.38f, 1, 2}});
}

Design b1900d() {
  // The main legs at 3.2 stand within half a metre of the engine axis at 2.3 + 0.875, so
  // gear_leg() runs them up into the nacelles.
  return from_column({17.63f, 1.9f, 1.75f, 0.72f, 3.4f, 0.42f, 0.8f, 5.6f, 0.72f, 0.14f,
                      6.9f, 0.98f, 9.1f, 7.9f, 3, 6, 0.95f,
                      13.9f, 3.2f, 4.72f, 38, 1.4f, 2.2f,
                      Stab{15.3f, 0, 1.5f, 2.6f, 25, 0, 0.9f},
                      0.62f, 0.3f, 0.36f, 13.4f, {}, Tip{4, 0, 0}, false, false, true,
                      turboprop(2.3f, 5.0f, 1.72f, 4, 3.6f, 0.42f, 2.78f),
                      Leg{7.6f, 3.2f, 0, 0.32f, 0.29f, 1, 2}, Leg{2.2f, 0, 0, 0, 0.24f, 1, 1}});
}

Design dh8d() {
  // With high_wing set the mesh takes the wing height from the crown, not from the 3.7 in the wing
  // row.
  return from_column({32.83f, 2.69f, 2.69f, 1.05f, 4.2f, 0.38f, 0.82f, 8.4f, 0.8f, 0.2f,
                      12.6f, 3.7f, 15.6f, 12.86f, 2, 2.5f, 1.27f,
                      25.6f, 5.3f, 8.34f, 32, 2.4f, 4.0f,
                      Stab{28.3f, 0, 2.1f, 3.5f, 12, 0, 1.2f},
                      0.762f, 0.3f, 0.42f, 26.0f, {}, Tip{4, 0, 0}, false, true, true,
                      turboprop(3.05f, 10.2f, 3.25f, 6, 6.9f, 0.6f, 4.11f),
                      Leg{15.0f, 4.4f, 0, 0.5f, 0.42f, 1, 2}, Leg{1.9f, 0, 0, 0.32f, 0.29f, 1, 2}});
}

Design crj9() {
  // A body mount: 25.3 is the nacelle front and 2.43 the distance from the centre line. With
  // t_tail the mesh sets the stabiliser at 7.41, the fin tip less 0.1, so its own root height can
  // be 0.
  return from_column({36.4f, 2.69f, 2.69f, 0.55f, 3.8f, 0.4f, 0.75f, 7.0f, 0.72f, 0.22f,
                      14.4f, 0.85f, 19.0f, 11.08f, 26.9f, 4, 1.2f,
                      29.4f, 5.4f, 7.51f, 42, 2.0f, 2.6f,
                      Stab{33.1f, 0, 2.4f, 3.7f, 32, -2, 1.1f},
                      0.508f, 0.24f, 0.34f, 28.0f, {15.4f, 16.3f}, Tip{0, 1.0f, 0}, true, false, true,
                      turbofan(1, 25.3f, 2.43f, 2.65f, 0, 4.3f, 0.66f, 0.66f, 0.88f, 0),
                      Leg{19.3f, 2.0f, 0, 0.46f, 0.43f, 1, 2}, Leg{1.95f, 0, 0, 0.3f, 0.28f, 1, 2}});
}

Design e170() {
  return from_column({29.9f, 3.35f, 3.01f, 0.82f, 4.1f, 0.4f, 0.7f, 7.4f, 0.72f, 0.24f,
                      11.0f, 1.15f, 16.0f, 11.5f, 23.5f, 5, 1.3f,
                      22.7f, 5.2f, 9.67f, 40, 2.3f, 2.6f,
                      Stab{25.6f, 3.2f, 3.2f, 4.6f, 30, 7, 1.2f},
                      0.53f, 0.24f, 0.36f, 22.4f, {12.6f}, Tip{0, 1.15f, 0}, true, false, false,
                      turbofan(0, 3.1f, 8.7f, 1.62f, 0, 4.3f, 0.78f, 0.62f, 0.86f, 0),
                      Leg{15.0f, 2.6f, 0, 0.6f, 0.48f, 1, 2}, Leg{4.4f, 0, 0, 0.32f, 0.3f, 1, 2}});
}

Design at46() {
  // The legs stand 2 m inboard of the nacelles and the wing is high, so gear_leg() ends the struts
  // in the fuselage.
  return from_column({22.67f, 2.7f, 2.87f, 0.72f, 3.2f, 0.4f, 0.72f, 6.4f, 0.78f, 0.2f,
                      8.6f, 3.5f, 11.17f, 10.85f, 3, 2.5f, 1.41f,
                      17.4f, 4.6f, 7.59f, 32, 2.0f, 3.0f,
                      Stab{19.8f, 0, 1.9f, 3.5f, 10, 0, 1.1f},
                      0.762f, 0.3f, 0.42f, 16.2f, {}, Tip{4, 0, 0}, false, true, true,
                      turboprop(2.62f, 6.4f, 3.05f, 6, 5.4f, 0.55f, 3.93f),
                      Leg{10.4f, 2.05f, 0, 0.46f, 0.38f, 1, 2}, Leg{1.75f, 0, 0, 0.32f, 0.27f, 1, 2}});
}

Design bcs1() {
  // Tip kind 3 adds 0.8 of raked span, so the mesh wing reaches 16.3 from the body side.
  return from_column({35.0f, 3.71f, 3.71f, 0.95f, 4.6f, 0.4f, 0.66f, 8.6f, 0.74f, 0.26f,
                      13.2f, 1.35f, 18.8f, 15.5f, 25, 4.5f, 1.4f,
                      26.8f, 6.0f, 11.5f, 40, 2.6f, 2.8f,
                      Stab{30.2f, 3.6f, 3.6f, 5.4f, 32, 6, 1.3f},
                      0.53f, 0.3f, 0.46f, 27.4f, {15.8f, 16.6f}, Tip{3, 0.8f, 0}, true, false, false,
                      turbofan(0, 3.55f, 10.2f, 1.95f, 0, 5.3f, 1.05f, 0.62f, 0.86f, 0),
                      Leg{18.3f, 3.35f, 0, 0.8f, 0.53f, 1, 2}, Leg{5.4f, 0, 0, 0.34f, 0.33f, 1, 2}});
}

// ---- wide-body designs -----------------------------------------------------------------

Design a332() {
  Wide w;
  w.engines = std::vector<WideEngine>{{6.6f, 1.5f, 7.0f, false}};
  w.tip = Tip{0, 2.7f, 0};
  w.length = 58.82f;
  w.height = 5.64f;
  w.width = 5.64f;
  w.keel_z = 1.8f;
  w.nose_len = 6.6f;
  w.nose_tip = 0.38f;
  w.nose_power = 0.66f;
  w.wing_le_x = 24.0f;
  w.root_chord = 10.6f;
  w.semi_span = 27.3f;
  w.sweep = 30;
  w.tip_chord = 1.7f;
  w.fin_tip_z = 17.39f;
  w.fin_chord = 9.4f;
  w.fin_tip_chord = 3.2f;
  w.stab_half_span = 9.7f;
  w.stab_chord = 6.3f;
  w.wheelbase = 22.2f;
  w.gear_y = 5.34f;
  w.wheel_r = 0.65f;
  w.win_pitch = 0.53f;
  w.win_w = 0.27f;
  w.win_h = 0.4f;
  w.axles = 2;
  return wide(w);
}

Design a359() {
  Wide w;
  w.engines = std::vector<WideEngine>{{6.6f, 1.68f, 7.9f, false}};
  w.tip = Tip{1, 2.6f, 0};
  w.length = 66.8f;
  w.height = 6.09f;
  w.width = 5.96f;
  w.keel_z = 1.85f;
  w.nose_len = 6.6f;
  w.nose_tip = 0.38f;
  w.nose_power = 0.62f;
  w.wing_le_x = 26.4f;
  w.root_chord = 11.8f;
  w.semi_span = 26.8f;
  w.sweep = 31.9f;
  w.tip_chord = 1.6f;
  w.fin_tip_z = 17.05f;
  w.fin_chord = 10.4f;
  w.fin_tip_chord = 3.4f;
  w.stab_half_span = 9.7f;
  w.stab_chord = 6.8f;
  w.wheelbase = 28.7f;
  w.gear_y = 5.3f;
  w.wheel_r = 0.65f;
  w.win_pitch = 0.53f;
  w.win_w = 0.28f;
  w.win_h = 0.43f;
  w.window_band = true;
  w.axles = 2;
  return wide(w);
}

Design a388() {
  Wide w;
  w.engines = std::vector<WideEngine>{{11.8f, 1.6f, 7.4f, false}, {22.2f, 1.6f, 7.4f, false}};
  w.body_gear = BodyGear{2.0f, 3};
  w.tip = Tip{2, 1.5f, 1.0f};
  w.length = 72.72f;
  w.height = 8.41f;
  w.width = 7.14f;
  w.keel_z = 1.95f;
  w.nose_len = 9.0f;
  w.nose_tip = 0.3f;
  w.nose_power = 0.62f;
  w.wing_le_x = 27.6f;
  w.root_chord = 17.7f;
  w.semi_span = 34.3f;
  w.sweep = 33.5f;
  w.tip_chord = 3.0f;
  w.fin_tip_z = 24.09f;
  w.fin_chord = 13.5f;
  w.fin_tip_chord = 4.2f;
  w.stab_half_span = 15.3f;
  w.stab_chord = 9.5f;
  w.wheelbase = 30.4f;
  w.gear_y = 6.0f;
  w.wheel_r = 0.7f;
  w.win_pitch = 0.53f;
  w.win_w = 0.28f;
  w.win_h = 0.42f;
  // No upper_deck is set, so window_rows() places the second row from the body height.
  w.upper_windows = true;
  w.axles = 2;
  return wide(w);
}

Design b744() {
  Wide w;
  w.engines = std::vector<WideEngine>{{8.7f, 1.45f, 6.6f, false}, {17.9f, 1.45f, 6.6f, false}};
  w.upper_deck = UpperDeck{26.5f, 2.0f, 2.2f};
  w.body_gear = BodyGear{1.9f, 2};
  w.tip = Tip{0, 1.8f, 0};
  w.length = 70.66f;
  w.height = 6.5f;
  w.width = 6.5f;
  w.keel_z = 1.9f;
  w.nose_len = 8.4f;
  w.nose_tip = 0.32f;
  w.nose_power = 0.7f;
  w.wing_le_x = 27.2f;
  w.root_chord = 14.8f;
  w.semi_span = 28.0f;
  w.sweep = 37.5f;
  w.tip_chord = 2.6f;
  w.fin_tip_z = 19.41f;
  w.fin_chord = 11.6f;
  w.fin_tip_chord = 3.6f;
  w.stab_half_span = 11.05f;
  w.stab_chord = 7.4f;
  w.wheelbase = 25.6f;
  w.gear_y = 5.5f;
  w.wheel_r = 0.62f;
  w.win_pitch = 0.51f;
  w.win_w = 0.26f;
  w.win_h = 0.38f;
  w.upper_windows = true;
  w.axles = 2;
  return wide(w);
}

Design b763() {
  Wide w;
  w.engines = std::vector<WideEngine>{{5.1f, 1.38f, 6.8f, false}};
  w.tip = Tip{4, 0, 0};
  w.length = 54.94f;
  w.height = 5.41f;
  w.width = 5.03f;
  w.keel_z = 1.75f;
  w.nose_len = 6.2f;
  w.nose_tip = 0.38f;
  w.nose_power = 0.78f;
  w.wing_le_x = 22.0f;
  w.root_chord = 8.6f;
  w.semi_span = 21.3f;
  w.sweep = 31.5f;
  w.tip_chord = 2.4f;
  w.fin_tip_z = 15.85f;
  w.fin_chord = 8.8f;
  w.fin_tip_chord = 2.8f;
  w.stab_half_span = 9.3f;
  w.stab_chord = 5.6f;
  w.wheelbase = 22.8f;
  w.gear_y = 4.65f;
  w.wheel_r = 0.58f;
  w.win_pitch = 0.51f;
  w.win_w = 0.26f;
  w.win_h = 0.38f;
  w.axles = 2;
  return wide(w);
}

Design b772() {
  Wide w;
  w.engines = std::vector<WideEngine>{{6.6f, 1.88f, 7.3f, false}};
  w.tip = Tip{4, 0, 0};
  w.length = 63.73f;
  w.height = 6.2f;
  w.width = 6.2f;
  w.keel_z = 1.85f;
  w.nose_len = 6.6f;
  w.nose_tip = 0.38f;
  w.nose_power = 0.72f;
  w.wing_le_x = 25.4f;
  w.root_chord = 12.0f;
  w.semi_span = 27.3f;
  w.sweep = 31.6f;
  w.tip_chord = 2.0f;
  w.fin_tip_z = 18.52f;
  w.fin_chord = 10.6f;
  w.fin_tip_chord = 3.3f;
  w.stab_half_span = 10.75f;
  w.stab_chord = 7.0f;
  w.wheelbase = 25.88f;
  w.gear_y = 5.5f;
  w.wheel_r = 0.66f;
  w.win_pitch = 0.53f;
  w.win_w = 0.27f;
  w.win_h = 0.4f;
  // Ends the tail cone in a narrow upright edge, 1.0 high with a half-width of 0.18.
  w.blade_tail = true;
  w.axles = 3;
  return wide(w);
}

Design b788() {
  Wide w;
  w.engines = std::vector<WideEngine>{{6.2f, 1.55f, 7.2f, true}};
  w.tip = Tip{3, 2.6f, 0};
  w.length = 56.72f;
  w.height = 5.97f;
  w.width = 5.77f;
  w.keel_z = 1.75f;
  w.nose_len = 6.6f;
  w.nose_tip = 0.38f;
  w.nose_power = 0.6f;
  w.wing_le_x = 22.6f;
  w.root_chord = 10.2f;
  w.semi_span = 24.6f;
  w.sweep = 32;
  w.tip_chord = 1.6f;
  w.fin_tip_z = 16.92f;
  w.fin_chord = 9.2f;
  w.fin_tip_chord = 3.0f;
  w.stab_half_span = 9.8f;
  w.stab_chord = 6.0f;
  w.wheelbase = 22.78f;
  w.gear_y = 4.9f;
  w.wheel_r = 0.65f;
  w.win_pitch = 0.6f;
  w.win_w = 0.29f;
  w.win_h = 0.47f;
  w.axles = 2;
  return wide(w);
}

// ---- derived designs -------------------------------------------------------------------

Design a333() {
  Design d = stretch(a332(), 15.0f, 2.6f, 30.0f, 2.25f);
  d.fin_tip_z = 16.79f;
  // stretch() leaves the nose gear alone, so it is moved forward here, by as much as the front cut
  // adds.
  d.nose_gear.x -= 2.6f;
  return d;
}

Design a339() {
  Design d = a333();
  d.tip = Tip{0, 3.7f, 0};
  all_engines(d, 0, 7.6f, 1.68f, 0.6f, 0.86f, 0.0f);
  wing_engines_move(d, -0.4f, 0.2f);
  return d;
}

Design a33f() {
  Design d = a332();
  d.freighter = true;
  d.nose_blister = true;
  return d;
}

Design a35k() {
  Design d = stretch(a359(), 15.0f, 4.0f, 34.0f, 2.99f);
  for (Leg& l : d.main_gear) l.axles = 3;
  d.nose_gear.x -= 4.0f;
  return d;
}

Design at76() {
  Design d = stretch(at46(), 7.0f, 2.3f, 11.5f, 2.2f);
  d.wing.semi_span = 12.1f;
  // Tied to the wing again after the stretch: the leading edge goes from 8.6 to 10.9 with the
  // first cut, so the legs stand at 12.7.
  if (!d.main_gear.empty()) d.main_gear.front().x = d.wing.root_le_x + 1.8f;
  return d;
}

Design at7f() {
  Design d = at76();
  d.freighter = true;
  return d;
}

Design b748() {
  Design d = stretch(b744(), 12.0f, 4.1f, 36.0f, 1.49f);
  // stretch() does not move the hump, so it is set anew: 26.5 plus the 4.1 of the front cut.
  d.upper_deck = UpperDeck{30.6f, 2.0f, 2.2f};
  d.tip = Tip{3, 3.0f, 0};
  all_engines(d, 1, 7.0f, 1.5f, 0.6f, 0.86f, 0.0f);
  d.nose_gear.x -= 4.1f;
  return d;
}

Design b48f() {
  Design d = b748();
  d.upper_deck = UpperDeck{22.0f, 2.0f, 2.2f};
  d.freighter = true;
  return d;
}

Design b77w() {
  Design d = stretch(b772(), 15.0f, 5.3f, 34.0f, 4.83f);
  d.tip = Tip{3, 1.9f, 0};
  all_engines(d, 0, 7.6f, 1.98f, 0.6f, 0.86f, 0.0f);
  wing_engines_move(d, 0.0f, -0.1f);
  d.nose_gear.x -= 5.3f;
  return d;
}

Design b779() {
  Design d = stretch(b77w(), 15.0f, 1.4f, 34.0f, 1.46f);
  d.wing.semi_span = 30.8f;
  d.tip = Tip{3, 2.4f, 0};
  all_engines(d, 0, 8.2f, 2.12f, 0.6f, 0.86f, 0.0f);
  wing_engines_move(d, 0.0f, -0.12f);
  d.nose_gear.x -= 1.4f;
  return d;
}

Design b77f() {
  Design d = b772();
  d.tip = Tip{3, 1.9f, 0};
  d.freighter = true;
  return d;
}

Design b789() { return stretch(b788(), 14.0f, 3.0f, 30.0f, 3.09f); }

// Built on b789(), not b788(), so the length grows from 56.72 to 62.81 and then to 68.28.
Design b78x() { return stretch(b789(), 14.0f, 2.75f, 32.0f, 2.72f); }

Design bcs3() { return stretch(bcs1(), 10.0f, 1.7f, 20.0f, 2.0f); }

Design e175() { return stretch(e170(), 8.0f, 0.8f, 16.0f, 0.98f); }

Design e190() {
  // The root's trailing edge lies at 16.0, exactly on the second cut, so it takes only the first
  // shift, to 18.7, while the tail takes 6.34.
  Design d = stretch(e170(), 8.0f, 2.7f, 16.0f, 3.64f);
  d.wing.semi_span = 12.85f;
  d.wing.root_le_x -= 0.6f;
  d.wing.root_te_x += 0.4f;
  d.wing.kink_te_x += 0.4f;
  // Set after the leading edge has reached 13.1, which puts the nacelle front at 10.2.
  d.engines = {turbofan(0, 3.4f, d.wing.root_le_x - 2.9f, 1.72f, 0, 4.9f, 0.88f, 0.62f, 0.86f, 0)};
  d.fin_tip_z = 10.28f;
  if (!d.main_gear.empty()) d.main_gear.front().x = d.wing.root_le_x + 4.5f;
  return d;
}

Design e195() { return stretch(e190(), 9.0f, 1.2f, 18.0f, 1.21f); }

Design e290() {
  Design d = e190();
  d.wing.semi_span = 14.9f;
  d.tip = Tip{3, 0.9f, 0};
  // Raises the body and what build() derives from the keel, such as doors and windows; the wing
  // root and the fin tip are absolute heights and stay.
  d.keel_z += 0.12f;
  d.engines = {turbofan(0, 3.6f, d.wing.root_le_x - 3.2f, 1.98f, 0, 5.2f, 1.02f, 0.62f, 0.86f, 0)};
  for (Leg& l : d.main_gear) l.wheel_r = 0.52f;
  return d;
}

Design e295() {
  Design d = stretch(e290(), 9.0f, 2.6f, 18.0f, 2.65f);
  d.wing.semi_span = 15.6f;
  return d;
}

}  // namespace ui::air3d::models
