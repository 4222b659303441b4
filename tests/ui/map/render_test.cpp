// The map's painters: grid steps and labels, marker sizes, tooltip placement,
// and the colours that land in the draw list (through a recording painter).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "../tk/headless.hpp"
#include "ui/map/land.hpp"
#include "ui/map/render_base.hpp"
#include "ui/map/render_markers.hpp"
#include "ui/map/render_routes.hpp"

namespace map = ui::map;
namespace render = ui::map::render;
namespace tk = ui::tk;
using tk::Color32;
using render::Kind;

namespace {

// Paints through a real painter and keeps the colours of every vertex written.
template <typename F>
std::vector<Color32> recorded(F&& paint) {
  tk::Context& ctx = tk::headless::shared_context();
  const tk::FrameOutput out = tk::headless::paint_frame(ctx, [&](const tk::Painter& p) { paint(p); });
  std::vector<Color32> colours;
  for (const ImDrawVert& v : tk::headless::foreground(out).VtxBuffer) colours.push_back(Color32::from_im(v.col));
  return colours;
}

bool has(const std::vector<Color32>& cs, Color32 c) { return std::find(cs.begin(), cs.end(), c) != cs.end(); }

}  // namespace

TEST(MapRender, GraticuleStepsByZoom) {
  struct Case {
    float zoom;
    double step;
  };
  for (const Case& c : {Case{1, 30}, Case{2.19f, 30}, Case{2.2f, 15}, Case{4.99f, 15}, Case{5, 5}, Case{12, 2}, Case{40, 2}})
    EXPECT_EQ(render::graticule_step(c.zoom), c.step) << c.zoom;
}

TEST(MapRender, GraticuleLabelsTable) {
  struct Case {
    double lon;
    const char* label;
  };
  const Case meridians[] = {{0, "0°"}, {30, "30°E"}, {-45, "45°W"}, {180, "180°"}, {-180, "180°"},
                            {210, "150°W"}, {-200, "160°E"}, {360, "0°"}};
  for (const Case& c : meridians) EXPECT_EQ(render::meridian_label(c.lon), c.label) << c.lon;
  EXPECT_EQ(render::parallel_label(0), "EQ");
  EXPECT_EQ(render::parallel_label(40), "40°N");
  EXPECT_EQ(render::parallel_label(-20), "20°S");
  // Multiples of 30 stand out, in every copy of the world.
  EXPECT_EQ(render::meridian_colour(180), (Color32{6, 18, 26, 28}));
  EXPECT_EQ(render::meridian_colour(390), (Color32{6, 18, 26, 28}));
  EXPECT_EQ(render::meridian_colour(15), (Color32{4, 12, 17, 19}));
  EXPECT_EQ(render::parallel_colour(0), (Color32{9, 24, 37, 41}));
  EXPECT_EQ(render::parallel_colour(10), (Color32{4, 12, 17, 19}));
}

TEST(MapRender, MarkerRadiusTable) {
  struct Case {
    Kind kind;
    uint8_t size;
    float zoom;
    float radius;
  };
  const Case cases[] = {
      {Kind::Base, 5, 1.0f, 6.1625f},  {Kind::Locked, 1, 40.0f, 2.4f}, {Kind::Base, 5, 0.5f, 6.1625f},
      {Kind::Airport, 2, 1.0f, 2.04f}, {Kind::Served, 3, 16.7f, 6.8f * 1.5f * (4.55f / 6.8f)},
  };
  for (const Case& c : cases) EXPECT_NEAR(render::marker_radius(c.kind, c.size, c.zoom), c.radius, 1e-3);
  EXPECT_NEAR(render::marker_zoom_factor(1.915f), 1.0f, 1e-3);
  EXPECT_FLOAT_EQ(render::marker_zoom_factor(100.0f), 1.5f);
}

TEST(MapRender, TooltipPlacementTable) {
  const tk::Rect B = tk::Rect::from_xyxy(0, 0, 800, 600);
  const ImVec2 size(200, 100);
  struct Case {
    ImVec2 pointer;
    ImVec2 top_left;
  };
  const Case cases[] = {
      {{100, 100}, {118, 114}},  // below right
      {{700, 100}, {482, 114}},  // flipped left, still below
      {{700, 560}, {482, 446}},  // flipped on both axes
      {{190, 560}, {208, 446}},  // flipped up only
      {{5, 5}, {23, 19}},
  };
  for (const Case& c : cases) {
    const tk::Rect r = render::tooltip_rect(c.pointer.x, c.pointer.y, B, size);
    EXPECT_FLOAT_EQ(r.min.x, c.top_left.x);
    EXPECT_FLOAT_EQ(r.min.y, c.top_left.y);
  }
  // A box too big for either side is pushed back inside the near edges.
  const tk::Rect huge = render::tooltip_rect(400, 300, B, {700, 500});
  EXPECT_FLOAT_EQ(huge.min.x, 4.0f);
  EXPECT_FLOAT_EQ(huge.min.y, 4.0f);
}

TEST(MapRender, FlowLightsByLength) {
  EXPECT_EQ(render::flow_lights(23.9f), 0);
  EXPECT_EQ(render::flow_lights(24.0f), 1);
  EXPECT_EQ(render::flow_lights(100.0f), 2);
  EXPECT_EQ(render::flow_lights(900.0f), 10);
}

TEST(MapRender, CoastStrokesAddLightUnderAnOpaqueCore) {
  map::Geo g;
  map::Line ring;
  ring.points = {{0.4f, 0.4f}, {0.6f, 0.4f}, {0.6f, 0.6f}, {0.4f, 0.6f}, {0.4f, 0.4f}};
  ring.min = {0.4f, 0.4f};
  ring.max = {0.6f, 0.6f};
  g.coasts.push_back(ring);
  map::View v;
  v.rect = tk::Rect::from_xyxy(0, 0, 800, 600);
  v.scale = 800.0;
  const auto cs = recorded([&](const tk::Painter& p) { map::paint_coasts(p, v, 1.0f, 0.0f, g); });
  // zoom 1, pulse 0: glow 0.035, halo 0.15.
  EXPECT_TRUE(has(cs, (Color32{2, 5, 8, 0})));
  EXPECT_TRUE(has(cs, (Color32{13, 24, 35, 0})));
  EXPECT_TRUE(has(cs, (Color32{92, 167, 217, 217})));
  for (Color32 c : cs) EXPECT_TRUE(c.a == 0 || c == (Color32{92, 167, 217, 217}));
}

TEST(MapRender, RouteStrokesByEmphasis) {
  const Color32 green = Color32::from_rgb(60, 203, 127);
  const std::vector<ImVec2> path = {{10, 10}, {20, 10}};  // too short for lights
  const auto cs = recorded([&](const tk::Painter& p) { render::paint_route(p, path, green, 1.0f, 0.0, 0.0); });
  EXPECT_TRUE(has(cs, (Color32{8, 26, 17, 0})));            // glow x 0.13
  EXPECT_TRUE(has(cs, (Color32{18, 61, 38, 0})));           // halo x 0.30
  EXPECT_TRUE(has(cs, tk::lighten(green, 0.15f)));          // core at full opacity
  // The highlight, emphasis above 0.8: white x 0.35, thinner than the fringe so weakened by 0.7.
  EXPECT_TRUE(has(cs, (Color32{62, 62, 62, 0})));
  const auto dim = recorded([&](const tk::Painter& p) { render::paint_route(p, path, green, 0.8f, 0.0, 0.0); });
  for (Color32 c : dim) EXPECT_FALSE(c.a == 0 && c.r > 0 && c.r == c.g && c.g == c.b);  // no white line
}

TEST(MapRender, BaseMarkerColours) {
  const auto cs = recorded([&](const tk::Painter& p) { render::paint_marker(p, 100, 100, 6, Kind::Base, 1, 0, 0.0, 0.0); });
  EXPECT_TRUE(has(cs, Color32::from_rgb(255, 173, 98)));   // the hexagon's top
  EXPECT_TRUE(has(cs, Color32::from_rgb(191, 104, 23)));   // its bottom
  EXPECT_TRUE(has(cs, Color32::from_rgb(255, 202, 154)));  // its outline
  EXPECT_TRUE(has(cs, tk::WHITE));                          // the inner dot
  EXPECT_TRUE(has(cs, (Color32{26, 14, 3, 0})));            // the outer halo
  // Without a selection no white ring.
  for (Color32 c : cs) EXPECT_NE(c, (Color32{191, 191, 191, 191}));
  const auto sel = recorded([&](const tk::Painter& p) { render::paint_marker(p, 100, 100, 6, Kind::Base, 1, 1, 0.0, 0.0); });
  EXPECT_TRUE(has(sel, (Color32{191, 191, 191, 191})));
}

TEST(MapRender, FrameBracketsColours) {
  const Color32 accent = Color32::from_rgb(79, 154, 234);
  const auto cs = recorded([&](const tk::Painter& p) { render::paint_frame(p, tk::Rect::from_xyxy(10, 10, 500, 400), accent); });
  EXPECT_TRUE(has(cs, accent));
  EXPECT_TRUE(has(cs, (Color32{17, 34, 51, 0})));         // the accent's wide stroke
  EXPECT_TRUE(has(cs, Color32::from_rgb(98, 165, 237)));  // the other three
  EXPECT_TRUE(has(cs, (Color32{22, 36, 52, 0})));
  EXPECT_TRUE(has(cs, (Color32{43, 49, 59, 77})));        // ticks
  // The outline: the panel border 20 % toward the accent, at 0.95.
  EXPECT_TRUE(has(cs, tk::scale(Color32::from_rgb(43, 82, 135), 0.95f)));
  const auto orange = recorded([&](const tk::Painter& p) {
    render::paint_frame(p, tk::Rect::from_xyxy(10, 10, 500, 400), Color32::from_rgb(255, 138, 31));
  });
  EXPECT_TRUE(has(orange, Color32::from_rgb(255, 138, 31)));
  EXPECT_TRUE(has(orange, Color32::from_rgb(98, 165, 237)));
}

TEST(MapRender, ContrailFadesInTowardTheAircraft) {
  const auto cs = recorded([&](const tk::Painter& p) {
    render::paint_contrail(p, {{0, 0}, {40, 0}}, 4.0f, Color32::from_rgb(200, 228, 255), 0.75f);
  });
  ASSERT_EQ(cs.size(), 4u);
  EXPECT_EQ(cs[0], tk::TRANSPARENT);
  EXPECT_EQ(cs[3], (Color32{150, 171, 191, 0}));
}

// A grid label keeps out from under what covers the map: down the left edge
// it moves right past the cards and the controls (not across the map); along
// the bottom it is left out.
TEST(MapRender, GridLabelsKeepOutFromUnderCovers) {
  using tk::Rect;
  const Rect area = Rect::from_xyxy(0, 0, 800, 600);
  const std::vector<Rect> covers = {Rect::from_xyxy(10, 100, 186, 150),   // a card
                                    Rect::from_xyxy(10, 300, 50, 480),    // the controls column
                                    Rect::from_xyxy(10, 20, 700, 60),     // the filter bar
                                    Rect::from_xyxy(10, 560, 400, 590)};  // the legend
  struct Case {
    const char* name;
    Rect label;
    bool may_shift;
    std::optional<float> left;  // where it lands; none: left out
  };
  const Case cases[] = {
      {"free", Rect::from_xyxy(5, 200, 30, 212), true, 5.0f},
      {"under a card", Rect::from_xyxy(5, 110, 30, 122), true, 191.0f},
      {"under the controls", Rect::from_xyxy(5, 400, 30, 412), true, 55.0f},
      {"under the filter bar: too far", Rect::from_xyxy(5, 30, 30, 42), true, std::nullopt},
      {"a longitude under the legend", Rect::from_xyxy(100, 575, 125, 587), false, std::nullopt},
      {"a longitude past it", Rect::from_xyxy(420, 575, 445, 587), false, 420.0f},
      {"off the area", Rect::from_xyxy(790, 200, 815, 212), true, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Rect> at = render::grid_label_place(c.label, area, covers, c.may_shift, 240.0f);
    ASSERT_EQ(at.has_value(), c.left.has_value()) << c.name;
    if (!at) continue;
    EXPECT_FLOAT_EQ(at->min.x, *c.left) << c.name;
    EXPECT_FLOAT_EQ(at->min.y, c.label.min.y) << c.name;
    EXPECT_TRUE(area.contains_rect(*at)) << c.name;
    for (const Rect& k : covers) EXPECT_FALSE(k.intersects(*at)) << c.name;
  }
}
