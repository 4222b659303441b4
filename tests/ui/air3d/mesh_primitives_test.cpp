#include <gtest/gtest.h>

#include <cmath>

#include "ui/air3d/mesh.hpp"

using ui::air3d::V3;
namespace mesh = ui::air3d::mesh;
using mesh::LatheRing;
using mesh::Mesh;
using mesh::Part;

namespace {

constexpr V3 UP{0.0f, 0.0f, 1.0f};

void expect_near(V3 a, V3 b, float tol, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A ring of n points of radius r around the x axis at station x.
std::vector<V3> ring(float x, float r, int n) {
  std::vector<V3> out;
  for (int j = 0; j < n; ++j) {
    const float a = static_cast<float>(j) / static_cast<float>(n) * 6.2831855f;
    out.push_back({x, r * std::cos(a), r * std::sin(a)});
  }
  return out;
}

}  // namespace

TEST(Air3dMeshGrid, CountsIndicesAndOrder) {
  std::vector<V3> pts;
  for (int i = 0; i < 3; ++i) {
    const auto r = ring(static_cast<float>(i), 1.0f, 4);
    pts.insert(pts.end(), r.begin(), r.end());
  }
  Mesh m;
  m.positions.push_back({9, 9, 9});  // something already in the mesh
  m.normals.push_back(UP);
  const Part bands[] = {Part::Cowl, Part::Fan};
  m.grid(pts, 3, 4, bands);
  ASSERT_EQ(m.positions.size(), 13u);
  ASSERT_EQ(m.normals.size(), 13u);
  ASSERT_EQ(m.triangles.size(), 2u * 4u * 2u);
  ASSERT_EQ(m.parts.size(), m.triangles.size());
  // First band, first quad; the quad closing the loop comes last in its band.
  EXPECT_EQ(m.triangles[0], (mesh::Triangle{1, 5, 6}));
  EXPECT_EQ(m.triangles[1], (mesh::Triangle{1, 6, 2}));
  EXPECT_EQ(m.triangles[6], (mesh::Triangle{4, 8, 5}));
  EXPECT_EQ(m.triangles[7], (mesh::Triangle{4, 5, 1}));
  for (std::size_t t = 0; t < 8; ++t) EXPECT_EQ(m.parts[t], Part::Cowl);
  for (std::size_t t = 8; t < 16; ++t) EXPECT_EQ(m.parts[t], Part::Fan);
  // A cylinder's normals point along its rings' radius (the winding of this
  // ring order makes them point inward).
  for (std::size_t k = 1; k < 13; ++k) {
    const V3 p = m.positions[k];
    const V3 radial{0.0f, p.y, p.z};
    EXPECT_NEAR(std::fabs(dot(m.normals[k], radial)), 1.0f, 1e-5f);
    EXPECT_NEAR(ui::air3d::length(m.normals[k]), 1.0f, 1e-5f);
  }

  // One row: vertices only.
  Mesh single;
  single.grid(ring(0, 1, 5), 1, 5, Part::Wing);
  EXPECT_EQ(single.positions.size(), 5u);
  EXPECT_TRUE(single.triangles.empty());
}

TEST(Air3dMeshGrid, CollapsedRows) {
  // Cone: a point, then a ring, then a ring, then a point.
  std::vector<V3> pts;
  for (const auto& r : {ring(0, 0, 8), ring(1, 1, 8), ring(2, 1, 8), ring(3, 0, 8)})
    pts.insert(pts.end(), r.begin(), r.end());
  Mesh m;
  m.grid(pts, 4, 8, Part::Cowl);
  // The first (collapsed) row borrows the next band's face: a real direction.
  for (std::size_t j = 0; j < 8; ++j) {
    EXPECT_NEAR(ui::air3d::length(m.normals[j]), 1.0f, 1e-5f);
    EXPECT_NE(m.normals[j], UP);
  }
  // The last collapsed row has no band beyond it: exactly (0, 0, 1).
  for (std::size_t j = 24; j < 32; ++j) EXPECT_EQ(m.normals[j], UP);

  // Every point repeated: nothing to go on anywhere.
  Mesh flat;
  flat.grid(std::vector<V3>(12, V3{1, 2, 3}), 3, 4, Part::Cowl);
  for (const V3& n : flat.normals) EXPECT_EQ(n, UP);
}

TEST(Air3dMeshOpenGrid, StripHasNoClosingQuad) {
  std::vector<V3> pts;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 6; ++j) pts.push_back({static_cast<float>(i), static_cast<float>(j), 0.0f});
  Mesh m;
  m.open_grid(pts, 3, 6, Part::Pylon);
  EXPECT_EQ(m.positions.size(), 18u);
  EXPECT_EQ(m.triangles.size(), 2u * 5u * 2u);
  for (const auto& t : m.triangles)
    for (uint32_t k : t) EXPECT_LT(k, 18u);
  // A flat strip in the z = 0 plane: every normal is vertical, edges included.
  for (const V3& n : m.normals) EXPECT_NEAR(std::fabs(n.z), 1.0f, 1e-6f);
}

TEST(Air3dMeshCap, FanAroundTheCentroid) {
  Mesh m;
  const auto r = ring(2, 1, 8);
  m.cap(r, Part::Exhaust);
  ASSERT_EQ(m.positions.size(), 9u);
  ASSERT_EQ(m.triangles.size(), 8u);
  expect_near(m.positions[0], {2, 0, 0}, 1e-6f);
  EXPECT_EQ(m.triangles[0], (mesh::Triangle{0, 1, 2}));
  EXPECT_EQ(m.triangles[7], (mesh::Triangle{0, 8, 1}));
  for (const V3& n : m.normals) expect_near(n, {1, 0, 0}, 1e-6f);  // flat, along the ring's axis
  for (Part p : m.parts) EXPECT_EQ(p, Part::Exhaust);

  // A single point: two vertices and one degenerate triangle.
  Mesh one;
  one.cap(std::vector<V3>{{1, 2, 3}}, Part::Wing);
  EXPECT_EQ(one.positions.size(), 2u);
  ASSERT_EQ(one.triangles.size(), 1u);
  EXPECT_EQ(one.triangles[0], (mesh::Triangle{0, 1, 1}));
  EXPECT_EQ(one.normals[0], UP);

  // A straight ring has no area: normal (0, 0, 1).
  Mesh line;
  line.cap(std::vector<V3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, Part::Wing);
  for (const V3& n : line.normals) EXPECT_EQ(n, UP);

  // Nothing to close: nothing appended.
  Mesh none;
  none.cap(std::vector<V3>{}, Part::Wing);
  EXPECT_TRUE(none.positions.empty());
}

TEST(Air3dMeshLathe, FrameAndDegenerateAxis) {
  const LatheRing rings[] = {{0, 1, Part::Cowl}, {1, 1, Part::Cowl}};
  // Along +x: u = (0, -1, 0), v = (0, 0, 1).
  Mesh x;
  x.lathe({0, 0, 0}, {2, 0, 0}, rings, 4);
  expect_near(x.positions[0], {0, -1, 0}, 1e-6f);
  expect_near(x.positions[1], {0, 0, 1}, 1e-6f);
  expect_near(x.positions[4], {2, -1, 0}, 1e-6f);
  // Vertical axis: reference (1, 0, 0), so u = (0, 1, 0) and v = (1, 0, 0).
  Mesh z;
  z.lathe({0, 0, 0}, {0, 0, 3}, rings, 4);
  expect_near(z.positions[0], {0, 1, 0}, 1e-6f);
  expect_near(z.positions[1], {1, 0, 0}, 1e-6f);
  expect_near(z.positions[4], {0, 1, 3}, 1e-6f);
  // a = b: axis (0, 0, 1), length 0: every ring in the plane z = a.z.
  Mesh p;
  p.lathe({5, 6, 7}, {5, 6, 7}, rings, 6);
  ASSERT_EQ(p.positions.size(), 12u);
  for (const V3& q : p.positions) {
    EXPECT_FLOAT_EQ(q.z, 7.0f);
    EXPECT_NEAR(ui::air3d::length(q - V3{5, 6, 7}), 1.0f, 1e-5f);
  }
  // Bands take the part of the ring they end at; shaping scales the radius.
  const LatheRing tagged[] = {{0, 0, Part::Fan}, {0.5f, 1, Part::Cowl}, {1, 0, Part::ExhaustPlug}};
  Mesh t;
  t.lathe({0, 0, 0}, {1, 0, 0}, tagged, 8, [](std::size_t, std::size_t j, float) { return j == 2 ? 2.0f : 1.0f; });
  EXPECT_EQ(t.parts.front(), Part::Cowl);
  EXPECT_EQ(t.parts.back(), Part::ExhaustPlug);
  expect_near(t.positions[8 + 2], {0.5f, 0, 2}, 1e-5f);
}

TEST(Air3dMeshCylinder, CountsAndTag) {
  Mesh m;
  m.cylinder({0, 0, 0}, {0, 0, 2}, 0.1f);
  EXPECT_EQ(m.positions.size(), 48u);
  EXPECT_EQ(m.triangles.size(), 72u);
  for (Part p : m.parts) EXPECT_EQ(p, Part::GearStrut);
  // Equal ends: still a well-formed, finite cylinder.
  Mesh d;
  d.cylinder({1, 1, 1}, {1, 1, 1}, 0.1f);
  for (const V3& n : d.normals) EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
}

TEST(Air3dAirfoil, LoopPoints) {
  const auto loop = mesh::airfoil_loop(28);
  ASSERT_EQ(loop.size(), 28u);
  EXPECT_EQ(loop[0].u, 1.0f);
  EXPECT_EQ(loop[0].s, 1.0f);
  EXPECT_NEAR(loop[13].u, 0.0125f, 1e-4f);
  EXPECT_EQ(loop[13].s, 1.0f);
  EXPECT_EQ(loop[14].u, 0.0f);
  EXPECT_EQ(loop[14].s, -1.0f);
  EXPECT_NEAR(loop[27].u, 0.9875f, 1e-4f);
  EXPECT_EQ(loop[27].s, -1.0f);
  for (int i = 0; i < 14; ++i) EXPECT_GT(loop[i].u, 0.0f);  // no u = 0 on the upper side
  for (int i = 14; i < 28; ++i) EXPECT_LT(loop[i].u, 1.0f);  // no u = 1 on the lower side
  for (int i = 1; i < 14; ++i) EXPECT_LT(loop[i].u, loop[i - 1].u);
  EXPECT_EQ(mesh::airfoil_loop(10).size(), 10u);
  EXPECT_EQ(mesh::airfoil_loop(2).size(), 2u);
}

TEST(Air3dAirfoil, ThicknessPolynomial) {
  EXPECT_EQ(mesh::airfoil_thickness(0.0f), 0.0f);
  EXPECT_LT(std::fabs(mesh::airfoil_thickness(1.0f)), 1e-8f);
  // Thickest near 30 % chord, where 5 * poly is half the thickness ratio.
  EXPECT_NEAR(mesh::airfoil_thickness(0.3f), 0.1f, 0.001f);
  EXPECT_GT(mesh::airfoil_thickness(0.3f), mesh::airfoil_thickness(0.1f));
  EXPECT_GT(mesh::airfoil_thickness(0.3f), mesh::airfoil_thickness(0.6f));
  // Negative chord fractions read the root term at 0 instead of giving NaN.
  EXPECT_FALSE(std::isnan(mesh::airfoil_thickness(-0.1f)));
}
