// Engine nacelles (turbofan and turboprop), spinners, propeller blades and
// pylons. Both engines of a pair are identical copies moved across, not
// mirror images: only the lateral position depends on the side.
#include <algorithm>
#include <cmath>

#include "ui/air3d/mesh.hpp"

namespace ui::air3d::mesh {

using spec::EngineMount;
using spec::mono;
using spec::rad;

namespace {

constexpr float HALF_PI = 1.5707964f;

struct Placement {
  float x0 = 0.0f;  // nacelle front
  float y0 = 0.0f;
  float z0 = 0.0f;  // axis height
};

// The numbers in pos change meaning with the mount. On the wing they are offset from the body
// side, front x and axis height; on the body they are front x, distance from the centre line and
// axis height. With offset 6.6 and body half-width 2.82 a wing engine lands at y = 9.42 times
// side.
Placement place(const Spec& spec, const EngineMount& m, float side) {
  if (m.on_body == 0) return {m.pos[1], side * (spec.body_half_width + m.pos[0]), m.pos[2]};
  return {m.pos[0], side * m.pos[1], m.pos[2]};
}

// For a turboprop shape[0] carries the propeller diameter. Each blade is a loft of nine ten-point
// sections, set out in a frame turned about the engine axis.
void propeller(Mesh& mesh, const EngineMount& m, const Placement& at) {
  const uint32_t n = m.blades;
  const float R = m.radius;
  const float diameter = m.shape[0];
  const float rh = 0.36f * R;
  // Blade length outside the root radius. With diameter 4.11 and R 0.6 the root is at 0.216 and
  // span is 1.839, so the last section sits at 2.055, half the diameter.
  const float span = 0.5f * diameter - rh;
  const float c0 = std::min(1.2f, std::max(0.6f, 0.25f * diameter));
  const float xp = at.x0 - 0.25f;  // blade plane, just ahead of the nacelle
  const auto loop = airfoil_loop(10);

  for (uint32_t k = 0; k < n; ++k) {
    const float phi = static_cast<float>(k) * TWO_PI / static_cast<float>(n) + HALF_PI;  // blade 0 points up
    const float cp = std::cos(phi);
    const float sp = std::sin(phi);
    const V3 e_r{0.0f, cp, sp};
    std::vector<V3> pts;
    pts.reserve(9 * loop.size());
    for (int i = 0; i <= 8; ++i) {
      const float f = static_cast<float>(i) * 0.125f;
      const float r_i = rh + f * span;
      const float c_i = c0 * (0.36f - 0.2f * std::pow(f, 1.4f));
      const float beta = rad(48.0f - 32.0f * f);  // blade twist: coarse at the root, fine at the tip
      const float cb = std::cos(beta);
      const float sb = std::sin(beta);
      // The twisted chord direction is a unit vector perpendicular to e_r for any phi and beta, so
      // the thickness direction e_t has unit length too.
      const V3 e_c{cb, -sb * sp, sb * cp};
      const V3 e_t = normalize_or(cross(e_r, e_c), V3{0.0f, 0.0f, 1.0f});
      const V3 centre{xp, at.y0 + r_i * cp, at.z0 + r_i * sp};
      for (const LoopPoint& lp : loop) {
        const float a = (lp.u - 0.35f) * c_i;
        // The factor 0.5 is 5 tau with tau = 0.1, a section ten percent thick.
        const float h = 0.5f * airfoil_thickness(lp.u) * lp.s * c_i;
        pts.push_back(centre + e_c * a + e_t * h);
      }
    }
    mesh.grid(pts, 9, loop.size(), Part::PropBlade);
    // Only the tip ring is capped. The root starts at 0.36 R, inside the spinner, whose radius is
    // about 0.45 R in the blade plane.
    mesh.cap(std::span<const V3>(pts).subspan(8 * loop.size(), loop.size()), Part::PropBlade);
  }
}

// Horizontal airfoil stub from inside the fuselage out to the engine axis.
void stub_pylon(Mesh& mesh, const Spec& spec, const EngineMount& m, const Placement& at, float side) {
  const float L = m.length;
  const float xa = at.x0 + 0.28f * L;
  const float xb = at.x0 + 0.72f * L;
  const float c = xb - xa;
  const float hw = mono(spec.half_width, (xa + xb) / 2.0f);
  const auto loop = airfoil_loop(16);
  // Both ends stay uncapped because they are buried: the inner one at 60 % of the body's
  // half-width, the outer one on the engine axis inside the nacelle.
  const float ys[2] = {0.6f * hw * side, side * std::fabs(m.pos[1])};
  std::vector<V3> pts;
  pts.reserve(2 * loop.size());
  for (const float y : ys)
    for (const LoopPoint& lp : loop)
      pts.push_back({xa + lp.u * c, y, at.z0 + 0.7f * airfoil_thickness(lp.u) * lp.s * c});
  mesh.grid(pts, 2, loop.size(), Part::Pylon);
}

void turboprop(Mesh& mesh, const Spec& spec, const EngineMount& m, const Placement& at, float side) {
  const float L = m.length;
  const float R = m.radius;
  const LatheRing nacelle[] = {{0.0f, 0.0f, Part::Cowl},       {0.0f, 0.52f * R, Part::Cowl},
                               {0.03f, 0.80f * R, Part::Cowl}, {0.12f, 0.98f * R, Part::Cowl},
                               {0.5f, R, Part::Cowl},          {0.78f, 0.86f * R, Part::Cowl},
                               {0.95f, 0.45f * R, Part::Cowl}, {1.0f, 0.10f * R, Part::Exhaust}};
  mesh.lathe({at.x0, at.y0, at.z0}, {at.x0 + L, at.y0, at.z0}, nacelle, 32);
  const LatheRing spinner[] = {{0.0f, 0.0f, Part::Spinner},
                               {0.0f, 0.50f * R, Part::Spinner},
                               {0.45f, 0.42f * R, Part::Spinner},
                               {1.0f, 0.0f, Part::Spinner}};
  // The axis points forward, so ring fraction 1 is the nose tip. The base starts 2 cm behind the
  // nacelle's flat front, which keeps the two discs out of the same plane.
  mesh.lathe({at.x0 + 0.02f, at.y0, at.z0}, {at.x0 - 0.95f, at.y0, at.z0}, spinner, 24);
  propeller(mesh, m, at);
  if (m.on_body != 0) stub_pylon(mesh, spec, m, at, side);
}

void turbofan(Mesh& mesh, const Spec& spec, const EngineMount& m, const Placement& at, float side) {
  const float L = m.length;
  const float R = m.radius;
  // For a turbofan shape holds the bypass exit and the core exit as fractions of the length, then
  // the amount of flattening; blades is a flag, 1 for the saw-tooth nozzle.
  const float F = m.shape[0];
  const float C = m.shape[1];
  const float flat_bottom = m.shape[2];
  const bool chevrons = m.blades == 1;
  // One closed profile: fan face, inlet, lip, cowl, bypass exit, core cowl, plug.
  const LatheRing rings[] = {
      {0.15f, 0.0f, Part::Fan},
      {0.15f, 0.20f * R, Part::Fan},
      {0.15f, 0.72f * R, Part::Fan},
      {0.07f, 0.78f * R, Part::InletDuct},
      {0.02f, 0.81f * R, Part::InletDuct},
      {0.003f, 0.835f * R, Part::InletLip},
      {0.0f, 0.87f * R, Part::InletLip},
      {0.008f, 0.92f * R, Part::InletLip},
      {0.03f, 0.96f * R, Part::InletLip},
      {0.06f, 0.985f * R, Part::Cowl},
      {0.12f, R, Part::Cowl},
      {0.25f, R, Part::Cowl},
      {0.42f, 0.975f * R, Part::Cowl},
      {F - 0.08f, 0.89f * R, Part::Cowl},
      {F - 0.03f, 0.84f * R, Part::Cowl},
      {F, 0.80f * R, Part::Cowl},
      {F + 0.002f, 0.64f * R, Part::NozzleDark},
      {F + 0.03f, 0.58f * R, Part::CoreCowl},
      {F + 0.6f * (C - F), 0.50f * R, Part::CoreCowl},
      {C, 0.42f * R, Part::CoreCowl},
      {C + 0.002f, 0.33f * R, Part::NozzleDark},
      {C + 0.03f, 0.31f * R, Part::ExhaustPlug},
      {C + 0.6f * (1.0f - C), 0.16f * R, Part::ExhaustPlug},
      {1.0f, 0.01f, Part::ExhaustPlug},
  };
  const auto shaping = [&](std::size_t k, std::size_t j, float angle) {
    const float t = rings[k].t;
    if (t > F) return 1.0f;
    // Flattened lower cowl, strongest at the inlet.
    const float s = std::sin(angle);
    const float q = s < 0.0f ? s * s : 0.0f;
    // Fan, duct, lip and cowl share this factor, so inner and outer skins flatten together. With
    // flat_bottom 0.35 the lowest point shrinks to 0.944 at t = 0 and to 0.978 at t = F.
    float g = 1.0f - q * 0.16f * flat_bottom * (1.0f - 0.6f * t / F);
    // Saw-tooth nozzle: 16 teeth, three points per tooth.
    if (chevrons && F - 0.035f < t && t <= F) {
      // The point index modulo 3 gives tooth heights 0, 2/3, 2/3, so the lathe's 48 segments must
      // stay a multiple of 3. At t = F the radius dips by up to 4.7 %; the ring at F - 0.03 dips
      // by one seventh of that.
      const float frac = static_cast<float>(j % 3) / 3.0f;
      const float tooth = 1.0f - 2.0f * std::fabs(frac - 0.5f);
      g *= 1.0f - 0.07f * tooth * (t - (F - 0.035f)) / 0.035f;
    }
    return g;
  };
  mesh.lathe({at.x0, at.y0, at.z0}, {at.x0 + L, at.y0, at.z0}, rings, 48, shaping);
  const LatheRing spinner[] = {{0.0f, 0.0f, Part::Spinner},
                               {0.0f, 0.20f * R, Part::Spinner},
                               {0.6f, 0.12f * R, Part::Spinner},
                               {1.0f, 0.0f, Part::Spinner}};
  mesh.lathe({at.x0 + 0.15f * L, at.y0, at.z0}, {at.x0 + 0.06f * L, at.y0, at.z0}, spinner, 24);
  if (m.on_body == 0)
    pylon(mesh, spec, m, side);
  else
    stub_pylon(mesh, spec, m, at, side);
}

}  // namespace

// Only prop picks the builder: any value other than TURBOPROP is built as a turbofan.
void engine(Mesh& mesh, const Spec& spec, const EngineMount& mount, float side) {
  const Placement at = place(spec, mount, side);
  if (mount.prop == spec::TURBOPROP)
    turboprop(mesh, spec, mount, at, side);
  else
    turbofan(mesh, spec, mount, at, side);
}

// Expects a wing mount, since pos[0] is read as the span offset handed to le() and te().
void pylon(Mesh& mesh, const Spec& spec, const EngineMount& mount, float side) {
  const Placement at = place(spec, mount, side);
  const spec::Wing& w = spec.wing;
  const float L = mount.length;
  const float R = mount.radius;
  const float C = mount.shape[1];
  const float s = mount.pos[0];
  const float x_le = w.le(s);
  const float x_te = w.te(s);
  // The wing's root height, by the same rule as in wing() and tip_blade(). Changing it in one
  // place only would part the pylon from the wing.
  const float zr = spec.high_wing ? mono(spec.crown, (w.root_le_x + w.root_te_x) / 2.0f) + 0.35f * w.root_thick - 0.12f
                                  : w.root_z;
  const float zw = zr + std::tan(rad(w.dihedral)) * s;

  // Side outline: up from the nacelle, over the wing leading edge, past the
  // trailing edge into a fairing, down to the core exit, back along the top.
  struct XZ {
    float x, z;
  };
  XZ p[7];
  p[0] = {at.x0 + 0.32f * L, at.z0 + 0.92f * R - 0.2f};
  p[1] = {x_le - 0.6f, zw - 0.05f};
  p[2] = {x_le + 0.6f, zw + 0.1f};
  p[3] = {x_te + 0.6f, zw - 0.02f};
  p[4] = {x_te + 1.1f, zw - 0.32f};
  p[5] = {at.x0 + C * L, at.z0 + 0.4f * R};
  p[6] = {p[0].x + 0.55f * (p[5].x - p[0].x), at.z0 + 0.92f * R - 0.25f};

  const float hw = std::min(0.3f, std::max(0.12f, 0.16f * R));
  constexpr std::size_t COLS = 6;
  constexpr std::size_t ROWS = 8;
  std::vector<V3> rim;
  rim.reserve(ROWS * COLS);
  // The grid joins only neighbouring rows, so an eighth row repeats the first corner to close the
  // outline.
  for (std::size_t i = 0; i < ROWS; ++i) {
    const XZ& q = p[i % 7];  // the outline closes on p0
    for (std::size_t k = 0; k < COLS; ++k)
      rim.push_back({q.x, at.y0 + hw * (-1.0f + 0.4f * static_cast<float>(k)), q.z});
  }
  mesh.open_grid(rim, ROWS, COLS, Part::Pylon);

  // The strip covers only the narrow rim; the two flat sides are closed here with fans over the
  // seven corners.
  for (const float y : {at.y0 - hw, at.y0 + hw}) {
    V3 face[7];
    for (std::size_t i = 0; i < 7; ++i) face[i] = {p[i].x, y, p[i].z};
    mesh.cap(face, Part::Pylon);
  }
}

}  // namespace ui::air3d::mesh
