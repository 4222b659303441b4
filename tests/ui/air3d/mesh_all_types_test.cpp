// Every registered type meshes into a sound mesh of the right size.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "ui/air3d/mesh.hpp"

using ui::air3d::V3;
namespace mesh = ui::air3d::mesh;
namespace spec = ui::air3d::spec;

namespace {

struct Box {
  V3 lo{1e30f, 1e30f, 1e30f};
  V3 hi{-1e30f, -1e30f, -1e30f};
};

Box bounds(const mesh::Mesh& m) {
  Box b;
  for (const V3& p : m.positions) {
    b.lo = {std::fmin(b.lo.x, p.x), std::fmin(b.lo.y, p.y), std::fmin(b.lo.z, p.z)};
    b.hi = {std::fmax(b.hi.x, p.x), std::fmax(b.hi.y, p.y), std::fmax(b.hi.z, p.z)};
  }
  return b;
}

bool finite(V3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Published wingspans (m), winglets included where the type has them.
const std::map<std::string, float> REAL_SPAN = {
    {"A320", 35.8f},  {"B738", 35.8f},  {"A319", 35.8f},  {"A321", 35.8f},  {"A21X", 35.8f},  {"B737", 35.8f},
    {"B739", 35.8f},  {"B38M", 35.9f},  {"B39M", 35.9f},  {"B38F", 35.8f},  {"B752", 38.05f}, {"B75F", 38.05f},
    {"B763", 47.57f}, {"A332", 60.3f},  {"A333", 60.3f},  {"A339", 64.0f},  {"A33F", 60.3f},  {"B788", 60.12f},
    {"B789", 60.12f}, {"B78X", 60.12f}, {"A359", 64.75f}, {"A35K", 64.75f}, {"B772", 60.93f}, {"B77W", 64.8f},
    {"B779", 71.75f}, {"B77F", 64.8f},  {"B744", 64.44f}, {"B748", 68.4f},  {"B48F", 68.4f},  {"A388", 79.75f},
    {"B1900D", 17.67f}, {"AT46", 24.57f}, {"AT76", 27.05f}, {"AT7F", 27.05f}, {"DH8D", 28.42f}, {"CRJ9", 24.85f},
    {"E170", 26.0f},  {"E175", 26.0f},  {"E190", 28.72f}, {"E195", 28.72f}, {"E290", 33.72f}, {"E295", 35.12f},
    {"BCS1", 35.1f},  {"BCS3", 35.1f},
};

}  // namespace

TEST(Air3dAllTypes, MeshesAreSound) {
  ASSERT_EQ(spec::entries().size(), 44u);
  for (const spec::Entry& e : spec::entries()) {
    SCOPED_TRACE(std::string(e.code));
    const mesh::Mesh m = mesh::build(e.spec);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.parts.size(), m.triangles.size());
    ASSERT_FALSE(m.triangles.empty());
    std::size_t bad_points = 0;
    std::size_t bad_normals = 0;
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
      bad_points += finite(m.positions[i]) ? 0 : 1;
      const V3 n = m.normals[i];
      const bool unit = finite(n) && std::fabs(ui::air3d::length(n) - 1.0f) < 1e-4f;
      bad_normals += unit ? 0 : 1;
    }
    EXPECT_EQ(bad_points, 0u);
    EXPECT_EQ(bad_normals, 0u);
    const auto count = static_cast<uint32_t>(m.positions.size());
    std::size_t out_of_range = 0;
    for (const auto& t : m.triangles)
      for (const uint32_t k : t) out_of_range += k < count ? 0 : 1;
    EXPECT_EQ(out_of_range, 0u);
    std::size_t bad_tags = 0;
    std::array<std::size_t, mesh::PART_COUNT> per_part{};
    for (const mesh::Part p : m.parts) {
      const auto id = static_cast<std::size_t>(p);
      if (id < mesh::PART_COUNT)
        ++per_part[id];
      else
        ++bad_tags;
    }
    EXPECT_EQ(bad_tags, 0u);
    for (const mesh::Part p : {mesh::Part::Fuselage, mesh::Part::Wing, mesh::Part::Stab, mesh::Part::Fin,
                               mesh::Part::Cowl, mesh::Part::Spinner, mesh::Part::GearStrut, mesh::Part::Tyre,
                               mesh::Part::Hub, mesh::Part::Exhaust})
      EXPECT_GT(per_part[static_cast<std::size_t>(p)], 0u) << static_cast<int>(p);
    const bool props = e.spec.engines.front().prop == spec::TURBOPROP;
    EXPECT_EQ(per_part[static_cast<std::size_t>(mesh::Part::PropBlade)] > 0, props);
    EXPECT_EQ(per_part[static_cast<std::size_t>(mesh::Part::Fan)] > 0, !props);
    const bool blades = e.spec.tip.kind <= 2;
    EXPECT_EQ(per_part[static_cast<std::size_t>(mesh::Part::TipBlade)] > 0, blades);
  }
}

TEST(Air3dAllTypes, BoundingBoxMatchesLengthAndSpan) {
  for (const spec::Entry& e : spec::entries()) {
    const std::string code(e.code);
    SCOPED_TRACE(code);
    const spec::Spec& s = e.spec;
    const Box b = bounds(mesh::build(s));
    // Nose at 0; the tail cone (or the fin's trailing tip) sets the length,
    // within 2 % of the type's published length.
    EXPECT_NEAR(b.lo.x, 0.0f, 1e-4f);
    EXPECT_GE(b.hi.x, s.length - 1e-3f);
    const float real_length = spec::dimensions(e.code)->length;
    EXPECT_NEAR(b.hi.x - b.lo.x, real_length, 0.02f * real_length);
    // Wheels on the ground; the fin tip is the highest point.
    EXPECT_NEAR(b.lo.z, 0.0f, 1e-4f);
    EXPECT_NEAR(b.hi.z, s.fin.tip_z, 0.01f * s.fin.tip_z);
    // Symmetric about the centre line.
    EXPECT_NEAR(b.lo.y, -b.hi.y, 1e-3f);
    // Span from the planform: body, wing and raked tip exactly; a blade
    // reaches a little further out, never more than its height.
    const float planform = 2.0f * (s.body_half_width + s.wing.semi_span + (s.tip.kind == 3 ? s.tip.size : 0.0f));
    const float span = b.hi.y - b.lo.y;
    if (s.tip.kind <= 2) {
      EXPECT_GE(span, planform);
      EXPECT_LE(span, planform + 2.0f * s.tip.size);
    } else {
      EXPECT_NEAR(span, planform, 0.005f * planform);
    }
    // Published span: within 4 % for plain and raked tips. Winglet blades
    // reach further out than the real ones: about 5 % on the A320 and the
    // E-Jets, about 9 % on the 737-800 and MAX.
    const float real_span = REAL_SPAN.at(code);
    const float tolerance = s.tip.kind <= 2 ? 0.10f : 0.04f;
    EXPECT_NEAR(span, real_span, tolerance * real_span);
  }
}

TEST(Air3dAllTypes, BuildingIsDeterministic) {
  for (const char* code : {"A388", "DH8D", "B748"}) {
    const spec::Spec* s = spec::spec(code);
    ASSERT_NE(s, nullptr);
    const mesh::Mesh a = mesh::build(*s);
    const mesh::Mesh b = mesh::build(*s);
    EXPECT_EQ(a.positions, b.positions) << code;
    EXPECT_EQ(a.triangles, b.triangles) << code;
    EXPECT_EQ(a.parts, b.parts) << code;
  }
}

TEST(Air3dAllTypes, DegenerateSpecStaysFinite) {
  // A body too short for one even station still meshes into finite numbers.
  spec::Spec s = spec::a320();
  for (spec::P2& p : s.half_width) p.x *= 0.02f;
  for (spec::P2& p : s.crown) p.x *= 0.02f;
  for (spec::P2& p : s.keel) p.x *= 0.02f;
  s.length *= 0.02f;
  const mesh::Mesh m = mesh::build(s);
  for (const V3& p : m.positions) EXPECT_TRUE(finite(p));
  for (const V3& n : m.normals) EXPECT_TRUE(finite(n));
}
