// Gauges: the painted geometry for given eased values, and the widgets'
// allocation, easing and the key-value row in headless frames.
#include "ui/kit/kit_gauges.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "ui/tk/probe.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/anim.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using kit_test::AWAY;
using kit_test::Harness;
using tk::Color32;
using tk::Rect;

namespace {

// The point list of a path or gradient shape; the mesh of a gradient polygon
// is its centroid followed by the points.
std::vector<ImVec2> points_of(const tk::Shape& s) {
  // A path's points come back unchanged; a shape that is neither path nor mesh falls through to an
  // empty list.
  if (const auto* p = std::get_if<tk::PathShape>(&s)) return p->points;
  if (const auto* m = std::get_if<tk::MeshShape>(&s)) {
    std::vector<ImVec2> v;
    // Vertex 0 is skipped, so the points of a gradient fill can be compared directly with the
    // outline that made it.
    for (std::size_t i = 1; i < m->vertices.size(); ++i) v.push_back(m->vertices[i].pos);
    return v;
  }
  return {};
}

// Grows an empty rectangle by one zero-size rectangle per point. With no points the result stays
// Rect::nothing().
Rect bounds(const std::vector<ImVec2>& pts) {
  Rect r = Rect::nothing();
  for (const ImVec2& p : pts) r = r.union_with({p, p});
  return r;
}

const Color32 BLUE = theme::ACCENT_BLUE;

}  // namespace

// The NaN case works with a plain equality check because NaN equals nothing, not even itself, so a
// NaN that got through would fail. Infinity counts as a value above the range and gives 1.
TEST(GaugeFraction, ClampsAndReadsNaNAsZero) {
  for (const auto& [in, out] : std::vector<std::pair<float, float>>{
           {-1, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {1.5f, 1}, {std::nanf(""), 0}, {INFINITY, 1}})
    EXPECT_EQ(hud::gauge_fraction(in), out) << in;
}

// ---------------------------------------------------------------------------
// Progress bar
// ---------------------------------------------------------------------------

TEST(ProgressBar, FillWidthAndStub) {
  // The expected shape count also tells which parts exist: 1 means the track alone, 4 means the
  // track at index 0, the fill polygon at index 2 and the head light at index 3.
  struct Case {
    const char* name;
    float w, h, v;
    std::size_t shapes;
    float fill_w;  // width of the fill polygon
  };
  // The fill is v times the width, but never narrower than the stub. Half of 260 is 130. A value
  // of 0.001 would give 0.26, so the stub takes over: min(8, 10) = 8 on the low bar and min(30,
  // 10) = 10 on the tall one.
  const std::vector<Case> cases = {
      {"empty shows only the track", 260, 8, 0, 1, 0},
      {"a tiny value shows a stub min(h, 10) wide", 260, 8, 0.001f, 4, 8},
      {"a tall bar's stub is 10 wide", 260, 30, 0.001f, 4, 10},
      {"half", 260, 8, 0.5f, 4, 130},
      {"full", 260, 8, 1, 4, 260},
  };
  for (const Case& k : cases) {
    const Rect r = Rect::from_xyxy(10, 20, 10 + k.w, 20 + k.h);
    const auto shapes = hud::progress_bar_shapes(r, k.v, BLUE);
    ASSERT_EQ(shapes.size(), k.shapes) << k.name;
    EXPECT_EQ(points_of(shapes[0]), hud::chamfer(r, 5)) << k.name << ": track";
    // An empty bar has no fill or head, so the indices used below would be out of range.
    if (k.shapes == 1) continue;
    // The fill has cut corners, so its width is read from the bounds of all its points and not
    // from any single edge.
    const Rect fill = bounds(points_of(shapes[2]));
    EXPECT_FLOAT_EQ(fill.width(), k.fill_w) << k.name;
    EXPECT_EQ(fill.min.x, 10) << k.name;
    const auto& head = std::get<tk::CircleShape>(shapes[3]);
    // The head light is centred 1 point inside the right end of the fill. For the half case that
    // is 10 + 130 - 1 = 139.
    EXPECT_FLOAT_EQ(head.center.x, 10 + k.fill_w - 1) << k.name;
    EXPECT_FLOAT_EQ(head.radius, 0.9f * k.h) << k.name;
  }
}

// What follows a bar on its line has to clear the head light of a full bar.
TEST(ProgressBar, HeadReachCoversTheHeadLightOfAFullBar) {
  // On a full bar the head's centre is 1 left of the bar's end and its radius is 0.9 h, so it
  // sticks out by 0.9 h - 1: 6.2 points for a height of 8, and 26 for a height of 30.
  for (const float h : {6.0f, 8.0f, 9.0f, 12.0f, 30.0f}) {
    const Rect r = Rect::from_xyxy(10, 20, 210, 20 + h);
    const auto shapes = hud::progress_bar_shapes(r, 1.0f, BLUE);
    ASSERT_EQ(shapes.size(), 4u) << h;
    const auto& head = std::get<tk::CircleShape>(shapes[3]);
    const float reach = hud::progress_head_reach(h);
    EXPECT_GE(reach, 0.0f) << h;
    // Together with the next check this pins the reach from both sides: too small and the light
    // would touch what follows, too large and the line would have a needless gap. The 1e-4 only
    // absorbs float rounding.
    EXPECT_LE(head.center.x + head.radius, r.max.x + reach + 1e-4f) << h;
    EXPECT_GE(head.center.x + head.radius, r.max.x + reach - 1e-4f) << h << ": no more room than the light takes";
  }
}

// 0.001 of 200 is 0.2, so the fill is the 10-wide stub over the full height of 30. The cut must
// stay at 5 and not grow with the height, which the comparison with a plain chamfer of that
// rectangle shows.
TEST(ProgressBar, TallBarKeepsCornerCutsOf5) {
  const Rect r = Rect::from_xyxy(0, 0, 200, 30);
  const auto shapes = hud::progress_bar_shapes(r, 0.001f, BLUE);
  const std::vector<ImVec2> fill = points_of(shapes[2]);
  EXPECT_EQ(fill, hud::chamfer(Rect::from_xyxy(0, 0, 10, 30), 5));
  // The stub starts at x 0, so its first point lies exactly one cut in from the left edge.
  EXPECT_EQ(fill[0].x, 5);
}

// ---------------------------------------------------------------------------
// Segmented bar
// ---------------------------------------------------------------------------

TEST(SegmentedBar, SegmentsSlantAndFill) {
  // Expected values for one bar. The count is what the caller asks for and segments is what gets
  // drawn; they differ for a count of 0, which still draws one segment.
  struct Case {
    const char* name;
    float w, h, v;
    uint32_t count;
    uint32_t segments;   // drawn tracks
    float slant, width;  // s and q
    uint32_t fills;
    // The negative marker selects the check that no glow exists, since a real right edge can't be
    // below 0 here.
    float glow_end;  // right edge of the glow (-1: no glow)
  };
  // Segments are 3 apart, so the width is (w - slant - 3 (n - 1)) / n. For 5 over 260 that is (260
  // - 6 - 12) / 5 = 48.4, and each segment starts 51.4 after the one before. At half, 2.5 segments
  // are lit: two whole and one partly, so 3 fills, and the glow ends at 102.8 + 6 + 24.2 = 133.
  // When all are lit it ends at 260, the bar's right edge.
  const std::vector<Case> cases = {
      {"count 0 draws one segment", 100, 14, 0, 0, 1, 6, 94, 0, -1},
      {"20 over 260 x 14", 260, 14, 0, 20, 20, 6, 9.85f, 0, -1},
      {"low bar slants less", 100, 10, 0, 4, 4, 4.5f, (100 - 4.5f - 9) / 4, 0, -1},
      {"half of 5", 260, 14, 0.5f, 5, 5, 6, 48.4f, 3, 2 * 51.4f + 6 + 0.5f * 48.4f},
      {"all of 5", 260, 14, 1, 5, 5, 6, 48.4f, 5, 4 * 51.4f + 6 + 48.4f},
  };
  for (const Case& k : cases) {
    const Rect r = Rect::from_xyxy(0, 0, k.w, k.h);
    const auto shapes = hud::segmented_bar_shapes(r, k.v, k.count, BLUE);
    uint32_t tracks = 0, fills = 0;
    const tk::RectShape* glow = nullptr;
    // The parts are told apart by shape type and not by index, because the number of tracks and
    // fills changes with the case: paths are tracks, meshes are fills and a rectangle is the glow.
    for (const tk::Shape& s : shapes) {
      if (const auto* p = std::get_if<tk::PathShape>(&s)) {
        // The counter is still 0 only for the first path, so the corner checks run once per bar.
        if (tracks == 0) {
          // The first segment: (s, 0), (s + q, 0), (q, h), (0, h).
          EXPECT_NEAR(p->points[0].x, k.slant, 1e-4) << k.name;
          EXPECT_NEAR(p->points[1].x - p->points[0].x, k.width, 1e-4) << k.name;
          EXPECT_EQ(p->points[3], ImVec2(0, k.h)) << k.name;
        }
        ++tracks;
      }
      // The test result converts to 0 or 1, so this counts the meshes.
      fills += std::holds_alternative<tk::MeshShape>(s);
      if (const auto* g = std::get_if<tk::RectShape>(&s)) glow = g;
    }
    EXPECT_EQ(tracks, k.segments) << k.name;
    EXPECT_EQ(fills, k.fills) << k.name;
    if (k.glow_end < 0) {
      EXPECT_EQ(glow, nullptr) << k.name;
    } else {
      ASSERT_NE(glow, nullptr) << k.name;
      EXPECT_NEAR(glow->rect.max.x, k.glow_end, 1e-3) << k.name;
      // The glow spans from the bar's left edge to the end of the lit part, so it is one rectangle
      // and not one for each segment.
      EXPECT_EQ(glow->rect.min.x, 0) << k.name;
    }
  }
}

// ---------------------------------------------------------------------------
// Radial gauge
// ---------------------------------------------------------------------------

TEST(RadialGauge, ArcFromTheLowerLeftClockwise) {
  // Angles are in degrees with y pointing down, so growing angles run clockwise on screen and 270
  // is straight up. The arc starts at 135 and sweeps 270: a value of 0.003 ends at 135 + 0.81 =
  // 135.81, a half at 270, and a full one at 405, which is the lower right.
  struct Case {
    const char* name;
    float v;
    std::size_t arc_points;  // 0: no value arc
    float end_deg;
  };
  const std::vector<Case> cases = {
      {"below 0.002 draws no arc", 0.001f, 0, 0},
      {"just above", 0.003f, 4, 135.81f},
      {"half ends straight up", 0.5f, 30, 270},
      {"full", 1, 57, 405},
  };
  const float size = 120;
  const Rect r = Rect::from_xyxy(0, 0, size, size);
  const hud::RadialGeometry g = hud::radial_geometry(r, size);
  EXPECT_EQ(g.centre, ImVec2(60, 60));
  EXPECT_FLOAT_EQ(g.unit, 10.2f);
  // The radius is held in from the dial's edge by 0.9 units: 60 - 9.18 = 50.82.
  EXPECT_FLOAT_EQ(g.radius, 60 - 0.9f * 10.2f);
  for (const Case& k : cases) {
    const auto shapes = hud::radial_gauge_shapes(r, size, k.v, theme::GOLD);
    // 11 ticks, the track, then glow, arc, highlight and the end dot's two circles.
    ASSERT_EQ(shapes.size(), k.arc_points ? 17u : 12u) << k.name;
    // The ticks take indices 0 to 10, so the track is at 11 whether or not a value arc follows.
    const auto& track = std::get<tk::PathShape>(shapes[11]);
    EXPECT_EQ(track.points.size(), 55u);
    EXPECT_FLOAT_EQ(track.stroke.width, g.unit);
    // Without an arc the list ends at the track, and the indices from 12 on don't exist.
    if (!k.arc_points) continue;
    const auto& arc = std::get<tk::PathShape>(shapes[13]);
    EXPECT_EQ(arc.points.size(), k.arc_points) << k.name;
    EXPECT_EQ(arc.stroke.color, theme::GOLD);
    EXPECT_FLOAT_EQ(std::get<tk::PathShape>(shapes[12]).stroke.width, 2.6f * g.unit);
    // The end point is worked out here from the angle alone. At a half, the cosine is 0 and the
    // sine is -1, which gives (60, 60 - 50.82), the top of the dial.
    const double end = k.end_deg * std::numbers::pi / 180.0;
    const ImVec2 want(float(60 + g.radius * std::cos(end)), float(60 + g.radius * std::sin(end)));
    EXPECT_NEAR(arc.points.back().x, want.x, 1e-3) << k.name;
    EXPECT_NEAR(arc.points.back().y, want.y, 1e-3) << k.name;
    // The end dot is drawn last, over the arc, and must sit on the same point where the arc stops.
    const auto& dot = std::get<tk::CircleShape>(shapes[16]);
    EXPECT_NEAR(dot.center.x, want.x, 1e-3) << k.name;
    EXPECT_EQ(dot.fill, tk::WHITE);
  }
}

TEST(RadialGauge, TicksLieOutsideTheArc) {
  const float size = 100;
  const Rect r = Rect::from_xyxy(0, 0, size, size);
  const hud::RadialGeometry g = hud::radial_geometry(r, size);
  // A value of 0 leaves out the arc, and the ticks are still the first 11 shapes.
  const auto shapes = hud::radial_gauge_shapes(r, size, 0, BLUE);
  for (int i = 0; i <= 10; ++i) {
    const auto& tick = std::get<tk::PathShape>(shapes[i]);
    // Distances from the centre make the check independent of each tick's angle: the first point
    // is the inner end, the second the outer one.
    const float r0 = tk::length(tick.points[0] - g.centre), r1 = tk::length(tick.points[1] - g.centre);
    EXPECT_NEAR(r0, g.radius + 0.75f * g.unit, 1e-3);
    // Ticks 0, 5 and 10, the two ends and the middle of the scale, are longer than the rest.
    const float len = (i % 5 == 0) ? 0.7f * g.unit : 0.4f * g.unit;
    EXPECT_NEAR(r1 - r0, len, 1e-3) << i;
  }
}

// Fractions outside 0 to 1 are clamped before they become text, so 1.7 reads 100% and -0.2 reads
// 0%. The text has no decimals: 0.123 reads 12%.
TEST(RadialGauge, PercentText) {
  for (const auto& [f, text] : std::vector<std::pair<float, std::string>>{
           {0.5f, "50%"}, {0, "0%"}, {1, "100%"}, {1.7f, "100%"}, {-0.2f, "0%"}, {0.123f, "12%"}})
    EXPECT_EQ(hud::gauge_percent_text(f), text) << f;
}

// Wherever the arc ends, its knob (the glow around the end dot) keeps off
// the value text in the centre with a visible gap, for short and long
// texts on small dials.
TEST(RadialGauge, KnobNeverCoversTheValue) {
  const std::vector<std::string> texts = {"0%", "17%", "83%", "100%", "4/31", "120/130", "17"};
  Harness h;
  // The whole check runs inside a frame because measuring text needs the painter of a live Ui.
  h.frame([&](tk::Ui& ui) {
    for (const float size : {40.0f, 52.0f, 64.0f, 86.0f, 120.0f}) {
      const Rect r = Rect::from_xyxy(10, 20, 10 + size, 20 + size);
      const hud::RadialGeometry g = hud::radial_geometry(r, size);
      // The wanted text size has a floor of 11: a dial of 40 would get 10.8 and is raised to 11,
      // while one of 120 gets 32.4.
      const float nominal = std::max(0.27f * size, 11.0f);
      for (const std::string& text : texts) {
        const auto measure = [&](float at) {
          return ui.painter.layout_no_wrap(text, {at, theme::bold()}, theme::TEXT_PRIMARY)->size().x;
        };
        // Two measurements are needed. The width at the nominal size decides how far the text has
        // to shrink, and the width at the resulting size then gives the rectangle it really takes
        // up.
        const float text_size = hud::radial_value_size(g, size, measure(nominal));
        EXPECT_LE(text_size, nominal) << text << " on " << size;
        // The lower bound stops a trivial answer, since text shrunk to almost nothing would clear
        // the knob as well.
        EXPECT_GT(text_size, 0.4f * nominal) << text << " on " << size;
        const Rect value = hud::radial_value_rect(g, size, text_size, measure(text_size));
        // Starts at 1 because a value of 0 draws no arc and so has no knob at index 15.
        for (int k = 1; k <= 100; ++k) {
          const auto shapes = hud::radial_gauge_shapes(r, size, float(k) / 100.0f, BLUE);
          const auto& knob = std::get<tk::CircleShape>(shapes[15]);
          // Clamping the knob's centre to the rectangle gives the rectangle's closest point to it,
          // so the distance compared below is the true one from circle centre to text.
          const ImVec2 nearest(std::clamp(knob.center.x, value.min.x, value.max.x),
                               std::clamp(knob.center.y, value.min.y, value.max.y));
          // Not only clear: a gap that grows with the dial shows between them.
          EXPECT_GT(tk::length(knob.center - nearest), knob.radius + 0.4f * g.unit)
              << text << " on " << size << " at " << k << "%";
        }
      }
    }
  });
  // A short text on a roomy dial keeps the full size.
  const hud::RadialGeometry big = hud::radial_geometry(Rect::from_xyxy(0, 0, 120, 120), 120);
  // A width of 20 leaves enough room on a dial of 120, so the size isn't reduced: 0.27 x 120 =
  // 32.4.
  EXPECT_FLOAT_EQ(hud::radial_value_size(big, 120, 20), 0.27f * 120);
}

// The size passed in is the dial alone. A label adds its band to the height, 90 + 16 = 106, and
// leaves the width as it was.
TEST(RadialGauge, LabelAddsA16PointBand) {
  Harness h;
  tk::Response plain, labelled;
  h.frame([&](tk::Ui& ui) {
    plain = hud::radial_gauge(ui, 0.5f, "", BLUE, 90);
    labelled = hud::radial_gauge(ui, 0.5f, "Load", BLUE, 90);
  });
  EXPECT_EQ(plain.rect.size(), ImVec2(90, 90));
  EXPECT_EQ(labelled.rect.size(), ImVec2(90, 106));
}

// Wherever the value puts the arc's end knob (the dot and its glow), it
// keeps off the value text, for short and long texts at the sizes the
// screens use.
TEST(RadialGauge, TheKnobNeverCoversTheValueText) {
  Harness h;
  // The text's position is read from the probe log, so logging has to be on before the frame is
  // drawn.
  tk::probe::enable(*h.ctx, true);
  for (const float size : {50.0f, 52.0f, 56.0f, 74.0f, 92.0f}) {
    for (const std::string text : {"7", "57", "83%", "100%", "4/31", "31/31", "1,234"}) {
      tk::Response r;
      // Here the text is placed by the widget itself, not by the sizing helpers. The widget draws
      // at one value only, and the loop below then puts the arc's end at each percent around that
      // same text.
      h.frame([&](tk::Ui& ui) { r = hud::radial_gauge_text(ui, 0.5f, text, "Label", BLUE, size); });
      std::optional<Rect> label;
      for (const tk::probe::Text& t : tk::probe::log(*h.ctx)->texts)
        if (t.text == text) label = t.rect;
      // Reading the rectangle when the text wasn't logged would be undefined, so the test stops
      // here.
      ASSERT_TRUE(label.has_value()) << text;
      // The text is not made smaller than it needs to be.
      EXPECT_GT(label->height(), 0.15f * size) << text << " at " << size;
      for (int i = 1; i <= 100; ++i) {
        // The widget's rectangle is taller than the dial because of the label, so the dial's size
        // is passed separately.
        const auto shapes = hud::radial_gauge_shapes(r.rect, size, float(i) / 100.0f, BLUE);
        // Counted from the end: the last shape is the white dot and the one before it is the wider
        // glow, which is what must stay clear.
        const auto& glow = std::get<tk::CircleShape>(shapes[shapes.size() - 2]);
        const ImVec2 nearest(std::clamp(glow.center.x, label->min.x, label->max.x),
                             std::clamp(glow.center.y, label->min.y, label->max.y));
        EXPECT_GT(tk::length(glow.center - nearest), glow.radius) << text << " at " << size << ", " << i << "%";
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Level ring
// ---------------------------------------------------------------------------

TEST(LevelRing, ArcFromTheTop) {
  // The expected point count is 0 when no arc is drawn, which also selects the shorter shape list.
  struct Case {
    const char* name;
    float v;
    std::size_t arc_points;
  };
  const std::vector<Case> cases = {{"no progress, no arc", 0, 0}, {"a quarter", 0.25f, 20}, {"full circle", 1, 68}};
  const Rect r = Rect::from_xyxy(0, 0, 80, 80);
  for (const Case& k : cases) {
    const auto shapes = hud::level_ring_shapes(r, 80, k.v);
    // Disc, track, (arc glow, arc), inner ring.
    ASSERT_EQ(shapes.size(), k.arc_points ? 5u : 3u) << k.name;
    // A radius of 37 around the centre (40, 40) puts the top of the ring at y 3, where the arc has
    // to start.
    EXPECT_EQ(std::get<tk::CircleShape>(shapes[0]).radius, 37);
    if (!k.arc_points) continue;
    const auto& arc = std::get<tk::PathShape>(shapes[3]);
    EXPECT_EQ(arc.points.size(), k.arc_points) << k.name;
    EXPECT_NEAR(arc.points.front().x, 40, 1e-4);
    EXPECT_NEAR(arc.points.front().y, 3, 1e-4) << "starts at the top";
    EXPECT_FLOAT_EQ(arc.stroke.width, 7.2f);
    EXPECT_EQ(arc.stroke.color, Color32::from_rgb(252, 154, 44));
    // With premultiplied colours an alpha of 0 adds the colour to what lies beneath without
    // covering it, so the glow only brightens.
    EXPECT_EQ(std::get<tk::PathShape>(shapes[2]).stroke.color, Color32::from_rgba_premultiplied(51, 28, 6, 0));
  }
  // Without progress the two arc shapes are absent and the inner ring moves up from index 4 to
  // index 2.
  EXPECT_EQ(std::get<tk::CircleShape>(hud::level_ring_shapes(r, 80, 0)[2]).stroke.color,
            Color32::from_rgba_premultiplied(89, 48, 11, 89));
}

// ---------------------------------------------------------------------------
// Widgets
// ---------------------------------------------------------------------------

TEST(GaugeWidgets, EaseTowardANewFraction) {
  // Key and duration have to match the ones the widget uses itself, because the test reads the
  // widget's own animation through them.
  struct Case {
    const char* name;
    std::string key;
    float duration;
    std::function<tk::Response(tk::Ui&, float)> draw;
  };
  const std::vector<Case> cases = {
      {"progress bar", "progress", 0.5f, [](tk::Ui& ui, float f) { return hud::progress_bar(ui, f, BLUE, 200, 8); }},
      {"segmented bar", "segbar", 0.5f,
       [](tk::Ui& ui, float f) { return hud::segmented_bar_sized(ui, f, 10, BLUE, 200, 14); }},
      {"radial gauge", "gauge", 0.6f, [](tk::Ui& ui, float f) { return hud::radial_gauge(ui, f, "", BLUE, 80); }},
      {"level ring", "xp", 0.6f, [](tk::Ui& ui, float f) { return hud::level_ring(ui, 3, f, 60); }},
  };
  for (const Case& k : cases) {
    // A new harness for each case starts with no stored animations, so the first frame really is
    // the first sight of the gauge.
    Harness h;
    h.dt = 0.1f;
    float fraction = 0.2f;
    float seen = -1;
    auto body = [&](tk::Ui& ui) {
      const tk::Response r = k.draw(ui, fraction);
      // Asking again with the same target only reads the animated value.
      seen = tk::animate_value(*ui.ctx, r.id.with(k.key), hud::gauge_fraction(fraction), k.duration);
    };
    h.frame(body);
    EXPECT_FLOAT_EQ(seen, 0.2f) << k.name << ": first sight shows the fraction";
    fraction = 3;  // clamped to 1
    h.frame(body);
    // In the frame where the target changes the old value still shows, and an immediate repaint is
    // asked for so that the movement can begin.
    EXPECT_FLOAT_EQ(seen, 0.2f) << k.name;
    EXPECT_EQ(h.last.repaint_after, 0.0) << k.name;
    h.frame(body);
    // Progress is linear in time. One step of 0.1 s over a duration of 0.5 gives 0.2 + 0.8 x 0.2 =
    // 0.36; over 0.6 it gives about 0.333.
    EXPECT_NEAR(seen, 0.2f + 0.8f * 0.1f / k.duration, 1e-4) << k.name;
    // Together with the step above this makes 0.9 s, longer than either duration, so the value
    // must have landed exactly on 1.
    for (int i = 0; i < 8; ++i) h.frame(body);
    EXPECT_EQ(seen, 1.0f) << k.name;
  }
}

TEST(GaugeWidgets, InvisibleGaugeLeavesItsAnimationAlone) {
  Harness h;
  tk::Id id;
  bool visible = true;
  float fraction = 0.3f;
  auto body = [&](tk::Ui& ui) {
    // The clip rectangle lies away from the bar, so nothing of it can show, yet the widget is
    // still called and still returns its id.
    if (!visible) ui.painter = ui.painter.with_clip_rect(Rect::from_xyxy(500, 500, 600, 600));
    id = hud::progress_bar(ui, fraction, BLUE, 200, 8).id.with("progress");
  };
  h.frame(body);
  visible = false;
  fraction = 0.9f;
  for (int i = 0; i < 3; ++i) h.frame(body);
  float seen = 0;
  // Reads with the old target. Had the hidden bar started moving toward 0.9, the stored value
  // would already be above 0.3 and the exact comparison would fail.
  h.frame([&](tk::Ui& ui) { seen = tk::animate_value(*ui.ctx, id, 0.3f, 0.5f); });
  EXPECT_EQ(seen, 0.3f) << "never saw 0.9";
}

TEST(KvRow, KeyFlushLeftValueFlushRight) {
  // A short and a long value must both end at the right edge, so the row can't be relying on one
  // text width.
  for (const std::string value : {"12", "R 1,234,567,890 per day and then some more text"}) {
    Harness h;
    Rect key_box = Rect::nothing(), value_box = Rect::nothing();
    tk::FrameOutput out;
    const Rect area = Rect::from_xyxy(100, 50, 700, 400);
    for (int i = 0; i < 2; ++i)
      out = h.frame([&](tk::Ui& ui) {
        // The region is 600 wide and away from the origin, so the expected edges are 100 and 700
        // and can't be met by accident at 0.
        tk::Ui region = ui.child(area, tk::Layout::top_down(tk::Align::Min));
        ui::widgets::kv_row(region, "Load factor", value);
      });
    const ImDrawList& list = *out.draw_data->CmdLists[out.draw_data->CmdListsCount - 1];
    // Key and value are told apart by their text colours alone, and each box grows around the
    // vertices of its colour.
    for (const ImDrawVert& v : list.VtxBuffer) {
      const Color32 c = Color32::from_im(v.col);
      if (c == theme::TEXT_MUTED) key_box = key_box.union_with({v.pos, v.pos});
      if (c == theme::TEXT_PRIMARY) value_box = value_box.union_with({v.pos, v.pos});
    }
    EXPECT_NEAR(key_box.min.x, 100, 3) << value;
    EXPECT_NEAR(value_box.max.x, 700, 3) << value;
    EXPECT_GE(key_box.min.y, 50);
    EXPECT_LE(value_box.max.y, 50 + 28 + 1) << "one interactive row high";
  }
}
