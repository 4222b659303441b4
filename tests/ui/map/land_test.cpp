// The land geometry cache and the rules of its painters.
#include "ui/map/land.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/world.hpp"
#include "ui/tk/tessellate.hpp"

namespace map = ui::map;
namespace tk = ui::tk;
using data::world::PointF;
using data::world::World;

namespace {

map::View view_at(float w, float h, double cx, double cy, double zoom) {
  map::View v;
  v.rect = tk::Rect::from_xyxy(0, 0, w, h);
  v.centre = {cx, cy};
  v.scale = double(w) * zoom;
  return v;
}

}  // namespace

TEST(MapLand, TrianglesGoToTheBucketOfTheirCentroid) {
  World w;
  // Column 0 row 0 (centroid left of and above the square), column 15 row 15
  // (beyond it), and two triangles sharing an edge in one bucket.
  w.triangles = {{-0.1f, -0.1f}, {-0.05f, -0.1f}, {-0.1f, -0.05f},
                 {1.0f, 1.0f},   {1.1f, 1.0f},    {1.0f, 1.1f},
                 {0.5f, 0.5f},   {0.51f, 0.5f},   {0.5f, 0.51f},
                 {0.51f, 0.5f},  {0.51f, 0.51f},  {0.5f, 0.51f},
                 {0.3f, 0.3f}};  // a trailing vertex is ignored
  const map::Geo g = map::build_geo(w);
  ASSERT_EQ(g.buckets.size(), 3u);
  // Grid order: row 0 first, row 15 last.
  EXPECT_FLOAT_EQ(g.buckets[0].min.x, -0.1f);
  EXPECT_EQ(g.buckets[1].positions.size(), 4u);  // shared edge: four vertices, not six
  EXPECT_EQ(g.buckets[1].indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
  EXPECT_FLOAT_EQ(g.buckets[2].max.x, 1.1f);
  for (const map::Bucket& b : g.buckets) EXPECT_EQ(b.colours.size(), b.positions.size());
}

TEST(MapLand, AVertexInTwoBucketsIsStoredInEach) {
  World w;
  w.triangles = {{0.0f, 0.0f}, {0.06f, 0.0f}, {0.0f, 0.06f}, {0.06f, 0.0f}, {0.2f, 0.0f}, {0.2f, 0.05f}};
  const map::Geo g = map::build_geo(w);
  ASSERT_EQ(g.buckets.size(), 2u);
  EXPECT_EQ(g.buckets[0].positions.size(), 3u);
  EXPECT_EQ(g.buckets[1].positions.size(), 3u);
}

TEST(MapLand, DuplicatesAreFoundByExactBits) {
  World w;
  // 0.0 and -0.0 compare equal but are different vertices.
  w.triangles = {{0.0f, 0.1f}, {0.02f, 0.1f}, {0.0f, 0.12f}, {-0.0f, 0.1f}, {0.02f, 0.1f}, {0.0f, 0.12f}};
  const map::Geo g = map::build_geo(w);
  ASSERT_EQ(g.buckets.size(), 1u);
  EXPECT_EQ(g.buckets[0].positions.size(), 4u);
}

TEST(MapLand, CoastRingsAreClosedAndShortRingsDropped) {
  World w;
  w.coasts = {{{0, 0}, {1, 0}, {1, 1}, {0, 0}},  // closed already
              {{0, 0}, {1, 0}, {1, 1}},          // gets its first point again
              {{0, 0}, {1, 1}},                  // too short
              {}};
  w.borders = {{{0.2f, 0.3f}}, {}};
  const map::Geo g = map::build_geo(w);
  ASSERT_EQ(g.coasts.size(), 2u);
  EXPECT_EQ(g.coasts[0].points.size(), 4u);
  EXPECT_EQ(g.coasts[1].points.size(), 4u);
  EXPECT_EQ(g.coasts[1].points.back().x, 0.0f);
  ASSERT_EQ(g.borders.size(), 2u);  // whatever their length
  EXPECT_EQ(g.borders[0].points.size(), 1u);
  EXPECT_EQ(g.borders[1].min.x, std::numeric_limits<float>::max());
  EXPECT_EQ(g.borders[1].max.y, std::numeric_limits<float>::lowest());
}

TEST(MapLand, LandColourTable) {
  struct Case {
    float x, y;
  };
  for (const Case& c : {Case{0.5f, 0.5f}, Case{0.1f, 0.45f}, Case{0.7f, 0.04f}, Case{0.3f, 0.95f}}) {
    const tk::Color32 col = map::land_colour(c.x, c.y);
    EXPECT_EQ(col.a, 255);
    // Near the equator the dark blue base: red 23..31, blue 104..125.
    if (std::abs(c.y - 0.5f) < 0.25f) {
      EXPECT_GE(col.r, 23);
      EXPECT_LE(col.r, 31);
      EXPECT_GE(col.b, 104);
      EXPECT_LE(col.b, 125);
    } else {
      // Toward the poles the colour leans to (54, 88, 140).
      EXPECT_GT(col.r, 31);
      EXPECT_GT(col.b, 125);
    }
  }
  // At x = 0, y = 0.5: a = 0, b = pi; v = sin(1.3 + 9 pi) = -sin(1.3); u from there.
  const float v = std::sin(1.3f + 9.0f * 3.14159265f);
  const float u = (std::sin(std::sin(5.0f * 3.14159265f) * 1.7f) * 0.25f + 0.5f + v * 0.25f) * 0.6f + 0.15f;
  const tk::Color32 eq = map::land_colour(0.0f, 0.5f);
  EXPECT_EQ(eq.r, uint8_t(std::round(13 * u + 21)));
  EXPECT_EQ(eq.g, uint8_t(std::round(25 * u + 51)));
  EXPECT_EQ(eq.b, uint8_t(std::round(35 * u + 99)));
}

TEST(MapLand, BorderColourByZoom) {
  EXPECT_EQ(map::border_colour(1.29f), tk::TRANSPARENT);
  const tk::Color32 mid = map::border_colour(2.0f);  // opacity 0.168
  EXPECT_EQ(mid, (tk::Color32{14, 23, 34, 43}));
  EXPECT_EQ(map::border_colour(3.2f), map::border_colour(30.0f));
  EXPECT_EQ(map::border_colour(3.2f), (tk::Color32{36, 56, 84, 107}));
}

TEST(MapLand, SimplifyKeepsEndsAndStepsOffScreen) {
  const map::View v = view_at(1000, 500, 0.5, 0.5, 1.0);
  // Points 1 point apart on screen: only every second one is kept with a
  // threshold of 1.5 points, and the last always.
  std::vector<ImVec2> on;
  for (int i = 0; i <= 10; ++i) on.push_back({0.5f + i * 0.001f, 0.5f});
  const auto kept = map::simplify(on, v, 0.0, 2.25f);
  EXPECT_EQ(kept.size(), 6u);
  EXPECT_FLOAT_EQ(kept.back().x, 510.0f);
  // Far below the view: 40-point steps.
  std::vector<ImVec2> off;
  for (int i = 0; i <= 100; ++i) off.push_back({0.5f + i * 0.001f, 0.95f});
  const auto stepped = map::simplify(off, v, 0.0, 2.25f);
  EXPECT_EQ(stepped.size(), 4u);  // 0, 40, 80 and the last at 100
}

TEST(MapLand, TheBuiltInWorldIsBuiltOnce) {
  const map::Geo& a = map::geo();
  const map::Geo& b = map::geo();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(map::geo_builds(), 1u);
  EXPECT_GT(a.buckets.size(), 50u);
  EXPECT_GT(a.coasts.size(), 1000u);
  for (const map::Bucket& bk : a.buckets) EXPECT_LT(bk.positions.size(), std::size_t(tk::MAX_VERTICES));
}
