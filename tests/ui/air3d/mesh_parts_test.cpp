// Known figures of the airframe, surface, engine, gear and tip-blade builders.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/air3d/mesh.hpp"

using ui::air3d::V3;
namespace mesh = ui::air3d::mesh;
namespace spec = ui::air3d::spec;
using mesh::Mesh;
using mesh::Part;

namespace {

void expect_near(V3 a, V3 b, float tol, const std::string& what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

const spec::Spec& registered(std::string_view code) {
  const spec::Spec* s = spec::spec(code);
  if (s == nullptr) throw std::runtime_error("no spec");
  return *s;
}

std::size_t count_parts(const Mesh& m, Part p) {
  std::size_t n = 0;
  for (Part q : m.parts) n += q == p ? 1 : 0;
  return n;
}

// Distance of a point from an axis parallel to x through (y0, z0).
float radius_about_x(V3 p, float y0, float z0) { return std::hypot(p.y - y0, p.z - z0); }

bool same_mesh(const Mesh& a, const Mesh& b) {
  return a.positions == b.positions && a.normals == b.normals && a.triangles == b.triangles && a.parts == b.parts;
}

}  // namespace

// ---- fuselage and order of emission -------------------------------------------------

TEST(Air3dFuselage, A320RingsAndCounts) {
  const spec::Spec a = spec::a320();
  Mesh m;
  mesh::fuselage(m, a);
  // 12 nose stations + 146 even ones (N = 145), 48 points each, plus the end cap.
  EXPECT_EQ(m.positions.size(), 158u * 48u + 49u);
  EXPECT_EQ(m.triangles.size(), 157u * 96u + 48u);
  EXPECT_EQ(count_parts(m, Part::Fuselage), 157u * 96u);
  for (std::size_t t = 157 * 96; t < m.parts.size(); ++t) EXPECT_EQ(m.parts[t], Part::Exhaust);

  const auto ring_x = [&](std::size_t r) { return m.positions[r * 48].x; };
  EXPECT_EQ(ring_x(0), 0.0f);
  EXPECT_FLOAT_EQ(ring_x(11), 0.84f);
  EXPECT_FLOAT_EQ(ring_x(12), 1.1f);
  EXPECT_NEAR(ring_x(13) - ring_x(12), 36.47f / 145.0f, 1e-5f);
  EXPECT_NEAR(ring_x(157), 37.57f, 1e-4f);

  // Point 0 on the crown, 12 on the +y side, 24 on the keel (no upper lobe: elliptic).
  const std::size_t r = 80;
  const float x = ring_x(r);
  expect_near(m.positions[r * 48 + 0], {x, 0.0f, spec::mono(a.crown, x)}, 1e-5f, "top");
  expect_near(m.positions[r * 48 + 12], {x, spec::mono(a.half_width, x), (spec::mono(a.crown, x) + spec::mono(a.keel, x)) / 2},
              1e-4f, "side");
  expect_near(m.positions[r * 48 + 24], {x, 0.0f, spec::mono(a.keel, x)}, 1e-4f, "bottom");
  // The nose tip is raised to the smallest half-width.
  EXPECT_NEAR(m.positions[12].y, 0.002f, 1e-7f);
}

TEST(Air3dFuselage, UpperLobeNarrowsOnlyTheTop) {
  const spec::Spec& s = registered("B744");
  ASSERT_TRUE(s.upper_lobe.has_value());
  Mesh m;
  mesh::fuselage(m, s);
  // A ring on the upper deck.
  std::size_t r = 0;
  while (m.positions[r * 48].x < 15.0f) ++r;
  const float x = m.positions[r * 48].x;
  const float w = spec::mono(s.half_width, x);
  const float lobe = spec::mono(*s.upper_lobe, x);
  ASSERT_LT(lobe, w);
  const float a30 = 4.0f / 48.0f * 6.2831855f;
  EXPECT_NEAR(m.positions[r * 48 + 4].y, (w + (lobe - w) * std::cos(a30)) * std::sin(a30), 1e-4f);
  EXPECT_NEAR(m.positions[r * 48 + 12].y, w, 1e-4f);       // full width at 90 degrees
  EXPECT_NEAR(m.positions[r * 48 + 20].y, w * std::sin(20.0f / 48.0f * 6.2831855f), 1e-4f);  // lower half elliptic

  // A lobe wider than the body is cut to it: the same skin as without one.
  spec::Spec wide = spec::a320();
  wide.upper_lobe = spec::Profile{{0.0f, 5.0f}, {wide.length, 5.0f}};
  Mesh with_lobe;
  Mesh without;
  mesh::fuselage(with_lobe, wide);
  mesh::fuselage(without, spec::a320());
  EXPECT_TRUE(same_mesh(with_lobe, without));
}

TEST(Air3dBuild, OrderOfEmission) {
  // Low wing with extra legs on and off the centre line (y = -0.0 counts as 0).
  spec::Spec s = spec::a320();
  s.main_gear.push_back(spec::Leg{18.0f, 0.0f, 0, 0.5f, 0.4f, 1, 2});
  s.main_gear.push_back(spec::Leg{19.0f, -0.0f, 0, 0.5f, 0.4f, 1, 2});
  const Mesh built = mesh::build(s);

  Mesh want;
  mesh::fuselage(want, s);
  mesh::fin(want, s);
  for (const float side : {-1.0f, 1.0f}) {
    mesh::wing(want, s, side);
    mesh::stab(want, s, side);
    for (const auto& e : s.engines) mesh::engine(want, s, e, side);
    mesh::gear_leg(want, s, s.main_gear[0], side);
  }
  mesh::gear_leg(want, s, s.main_gear[1], 1.0f);
  mesh::gear_leg(want, s, s.main_gear[2], 1.0f);
  mesh::gear_leg(want, s, s.nose_gear, 1.0f);
  EXPECT_TRUE(same_mesh(built, want));

  // Fuselage first, then its cap, then the fin.
  EXPECT_EQ(built.parts[0], Part::Fuselage);
  EXPECT_EQ(built.parts[157 * 96], Part::Exhaust);
  EXPECT_EQ(built.parts[157 * 96 + 48], Part::Fin);

  // The nose leg is the last piece.
  Mesh nose;
  mesh::gear_leg(nose, s, s.nose_gear, 1.0f);
  ASSERT_GT(built.positions.size(), nose.positions.size());
  const std::size_t off = built.positions.size() - nose.positions.size();
  for (std::size_t i = 0; i < nose.positions.size(); ++i) ASSERT_EQ(built.positions[off + i], nose.positions[i]);
}

TEST(Air3dBuild, BellyGearFairings) {
  // ATR 42: high wing, gear within 1.2 m of the body side: one pod a side,
  // right after that side's gear legs.
  const spec::Spec& at46 = registered("AT46");
  const Mesh m = mesh::build(at46);
  EXPECT_EQ(count_parts(m, Part::GearFairing), 2u * 240u);
  Mesh before;
  mesh::fuselage(before, at46);
  mesh::fin(before, at46);
  mesh::wing(before, at46, -1.0f);
  mesh::stab(before, at46, -1.0f);
  for (const auto& e : at46.engines) mesh::engine(before, at46, e, -1.0f);
  for (const auto& l : at46.main_gear) mesh::gear_leg(before, at46, l, -1.0f);
  ASSERT_LT(before.parts.size(), m.parts.size());
  EXPECT_NE(before.parts.back(), Part::GearFairing);
  for (std::size_t t = 0; t < 240; ++t) EXPECT_EQ(m.parts[before.parts.size() + t], Part::GearFairing);
  // The -1 pod sits on the -y side, full above and flattened below.
  const V3 pod_top = m.positions[before.positions.size() + 3 * 24 + 6];    // 90 degrees: up
  const V3 pod_bottom = m.positions[before.positions.size() + 3 * 24 + 18];  // 270 degrees: down
  const float axis_z = spec::mono(at46.keel, at46.main_gear[0].x) + 0.62f;
  EXPECT_LT(pod_top.y, 0.0f);
  EXPECT_NEAR(pod_top.z - axis_z, 0.62f, 1e-4f);
  EXPECT_NEAR(axis_z - pod_bottom.z, 0.62f * 0.85f, 1e-4f);

  // Dash 8: gear out under the nacelles; a low wing never gets pods.
  EXPECT_EQ(count_parts(mesh::build(registered("DH8D")), Part::GearFairing), 0u);
  spec::Spec low = spec::a320();
  low.main_gear[0].y = 1.0f;
  EXPECT_EQ(count_parts(mesh::build(low), Part::GearFairing), 0u);
}

// ---- lifting surfaces -------------------------------------------------------------------

TEST(Air3dWing, RowsTipsAndThickness) {
  const spec::Spec a = spec::a320();
  Mesh m;
  mesh::wing(m, a, 1.0f);
  EXPECT_EQ(m.positions.size(), 17u * 28u + 505u);  // kind 0: one blade, no cap
  EXPECT_EQ(count_parts(m, Part::Wing), 16u * 56u);
  EXPECT_EQ(count_parts(m, Part::TipBlade), 896u + 28u);
  // The two inboard rows repeat the root section inside the fuselage.
  for (std::size_t j = 0; j < 28; ++j) {
    const V3 root = m.positions[2 * 28 + j];
    EXPECT_EQ(m.positions[j].x, root.x);
    EXPECT_EQ(m.positions[j].z, root.z);
    EXPECT_FLOAT_EQ(m.positions[j].y, 1.98f - 1.4f);
    EXPECT_FLOAT_EQ(m.positions[28 + j].y, 1.98f - 0.5f);
  }
  // The leading-edge point (u = 0) lies on the chord line: no camber, no thickness.
  EXPECT_EQ(m.positions[2 * 28 + 14].z, a.wing.root_z);
  EXPECT_FLOAT_EQ(m.positions[2 * 28 + 14].x, a.wing.root_le_x);

  // Mirror side: y negated, nothing else.
  Mesh left;
  mesh::wing(left, a, -1.0f);
  for (std::size_t i = 0; i < 17 * 28; ++i) {
    EXPECT_EQ(left.positions[i].x, m.positions[i].x);
    EXPECT_EQ(left.positions[i].y, -m.positions[i].y);
    EXPECT_EQ(left.positions[i].z, m.positions[i].z);
  }

  // Thickness ratio held to [0.09, 0.15].
  spec::Spec thick = a;
  thick.wing.root_thick = 3.0f;
  thick.wing.tip_thick = 0.01f;
  Mesh t;
  mesh::wing(t, thick, 1.0f);
  const auto loop = mesh::airfoil_loop(28);
  const auto ratio = [&](std::size_t row) {
    const std::size_t i = 4;  // upper point; its lower twin is 28 - i
    const V3 up = t.positions[row * 28 + i];
    const V3 lo = t.positions[row * 28 + 28 - i];
    const float c = t.positions[row * 28].x - t.positions[row * 28 + 14].x;
    return (up.z - lo.z) / (10.0f * c * mesh::airfoil_thickness(loop[i].u));
  };
  EXPECT_NEAR(ratio(2), 0.15f, 1e-4f);
  EXPECT_NEAR(ratio(16), 0.09f, 1e-4f);
}

TEST(Air3dWing, TipKinds) {
  struct Case {
    spec::Tip tip;
    std::size_t vertices;
    std::size_t blade_triangles;
  };
  const Case cases[] = {
      {{0, 2.4f, 0}, 17 * 28 + 505, 924},
      {{1, 2.5f, 0}, 17 * 28 + 505, 924},
      {{2, 2.5f, 0.95f}, 17 * 28 + 2 * 505, 2 * 924},
      {{3, 1.0f, 0}, 23 * 28 + 29, 0},   // raked: six more rows, capped
      {{3, 0.0f, 0}, 17 * 28 + 29, 0},   // nothing to rake: plain cap
      {{3, -1.0f, 0}, 17 * 28 + 29, 0},
      {{4, 0, 0}, 17 * 28 + 29, 0},
      {{9, 5, 5}, 17 * 28 + 29, 0},
  };
  for (const Case& c : cases) {
    spec::Spec s = spec::a320();
    s.tip = c.tip;
    Mesh m;
    mesh::wing(m, s, 1.0f);
    EXPECT_EQ(m.positions.size(), c.vertices) << c.tip.kind << " " << c.tip.size;
    EXPECT_EQ(count_parts(m, Part::TipBlade), c.blade_triangles) << c.tip.kind;
  }
  // The raked tip ends 0.3 tip chords long, `size` further out.
  spec::Spec raked = spec::a320();
  raked.tip = {3, 1.0f, 0};
  Mesh m;
  mesh::wing(m, raked, 1.0f);
  const std::size_t last = 22 * 28;
  EXPECT_FLOAT_EQ(m.positions[last].y, 1.98f + 15.9f + 1.0f);
  EXPECT_NEAR(m.positions[last].x - m.positions[last + 14].x, 0.3f * 1.5f, 1e-4f);
}

TEST(Air3dWing, HighWingSitsOnTheCrown) {
  spec::Spec s = registered("DH8D");
  Mesh a;
  mesh::wing(a, s, 1.0f);
  s.wing.root_z += 5.0f;  // not read
  Mesh b;
  mesh::wing(b, s, 1.0f);
  EXPECT_TRUE(same_mesh(a, b));
  const float z_r = spec::mono(s.crown, (s.wing.root_le_x + s.wing.root_te_x) / 2) - 0.12f + 0.35f * s.wing.root_thick;
  EXPECT_FLOAT_EQ(a.positions[2 * 28 + 14].z, z_r);
}

TEST(Air3dStab, RowsAndTTail) {
  const spec::Spec a = spec::a320();
  Mesh m;
  mesh::stab(m, a, 1.0f);
  EXPECT_EQ(m.positions.size(), 11u * 28u + 29u);
  EXPECT_EQ(m.triangles.size(), 10u * 56u + 28u);
  // Root offset 1.8 m or so: the first row is on the centre line.
  EXPECT_NEAR(m.positions[0].y, 0.0f, 1e-5f);
  // Dihedral rises outboard.
  EXPECT_GT(m.positions[10 * 28 + 14].z, m.positions[14].z);

  // T-tail: on the fin tip, never tilted up.
  spec::Spec t = registered("DH8D");
  ASSERT_TRUE(t.t_tail);
  for (const float dihedral : {5.0f, 0.0f}) {
    t.stab.dihedral = dihedral;
    Mesh s;
    mesh::stab(s, t, 1.0f);
    for (std::size_t row = 0; row < 11; ++row) EXPECT_FLOAT_EQ(s.positions[row * 28 + 14].z, t.fin.tip_z - 0.1f);
    EXPECT_FLOAT_EQ(s.positions[0].y, 0.12f - 0.7f);  // 0.7 m inboard of the root, inside the fin
  }
  t.stab.dihedral = -3.0f;
  Mesh down;
  mesh::stab(down, t, 1.0f);
  EXPECT_LT(down.positions[10 * 28 + 14].z, t.fin.tip_z - 0.1f);
}

TEST(Air3dFin, DorsalFillet) {
  const spec::Spec a = spec::a320();
  Mesh m;
  mesh::fin(m, a);
  EXPECT_EQ(m.positions.size(), 21u * 28u + 29u);
  EXPECT_EQ(m.triangles.size(), 20u * 56u + 28u);
  for (Part p : m.parts) EXPECT_EQ(p, Part::Fin);
  std::vector<spec::P2> swapped;
  for (const spec::P2& p : a.dorsal) swapped.push_back({p.v, p.x});
  const spec::Fin& f = a.fin;
  int in_fillet = 0;
  for (std::size_t row = 0; row < 21; ++row) {
    const V3 le_point = m.positions[row * 28 + 14];  // u = 0
    const float z = le_point.z;
    const float fr = (z - f.root_z) / (f.tip_z - f.root_z);
    const float le = f.root_le_x + fr * (f.tip_le_x - f.root_le_x);
    float want = le;
    if (z <= a.dorsal.back().v) want = std::min(le, spec::mono(swapped, std::max(z, a.dorsal.front().v)));
    EXPECT_NEAR(le_point.x, want, 1e-4f) << row;
    EXPECT_EQ(le_point.y, 0.0f);  // the fillet tapers to an edge
    in_fillet += want < le ? 1 : 0;
  }
  EXPECT_GT(in_fillet, 3);
  // The first row is buried 0.8 m below the fin root.
  EXPECT_FLOAT_EQ(m.positions[0].z, f.root_z - 0.8f);
  EXPECT_FLOAT_EQ(m.positions[20 * 28].z, f.tip_z);

  // No dorsal list at all: a plain fin, still finite.
  spec::Spec bare = a;
  bare.dorsal.clear();
  Mesh b;
  mesh::fin(b, bare);
  for (const V3& p : b.positions) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// ---- tip blades --------------------------------------------------------------------------

TEST(Air3dTipBlade, KnownFiguresOnTheA320Wing) {
  const spec::Spec a = spec::a320();
  const auto loop = mesh::airfoil_loop(28);
  Mesh m;
  mesh::tip_blade(m, a, 1.0f, loop, 2.5f, 1.5f, 2.3f, 72.0f, 0.4f, 1.0f);
  EXPECT_EQ(m.positions.size(), 17u * 28u + 29u);
  EXPECT_EQ(m.triangles.size(), 16u * 56u + 28u);
  for (Part p : m.parts) EXPECT_EQ(p, Part::TipBlade);
  // Section 0 stands on the wing tip, vertical.
  EXPECT_NEAR(m.positions[14].x, 20.8015f, 1e-3f);
  EXPECT_NEAR(m.positions[0].x, 22.3015f, 1e-3f);
  for (std::size_t j = 0; j < 28; ++j) EXPECT_FLOAT_EQ(m.positions[j].y, 17.88f);
  EXPECT_NEAR(m.positions[14].z, 3.719f, 1e-3f);
  // Section 16: out and up, tapered short of 0.4.
  const V3 le16 = m.positions[16 * 28 + 14];
  EXPECT_NEAR(le16.y, 19.5885f, 1e-3f);
  EXPECT_NEAR(le16.z, 5.917f, 2e-3f);
  EXPECT_NEAR(m.positions[16 * 28].x - le16.x, 0.624f, 1e-3f);
}

TEST(Air3dTipBlade, MirrorsAndRootChord) {
  const spec::Spec a = spec::a320();
  const auto loop = mesh::airfoil_loop(28);
  const float zt = a.wing.root_z + a.wing.semi_span * std::tan(a.wing.dihedral * 0.017453292f);
  Mesh up;
  Mesh down;
  Mesh left;
  mesh::tip_blade(up, a, 1.0f, loop, 0.95f, 0.4f, 0.9f, 58.0f, 0.3f, 0.55f);
  mesh::tip_blade(down, a, 1.0f, loop, 0.95f, 0.4f, 0.9f, -58.0f, 0.3f, 0.55f);
  mesh::tip_blade(left, a, -1.0f, loop, 0.95f, 0.4f, 0.9f, -58.0f, 0.3f, 0.55f);
  ASSERT_EQ(up.positions.size(), down.positions.size());
  for (std::size_t i = 0; i < 17 * 28; ++i) {
    EXPECT_EQ(up.positions[i].x, down.positions[i].x);
    EXPECT_EQ(up.positions[i].y, down.positions[i].y);
    EXPECT_NEAR(down.positions[i].z - zt, -(up.positions[i].z - zt), 1e-5f);
    EXPECT_EQ(left.positions[i].x, down.positions[i].x);
    EXPECT_EQ(left.positions[i].y, -down.positions[i].y);
    EXPECT_EQ(left.positions[i].z, down.positions[i].z);
  }
  // Root chord 0.55 of the 1.5 m tip chord, set back 40 % of the difference.
  const float x_tip = a.wing.le(a.wing.semi_span);
  EXPECT_NEAR(up.positions[14].x, x_tip + 0.27f, 1e-4f);
  EXPECT_NEAR(up.positions[0].x - up.positions[14].x, 0.825f, 1e-4f);
  // A flat cant is held at one degree: finite.
  Mesh flat;
  mesh::tip_blade(flat, a, 1.0f, loop, 1.0f, 0.5f, 1.0f, 0.0f, 0.3f, 1.0f);
  for (const V3& p : flat.positions) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// ---- engines ------------------------------------------------------------------------------

TEST(Air3dEngine, A320TurbofanKnownFigures) {
  const spec::Spec a = spec::a320();
  Mesh m;
  mesh::engine(m, a, a.engines[0], 1.0f);
  ASSERT_EQ(m.positions.size(), 1312u);
  EXPECT_EQ(m.triangles.size(), 2208u + 144u + 84u);
  expect_near(m.positions[2 * 48], {11.255f, 4.9016f, 1.82f}, 1e-4f, "fan face");
  expect_near(m.positions[6 * 48], {10.4f, 4.7186f, 1.82f}, 1e-4f, "inlet front");
  expect_near(m.positions[23 * 48], {16.1f, 5.77f, 1.82f}, 1e-4f, "plug tip");
  expect_near(m.positions[1152 + 3 * 24], {10.742f, 5.78f, 1.82f}, 1e-4f, "spinner tip");
  // Pylon: six lateral lines over the closed outline.
  const float outline[8][2] = {{12.224f, 2.7424f}, {14.0362f, 2.5891f}, {15.2362f, 2.7391f}, {20.581f, 2.6191f},
                               {21.081f, 2.3191f}, {15.359f, 2.308f},   {13.9482f, 2.6924f}, {12.224f, 2.7424f}};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(m.positions[1248 + i * 6].x, outline[i][0], 1e-3f) << i;
    EXPECT_NEAR(m.positions[1248 + i * 6].z, outline[i][1], 1e-3f) << i;
  }
  EXPECT_NEAR(m.positions[1248].y, 5.5848f, 1e-4f);
  EXPECT_NEAR(m.positions[1248 + 5].y, 5.9752f, 1e-4f);
  EXPECT_NEAR(m.positions[1297].y, 5.5848f, 1e-4f);  // first side cap, on y0 - w
  EXPECT_NEAR(m.positions[1305].y, 5.9752f, 1e-4f);
  EXPECT_EQ(count_parts(m, Part::Pylon), 84u);
  EXPECT_EQ(count_parts(m, Part::Spinner), 144u);
  EXPECT_EQ(m.parts[0], Part::Fan);
  EXPECT_EQ(m.parts[2207], Part::ExhaustPlug);
  // Round cowl: flat_bottom 0, no chevrons.
  for (std::size_t k = 0; k < 24; ++k) {
    const float r0 = radius_about_x(m.positions[k * 48], 5.78f, 1.82f);
    for (std::size_t j = 1; j < 48; ++j) EXPECT_NEAR(radius_about_x(m.positions[k * 48 + j], 5.78f, 1.82f), r0, 1e-4f);
  }
}

TEST(Air3dEngine, ChevronsAndFlatBottom) {
  const spec::Spec a = spec::a320();
  const float R = 1.22f;
  spec::EngineMount chev = a.engines[0];
  chev.blades = 1;
  Mesh m;
  mesh::engine(m, a, chev, 1.0f);
  const auto rad = [&](std::size_t ring, std::size_t j) { return radius_about_x(m.positions[ring * 48 + j], 5.78f, 1.82f); };
  for (std::size_t j = 0; j < 48; ++j) {
    const bool tooth = j % 3 == 0;
    EXPECT_NEAR(rad(15, j), tooth ? 0.80f * R : 0.80f * R * (1.0f - 0.07f * 2.0f / 3.0f), 1e-4f) << j;
    EXPECT_NEAR(rad(14, j), tooth ? 0.84f * R : 0.84f * R * (1.0f - 0.01f * 2.0f / 3.0f), 1e-4f) << j;
    EXPECT_NEAR(rad(13, j), 0.89f * R, 1e-4f) << j;
    EXPECT_NEAR(rad(16, j), 0.64f * R, 1e-4f) << j;
  }

  // The 737-800's flattened lower cowl: 8 % off the lowest inlet point.
  const spec::Spec b = spec::b738();
  const spec::EngineMount& e = b.engines[0];
  Mesh f;
  mesh::engine(f, b, e, 1.0f);
  const float y0 = 1.88f + 3.0f;
  const float z0 = 1.42f;
  EXPECT_NEAR(radius_about_x(f.positions[6 * 48 + 36], y0, z0), 0.87f * 1.0f * 0.92f, 1e-4f);
  for (std::size_t j = 0; j <= 24; ++j) EXPECT_NEAR(radius_about_x(f.positions[6 * 48 + j], y0, z0), 0.87f, 1e-4f) << j;
  for (std::size_t j = 0; j < 48; ++j) EXPECT_NEAR(radius_about_x(f.positions[17 * 48 + j], y0, z0), 0.58f, 1e-4f) << j;
}

TEST(Air3dEngine, Dash8TurbopropKnownFigures) {
  const spec::Spec& s = registered("DH8D");
  const spec::EngineMount& e = s.engines[0];
  Mesh m;
  mesh::engine(m, s, e, 1.0f);
  EXPECT_EQ(m.positions.size(), 958u);
  EXPECT_EQ(m.triangles.size(), 1612u);
  EXPECT_EQ(count_parts(m, Part::PropBlade), 6u * 170u);
  EXPECT_EQ(count_parts(m, Part::Exhaust), 64u);  // the nacelle's last band
  EXPECT_EQ(count_parts(m, Part::Pylon), 0u);     // wing-mounted turboprop: no pylon
  const float y0 = s.body_half_width + 3.05f;
  // Blade 0 points straight up; its tip section is 2.055 m above the axis.
  const std::size_t blade0 = 256 + 96;
  for (std::size_t j = 0; j < 10; ++j) EXPECT_NEAR(m.positions[blade0 + 80 + j].z, 5.305f, 1e-3f);
  // Chords: 0.37 m at the root, 0.164 m at the tip.
  EXPECT_NEAR(ui::air3d::length(m.positions[blade0] - m.positions[blade0 + 5]), 0.36f * 1.0275f, 1e-3f);
  EXPECT_NEAR(ui::air3d::length(m.positions[blade0 + 80] - m.positions[blade0 + 85]), 0.16f * 1.0275f, 1e-3f);
  // Six blades 60 degrees apart.
  for (std::size_t k = 0; k < 6; ++k) {
    const V3 tip = m.positions[blade0 + k * 101 + 80 + 5];  // leading edge of the tip section
    const float ang = std::atan2(tip.z - 3.25f, tip.y - y0) * 57.29578f;
    float want = 90.0f + 60.0f * static_cast<float>(k);
    if (want > 180.0f) want -= 360.0f;
    EXPECT_NEAR(ang, want, 3.0f) << k;
  }
  // The other side is the same propeller moved across, not mirrored.
  Mesh left;
  mesh::engine(left, s, e, -1.0f);
  ASSERT_EQ(left.positions.size(), m.positions.size());
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    EXPECT_EQ(left.positions[i].x, m.positions[i].x);
    EXPECT_EQ(left.positions[i].z, m.positions[i].z);
    EXPECT_NEAR(left.positions[i].y, m.positions[i].y - 2.0f * y0, 1e-4f);
  }
}

TEST(Air3dEngine, FormsAndMounts) {
  const spec::Spec& s = registered("DH8D");
  spec::EngineMount bare = s.engines[0];
  bare.blades = 0;
  Mesh m0;
  mesh::engine(m0, s, bare, 1.0f);
  EXPECT_EQ(m0.positions.size(), 256u + 96u);

  // Fuselage-mounted turboprop: blades first, then the stub pylon.
  spec::EngineMount pod = s.engines[0];
  pod.on_body = 1;
  pod.pos = {20.0f, 2.4f, 3.0f};
  pod.blades = 4;
  Mesh mp;
  mesh::engine(mp, s, pod, -1.0f);
  EXPECT_EQ(mp.positions.size(), 256u + 96u + 4u * 101u + 32u);
  EXPECT_EQ(mp.parts[mp.parts.size() - 33], Part::PropBlade);
  for (std::size_t t = mp.parts.size() - 32; t < mp.parts.size(); ++t) EXPECT_EQ(mp.parts[t], Part::Pylon);
  // The stub runs from inside the body out to the axis, on the -y side.
  EXPECT_NEAR(mp.positions.back().y, -2.4f, 1e-5f);

  // Any prop value other than 1 is a turbofan.
  const spec::Spec a = spec::a320();
  spec::EngineMount odd = a.engines[0];
  odd.prop = 2;
  Mesh mo;
  mesh::engine(mo, a, odd, 1.0f);
  EXPECT_EQ(mo.positions.size(), 1312u);

  // CRJ900 pods: turbofan with a stub pylon.
  const spec::Spec& crj = registered("CRJ9");
  Mesh mc;
  mesh::engine(mc, crj, crj.engines[0], 1.0f);
  EXPECT_EQ(mc.positions.size(), 1152u + 96u + 32u);
  EXPECT_EQ(count_parts(mc, Part::Pylon), 32u);
}

// ---- gear -------------------------------------------------------------------------------------

TEST(Air3dGearLeg, A320MainLeg) {
  const spec::Spec a = spec::a320();
  Mesh m;
  mesh::gear_leg(m, a, a.main_gear[0], 1.0f);
  ASSERT_EQ(m.positions.size(), 864u);  // strut, piston, axle tube, two wheels, brace
  // Strut from under the wing (z_top 2.3624) down to the axle, radius 0.117.
  EXPECT_NEAR(m.positions[12].z, 2.3624f, 1e-4f);
  EXPECT_NEAR(std::hypot(m.positions[12].x - 17.6f, m.positions[12].y - 3.8f), 0.117f, 1e-5f);
  EXPECT_NEAR(std::hypot(m.positions[48 + 12].x - 17.58f, m.positions[48 + 12].y - 3.8f), 0.0819f, 1e-5f);
  // Axle tube across both wheels at wheel-centre height.
  EXPECT_NEAR(m.positions[96].y, 3.8f - 0.46f - 0.4f * 0.414f, 1e-4f);
  EXPECT_NEAR(m.positions[96].z, 0.585f, 1e-5f);
  // Wheels 0.414 m wide at yy -/+ 0.46, lowest first; treads touch the ground.
  EXPECT_NEAR(m.positions[144 + 2 * 28].y, 3.8f - 0.46f - 0.207f, 1e-4f);
  EXPECT_NEAR(m.positions[480 + 2 * 28].y, 3.8f + 0.46f - 0.207f, 1e-4f);
  float lowest = 1e9f;
  for (std::size_t i = 144; i < 816; ++i) lowest = std::min(lowest, m.positions[i].z);
  EXPECT_NEAR(lowest, 0.0f, 1e-5f);
  EXPECT_EQ(count_parts(m, Part::Tyre), 2u * 8u * 56u);
  EXPECT_EQ(count_parts(m, Part::Hub), 2u * 3u * 56u);
  EXPECT_EQ(count_parts(m, Part::GearStrut), 4u * 72u);
  // Brace from 65 % up the strut, inward.
  const V3 brace_foot = m.positions[816];
  EXPECT_NEAR(brace_foot.z, 0.585f + 0.65f * (2.3624f - 0.585f), 1e-4f);
  EXPECT_NEAR(m.positions[816 + 47].y, 0.55f * 3.8f, 1e-4f);
}

TEST(Air3dGearLeg, Variants) {
  const spec::Spec a = spec::a320();
  struct Case {
    const char* name;
    spec::Spec s;
    spec::Leg leg;
    float side;
    std::size_t vertices;
    float z_top;  // NaN: not checked
  };
  spec::Spec dh8d = registered("DH8D");
  spec::Spec at46 = registered("AT46");
  spec::Spec b752 = registered("B752");
  const float keel_a320 = spec::mono(a.keel, 17.6f);
  const Case cases[] = {
      // Under the nacelle: strut ends 0.7 nacelle radii below the axis, no brace.
      {"nacelle", a, spec::Leg{17.6f, 5.78f, 0, 0.92f, 0.585f, 1, 2}, 1.0f, 816, 1.82f - 0.7f * 1.22f},
      {"nacelle within 0.5", a, spec::Leg{17.6f, 5.4f, 0, 0.92f, 0.585f, 1, 2}, -1.0f, 816, 1.82f - 0.7f * 1.22f},
      // Centre line: from the keel, no brace.
      {"centre", a, spec::Leg{17.6f, 0.0f, 0, 0.92f, 0.585f, 1, 2}, 1.0f, 816, keel_a320 + 0.35f},
      // Dash 8 main legs sit under the nacelles.
      {"dh8d", dh8d, dh8d.main_gear[0], 1.0f, 816, 3.25f - 0.7f * 0.6f},
      // High wing without a nacelle: from the keel, never a brace.
      {"at46", at46, at46.main_gear[0], 1.0f, 816, spec::mono(at46.keel, at46.main_gear[0].x) + 0.35f},
      // One wheel: 0.6 r wide, no axle tube.
      {"one wheel", a, spec::Leg{5.0f, 0, 0, 0.0f, 0.24f, 1, 1}, 1.0f, 96 + 336, std::nanf("")},
      // No axles or no wheels: strut and piston only.
      {"no axles", a, spec::Leg{5.0f, 0, 0, 0.4f, 0.3f, 0, 2}, 1.0f, 96, std::nanf("")},
      {"no wheels", a, spec::Leg{5.0f, 0, 0, 0.4f, 0.3f, 1, 0}, 1.0f, 96, std::nanf("")},
      // Bogie: beam, two axles of two wheels, brace.
      {"b752", b752, b752.main_gear[0], 1.0f, 3 * 48 + 2 * (48 + 2 * 336) + 48, std::nanf("")},
  };
  for (const Case& c : cases) {
    Mesh m;
    mesh::gear_leg(m, c.s, c.leg, c.side);
    EXPECT_EQ(m.positions.size(), c.vertices) << c.name;
    if (!std::isnan(c.z_top)) {
      EXPECT_NEAR(m.positions[12].z, c.z_top, 1e-4f) << c.name;
    }
    for (const V3& p : m.positions) EXPECT_GE(p.z, -1e-5f) << c.name;
    EXPECT_NEAR(m.positions[12].y, c.side * c.leg.y, 0.2f) << c.name;
  }

  // Bogie: the beam sits above the wheel centres (1.12 r), wheels at r.
  Mesh bogie;
  mesh::gear_leg(bogie, b752, b752.main_gear[0], 1.0f);
  const float r = 0.58f;
  EXPECT_NEAR(bogie.positions[96 + 6].z, 1.12f * r, 1e-4f);  // beam axis start (ring 0)
  EXPECT_NEAR(bogie.positions[144].z, r, 1e-4f);             // first axle tube axis
  // Axles 1.14 m apart, fore then aft.
  EXPECT_NEAR(bogie.positions[144].x, 25.7f - 0.57f, 1e-4f);
  EXPECT_NEAR(bogie.positions[144 + 720].x, 25.7f + 0.57f, 1e-4f);

  // One wheel: width 0.6 r.
  Mesh single;
  mesh::gear_leg(single, a, spec::Leg{5.0f, 0, 0, 0.0f, 0.24f, 1, 1}, 1.0f);
  EXPECT_NEAR(single.positions[96 + 11 * 28].y - single.positions[96 + 2 * 28].y, 0.96f * 0.144f, 1e-5f);
}
