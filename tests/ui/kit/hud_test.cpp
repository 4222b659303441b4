// Shape painters and colour blends of the kit.
#include "ui/kit/hud.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/kit/theme.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
using tk::Color32;
using tk::Rect;

namespace {

void expect_point(ImVec2 got, float x, float y, const char* what = "") {
  EXPECT_NEAR(got.x, x, 1e-4f) << what;
  EXPECT_NEAR(got.y, y, 1e-4f) << what;
}

tk::MeshShape mesh(tk::Shape s) { return std::get<tk::MeshShape>(std::move(s)); }

}  // namespace

// Both ends are included, so n segments give n + 1 points. Fewer than 2 segments count as 2: the
// requests 0, 1 and 2 all give 3 points, while 12 gives 13.
TEST(HudGeometry, ArcPoints) {
  struct Case {
    uint32_t segments;
    std::size_t points;
  };
  for (const Case& k : std::vector<Case>{{0, 3}, {1, 3}, {2, 3}, {3, 4}, {12, 13}}) {
    const auto pts = hud::arc_points(0, 0, 10, 0, 90, k.segments);
    ASSERT_EQ(pts.size(), k.points) << k.segments;
    expect_point(pts.front(), 10, 0, "start");
    expect_point(pts.back(), 0, 10, "end: positive angles turn clockwise on screen");
  }
  const auto three = hud::arc_points(5, 5, 10, 0, 90, 0);
  expect_point(three[1], 5 + 10 * std::sqrt(0.5f), 5 + 10 * std::sqrt(0.5f), "middle");
  const auto twelve = hud::arc_points(0, 0, 1, -90, 270, 12);
  // A full turn in 12 steps moves 30 degrees a step, so point 3 lies at -90 + 90 = 0 degrees, to
  // the right.
  expect_point(twelve[3], 1, 0, "a quarter turn from straight up");
}

// The cut is held between 0 and half the shorter side: a height of 6 turns 5 into 3. A negative or
// NaN cut becomes 0, which still gives six points, with two pairs coinciding. Only the top-left
// and bottom-right corners are cut.
TEST(HudGeometry, Chamfer) {
  struct Case {
    const char* name;
    Rect r;
    float cut;
    float effective;
  };
  const std::vector<Case> cases = {
      {"plain", Rect::from_xyxy(0, 0, 100, 20), 5, 5},
      {"cut above half the height", Rect::from_xyxy(0, 0, 100, 6), 5, 3},
      {"cut above half the width", Rect::from_xyxy(0, 0, 4, 100), 5, 2},
      {"negative cut", Rect::from_xyxy(0, 0, 100, 20), -3, 0},
      {"nan cut", Rect::from_xyxy(0, 0, 100, 20), NAN, 0},
  };
  for (const Case& k : cases) {
    const auto p = hud::chamfer(k.r, k.cut);
    const float c = k.effective;
    ASSERT_EQ(p.size(), 6u) << k.name;
    expect_point(p[0], k.r.min.x + c, k.r.min.y, k.name);
    expect_point(p[1], k.r.max.x, k.r.min.y, k.name);
    expect_point(p[2], k.r.max.x, k.r.max.y - c, k.name);
    expect_point(p[3], k.r.max.x - c, k.r.max.y, k.name);
    expect_point(p[4], k.r.min.x, k.r.max.y, k.name);
    expect_point(p[5], k.r.min.x, k.r.min.y + c, k.name);
  }
}

TEST(HudGeometry, HexagonStandsOnAPoint) {
  const auto p = hud::hexagon(10, 20, 8);
  ASSERT_EQ(p.size(), 6u);
  expect_point(p[0], 10, 12, "top");
  // The second point is 60 degrees on from the top: 8 * cos 30 to the right and 8 * 0.5 = 4 above
  // the centre, hence y = 16.
  expect_point(p[1], 10 + 8 * std::cos(float(M_PI) / 6), 16, "then clockwise");
  expect_point(p[3], 10, 28, "bottom");
}

TEST(HudGradient, PolyIsACentroidFan) {
  const Color32 lo = Color32::from_rgb(200, 0, 0), hi = Color32::from_rgb(0, 0, 200);
  const std::vector<ImVec2> sq{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const tk::MeshShape m = mesh(hud::gradient_poly(sq, lo, hi, false));
  ASSERT_EQ(m.vertices.size(), 5u);
  expect_point(m.vertices[0].pos, 5, 5, "centroid");
  // The centroid lies halfway down the square, so it takes the even mix of both ends, 200 and 0
  // giving 100.
  EXPECT_EQ(m.vertices[0].color, (Color32{100, 0, 100, 255}));
  EXPECT_EQ(m.vertices[1].color, lo);  // top: the low colour
  EXPECT_EQ(m.vertices[3].color, hi);  // bottom: the high colour
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}));
  const tk::MeshShape h = mesh(hud::gradient_poly(sq, lo, hi, true));
  EXPECT_EQ(h.vertices[2].color, hi);  // right: the high colour
  EXPECT_EQ(h.vertices[4].color, lo);
}

TEST(HudGradient, PolyEdgeCases) {
  const Color32 lo = Color32::from_rgb(1, 2, 3), hi = Color32::from_rgb(200, 200, 200);
  EXPECT_TRUE(std::holds_alternative<tk::EmptyShape>(hud::gradient_poly({{0, 0}, {1, 1}}, lo, hi, false)));
  // All on one horizontal line: no vertical span, every vertex low.
  const tk::MeshShape flat = mesh(hud::gradient_poly({{0, 5}, {4, 5}, {9, 5}}, lo, hi, false));
  for (const tk::Vertex& v : flat.vertices) EXPECT_EQ(v.color, lo);
}

TEST(HudGradient, HorizontalLine) {
  const Color32 a = Color32::from_rgb(10, 0, 0), b = Color32::from_rgb(0, 10, 0), c{0, 0, 10, 0};
  // A stop becomes a pair of vertices above and below the line: thickness 4 at y = 50 gives 48 and
  // 52, and position 0.25 of 100 gives x = 25. Each gap between stops is then a quad of two
  // triangles, so a single stop leaves no triangles.
  const tk::MeshShape m = hud::gradient_hline(0, 100, 50, 4, {{0, a}, {0.25f, b}, {1, c}});
  ASSERT_EQ(m.vertices.size(), 6u);
  expect_point(m.vertices[2].pos, 25, 48);
  expect_point(m.vertices[3].pos, 25, 52);
  EXPECT_EQ(m.vertices[5].color, c);
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}));
  const tk::MeshShape one = hud::gradient_hline(0, 100, 50, 4, {{0.5f, a}});
  EXPECT_EQ(one.vertices.size(), 2u);
  EXPECT_TRUE(one.indices.empty());
}

TEST(HudGradient, RadialRings) {
  const Color32 in = Color32::from_rgb(255, 255, 255), out = tk::TRANSPARENT;
  EXPECT_TRUE(std::holds_alternative<tk::EmptyShape>(hud::radial_gradient(0, 0, 10, 5, {{0, in}})));
  const tk::MeshShape two = mesh(hud::radial_gradient(100, 50, 10, 5, {{0.3f, in}, {1, out}}));
  ASSERT_EQ(two.vertices.size(), 65u);
  EXPECT_EQ(two.indices.size(), 64u * 3);
  expect_point(two.vertices[0].pos, 100, 50, "centre, first stop's position unused");
  EXPECT_EQ(two.vertices[0].color, in);
  expect_point(two.vertices[1].pos, 110, 50, "angle 0 on the rim");
  expect_point(two.vertices[17].pos, 100, 55, "a quarter turn: vertical radius");
  EXPECT_EQ(two.vertices[64].color, out);
  for (std::size_t n : {3u, 5u, 25u}) {
    std::vector<hud::ColorStop> stops(n, {0.5f, in});
    const tk::MeshShape m = mesh(hud::radial_gradient(0, 0, 1, 1, stops));
    // Past the centre vertex, each further stop adds a ring of 64. The innermost ring is joined to
    // the centre by 64 triangles and each later ring to the one before by 128: three stops give
    // 129 vertices and 192 triangles, or 576 indices.
    EXPECT_EQ(m.vertices.size(), 64 * (n - 1) + 1);
    EXPECT_EQ(m.indices.size(), 3 * (128 * (n - 2) + 64));
  }
}

TEST(HudGradient, SmoothRings) {
  const Color32 in = Color32::from_rgb(200, 100, 0), out{0, 0, 0, 0};
  const auto s = hud::smooth_rings(in, out, 0, 1, 24);
  ASSERT_EQ(s.size(), 25u);
  EXPECT_EQ(s.front(), (hud::ColorStop{0, in}));
  EXPECT_EQ(s.back(), (hud::ColorStop{1, out}));
  EXPECT_EQ(s[12].color, (Color32{100, 50, 0, 128}));  // smoothstep(0.5) = 0.5
  EXPECT_FLOAT_EQ(s[6].pos, 0.25f);
  // A start above 0 adds one stop at the centre. radial_gradient puts its first stop in the middle
  // whatever its position, so a flat inner disc needs a stop at 0 as well as one at 0.2.
  const auto from = hud::smooth_rings(in, out, 0.2f, 1, 24);
  ASSERT_EQ(from.size(), 26u);
  EXPECT_EQ(from[0], (hud::ColorStop{0, in}));
  EXPECT_EQ(from[1], (hud::ColorStop{0.2f, in}));
  // No segments: one stop, never a division by zero.
  const auto none = hud::smooth_rings(in, out, 0, 1, 0);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0], (hud::ColorStop{0, in}));
}

TEST(HudSoft, DropShadowAndGlow) {
  const Rect r = Rect::from_xyxy(10, 10, 110, 50);
  const tk::RectShape sh = hud::drop_shadow(r, 6, 18, 0.5f);
  EXPECT_EQ(sh.rect, r.translate({0, 6}));
  EXPECT_EQ(sh.rounding, tk::CornerRadius::same(4));
  EXPECT_EQ(sh.fill, Color32::from_black_alpha(128));
  EXPECT_EQ(sh.blur, 18);
  // Strengths outside 0 to 1 are clamped before they become alpha: 3 gives 255 and -1 gives
  // nothing.
  EXPECT_EQ(hud::drop_shadow(r, 6, 18, 3).fill, Color32::from_black_alpha(255));
  EXPECT_EQ(hud::drop_shadow(r, 6, 18, -1).fill, tk::TRANSPARENT);

  const tk::RectShape g = hud::glow(r, ui::theme::ACCENT_ORANGE, 0.5f, 10);
  EXPECT_EQ(g.rect, r);
  EXPECT_EQ(g.rounding, tk::CornerRadius::same(3.5f));
  // Half of (255, 138, 31) rounds to (128, 69, 16). Alpha 0 with premultiplied colour adds light
  // and covers nothing.
  EXPECT_EQ(g.fill, (Color32{128, 69, 16, 0}));  // additive
  EXPECT_EQ(g.blur, 10);
  EXPECT_EQ(hud::glow(r, ui::theme::ACCENT_ORANGE, 2, 10).fill, (Color32{255, 138, 31, 0}));
}

// The curve is 1 - (1 - t)^3 with t held to 0..1: at 0.5 it is 1 - 0.125 = 0.875. NaN counts as 0.
TEST(HudEase, OutCubic) {
  struct Case {
    float t, want;
  };
  for (const Case& k : std::vector<Case>{{0, 0}, {1, 1}, {0.5f, 0.875f}, {-1, 0}, {2, 1}, {NAN, 0}})
    EXPECT_FLOAT_EQ(hud::ease_out_cubic(k.t), k.want) << k.t;
}

TEST(HudBlend, Table) {
  struct Case {
    const char* name;
    Color32 got, want;
  };
  const Color32 text = ui::theme::TEXT_PRIMARY;
  // Tint scales alpha along with the colour, since colours are premultiplied; additive scales the
  // same way but sets alpha to 0. Lighten gives an opaque result, so the alpha of 40 is lost even
  // at strength 0. A darken of -0.5 multiplies by 1.5, which takes 200 past the limit to 255 and
  // 100 to 150.
  const std::vector<Case> cases = {
      {"tint half", hud::tint(text, 0.5f), {116, 119, 124, 128}},
      {"tint zero", hud::tint(text, 0.0f), tk::TRANSPARENT},
      {"tint clamped", hud::tint(text, 1.5f), text},
      {"additive", hud::additive(text, 0.5f), {116, 119, 124, 0}},
      {"additive zero", hud::additive(text, 0.0f), tk::TRANSPARENT},
      {"lighten one", hud::lighten(text, 1.0f), tk::WHITE},
      {"lighten two", hud::lighten(text, 2.0f), tk::WHITE},
      {"lighten zero keeps the colour", hud::lighten(Color32{10, 20, 30, 40}, 0.0f), Color32::from_rgb(10, 20, 30)},
      {"darken one", hud::darken(text, 1.0f), tk::BLACK},
      {"darken negative brightens", hud::darken(Color32::from_rgb(200, 100, 0), -0.5f), Color32::from_rgb(255, 150, 0)},
  };
  for (const Case& k : cases) EXPECT_EQ(k.got, k.want) << k.name;
}
