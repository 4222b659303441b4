// Lifting surfaces: the fin with its dorsal fillet, the wings with their tip
// devices, the horizontal stabilisers, and the winglet blades.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/num.hpp"
#include "ui/air3d/mesh.hpp"

namespace ui::air3d::mesh {

using spec::mono;
using spec::P2;
using spec::rad;

namespace {

// Points per section. airfoil_loop() needs an even count, last_row() steps back by it and
// tip_blade() returns without drawing for any other size.
constexpr std::size_t LOOP = 28;

using engine::num::clamp01;

// The last ring of a grid just appended from `pts`.
std::span<const V3> last_row(const std::vector<V3>& pts) {
  // Needs at least one full section in pts, or the subtraction wraps. The span borrows pts, so it
  // must be used before pts changes.
  return std::span<const V3>(pts).subspan(pts.size() - LOOP, LOOP);
}

}  // namespace

// ---- fin ---------------------------------------------------------------------------

void fin(Mesh& mesh, const Spec& spec) {
  const spec::Fin& f = spec.fin;
  const auto loop = airfoil_loop(LOOP);

  // The dorsal line read as x against height.
  const bool has_dorsal = !spec.dorsal.empty();
  const float z_d = has_dorsal ? spec.dorsal.back().v : -std::numeric_limits<float>::infinity();
  const float z_first = has_dorsal ? spec.dorsal.front().v : 0.0f;
  std::vector<P2> swapped;
  swapped.reserve(spec.dorsal.size());
  // Swapping x and height lets mono() answer where the dorsal line is at a given z.
  for (const P2& p : spec.dorsal) swapped.push_back({p.v, p.x});

  constexpr int STATIONS = 21;
  const float z0 = f.root_z - 0.8f;  // first row buried in the fuselage
  std::vector<V3> pts;
  pts.reserve(STATIONS * LOOP);
  for (int k = 0; k < STATIONS; ++k) {
    // The exponent packs rows toward the root, where the fillet is: the first step covers 3.2 % of
    // the height instead of 5 %.
    const float z = z0 + (f.tip_z - z0) * std::pow(static_cast<float>(k) / 20.0f, 1.15f);
    const float fr = (z - f.root_z) / (f.tip_z - f.root_z);
    const float le = f.root_le_x + fr * (f.tip_le_x - f.root_le_x);
    const float te = f.root_te_x + fr * (f.tip_te_x - f.root_te_x);
    const float c0 = te - le;
    float le_f = le;
    if (has_dorsal && z <= z_d) {
      // Below its first point the dorsal line keeps that point's x. The min lets the fillet only
      // move the front edge forward, and a NaN lookup leaves the plain leading edge.
      const float x_d = mono(swapped, std::max(z, z_first));
      if (!std::isnan(x_d)) le_f = std::min(le, x_d);
    }
    const float c_f = te - le_f;
    for (const LoopPoint& lp : loop) {
      const float x = le_f + lp.u * c_f;
      // Chord fraction on the plain fin, not the filleted one, so the fillet does not thicken the
      // fin behind it. With le 10, c0 5 and le_f 8, a point at x = 9 has ut -0.2 and lies in the
      // fillet.
      const float ut = (x - le) / c0;
      float half = 0.0f;
      if (ut >= 0.0f) {
        half = 0.55f * c0 * airfoil_thickness(std::min(ut, 1.0f));
      } else {
        // Inside the fillet: a thin blade that tapers to an edge at its front.
        half = 0.021631293f * c0 * std::max(1.0f + 0.8f * ut, 0.15f) * std::sqrt(std::min(lp.u / 0.03f, 1.0f));
      }
      pts.push_back({x, lp.s * half, z});
    }
  }
  mesh.grid(pts, STATIONS, LOOP, Part::Fin);
  mesh.cap(last_row(pts), Part::Fin);
}

// ---- wing ----------------------------------------------------------------------------

void wing(Mesh& mesh, const Spec& spec, float side) {
  const spec::Wing& w = spec.wing;
  const spec::Tip& tip = spec.tip;
  const float S = w.semi_span;
  // Only kind 3 reads tip.size as extra span; kinds 0 to 2 use it as blade height.
  const float rake = tip.kind == 3 ? tip.size : 0.0f;
  const float t2 = std::tan(rad(w.sweep + 16.0f));
  const float td = std::tan(rad(w.dihedral));

  // The two negative stations carry the root section into the fuselage, which hides the open inner
  // end.
  std::vector<float> stations = {-1.4f, -0.5f};
  for (int k = 0; k <= 14; ++k) stations.push_back(S * static_cast<float>(k) / 14.0f);
  if (rake > 0.0f)
    for (int k = 1; k <= 6; ++k) stations.push_back(S + tip.size * static_cast<float>(k) / 6.0f);

  const float z_r = spec.high_wing ? mono(spec.crown, (w.root_le_x + w.root_te_x) / 2.0f) - 0.12f + 0.35f * w.root_thick
                                   : w.root_z;
  const float le_s = w.le(S);
  const float te_s = w.te(S);
  const float le_end = le_s + rake * t2;
  const float te_end = le_end + 0.3f * w.tip_chord;

  const auto loop = airfoil_loop(LOOP);
  std::vector<V3> pts;
  pts.reserve(stations.size() * LOOP);
  for (const float st : stations) {
    const float e = std::max(st, 0.0f);
    float le = 0.0f;
    float te = 0.0f;
    float thick = 0.0f;
    if (e <= S) {
      le = w.le(e);
      te = w.te(e);
      thick = w.root_thick + (e / S) * (w.tip_thick - w.root_thick);
    } else {
      // Raked extension: 16 degrees more sweep, ending in 0.3 of the tip chord.
      const float f = (e - S) / rake;
      le = le_s + f * (le_end - le_s);
      te = te_s + f * (te_end - te_s);
      thick = w.tip_thick * (1.0f - 0.6f * f);
    }
    const float c = te - le;
    // Holds the thickness ratio between 9 % and 15 %. At the end of a raked tip the thickness is
    // 0.4 and the chord 0.3 of the tip's, so an 11 % tip becomes 14.7 %.
    const float tau = std::min(0.15f, std::max(0.09f, thick / c));
    const float z_s = z_r + e * td;
    const float y = side * (st + spec.body_half_width);
    for (const LoopPoint& lp : loop) {
      const float x = le + lp.u * c;
      const float z = z_s + 0.1f * c * lp.u * (1.0f - lp.u) +
                      c * 5.0f * tau * airfoil_thickness(std::max(lp.u, 0.0f)) * lp.s;
      pts.push_back({x, y, z});
    }
  }
  mesh.grid(pts, stations.size(), LOOP, Part::Wing);

  // Kinds 0 to 2 grow blades from the open tip section and get no cap here; the other kinds are
  // closed flat.
  switch (tip.kind) {
    case 0:
      tip_blade(mesh, spec, side, loop, tip.size, 0.55f, 1.45f, 78.0f, 0.32f, 1.0f);
      break;
    case 1:
      tip_blade(mesh, spec, side, loop, tip.size, 1.5f, 2.3f, 72.0f, 0.4f, 1.0f);
      break;
    case 2:
      tip_blade(mesh, spec, side, loop, tip.size, 1.4f, 2.3f, 72.0f, 0.36f, 1.0f);
      // The negative cant turns the second blade downward; it takes its height from tip.extra and
      // starts on 55 % of the tip chord.
      tip_blade(mesh, spec, side, loop, tip.extra, 0.4f, 0.9f, -58.0f, 0.3f, 0.55f);
      break;
    default:
      mesh.cap(last_row(pts), Part::Wing);
      break;
  }
}

// ---- horizontal stabiliser ---------------------------------------------------------

void stab(Mesh& mesh, const Spec& spec, float side) {
  const spec::Stab& s = spec.stab;
  float y0 = 0.0f;
  float z0 = 0.0f;
  float dihedral = s.dihedral;
  if (spec.t_tail) {
    // On top of the fin, and never tilted up there.
    y0 = 0.12f;
    z0 = spec.fin.tip_z - 0.1f;
    dihedral = std::min(dihedral, 0.0f);
  } else {
    y0 = mono(spec.half_width, s.root_le_x + s.root_chord / 2.0f);
    z0 = s.root_z;
  }
  const float t1 = std::tan(rad(s.sweep));
  const float td = std::tan(rad(dihedral));
  // Starts at the centre line, or 0.7 inboard of the root if that is further in. On a T-tail y0 is
  // 0.12 and b is -0.7, so the two halves overlap across the middle.
  const float b = std::min(-y0, -0.7f);

  const auto loop = airfoil_loop(LOOP);
  constexpr int STATIONS = 11;
  std::vector<V3> pts;
  pts.reserve(STATIONS * LOOP);
  for (int k = 0; k < STATIONS; ++k) {
    const float st = b + (s.semi_span - b) * static_cast<float>(k) / 10.0f;
    const float e = std::max(st, 0.0f);
    const float le = s.root_le_x + t1 * e;
    const float z_s = z0 + td * e;
    const float c = s.root_chord + (e / s.semi_span) * (s.tip_chord - s.root_chord);
    const float y = side * (y0 + st);
    for (const LoopPoint& lp : loop)
      pts.push_back({le + lp.u * c, y, z_s + c * 0.5f * airfoil_thickness(std::max(lp.u, 0.0f)) * lp.s});
  }
  mesh.grid(pts, STATIONS, LOOP, Part::Stab);
  mesh.cap(last_row(pts), Part::Stab);
}

// ---- wing-tip blade ------------------------------------------------------------------

void tip_blade(Mesh& mesh, const Spec& spec, float side, std::span<const LoopPoint> points, float height,
               float bend_radius, float sweep_back, float cant, float taper, float root_frac) {
  if (points.size() != LOOP) return;
  const spec::Wing& w = spec.wing;
  const float x_tip = w.root_le_x + std::tan(rad(w.sweep)) * w.semi_span;
  const float te_tip = w.te(w.semi_span);
  const float c_tip = te_tip - x_tip;
  const float zr = spec.high_wing ? mono(spec.crown, (w.root_le_x + w.root_te_x) / 2.0f) + 0.35f * w.root_thick - 0.12f
                                  : w.root_z;
  const float zt = zr + w.semi_span * std::tan(rad(w.dihedral));
  const float yb = spec.body_half_width + w.semi_span;

  const float g = root_frac * c_tip;
  // A shortened root sits 40 % of the spare chord behind the tip's leading edge: chord 2 and
  // fraction 0.55 shift it back by 0.36.
  const float x_root = x_tip + 0.4f * (c_tip - g);

  const float sgn = std::signbit(cant) ? -1.0f : 1.0f;
  // A blade lying flat in the wing plane would need an endless straight part;
  // hold the cant at one degree at least.
  float phi = std::fabs(cant) * 0.017453292f;
  // Written as a negated comparison so that NaN also lands on one degree.
  if (!(phi >= 0.017453292f)) phi = 0.017453292f;
  const float sin_phi = std::sin(phi);
  const float ls = std::max(0.2f, height - bend_radius * sin_phi);
  // Sixteen equal steps along the bend's arc plus the slanted straight part, whose rise is ls.
  const float ds = (ls / sin_phi + bend_radius * phi) / 16.0f;

  constexpr int STATIONS = 17;
  std::vector<V3> pts;
  pts.reserve(STATIONS * LOOP);
  float run = 0.0f;   // outward
  float rise = 0.0f;  // up (or down, by sgn)
  for (int j = 0; j < STATIONS; ++j) {
    const float s_j = static_cast<float>(j) * ds;
    // The slope grows evenly along the arc and then holds at phi. A zero bend radius takes the
    // second branch, so nothing is divided by it.
    const float a_j = bend_radius * phi > s_j ? s_j / bend_radius : phi;
    const float ca = std::cos(a_j);
    const float sa = std::sin(a_j);
    if (j >= 1) {
      // Position is summed step by step, so it has to advance before this station's section is
      // placed.
      run += ds * ca;
      rise += ds * sa;
    }
    const float f = clamp01(rise / height);
    const float e = clamp01(std::pow(f, 0.8f));
    // Smoothstep taper: the chord is g at the root, halfway between g and taper times g at e =
    // 0.5, and taper times g at e = 1.
    const float c_j = g * (1.0f + (taper - 1.0f) * e * e * (3.0f - 2.0f * e));
    const float x_j = x_root + sweep_back * std::pow(f, 1.2f) + 0.15f * (g - c_j);
    for (const LoopPoint& lp : points) {
      const float d = 0.06f * c_j * lp.u * (1.0f - lp.u) + 0.45f * airfoil_thickness(lp.u) * lp.s * c_j;
      // The thickness offset turns with the slope. The first section has slope 0 and so stands
      // like the wing's tip section; sgn mirrors the blade downward.
      pts.push_back({x_j + lp.u * c_j, side * (yb + run - d * sa), zt + sgn * (rise + d * ca)});
    }
  }
  mesh.grid(pts, STATIONS, LOOP, Part::TipBlade);
  mesh.cap(last_row(pts), Part::TipBlade);
}

}  // namespace ui::air3d::mesh
