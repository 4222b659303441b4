// Dashed lines: the pattern walks along the whole path and goes on across
// its corners; offsets move it; each dash is an anti-aliased stroke with
// transparent fringes.
#include "ui/tk/dash.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "headless.hpp"

namespace ui::tk {
namespace {

float path_length(const std::vector<ImVec2>& pts) {
  float l = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) l += length(pts[i] - pts[i - 1]);
  return l;
}

void expect_near(ImVec2 a, ImVec2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

TEST(Dashes, WalkAStraightLine) {
  struct Case {
    const char* name;
    DashPattern pattern;
    std::vector<std::pair<float, float>> spans;  // along the line
  };
  const Case cases[] = {
      {"from the start", {10, 5, 0, false}, {{0, 10}, {15, 25}, {30, 40}, {45, 50}}},
      {"offset forwards", {10, 5, 3, false}, {{3, 13}, {18, 28}, {33, 43}, {48, 50}}},
      {"offset backwards: cut first dash", {10, 5, -3, false}, {{0, 7}, {12, 22}, {27, 37}, {42, 50}}},
      {"offset past a period", {10, 5, 33, false}, {{3, 13}, {18, 28}, {33, 43}, {48, 50}}},
  };
  const std::vector<ImVec2> line = {{0, 0}, {50, 0}};
  for (const Case& c : cases) {
    auto dashes = dash_polyline(line, false, c.pattern);
    const auto& want = c.spans;
    ASSERT_EQ(dashes.size(), want.size()) << c.name;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(dashes[i].front().x, want[i].first, 1e-3) << c.name << " dash " << i;
      EXPECT_NEAR(dashes[i].back().x, want[i].second, 1e-3) << c.name << " dash " << i;
    }
  }
}

TEST(Dashes, ADashBendsRoundACornerAndThePatternGoesOn) {
  // An L: 10 across, then 10 down; dashes of 6 with gaps of 2.
  const std::vector<ImVec2> l = {{0, 0}, {10, 0}, {10, 10}};
  const auto dashes = dash_polyline(l, false, {6, 2, 0, false});
  ASSERT_EQ(dashes.size(), 3u);
  EXPECT_EQ(dashes[0].size(), 2u);
  // The second dash runs from 8 to 14 along the path: through the corner.
  ASSERT_EQ(dashes[1].size(), 3u);
  expect_near(dashes[1][0], {8, 0}, "starts on the first leg");
  expect_near(dashes[1][1], {10, 0}, "bends at the corner");
  expect_near(dashes[1][2], {10, 4}, "ends on the second leg");
  EXPECT_NEAR(path_length(dashes[1]), 6.0f, 1e-3);
  // The third one starts where the walk left off (16), not at the corner.
  expect_near(dashes[2][0], {10, 6}, "third dash");
  expect_near(dashes[2][1], {10, 10}, "cut at the end");

  // Each segment on its own: the second leg starts with a dash at its corner.
  const auto per = dash_polyline(l, false, {6, 2, 0, true});
  ASSERT_EQ(per.size(), 4u);
  expect_near(per[2][0], {10, 0}, "second leg restarts");
  expect_near(per[2][1], {10, 6}, "second leg restarts");
}

TEST(Dashes, AlongACurveEveryDashHasItsLength) {
  // A quarter circle in 40 short segments: dashes cross many joints.
  std::vector<ImVec2> arc;
  for (int i = 0; i <= 40; ++i) {
    const float a = float(i) / 40.0f * 1.5707963f;
    arc.push_back({100 * std::cos(a), 100 * std::sin(a)});
  }
  const auto dashes = dash_polyline(arc, false, {7, 4, 0, false});
  const float total = path_length(arc);
  ASSERT_EQ(dashes.size(), std::size_t(std::ceil(total / 11.0f)));
  for (std::size_t i = 0; i + 1 < dashes.size(); ++i) EXPECT_NEAR(path_length(dashes[i]), 7.0f, 1e-3) << i;
}

TEST(Dashes, ClosedPathsAndOddPatterns) {
  const std::vector<ImVec2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  float covered = 0;
  for (const auto& d : dash_polyline(square, true, {5, 5, 0, false})) covered += path_length(d);
  EXPECT_NEAR(covered, 20.0f, 1e-3) << "half of the closed perimeter of 40";

  const std::vector<ImVec2> line = {{0, 0}, {50, 0}};
  EXPECT_TRUE(dash_polyline(line, false, {0, 5, 0, false}).empty());
  EXPECT_TRUE(dash_polyline(line, false, {NAN, 5, 0, false}).empty());
  EXPECT_TRUE(dash_polyline(line, false, {5, 5, INFINITY, false}).empty());
  EXPECT_TRUE(dash_polyline(std::vector<ImVec2>{{1, 1}}, false, {5, 5, 0, false}).empty());
  const auto solid = dash_polyline(line, false, {5, 0, 0, false});
  ASSERT_EQ(solid.size(), 1u) << "no gap: one solid piece";
  EXPECT_EQ(solid[0].size(), 2u);
  // A very long path stops at the cap instead of running away.
  const std::vector<ImVec2> far = {{0, 0}, {1e9f, 0}};
  EXPECT_EQ(dash_polyline(far, false, {1, 1, 0, false}).size(), MAX_DASHES);
}

TEST(Dashes, FringesFadeToTransparentAndAdditiveColoursDraw) {
  const Color32 additive = Color32::from_rgba_premultiplied(60, 90, 120, 0);
  const std::vector<ImVec2> line = {{0, 10}, {100, 10}};
  const std::vector<Shape> shapes = dashed_shapes(line, false, {2.0f, additive}, {7, 4, 0, false});
  ASSERT_EQ(shapes.size(), 10u);
  auto ctx = create_context();
  const FrameOutput out = headless::paint_frame(*ctx, [&](const Painter& p) { p.dashed_line(line, {2.0f, additive}, {7, 4, 0, false}); });
  int core = 0, fringe = 0;
  for (const ImDrawVert& v : headless::foreground(out).VtxBuffer) {
    const Color32 c = Color32::from_im(v.col);
    if (c == additive) ++core;
    else if (c.is_transparent()) ++fringe;
    else ADD_FAILURE() << "a vertex of another colour";
  }
  EXPECT_GT(core, 0);
  EXPECT_GT(fringe, 0);
}

}  // namespace
}  // namespace ui::tk
