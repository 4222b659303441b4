// The headquarters globe's geometry as tables: the view, the projection of
// the home meridian, the arc point at its ends and middle, runs split at the
// limb, the coast conversion and the marker set.
#include "ui/screens/hq_globe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "../test_helpers.hpp"
#include "data/airports.hpp"

namespace gl = ui::hq_globe;
using engine::state::GameState;
using ui::tk::Rect;

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
const Rect BAND = Rect::from_xyxy(0, 100, 1040, 278);  // 178 high
constexpr double NORTH = 40.0;  // a home latitude the usual tilt shows whole

using ui::test::row;


}  // namespace

TEST(HqGlobe, ViewOfTheBand) {
  const gl::GlobeView v = gl::view(BAND, NORTH, 28.0, 0.0);
  EXPECT_FLOAT_EQ(v.radius, 0.95f * 178);
  EXPECT_FLOAT_EQ(v.cx, 1040 - 1.55f * v.radius);
  EXPECT_FLOAT_EQ(v.cy, 189 + 0.12f * 178);
  EXPECT_FLOAT_EQ(v.yaw, float(28.0 * DEG));
  EXPECT_FLOAT_EQ(v.pitch, 0.42f);
  // The swing: 55 degrees either way of home.
  const double quarter = (std::numbers::pi / 2) / 0.12;
  EXPECT_NEAR(gl::view(BAND, NORTH, 28.0, quarter).yaw, float(83.0 * DEG), 1e-5);
  EXPECT_NEAR(gl::view(BAND, NORTH, 28.0, 3 * quarter).yaw, float(-27.0 * DEG), 1e-5);
}

TEST(HqGlobe, TheHomeAndItsRingStayInTheBandAtAnyLatitude) {
  const double swing = 2.0 * std::numbers::pi / 0.12;
  for (const float height : {108.0f, 141.0f, 178.0f}) {
    const Rect band = Rect::from_min_size({16, 120}, {1067, height});
    for (const double lat : {-89.0, -75.0, -60.0, -45.0, -33.9, -26.1, -10.0, 0.0, 10.0, 24.0, 40.0, 51.5, 64.0,
                             78.2, 89.0}) {
      SCOPED_TRACE(testing::Message() << "band " << height << ", latitude " << lat);
      for (int k = 0; k < 48; ++k) {
        const double t = swing * k / 48.0;
        const double lon = 28.0;
        const gl::GlobeView v = gl::view(band, lat, lon, t);
        const gl::Projected home = gl::project(v, gl::unit_vector(lat * DEG, lon * DEG));
        ASSERT_TRUE(gl::visible(home)) << t;
        EXPECT_GE(home.pos.y - gl::HOME_REACH, band.min.y + 1.0f) << t;
        EXPECT_LE(home.pos.y + gl::HOME_REACH, band.max.y - 1.0f) << t;
        EXPECT_GE(home.pos.x - gl::HOME_REACH, band.min.x + 1.0f) << t;
        EXPECT_LE(home.pos.x + gl::HOME_REACH, band.max.x - 1.0f) << t;
      }
    }
  }
}

TEST(HqGlobe, TiltOnlyChangesForHomesTheUsualOneLeavesOut) {
  struct Case {
    double lat;
    float height;
    bool usual;  // the north tilted toward the viewer as always
    bool south;  // the south tilted toward the viewer instead
  };
  const Case cases[] = {
      {15.0, 178, true, false},  {30.0, 178, true, false},   {40.0, 178, true, false},
      {30.0, 108, true, false},  {40.0, 141, true, false},   {-26.1, 178, false, true},
      {-33.9, 141, false, true}, {-26.1, 108, false, true},  {-60.0, 178, false, true},
      {51.5, 108, false, false}, {78.2, 178, false, false},
  };
  for (const Case& c : cases) {
    const Rect band = Rect::from_min_size({16, 120}, {1067, c.height});
    const float pitch = gl::home_pitch(band, c.lat);
    EXPECT_EQ(pitch == gl::PITCH, c.usual) << c.lat << " in " << c.height;
    EXPECT_EQ(pitch < 0.0f, c.south) << c.lat << " in " << c.height;
  }
}

TEST(HqGlobe, TheHomeMeridianFacesTheViewer) {
  for (const double lon : {-120.0, 0.0, 28.0, 151.2}) {
    const gl::GlobeView v = gl::view(BAND, NORTH, lon, 0.0);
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
  EXPECT_FALSE(gl::visible(gl::arc_point(gl::view(BAND, NORTH, 0, 0), 9999, row("JNB"), 0.5)));
}

TEST(HqGlobe, RunsSplitAtTheLimb) {
  const gl::GlobeView v = gl::view(BAND, NORTH, 0.0, 0.0);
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

namespace {

// The distance from p to the nearest point of the polyline.
float polyline_distance(gl::Vec3 p, const gl::Ring& line) {
  float best = ui::air3d::length(p - line.front());
  for (std::size_t i = 1; i < line.size(); ++i) {
    const gl::Vec3 ab = line[i] - line[i - 1];
    const float len2 = ui::air3d::dot(ab, ab);
    const float f = len2 > 0 ? std::clamp(ui::air3d::dot(p - line[i - 1], ab) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, ui::air3d::length(p - (line[i - 1] + ab * f)));
  }
  return best;
}

// A closed ring of n points round a circle of `size` radians about (lat, 0),
// its radius wobbling by `wobble` radians `waves` times round.
gl::Ring circle(double lat, double size, std::size_t n, double wobble = 0.0, int waves = 0) {
  gl::Ring r;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * double(i) / double(n);
    const double rad = size + wobble * std::sin(waves * a);
    r.push_back(gl::unit_vector(lat + rad * std::sin(a), rad * std::cos(a)));
  }
  r.push_back(r.front());
  return r;
}

}  // namespace

TEST(HqGlobe, CoastThinningKeepsRingsClosedAndWithinTolerance) {
  constexpr float TOL = 0.002f;  // about a third of a point on a globe of radius 170
  struct Case {
    const char* what;
    gl::Ring ring;
    bool dropped;
    std::size_t at_most;  // points kept, the closing one included
    std::size_t at_least;
  };
  gl::Ring square;  // many points along four straight-ish edges of a small square
  for (int side = 0; side < 4; ++side)
    for (int k = 0; k < 25; ++k) {
      const double f = k / 25.0 * 0.2;
      const double lat[] = {f, 0.2, 0.2 - f, 0.0};
      const double lon[] = {0.0, f, 0.2, 0.2 - f};
      square.push_back(gl::unit_vector(lat[side] * 0.01, lon[side] * 0.01));
    }
  square.push_back(square.front());
  const Case cases[] = {
      {"a speck smaller than the limit", circle(0.3, 0.0004, 40), true, 0, 0},
      {"a tiny square of many points", square, true, 0, 0},
      {"a smooth large circle", circle(0.3, 0.4, 400), false, 60, 8},
      {"wobbles under the tolerance", circle(-0.5, 0.3, 600, 0.0005, 40), false, 60, 8},
      {"wobbles over the tolerance", circle(-0.5, 0.3, 600, 0.01, 40), false, 601, 80},
      {"a ring just large enough", circle(0.0, 0.0025, 12), false, 13, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const gl::Ring out = gl::simplify_ring(c.ring, TOL, 0.004f);
    if (c.dropped) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    ASSERT_GE(out.size(), c.at_least);
    EXPECT_LE(out.size(), c.at_most);
    EXPECT_LE(out.size(), c.ring.size());
    EXPECT_EQ(out.front(), c.ring.front());
    EXPECT_EQ(out.back(), out.front());
    // Only points of the ring, in its order, and every point left out lies
    // within the tolerance of the thinned line.
    std::size_t at = 0;
    for (const gl::Vec3& p : out) {
      while (at < c.ring.size() && !(c.ring[at] == p)) ++at;
      ASSERT_LT(at, c.ring.size());
    }
    float worst = 0;
    for (const gl::Vec3& p : c.ring) worst = std::max(worst, polyline_distance(p, out));
    EXPECT_LE(worst, TOL * 1.001f);
  }
  EXPECT_TRUE(gl::simplify_ring({}, TOL, 0.004f).empty());
}

TEST(HqGlobe, CoastSetsPerScale) {
  struct Case {
    float radius;
    float scale;
  };
  const float s2 = std::numbers::sqrt2_v<float>;
  const Case cases[] = {
      {0.0f, 64.0f},   {50.0f, 64.0f},        {64.0f, 64.0f},           {64.5f, 64.0f * s2},
      {102.6f, 128.0f}, {169.1f, 128.0f * s2}, {5000.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(gl::coast_scale(c.radius), c.scale, 1e-3) << c.radius;

  const std::vector<gl::Ring>& full = gl::coasts();
  const auto points = [](const std::vector<gl::Ring>& set) {
    std::size_t n = 0;
    for (const gl::Ring& r : set) n += r.size();
    return n;
  };
  EXPECT_EQ(&gl::coasts_for_radius(5000.0f), &full);  // past the largest scale: everything
  std::size_t previous = 0;
  for (const float radius : {100.0f, 169.1f, 400.0f}) {
    SCOPED_TRACE(radius);
    const std::vector<gl::Ring>& set = gl::coasts_for_radius(radius);
    EXPECT_EQ(&set, &gl::coasts_for_radius(radius));  // built once
    EXPECT_LT(set.size(), full.size());               // specks left out
    EXPECT_LT(points(set), points(full));
    EXPECT_GT(points(set), previous);  // a larger globe keeps more
    previous = points(set);
    for (const gl::Ring& r : set) {
      ASSERT_GE(r.size(), 3u);
      EXPECT_EQ(r.back(), r.front());
    }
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

// The coasts are shared among the parts made on their threads: painted one
// part after the other, every visible run of every ring comes once, glow
// then line, ring by ring, wherever the globe has swung.
TEST(HqGlobe, ThePartsStrokeEveryCoastOnceAndInOrder) {
  for (const char* home : {"JNB", "JFK", "NRT", "SYD"})
    for (const double t : {0.0, 7.0, 19.0, 33.0}) {
      SCOPED_TRACE(std::string(home) + " at " + std::to_string(t));
      gl::GlobeInputs in;
      in.band = BAND;
      in.t = t;
      in.home = row(home);
      const data::airports::AirportInfo& a = data::airports::AIRPORTS[std::size_t(in.home)];
      const gl::GlobeView v = gl::view(BAND, a.lat, a.lon, t);
      std::vector<std::pair<float, std::vector<ImVec2>>> want;
      for (const gl::Ring& ring : gl::coasts_for_radius(v.radius)) {
        const std::vector<std::vector<ImVec2>> runs = gl::visible_runs(v, ring);
        for (const float width : {2.4f, 1.0f})
          for (const std::vector<ImVec2>& r : runs) want.emplace_back(width, r);
      }
      ASSERT_GT(want.size(), 20u);
      std::vector<std::pair<float, std::vector<ImVec2>>> got;
      for (int part = 0; part < gl::GLOBE_PARTS; ++part)
        for (const ui::tk::Shape& s : gl::globe_part(in, part))
          if (const auto* p = std::get_if<ui::tk::PathShape>(&s);
              p != nullptr && (p->stroke.width == 2.4f || p->stroke.width == 1.0f))
            got.emplace_back(p->stroke.width, p->points);
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].first, want[i].first) << i;
        ASSERT_EQ(got[i].second.size(), want[i].second.size()) << i;
        for (std::size_t k = 0; k < got[i].second.size(); ++k) {
          ASSERT_EQ(got[i].second[k].x, want[i].second[k].x) << i;
          ASSERT_EQ(got[i].second[k].y, want[i].second[k].y) << i;
        }
      }
      EXPECT_TRUE(gl::globe_part(in, gl::GLOBE_PARTS).empty());
    }
}
