// The headquarters globe's geometry as tables: the view, the projection of
// the home meridian, the arc point at its ends and middle, runs split at the
// limb, the coast conversion and the marker set.
#include "ui/screens/hq_globe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "data/airports.hpp"

namespace gl = ui::hq_globe;
using engine::state::GameState;
using ui::tk::Rect;

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
const Rect BAND = Rect::from_xyxy(0, 100, 1040, 278);  // 178 high

uint64_t row(const char* iata) { return data::airports::airport_index(iata).value(); }


}  // namespace

TEST(HqGlobe, ViewOfTheBand) {
  const gl::GlobeView v = gl::view(BAND, 28.0, 0.0);
  EXPECT_FLOAT_EQ(v.radius, 0.95f * 178);
  EXPECT_FLOAT_EQ(v.cx, 1040 - 1.55f * v.radius);
  EXPECT_FLOAT_EQ(v.cy, 189 + 0.12f * 178);
  EXPECT_FLOAT_EQ(v.yaw, float(28.0 * DEG));
  EXPECT_FLOAT_EQ(v.pitch, 0.42f);
  // The swing: 55 degrees either way of home.
  const double quarter = (std::numbers::pi / 2) / 0.12;
  EXPECT_NEAR(gl::view(BAND, 28.0, quarter).yaw, float(83.0 * DEG), 1e-5);
  EXPECT_NEAR(gl::view(BAND, 28.0, 3 * quarter).yaw, float(-27.0 * DEG), 1e-5);
}

TEST(HqGlobe, TheHomeMeridianFacesTheViewer) {
  for (const double lon : {-120.0, 0.0, 28.0, 151.2}) {
    const gl::GlobeView v = gl::view(BAND, lon, 0.0);
    // On the home meridian at the pitch's latitude: the centre, straight on.
    const gl::Projected centre = gl::project(v, gl::unit_vector(0.42, lon * DEG));
    EXPECT_NEAR(centre.pos.x, v.cx, 1e-3) << lon;
    EXPECT_NEAR(centre.pos.y, v.cy, 1e-3) << lon;
    EXPECT_NEAR(centre.depth, 1.0f, 1e-5) << lon;
    // The equator there lies below the centre, the north pole above it.
    const gl::Projected equator = gl::project(v, gl::unit_vector(0.0, lon * DEG));
    EXPECT_NEAR(equator.pos.x, v.cx, 1e-3);
    EXPECT_GT(equator.pos.y, v.cy);
    EXPECT_LT(gl::project(v, gl::unit_vector(std::numbers::pi / 2, 0.0)).pos.y, v.cy);
    // The antipode is hidden.
    EXPECT_FALSE(gl::visible(gl::project(v, gl::unit_vector(-0.42, (lon + 180.0) * DEG))));
  }
}

TEST(HqGlobe, ArcPointEndsAndMiddle) {
  const double la = -26.1 * DEG, lo_a = 28.2 * DEG, lb = 51.5 * DEG, lo_b = -0.45 * DEG;
  const gl::Vec3 a = gl::arc_vector(la, lo_a, lb, lo_b, 0.0);
  const gl::Vec3 b = gl::arc_vector(la, lo_a, lb, lo_b, 1.0);
  const gl::Vec3 ua = gl::unit_vector(la, lo_a);
  const gl::Vec3 ub = gl::unit_vector(lb, lo_b);
  EXPECT_NEAR(a.x, ua.x, 1e-6);
  EXPECT_NEAR(a.y, ua.y, 1e-6);
  EXPECT_NEAR(a.z, ua.z, 1e-6);
  EXPECT_NEAR(b.x, ub.x, 1e-6);
  EXPECT_NEAR(b.y, ub.y, 1e-6);
  EXPECT_NEAR(b.z, ub.z, 1e-6);
  // The middle is lifted by 16 % and as far from both ends.
  const gl::Vec3 m = gl::arc_vector(la, lo_a, lb, lo_b, 0.5);
  EXPECT_NEAR(ui::air3d::length(m), 1.16, 1e-5);
  EXPECT_NEAR(ui::air3d::dot(m, ua), ui::air3d::dot(m, ub), 1e-5);
  // A zero-length arc stays at its airport, lifted.
  const gl::Vec3 z = gl::arc_vector(la, lo_a, la, lo_a, 0.5);
  EXPECT_NEAR(z.x, ua.x * 1.16f, 1e-5);
  EXPECT_NEAR(z.y, ua.y * 1.16f, 1e-5);
  // Rows past the table give a hidden point.
  EXPECT_FALSE(gl::visible(gl::arc_point(gl::view(BAND, 0, 0), 9999, row("JNB"), 0.5)));
}

TEST(HqGlobe, RunsSplitAtTheLimb) {
  const gl::GlobeView v = gl::view(BAND, 0.0, 0.0);
  const gl::Vec3 front = gl::unit_vector(0.3, 0.0);
  const gl::Vec3 front2 = gl::unit_vector(0.35, 0.1);
  const gl::Vec3 back = gl::unit_vector(0.0, std::numbers::pi);
  ASSERT_TRUE(gl::visible(gl::project(v, front)));
  ASSERT_FALSE(gl::visible(gl::project(v, back)));
  struct Case {
    std::vector<gl::Vec3> points;
    std::vector<std::size_t> runs;
  };
  const Case cases[] = {
      {{front, front2, back, front, front2, front}, {2, 3}},
      {{front, back, front2, back}, {}},  // single points are dropped
      {{back, back}, {}},
      {{front, front2}, {2}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> sizes;
    for (const auto& run : gl::visible_runs(v, c.points)) sizes.push_back(run.size());
    EXPECT_EQ(sizes, c.runs);
  }
}

TEST(HqGlobe, CoastRingsAtHalfResolutionClosed) {
  const auto ring = [](std::size_t n) {
    std::vector<data::world::PointF> r;
    for (std::size_t i = 0; i < n; ++i) r.push_back({0.5f + 0.01f * float(i), 0.5f});
    return r;
  };
  EXPECT_TRUE(gl::coast_ring(ring(6)).empty());
  const gl::Ring seven = gl::coast_ring(ring(7));
  ASSERT_EQ(seven.size(), 5u);  // points 0, 2, 4, 6 and the first again
  EXPECT_EQ(seven.back(), seven.front());
  const gl::Ring eight = gl::coast_ring(ring(8));
  ASSERT_EQ(eight.size(), 5u);  // points 0, 2, 4, 6 and the first again
  EXPECT_EQ(eight.back(), eight.front());
  // Greenwich on the equator faces z.
  EXPECT_NEAR(seven.front().x, 0.0f, 1e-6);
  EXPECT_NEAR(seven.front().y, 0.0f, 1e-6);
  EXPECT_NEAR(seven.front().z, 1.0f, 1e-6);
  // The shared set: built once, only rings that were long enough.
  const std::vector<gl::Ring>& c = gl::coasts();
  EXPECT_EQ(&c, &gl::coasts());
  ASSERT_FALSE(c.empty());
  for (const gl::Ring& r : c) {
    ASSERT_GE(r.size(), 5u);
    EXPECT_EQ(r.back(), r.front());
  }
}

TEST(HqGlobe, AirportsOfTheNetwork) {
  GameState g;
  g.airline.home_airport = row("JNB");
  EXPECT_TRUE(gl::route_airports(g).empty());
  EXPECT_EQ(gl::marker_airports(g), (std::vector<uint64_t>{row("JNB")}));
  engine::state::Route r;
  r.origin = row("JNB");
  r.dest = row("CPT");
  g.routes.push_back(r);
  r.origin = row("CPT");
  r.dest = row("DUR");
  g.routes.push_back(r);
  EXPECT_EQ(gl::route_airports(g), (std::vector<uint64_t>{row("JNB"), row("CPT"), row("CPT"), row("DUR")}));
  std::vector<uint64_t> want = {row("JNB"), row("CPT"), row("DUR")};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(gl::marker_airports(g), want);
}
