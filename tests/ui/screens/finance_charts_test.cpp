// The finance chart kit's geometry as tables: both scales, where the x
// labels go, which position a pointer picks, bar spans, where the read-out
// box opens and the area-fill mesh.
#include "ui/screens/finance_charts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace fc = ui::finance_charts;
using ui::tk::Align;
using ui::tk::Color32;
using ui::tk::Rect;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

const Rect PLOT = Rect::from_xyxy(100, 50, 500, 250);  // 400 wide, 200 high

}  // namespace

// ---- scales ----

TEST(FinanceChartsScale, FramedScaleKeepsZeroPadsAndWidens) {
  struct Case {
    std::vector<double> values;
    double lo, hi;
  };
  const std::vector<Case> cases = {
      {{}, 0.0, 1.0},                          // nothing usable
      {{NaN, NaN}, 0.0, 1.0},                  // NaN skipped
      {{100.0, 50.0}, 0.0, 108.0},             // all positive: bottom exactly 0
      {{-100.0, -50.0}, -108.0, 8.0},          // all negative: zero on top, padded both ways
      {{-100.0, 100.0}, -116.0, 116.0},        // mixed
      {{0.0, 0.0}, 0.0, 1.08},                 // range widened to 1, bottom stays 0
      {{NaN, 200.0, NaN}, 0.0, 216.0},         // NaN among values
      {{-0.25}, -0.33, 0.83},                  // under 1 after zero: widened from lo (-0.25 .. 0.75)
  };
  for (const Case& c : cases) {
    const fc::Scale s = fc::framed_scale(std::span<const double>(c.values));
    EXPECT_NEAR(s.lo, c.lo, 1e-9) << c.values.size();
    EXPECT_NEAR(s.hi, c.hi, 1e-9) << c.values.size();
  }
}

TEST(FinanceChartsScale, FramedScaleOfSeriesCoversEverySeries) {
  const std::vector<double> a = {10.0, 20.0};
  const std::vector<double> b = {-40.0};
  const std::vector<fc::Series> series = {{a, "A", {}, false}, {b, "B", {}, true}};
  const fc::Scale s = fc::framed_scale(std::span<const fc::Series>(series));
  EXPECT_NEAR(s.lo, -44.8, 1e-9);
  EXPECT_NEAR(s.hi, 24.8, 1e-9);
  EXPECT_EQ(fc::framed_scale(std::span<const fc::Series>()), (fc::Scale{0.0, 1.0}));
}

TEST(FinanceChartsScale, SparklinePadsBothEndsWithoutZero) {
  struct Case {
    std::vector<double> values;
    double lo, hi;
  };
  const std::vector<Case> cases = {
      {{}, 0.0, 1.0},
      {{500.0, 500.0, 500.0}, 499.92, 501.08},  // flat: widened to 1, then padded
      {{500.0}, 499.92, 501.08},                // a single value
      {{100.0, 200.0}, 92.0, 208.0},            // no zero forced
      {{NaN, 10.0, 20.0}, 9.2, 20.8},
  };
  for (const Case& c : cases) {
    const fc::Scale s = fc::spark_scale(c.values);
    EXPECT_NEAR(s.lo, c.lo, 1e-9);
    EXPECT_NEAR(s.hi, c.hi, 1e-9);
  }
  // A flat line sits 0.08 / 1.16 of the height above the bottom.
  const fc::Scale flat = fc::spark_scale(std::vector<double>{500.0, 500.0});
  EXPECT_NEAR(flat.y(500.0, 100.0f, 116.0f), 100.0f - 8.0f, 1e-3);
}

TEST(FinanceChartsScale, MapsLowToBottomAndHighToTop) {
  const fc::Scale s{-50.0, 150.0};
  EXPECT_FLOAT_EQ(s.y(-50.0, 250.0f, 200.0f), 250.0f);
  EXPECT_FLOAT_EQ(s.y(150.0, 250.0f, 200.0f), 50.0f);
  EXPECT_FLOAT_EQ(s.y(0.0, 250.0f, 200.0f), 200.0f);
  // Large money values keep their precision until the narrowing.
  const fc::Scale big{0.0, 4e15};
  EXPECT_FLOAT_EQ(big.y(2e15, 250.0f, 200.0f), 150.0f);
}

// ---- positions ----

TEST(FinanceChartsLabels, PositionsWithoutRepeats) {
  struct Case {
    std::size_t n;
    std::vector<std::size_t> positions;
  };
  const std::vector<Case> cases = {
      {0, {}}, {1, {0}}, {2, {0, 1}}, {3, {0, 1, 2}}, {4, {0, 2, 3}}, {30, {0, 15, 29}},
  };
  for (const Case& c : cases) EXPECT_EQ(fc::label_positions(c.n), c.positions) << c.n;
}

TEST(FinanceChartsLabels, AnchoredLeftCentreRight) {
  EXPECT_EQ(fc::label_anchor(0, 1), Align::Center);
  EXPECT_EQ(fc::label_anchor(0, 2), Align::Min);
  EXPECT_EQ(fc::label_anchor(1, 2), Align::Max);
  EXPECT_EQ(fc::label_anchor(0, 30), Align::Min);
  EXPECT_EQ(fc::label_anchor(15, 30), Align::Center);
  EXPECT_EQ(fc::label_anchor(29, 30), Align::Max);
}

TEST(FinanceChartsLabels, LabelsThatWouldTouchAreLeftOut) {
  EXPECT_EQ(fc::label_span(3, 100.0f, 40.0f, Align::Min), (fc::LabelSpan{3, 100.0f, 140.0f}));
  EXPECT_EQ(fc::label_span(3, 100.0f, 40.0f, Align::Max), (fc::LabelSpan{3, 60.0f, 100.0f}));
  EXPECT_EQ(fc::label_span(3, 100.0f, 40.0f, Align::Center), (fc::LabelSpan{3, 80.0f, 120.0f}));
  struct Case {
    std::vector<fc::LabelSpan> spans;
    std::vector<std::size_t> kept;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{{0, 0, 50}}, {0}},
      {{{0, 0, 90}, {15, 160, 250}, {29, 310, 400}}, {0, 15, 29}},  // wide: all three
      {{{0, 0, 90}, {15, 95, 185}, {29, 310, 400}}, {0, 29}},       // the middle touches the first
      {{{0, 0, 90}, {15, 160, 250}, {29, 255, 400}}, {0, 29}},      // ... or the last
      {{{0, 0, 90}, {15, 40, 130}, {29, 60, 150}}, {29}},           // the ends touch: the newest alone
      {{{0, 0, 90}, {1, 98, 190}}, {0, 1}},                         // 8 apart is enough
      {{{0, 0, 90}, {1, 97, 190}}, {1}},
  };
  for (const Case& c : cases) EXPECT_EQ(fc::fitting_labels(c.spans), c.kept) << c.spans.size();
}

TEST(FinanceChartsLabels, PointXSpreadsOrCentres) {
  EXPECT_FLOAT_EQ(fc::point_x(PLOT, 0, 1), 300.0f);
  EXPECT_FLOAT_EQ(fc::point_x(PLOT, 0, 5), 100.0f);
  EXPECT_FLOAT_EQ(fc::point_x(PLOT, 4, 5), 500.0f);
  EXPECT_FLOAT_EQ(fc::point_x(PLOT, 2, 5), 300.0f);
  EXPECT_FLOAT_EQ(fc::spark_x(PLOT, 0, 1), 500.0f);  // a single value at the right edge
  EXPECT_FLOAT_EQ(fc::spark_x(PLOT, 0, 3), 100.0f);
}

TEST(FinanceChartsLayout, PlotAreaInsideTheChartAndTooSmallPlots) {
  const Rect area = Rect::from_xyxy(0, 0, 300, 200);
  EXPECT_EQ(fc::plot_rect(area), Rect::from_xyxy(62, 14, 284, 176));
  EXPECT_TRUE(fc::plot_drawable(fc::plot_rect(area)));
  EXPECT_FALSE(fc::plot_drawable(fc::plot_rect(Rect::from_xyxy(0, 0, 117, 200))));  // 39 wide
  EXPECT_TRUE(fc::plot_drawable(fc::plot_rect(Rect::from_xyxy(0, 0, 118, 200))));   // 40 wide
  EXPECT_FALSE(fc::plot_drawable(fc::plot_rect(Rect::from_xyxy(0, 0, 300, 57))));   // 19 high
}

// ---- hover ----

TEST(FinanceChartsHover, LineChartPicksNearestWithinTheSideMargin) {
  struct Case {
    ImVec2 pointer;
    std::size_t n;
    std::optional<std::size_t> index;
  };
  const std::vector<Case> cases = {
      {{300, 150}, 5, 2},
      {{349, 150}, 5, 2},                 // 2.49 rounds down
      {{350, 150}, 5, 3},                 // half way rounds up
      {{90, 150}, 5, 0},                  // 10 left of the plot
      {{89, 150}, 5, std::nullopt},       // 11 left
      {{510, 150}, 5, 4},                 // 10 right
      {{511, 150}, 5, std::nullopt},
      {{300, 49}, 5, std::nullopt},       // above: no margin vertically
      {{300, 251}, 5, std::nullopt},
      {{450, 250}, 1, 0},                 // a single position
      {{300, 150}, 0, std::nullopt},      // nothing to pick
  };
  for (const Case& c : cases)
    EXPECT_EQ(fc::line_hover_index(c.pointer, PLOT, c.n), c.index) << c.pointer.x << "," << c.pointer.y;
}

TEST(FinanceChartsHover, BarChartPicksOnlyInsideThePlot) {
  struct Case {
    ImVec2 pointer;
    std::size_t n;
    std::optional<std::size_t> index;
  };
  const std::vector<Case> cases = {
      {{100, 150}, 4, 0},  {{199, 150}, 4, 0},  {{200, 150}, 4, 1},  {{500, 150}, 4, 3},  // right edge: the last
      {{99, 150}, 4, std::nullopt}, {{501, 150}, 4, std::nullopt}, {{300, 49}, 4, std::nullopt},
      {{300, 150}, 0, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fc::bar_hover_index(c.pointer, PLOT, c.n), c.index) << c.pointer.x << "," << c.pointer.y;
}

// ---- bars ----

TEST(FinanceChartsBars, SpansAreAtLeastOneAndAHalfHigh) {
  struct Case {
    float y, y0;
    fc::BarSpan span;
  };
  const std::vector<Case> cases = {
      {100.0f, 200.0f, {100.0f, 200.0f}},  // above the zero line
      {199.5f, 200.0f, {199.5f, 201.0f}},  // a tiny gain still 1.5 high
      {260.0f, 200.0f, {200.0f, 260.0f}},  // below
      {200.0f, 200.0f, {200.0f, 201.5f}},  // zero hangs just below the line
  };
  for (const Case& c : cases) EXPECT_EQ(fc::bar_span(c.y, c.y0), c.span) << c.y;
}

TEST(FinanceChartsBars, WidthIs62PercentHeldTo3And34) {
  EXPECT_FLOAT_EQ(fc::bar_width(2.0f), 3.0f);
  EXPECT_FLOAT_EQ(fc::bar_width(20.0f), 12.4f);
  EXPECT_FLOAT_EQ(fc::bar_width(100.0f), 34.0f);
}

TEST(FinanceChartsBars, HorizontalBarsScaleAgainstAtLeastOne) {
  const std::vector<fc::HBar> small = {{"a", 0.5, {}}, {"b", 0.25, {}}, {"c", NaN, {}}};
  EXPECT_EQ(fc::hbars_top(small), 1.0);
  EXPECT_FLOAT_EQ(fc::hbars_length(0.0f, 200.0f, 0.5, 1.0), 100.0f);
  EXPECT_FLOAT_EQ(fc::hbars_length(0.0f, 200.0f, 0.01, 1.0), 4.0f);  // never shorter than 4
  EXPECT_FLOAT_EQ(fc::hbars_length(0.0f, 200.0f, NaN, 1.0), 4.0f);
  const std::vector<fc::HBar> big = {{"a", 300.0, {}}, {"b", 1200.0, {}}};
  EXPECT_EQ(fc::hbars_top(big), 1200.0);
  EXPECT_FLOAT_EQ(fc::hbars_label_width(200.0f), 100.0f);
  EXPECT_FLOAT_EQ(fc::hbars_label_width(400.0f), 136.0f);
  EXPECT_FLOAT_EQ(fc::hbars_label_width(900.0f), 150.0f);
  EXPECT_FLOAT_EQ(fc::hbars_track_end(100.0f, 400.0f), 308.0f);
  EXPECT_FLOAT_EQ(fc::hbars_track_end(100.0f, 150.0f), 120.0f);  // at least 20 long
}

// ---- the read-out ----

TEST(FinanceChartsReadout, OpensRightThenFlipsAndNeverLeavesThePlotLeft) {
  struct Case {
    float x;
    float left;
  };
  const std::vector<Case> cases = {
      {100.0f, 112.0f},  // right of the guide
      {318.0f, 330.0f},  // just fits: 330 + 170 = 500
      {319.0f, 137.0f},  // would pass the right side: left of the guide
      {500.0f, 318.0f},
  };
  for (const Case& c : cases) {
    const Rect r = fc::readout_rect(PLOT, c.x, 3);
    EXPECT_FLOAT_EQ(r.min.x, c.left) << c.x;
    EXPECT_FLOAT_EQ(r.width(), 170.0f);
    EXPECT_FLOAT_EQ(r.min.y, 54.0f);
    EXPECT_FLOAT_EQ(r.height(), 17.0f * 3 + 10.0f);
  }
  // A plot narrower than the box: flipped, but held at the plot's left edge.
  const Rect narrow = Rect::from_xyxy(100, 50, 240, 250);
  EXPECT_FLOAT_EQ(fc::readout_rect(narrow, 150.0f, 2).min.x, 100.0f);
}

// ---- the area fill ----

TEST(FinanceChartsFill, TwoVerticesPerPointAndTwoTrianglesPerPair) {
  const std::vector<ImVec2> pts = {{0, 10}, {10, 40}, {20, 80}};
  const Color32 green = Color32::from_rgb(60, 203, 127);
  const ui::tk::MeshShape m = fc::fill_under_mesh(pts, 50.0f, green, 0.26f);
  ASSERT_EQ(m.vertices.size(), 6u);
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}));
  EXPECT_EQ(m.vertices[0].pos, ImVec2(0, 10));
  EXPECT_EQ(m.vertices[1].pos, ImVec2(0, 50));
  EXPECT_EQ(m.vertices[5].pos, ImVec2(20, 80));  // below the floor: stays on the point
  EXPECT_EQ(m.vertices[0].color, (Color32{16, 53, 33, 66}));
  EXPECT_EQ(m.vertices[1].color, ui::tk::TRANSPARENT);
  // The colour's own alpha is not used, and opacity above 1 counts as 1.
  const ui::tk::MeshShape full = fc::fill_under_mesh(pts, 50.0f, Color32{60, 203, 127, 0}, 3.0f);
  EXPECT_EQ(full.vertices[2].color, (Color32{60, 203, 127, 255}));
  EXPECT_TRUE(fc::fill_under_mesh(std::vector<ImVec2>{{0, 0}}, 50.0f, green, 0.3f).is_empty());
  EXPECT_TRUE(fc::fill_under_mesh({}, 50.0f, green, 0.3f).is_empty());
}
