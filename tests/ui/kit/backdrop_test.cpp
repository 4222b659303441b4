// The scene background: the land dot grid, the numbers that drive the
// animation, and one painted frame (written to gallery/scene.png).
#include "ui/kit/backdrop.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "data/airports.hpp"
#include "../tk/headless.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/tk/image.hpp"
#include "ui/offscreen/png.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
using data::world::PointF;
using tk::Color32;
using tk::Rect;

namespace {

// The picture tests repeat this size as plain numbers: the 1600 x 960 headless screen, the
// 1600-pixel row stride and the 480 vertical centre. Changing the window means changing those with
// it.
const Rect WINDOW = Rect::from_xyxy(0, 0, 1600, 960);

// Exact float comparison works here because the expected dots come from land_dot_sample itself,
// and build_land_dots has to hand back those same values bit for bit.
bool same(PointF a, PointF b) { return a.x == b.x && a.y == b.y; }

// A small triangle around a point.
std::vector<PointF> around(PointF p, float r = 0.002f) {
  // The default r of 0.002 is well under the grid step of 1/150 (about 0.0067), so the triangle
  // holds the sample point p and no neighbour. p lies halfway between the base and the tip, clear
  // of every edge.
  return {{p.x - r, p.y - r}, {p.x + r, p.y - r}, {p.x, p.y + r}};
}

}  // namespace

// ---------------------------------------------------------------------------
// Land dots
// ---------------------------------------------------------------------------

TEST(LandDots, SamplePointsShiftOddRows) {
  // Even rows sample at (col + 0.5) / 150 and odd rows half a step further, at (col + 1) / 150.
  // Rows start at y = 0.09 and use the same 1/150 step, so row 114 lands at 114.5 / 150 + 0.09 =
  // 0.8533.
  struct Case {
    uint32_t row, col;
    float x, y;
  };
  const std::vector<Case> cases = {
      {0, 0, 0.5f / 150, 0.5f / 150 + 0.09f},
      {1, 0, 1.0f / 150, 1.5f / 150 + 0.09f},
      {2, 149, 149.5f / 150, 2.5f / 150 + 0.09f},
      {114, 3, 3.5f / 150, 114.5f / 150 + 0.09f},
  };
  for (const Case& k : cases) {
    const PointF p = hud::land_dot_sample(k.row, k.col);
    EXPECT_FLOAT_EQ(p.x, k.x) << k.row << "," << k.col;
    EXPECT_FLOAT_EQ(p.y, k.y) << k.row << "," << k.col;
  }
}

// Each case feeds a flat list of corners, three per triangle, and compares the complete result in
// order, so a missing, extra, repeated or misplaced dot fails.
TEST(LandDots, BuiltFromTriangles) {
  const PointF a = hud::land_dot_sample(10, 20);
  const PointF b = hud::land_dot_sample(3, 70);
  // Column 0 of an odd row sits at x = 1/150, not 0.5/150. Its triangle is found only if the
  // columns searched allow for that shift.
  const PointF odd = hud::land_dot_sample(11, 0);
  struct Case {
    const char* name;
    std::vector<PointF> triangles;
    std::vector<PointF> dots;
  };
  // The triangle of a (row 10) goes in before that of b (row 3), yet the expected order is b, a:
  // the output follows the grid, not the input.
  std::vector<PointF> both = around(a);
  for (const PointF& p : around(b)) both.push_back(p);
  // Both triangles are centred on a. Even the larger radius of 0.003 stays under half a grid step,
  // so the two cover the same single cell.
  std::vector<PointF> twice = around(a);
  for (const PointF& p : around(a, 0.003f)) twice.push_back(p);
  // The two seam cases span 0.98 and 0.6 of the map's width and must give nothing, though sample
  // points lie inside them as drawn. In the second, the first two corners are only 0.01 apart, so
  // comparing just that pair would miss the jump to 0.9.
  const std::vector<Case> cases = {
      {"one cell", around(a), {a}},
      {"row order, whatever the triangle order", both, {b, a}},
      {"overlapping triangles set a cell once", twice, {a}},
      {"a corner on the sample point counts", {a, {a.x + 0.004f, a.y}, {a.x, a.y + 0.004f}}, {a}},
      {"the half-cell shift of odd rows is covered", around(odd), {odd}},
      {"crossing the seam adds nothing", {{0.01f, 0.3f}, {0.99f, 0.3f}, {0.5f, 0.31f}}, {}},
      {"second point near, third across the seam", {{0.3f, 0.3f}, {0.31f, 0.3f}, {0.9f, 0.31f}}, {}},
      {"above the grid adds nothing", around({0.5f, 0.05f}), {}},
      {"empty", {}, {}},
      {"a partial triangle is ignored", {a, a}, {}},
  };
  for (const Case& k : cases) {
    const std::vector<PointF> got = hud::build_land_dots(k.triangles);
    // The size check has to stop the test, because the loop below indexes k.dots by positions in
    // got.
    ASSERT_EQ(got.size(), k.dots.size()) << k.name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(same(got[i], k.dots[i])) << k.name << " #" << i;
  }
}

TEST(LandDots, BigTriangleFillsItsCellsInRowOrder) {
  // A triangle over the map's top-left quarter of the grid.
  const std::vector<PointF> tri = {{0.0f, 0.09f}, {0.4f, 0.09f}, {0.0f, 0.3f}};
  const std::vector<PointF> dots = hud::build_land_dots(tri);
  // The triangle's area is 0.4 x 0.21 / 2 = 0.042, and at 150 x 150 samples per unit square that
  // makes roughly 945 dots, so 100 is a loose lower bound.
  ASSERT_GT(dots.size(), 100u);
  // Each dot must come strictly after the one before it, by row and then by x, which rules out
  // duplicates too. The equality test on y needs all dots of a row to share exactly the same
  // float.
  for (std::size_t i = 1; i < dots.size(); ++i) {
    const bool next_row = dots[i].y > dots[i - 1].y;
    EXPECT_TRUE(next_row || (dots[i].y == dots[i - 1].y && dots[i].x > dots[i - 1].x)) << i;
  }
  // The slanted edge runs from (0.4, 0.09) to (0, 0.3), where this sum equals 1; inside the
  // triangle it is smaller. The 1e-5 leaves room for float rounding on the edge.
  for (const PointF& d : dots) EXPECT_LE(d.x / 0.4f + (d.y - 0.09f) / 0.21f, 1.0f + 1e-5f);
}

TEST(LandDots, TheWorldsDotsAreBuiltOnce) {
  const std::vector<PointF>& dots = hud::land_dots();
  // Comparing addresses shows that both calls return the same vector, not two equal ones.
  EXPECT_EQ(&dots, &hud::land_dots());
  ASSERT_GT(dots.size(), 2000u);
  // 150 columns x 115 rows = 17250 cells. Reaching that number would mean the sea had been filled
  // as well.
  EXPECT_LT(dots.size(), size_t{150} * 115);
  for (const PointF& d : dots) {
    EXPECT_GE(d.y, 0.09f);
    EXPECT_LE(d.y, 0.858f);
  }
  // Scans for a dot less than one grid step away on both axes. On land a sample point is always
  // that close, while open sea has none. x does not wrap at the map's edge, so places probed here
  // should stay clear of the 180th meridian.
  auto near = [&](double lat, double lon) {
    const auto p = data::world::mercator(lat, lon);
    for (const PointF& d : dots)
      if (std::fabs(d.x - p.x) < 1.0 / 150 && std::fabs(d.y - p.y) < 1.0 / 150) return true;
    return false;
  };
  EXPECT_TRUE(near(0, 22)) << "the Congo basin";
  EXPECT_TRUE(near(48, 2)) << "northern France";
  EXPECT_FALSE(near(0, -140)) << "the middle of the Pacific";
  EXPECT_FALSE(near(-40, -20)) << "the South Atlantic";
}

// ---------------------------------------------------------------------------
// Numbers of the backdrop
// ---------------------------------------------------------------------------

TEST(SceneNumbers, DotSizeByWidth) {
  // Between the limits the half size is proportional to the width, 1.35 / 1600 per point: 1200
  // gives 1.0125 and 2000 gives 1.6875. Below that it is held at 1 (800 would give 0.675), above
  // at 1.7 (2400 would give 2.025).
  for (const auto& [w, half] : std::vector<std::pair<float, float>>{
           {1600, 1.35f}, {800, 1}, {400, 1}, {1200, 1.0125f}, {2000, 1.6875f}, {2400, 1.7f}, {3840, 1.7f}})
    EXPECT_FLOAT_EQ(hud::land_dot_half_size(w), half) << w;
}

TEST(SceneNumbers, MapDriftsAndWraps) {
  // The map is drawn 1.3 window widths wide, here 2080. It moves left 4 points a second, so one
  // full width takes 2080 / 4 = 520 seconds.
  const float S = 1.3f * 1600;
  struct Case {
    double t;
    float left;
  };
  // The drift is 4t wrapped into 0..S, and 0.12 S is a fixed shift on top. At t = -10 the drift of
  // -40 wraps to 2040, which gives left = -2040 - 249.6.
  const std::vector<Case> cases = {
      {0, -0.12f * S},
      {10, -40 - 0.12f * S},
      {S / 4.0, -0.12f * S},  // one full map width: back where it started
      {S / 4.0 + 10, -40 - 0.12f * S},
      {-10, -(S - 40) - 0.12f * S},  // a clock before zero still covers the window
  };
  for (const Case& k : cases) {
    const hud::MapFrame m = hud::map_frame(WINDOW, k.t);
    EXPECT_FLOAT_EQ(m.size, S) << k.t;
    EXPECT_NEAR(m.left, k.left, 0.01f) << k.t;
    EXPECT_FLOAT_EQ(m.top, 480 - 0.4f * S) << k.t;
    EXPECT_LE(m.left, 0.0f) << k.t;
    // At worst, left is just above -(2080 + 249.6) = -2329.6. Two widths on from there is 1830.4,
    // still past the right edge at 1600.
    EXPECT_GE(m.left + 2 * S, 1600.0f) << k.t << ": two copies cover the window";
  }
  // A window away from the origin shows that its left edge and vertical centre are added in: the
  // width of 800 gives a map of 1040, so left is 100 - 124.8 and top is 350 - 416.
  const hud::MapFrame off = hud::map_frame(Rect::from_xyxy(100, 50, 900, 650), 0);
  EXPECT_NEAR(off.left, 100 - 0.12f * 1040, 1e-3);
  EXPECT_NEAR(off.top, 350 - 0.4f * 1040, 1e-3);
}

TEST(SceneNumbers, TwinkleBrightnessAndColour) {
  struct Case {
    uint64_t k;
    float dx, dy;
    double t;
    float b;
  };
  const double half_pi = std::acos(0.0);
  // The expected value is (0.75 + 0.25 sin(0.5 t + 17 dy + 23 dx)) x 0.58 x (0.8 + 0.2 f), with f
  // = (k x 2654435761 mod 1000) / 1000. For k = 0 at rest that is 0.75 x 0.58 x 0.8 = 0.348. For k
  // = 2^63 the 64-bit product wraps to 2^63 itself, which ends in 808.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0.348f},                                   // f = 0
      {1, 0, 0, 0, 0.75f * 0.58f * (0.8f + 0.2f * 0.761f)},   // 2654435761 mod 1000 = 761
      {0, 0, 0, half_pi / 0.5, 0.58f * 0.8f},                 // the sine at its peak
      {uint64_t{1} << 63, 0, 0, 0, 0.75f * 0.58f * (0.8f + 0.2f * 0.808f)},  // the product wraps
      {0, 0.5f, 0.25f, 0, float((0.25 * std::sin(17 * 0.25 + 23 * 0.5) + 0.75) * 0.58 * 0.8)},
  };
  for (const Case& k : cases) EXPECT_NEAR(hud::land_dot_brightness(k.k, k.dx, k.dy, k.t), k.b, 1e-5) << k.k;
  // Brightness scales all four premultiplied channels together: alpha is 0.348 x 255 = 88.74,
  // rounded to 89, and 0.5 gives 127.5, rounded to 128.
  EXPECT_EQ(hud::land_dot_color(0.348f), Color32::from_rgba_premultiplied(30, 49, 78, 89));
  EXPECT_EQ(hud::land_dot_color(0.5f), Color32::from_rgba_premultiplied(43, 71, 112, 128));
  EXPECT_EQ(hud::land_dot_color(0), tk::TRANSPARENT);
}

TEST(SceneNumbers, HubArcsAndPulses) {
  struct Arc {
    uint32_t arc;
    double t;
    uint32_t point;
  };
  // Time runs through the phase at 0.045 a second, one trip in about 22.2 s, and the point is the
  // phase x 40 rounded down: 0.51 gives 20.4, so 20. Arcs 1, 2 and 5 are already under way at time
  // 0, which keeps the arcs out of step.
  const std::vector<Arc> arcs = {{0, 0, 0}, {1, 0, 11}, {2, 0, 23}, {5, 0, 18}, {0, 1 / 0.045 * 0.51, 20},
                                 {0, 1 / 0.045 - 1e-6, 39}};
  for (const Arc& a : arcs) EXPECT_EQ(hud::hub_arc_point(hud::hub_arc_phase(a.arc, a.t)), a.point) << a.arc << "@" << a.t;
  // A running phase wraps before it reaches 1, so the moving point stops at 39 in the cases above;
  // index 40 needs a phase of exactly 1.
  EXPECT_EQ(hud::hub_arc_point(1.0), 40u);
  // Ring radius 3 + 14 p: row 0 starts at 3 and nears 17 before restarting at 1 / 0.35 s.
  EXPECT_DOUBLE_EQ(3 + 14 * hud::hub_pulse_phase(0, 0), 3);
  EXPECT_NEAR(3 + 14 * hud::hub_pulse_phase(0, 1 / 0.35 - 1e-7), 17, 1e-4);
  EXPECT_NEAR(hud::hub_pulse_phase(0, 1 / 0.35 + 1e-7), 0, 1e-5);
  // The row shifts the phase: at time 0 the ring of row 2 already has radius 3 + 14 x 0.274 =
  // 6.836.
  EXPECT_NEAR(hud::hub_pulse_phase(2, 0), 0.274, 1e-12);
  // Both codes of a pair must be known to the airport table, otherwise an arc would have no end to
  // be drawn to.
  for (const auto& [a, b] : hud::HUB_PAIRS) {
    EXPECT_TRUE(data::airports::airport_index(a).has_value()) << a;
    EXPECT_TRUE(data::airports::airport_index(b).has_value()) << b;
  }
}

TEST(SceneNumbers, WhatIsKeptNearTheWindow) {
  struct Case {
    ImVec2 p;
    float margin;
    bool kept;
  };
  // Each pair of points brackets a margin: land dots are kept 4 points outside the window but not
  // 5, airports 10 but not 11. The check covers all four sides, so a shape centred just outside
  // can still show its edge.
  const std::vector<Case> cases = {
      {{-4, 100}, hud::LAND_DOT_MARGIN, true},  {{-5, 100}, hud::LAND_DOT_MARGIN, false},
      {{1604, 964}, hud::LAND_DOT_MARGIN, true}, {{800, 965}, hud::LAND_DOT_MARGIN, false},
      {{-10, -10}, hud::AIRPORT_MARGIN, true},  {{1611, 0}, hud::AIRPORT_MARGIN, false},
  };
  for (const Case& k : cases) EXPECT_EQ(hud::scene_point_kept(WINDOW, k.p, k.margin), k.kept) << k.p.x << "," << k.p.y;
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

TEST(SceneBackground, PaintsTheWholeWindow) {
  auto& ctx = tk::headless::shared_context();
  tk::FrameInput in = tk::headless::screen(1600, 960);
  const tk::FrameOutput out = tk::run_frame(ctx, in, [&](tk::Context& c) {
    hud::scene_background(tk::layer_painter(c, tk::Layer::Background), WINDOW, 12.5);
  });
  ui::app_icon::TextureMap textures;
  // The frame's texture updates have to be applied before rasterizing, since the draw lists refer
  // to those textures for their text and fills.
  ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
  const auto rgba = ui::app_icon::rasterize_frame(1600, 960, *out.draw_data, textures);
  // Pixels are stored row by row, four bytes each in the order red, green, blue, alpha.
  auto px = [&](int x, int y) {
    const std::size_t i = (std::size_t(y) * 1600 + std::size_t(x)) * 4;
    return std::array<uint8_t, 4>{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  };
  // Opaque everywhere; darker in the vignetted corner than near the glow.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1599, 959}, {800, 480}, {3, 700}})
    EXPECT_EQ(px(x, y)[3], 255) << x << "," << y;
  auto lum = [&](int x, int y) { const auto p = px(x, y); return int(p[0]) + p[1] + p[2]; };
  // The bright sample lies at 0.56 of the width and 0.36 of the height; the dark one is two pixels
  // in from the top-left corner.
  EXPECT_LT(lum(2, 2), lum(896, 346));

  const auto saved = ui::png::save_png("gallery/scene.png", ui::ColorImage::from_rgba(1600, 960, rgba));
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_TRUE(std::filesystem::exists("gallery/scene.png"));
}

TEST(SceneBackground, NothingForAnEmptyWindow) {
  auto& ctx = tk::headless::shared_context();
  const tk::FrameOutput out = tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    // Left and right are both 10, so this window has no width although it is 290 high.
    hud::scene_background(tk::layer_painter(c, tk::Layer::Background), Rect::from_xyxy(10, 10, 10, 300), 1.0);
    hud::scene_background(tk::layer_painter(c, tk::Layer::Background), Rect::from_xyxy(0, 0, 300, 300),
                          std::nan(""));
  });
  // The first draws nothing; the second (a broken clock) paints as at time 0.
  EXPECT_EQ(out.draw_data->CmdListsCount, 1);
}

// Painted piece by piece under a clip (as the shell paints it around the
// map), each piece shows what the whole backdrop shows there.
TEST(SceneBackground, ClippedPiecesMatchTheWholePicture) {
  auto& ctx = tk::headless::shared_context();
  // The pieces do not overlap: the right strip starts where the top band ends and stops where the
  // bottom one begins. Overlapping pieces would blend translucent shapes twice and no longer match
  // the whole picture.
  const std::vector<Rect> pieces = {Rect::from_xyxy(0, 0, 1600, 72), Rect::from_xyxy(0, 860, 1600, 960),
                                    Rect::from_xyxy(1500, 72, 1600, 860)};
  // Both runs use the same window and clock (7.25), so the clip is the only difference. The vertex
  // count is returned as well, to compare how much was built.
  auto raster = [&](bool clipped) {
    const tk::FrameOutput out = tk::run_frame(ctx, tk::headless::screen(1600, 960), [&](tk::Context& c) {
      const tk::Painter p = tk::layer_painter(c, tk::Layer::Background);
      if (!clipped) hud::scene_background(p, WINDOW, 7.25);
      else
        for (const Rect& r : pieces) hud::scene_background(p.with_clip_rect(r), WINDOW, 7.25);
    });
    ui::app_icon::TextureMap textures;
    ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
    return std::pair(ui::app_icon::rasterize_frame(1600, 960, *out.draw_data, textures), out.draw_data->TotalVtxCount);
  };
  const auto [whole, whole_vertices] = raster(false);
  const auto [cut, cut_vertices] = raster(true);
  // The same within one level in 255: a shape cut to a small piece may go
  // through the atlas's white pixel where the whole one did not.
  int off_by_one = 0;
  for (const Rect& r : pieces)
    for (int y = int(r.min.y); y < int(r.max.y); ++y)
      for (int x = int(r.min.x); x < int(r.max.x); ++x) {
        const std::size_t i = (std::size_t(y) * 1600 + std::size_t(x)) * 4;
        for (int k = 0; k < 4; ++k) {
          ASSERT_LE(std::abs(int(cut[i + k]) - int(whole[i + k])), 1) << x << "," << y;
          off_by_one += cut[i + k] != whole[i + k];
        }
      }
  // The pieces hold 354000 pixels, or 1416000 channel values, so at most about 1 in 90 may be off
  // by that one level.
  EXPECT_LT(off_by_one, 1600 * 10);
  // Outside the pieces nothing is painted, and far less is built.
  EXPECT_EQ(cut[(std::size_t(480) * 1600 + 800) * 4 + 3], 0);
  EXPECT_LT(cut_vertices, whole_vertices / 2);
}
