// The map's projection and polyline geometry, as tables.
#include "ui/map/view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/airports.hpp"
#include "ui/map/land.hpp"

namespace map = ui::map;
using map::PointD;
using map::View;

namespace {

// At zoom 1 the scale is the view's width in pixels, so one world width fills the view. The same
// scale serves both axes: a 1000 by 500 view centred on (0.5, 0.5) shows world x from 0 to 1 but y
// only from 0.25 to 0.75.
View view_at(float w, float h, double cx, double cy, double zoom) {
  View v;
  v.rect = ui::tk::Rect::from_xyxy(0, 0, w, h);
  v.centre = {cx, cy};
  v.scale = double(w) * zoom;
  return v;
}

data::airports::AirportInfo place(double lat, double lon) {
  data::airports::AirportInfo a{};
  a.lat = lat;
  a.lon = lon;
  return a;
}

// Copies the range into a vector so that a whole list of offsets, order included, can be compared
// with EXPECT_EQ.
std::vector<double> offsets_of(const View& v, PointD min, PointD max, float margin) {
  std::vector<double> out;
  for (double k : v.offsets(min, max, margin)) out.push_back(k);
  return out;
}

}  // namespace

// The offset k shifts a point by whole worlds before scaling: (0.5, 0.25) with k = -1 lands at x =
// 500 + (0.5 - 1 - 0.5) * 1000 = -500. Going back does not wrap, so to_world gives x + k and not
// the original x. The tolerance is wide because the screen point holds floats.
TEST(MapView, ToScreenAndBackTable) {
  struct Case {
    PointD world;
    double k;
    ImVec2 screen;
  };
  const View v = view_at(1000, 500, 0.5, 0.5, 1.0);
  const Case cases[] = {
      {{0.5, 0.5}, 0, {500, 250}},  {{0.0, 0.5}, 0, {0, 250}},     {{1.0, 0.5}, 0, {1000, 250}},
      {{0.0, 0.5}, 1, {1000, 250}}, {{0.5, 0.25}, -1, {-500, 0}}, {{0.6, 0.7}, 0, {600, 450}},
  };
  for (const Case& c : cases) {
    const ImVec2 s = v.to_screen(c.world, c.k);
    EXPECT_FLOAT_EQ(s.x, c.screen.x);
    EXPECT_FLOAT_EQ(s.y, c.screen.y);
    const PointD w = v.to_world(s);
    EXPECT_NEAR(w.x, c.world.x + c.k, 1e-6);
    EXPECT_NEAR(w.y, c.world.y, 1e-6);
  }
}

TEST(MapView, OffsetsTable) {
  struct Case {
    PointD min, max;
    float margin;
    std::vector<double> want;
  };
  // This view covers x 0 to 1 and y 0.25 to 0.75, and a box that just touches an edge counts as
  // visible. The margin is in pixels: 60 is 0.06 of a world here, enough to bring a box ending at
  // y = 0.2 past the top edge.
  const View v = view_at(1000, 500, 0.5, 0.5, 1.0);
  const Case cases[] = {
      // The whole world touches the copies either side at zoom 1.
      {{0, 0.4}, {1, 0.6}, 0.0f, {-1, 0, 1}},
      // Copies two away only once the margin reaches a world's width.
      {{0, 0.4}, {1, 0.6}, 1000.0f, {-2, -1, 0, 1, 2}},
      {{0.1, 0.4}, {0.2, 0.6}, 0.0f, {0}},
      // Above the view beyond the margin: nothing, whatever its x.
      {{0.1, 0.0}, {0.2, 0.2}, 0.0f, {}},
      {{0.1, 0.0}, {0.2, 0.2}, 60.0f, {0}},
      // Across the date line.
      {{0.97, 0.4}, {1.03, 0.6}, 0.0f, {-1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(offsets_of(v, c.min, c.max, c.margin), c.want);
}

TEST(MapView, YLimitsAreTheMercatorOf82Degrees) {
  const auto [top, bottom] = map::y_limits();
  EXPECT_NEAR(map::project(82.0, 0.0).y, top, 1e-12);
  EXPECT_NEAR(map::project(-82.0, 0.0).y, bottom, 1e-12);
  // Latitudes beyond the band are clamped, so 89 degrees gives exactly the top limit. The top is
  // the smaller y, as y grows southwards.
  EXPECT_DOUBLE_EQ(map::project(89.0, 0.0).y, top);
}

// A track's box and the land's boxes grow by the same rule: each axis apart,
// a NaN coordinate (a point cut by the date line) leaving its axis alone.
TEST(MapView, BoxesWidenAxisByAxisPastNaN) {
  const double nan = std::nan("");
  struct Case {
    std::vector<PointD> points;
    PointD min, max;
  };
  const Case cases[] = {
      {{{0.2, 0.3}}, {0.2, 0.3}, {0.2, 0.3}},
      {{{0.2, 0.3}, {0.6, 0.1}}, {0.2, 0.1}, {0.6, 0.3}},
      {{{0.2, 0.3}, {nan, 0.9}}, {0.2, 0.3}, {0.2, 0.9}},
      {{{0.2, 0.3}, {0.9, nan}}, {0.2, 0.3}, {0.9, 0.3}},
      {{{nan, nan}, {0.4, 0.5}}, {0.4, 0.5}, {0.4, 0.5}},
  };
  for (const Case& c : cases) {
    map::Track t;
    map::Box box;
    for (const PointD p : c.points) {
      t.push(p);
      // Box takes float points while Track keeps doubles, hence the casts in the expectations
      // below. The track still stores a point with a NaN in it; only its bounds skip that axis.
      box.add(ImVec2(float(p.x), float(p.y)));
    }
    EXPECT_EQ(t.points.size(), c.points.size());
    EXPECT_DOUBLE_EQ(t.min.x, c.min.x);
    EXPECT_DOUBLE_EQ(t.min.y, c.min.y);
    EXPECT_DOUBLE_EQ(t.max.x, c.max.x);
    EXPECT_DOUBLE_EQ(t.max.y, c.max.y);
    EXPECT_FLOAT_EQ(box.min.x, float(c.min.x));
    EXPECT_FLOAT_EQ(box.min.y, float(c.min.y));
    EXPECT_FLOAT_EQ(box.max.x, float(c.max.x));
    EXPECT_FLOAT_EQ(box.max.y, float(c.max.y));
  }
  // Nothing but NaN leaves the box empty (min above max).
  map::Track empty;
  empty.push({nan, nan});
  EXPECT_GT(empty.min.x, empty.max.x);
  EXPECT_GT(empty.min.y, empty.max.y);
}

TEST(MapView, GreatCircleCrossesTheDateLineContinuously) {
  // Eight steps give nine points. The end at -170 degrees is expected at 1 + 10/360, about 1.028,
  // and not at its wrapped place 0.028, so x keeps rising from 0.972 and no segment jumps back
  // across the whole map.
  const map::Track t = map::great_circle_path(place(0, 170), place(0, -170), 8);
  ASSERT_EQ(t.points.size(), 9u);
  EXPECT_NEAR(t.points.front().x, (170.0 + 180.0) / 360.0, 1e-9);
  EXPECT_NEAR(t.points.back().x, 1.0 + 10.0 / 360.0, 1e-9);
  for (std::size_t i = 1; i < t.points.size(); ++i) EXPECT_GT(t.points[i].x, t.points[i - 1].x);
  EXPECT_NEAR(t.min.x, t.points.front().x, 1e-12);
  EXPECT_NEAR(t.max.x, t.points.back().x, 1e-12);
}

TEST(MapView, GreatCircleSpansTable) {
  struct Case {
    double t0, t1;
    uint32_t n;
    std::size_t points;
  };
  // n counts segments, so n = 10 gives 11 points. Zero is raised to one segment, which keeps both
  // ends, and an empty span (0.5 to 0.5) still gives its n + 1 points.
  const Case cases[] = {{0.0, 1.0, 10, 11}, {0.25, 0.75, 10, 11}, {0.0, 1.0, 0, 2}, {0.5, 0.5, 3, 4}};
  const auto a = place(-26.1, 28.2), b = place(-33.9, 18.6);
  // With 100 segments, fraction t sits at index t * 100. The fractions in the table are exact in
  // binary, so the cast to an index cuts nothing off: 0.25 gives 25.
  const map::Track whole = map::great_circle_path(a, b, 100);
  for (const Case& c : cases) {
    const map::Track t = map::great_circle_span(a, b, c.t0, c.t1, c.n);
    EXPECT_EQ(t.points.size(), c.points);
    // Its ends lie on the whole track at the fractions asked for.
    EXPECT_NEAR(t.points.front().x, whole.points[std::size_t(c.t0 * 100)].x, 1e-9);
    EXPECT_NEAR(t.points.back().y, whole.points[std::size_t(c.t1 * 100)].y, 1e-9);
  }
}

TEST(MapView, GreatCircleOfOnePlaceAndNearThePole) {
  // With both ends equal there is no direction to travel in. Every sample must still be the
  // projected place itself; a NaN would fail the comparisons.
  const map::Track same = map::great_circle_path(place(10, 20), place(10, 20), 4);
  ASSERT_EQ(same.points.size(), 5u);
  for (const PointD& p : same.points) {
    EXPECT_DOUBLE_EQ(p.x, map::project(10, 20).x);
    EXPECT_DOUBLE_EQ(p.y, map::project(10, 20).y);
  }
  // Over the pole the samples are held to the band.
  const map::Track polar = map::great_circle_path(place(80, 0), place(80, 180), 10);
  for (const PointD& p : polar.points) EXPECT_GE(p.y, map::y_limits().first - 1e-12);
}

TEST(MapView, ScreenPathsOnePerVisibleCopy) {
  const View v = view_at(1000, 500, 0.5, 0.5, 1.0);
  // The track spans x 0.972 to 1.028, so copy -1 runs from about -28 to 28 pixels and copy 0 from
  // about 972 to 1028. Each sticks out over one side of the view.
  const map::Track t = map::great_circle_path(place(0, 170), place(0, -170), 8);
  const auto paths = map::screen_paths(t, v);
  ASSERT_EQ(paths.size(), 2u);  // copies -1 and 0
  EXPECT_LT(paths[0].front().x, 0.0f);
  EXPECT_GT(paths[1].back().x, 1000.0f);
  map::Track above;
  above.push({0.5, 0.0});
  above.push({0.6, 0.01});
  // At zoom 4 the point at y = 0.01 lies (0.01 - 0.5) * 4000 + 250 = -1710 pixels down, far above
  // the view, so no copy yields a path.
  EXPECT_TRUE(map::screen_paths(above, view_at(1000, 500, 0.5, 0.5, 4.0)).empty());
}

TEST(MapView, CumulativeAndPointAtTable) {
  const std::vector<ImVec2> pts = {{0, 0}, {3, 4}, {3, 10}};
  const std::vector<float> len = map::cumulative(pts);
  ASSERT_EQ(len, (std::vector<float>{0, 5, 11}));
  struct Case {
    float d;
    ImVec2 point, dir;
  };
  // Distances outside the line are held to its ends, and the direction is a unit vector. Exactly
  // on a vertex the earlier segment gives the direction: 5 still yields (0.6, 0.8), while 8 is 3
  // into the vertical segment, at (3, 7).
  const Case cases[] = {
      {-2.0f, {0, 0}, {0.6f, 0.8f}},  {0.0f, {0, 0}, {0.6f, 0.8f}}, {2.5f, {1.5f, 2}, {0.6f, 0.8f}},
      {5.0f, {3, 4}, {0.6f, 0.8f}},   {8.0f, {3, 7}, {0, 1}},       {50.0f, {3, 10}, {0, 1}},
  };
  for (const Case& c : cases) {
    const auto [p, d] = map::point_at(pts, len, c.d);
    EXPECT_NEAR(p.x, c.point.x, 1e-5) << c.d;
    EXPECT_NEAR(p.y, c.point.y, 1e-5) << c.d;
    EXPECT_NEAR(d.x, c.dir.x, 1e-5) << c.d;
    EXPECT_NEAR(d.y, c.dir.y, 1e-5) << c.d;
  }
}

TEST(MapView, DistanceToPolylineTable) {
  const std::vector<ImVec2> pts = {{0, 0}, {10, 0}, {10, 10}};
  struct Case {
    ImVec2 p;
    float d;
  };
  // The distance goes to the nearest segment, not to its endless line: (-3, 4) lies before the
  // start, so it is measured to the corner (0, 0) and gives 5, not 4.
  const Case cases[] = {{{5, 3}, 3}, {{-3, 4}, 5}, {{12, 5}, 2}, {{10, 14}, 4}, {{5, 0}, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(map::distance_to_polyline(c.p, pts), c.d);
  // Without a segment the distance is infinite, even for a single point, so a test against a pick
  // radius can never hit.
  EXPECT_TRUE(std::isinf(map::distance_to_polyline({0, 0}, {})));
  EXPECT_TRUE(std::isinf(map::distance_to_polyline({0, 0}, {{1, 1}})));
}
