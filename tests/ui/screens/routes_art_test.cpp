// The route pictures' geometry and texts: the curve, the band's bow, ends
// and label, and the demand bars' fraction, columns and figures.
#include "ui/game_widgets/route_art.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/probe.hpp"

namespace art = ui::routes::art;
namespace tk = ui::tk;
using ui::tk::Rect;

namespace {

// Compares two points axis by axis with a tolerance of 1e-3, so rounding in the curve's float
// arithmetic doesn't fail a test. `what` names the point in the failure message.
void expect_near(ImVec2 a, ImVec2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

}  // namespace

// ---- the curve ----

TEST(RoutesArc, CurveEndsAtBothPointsAndPeaksHalfTheBowAboveTheChord) {
  // Screen y grows downward, so "above" means a smaller y. With a bow of 40 the middle of this
  // level chord rises by 20, from 200 to 180. The slanted chord below has its middle at (50, 25)
  // and a bow of 30, which gives (50, 10): x stays put, as the rise is vertical and not at right
  // angles to the chord.
  const ImVec2 a(100, 200), b(300, 200);
  expect_near(art::arc_point(a, b, 40, 0.0f), a, "start");
  expect_near(art::arc_point(a, b, 40, 1.0f), b, "end");
  expect_near(art::arc_point(a, b, 40, 0.5f), ImVec2(200, 180), "middle");
  // A slanted chord: the middle still lies bow / 2 straight above the chord's middle.
  expect_near(art::arc_point(ImVec2(0, 0), ImVec2(100, 50), 30, 0.5f), ImVec2(50, 10), "slanted");

  // 37 samples make 36 equal steps and include both ends, so index 18 is t = 0.5 and must match
  // the middle point checked above.
  const auto pts = art::arc_samples(a, b, 40);
  ASSERT_EQ(pts.size(), 37u);
  expect_near(pts.front(), a, "first sample");
  expect_near(pts[18], ImVec2(200, 180), "sample 18");
  expect_near(pts.back(), b, "last sample");
}

// The dots move at 0.22 of the curve a second, so a lap takes 1 / 0.22, about 4.55 seconds. Their
// values are curve parameters, ready for arc_point.
TEST(RoutesArc, DotsStayAThirdApartAndRunOncePerFourAndAHalfSeconds) {
  const auto t0 = art::dot_params(0.0);
  EXPECT_FLOAT_EQ(t0[0], 0.0f);
  EXPECT_NEAR(t0[1], 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(t0[2], 2.0 / 3.0, 1e-6);
  const auto t1 = art::dot_params(1.0);
  EXPECT_NEAR(t1[0], 0.22, 1e-6);
  EXPECT_NEAR(t1[2], 0.22 + 2.0 / 3.0, 1e-6);
  const auto t2 = art::dot_params(4.0);  // 0.88 + 2/3 wraps past the end
  EXPECT_NEAR(t2[2], 0.88 + 2.0 / 3.0 - 1.0, 1e-6);
  // After a full lap the first dot sits right on the wrap, where rounding may give 0 or a value
  // just under 1. The second dot is far from the wrap, so it can be compared with its starting
  // place.
  const auto lap = art::dot_params(1.0 / 0.22);
  EXPECT_NEAR(lap[1], 1.0 / 3.0, 1e-6);
  // Two bands read the same time: they show their dots at the same places.
  EXPECT_EQ(art::dot_params(123.456), art::dot_params(123.456));
  // A long session keeps the dots on the curve.
  for (const float t : art::dot_params(1e9 + 0.37)) {
    // The range is half open: a parameter of 1 would be the far end of the curve, which the wrap
    // turns into 0. A time of a billion seconds checks that the fraction is still taken correctly
    // when the whole part is huge.
    EXPECT_GE(t, 0.0f);
    EXPECT_LT(t, 1.0f);
  }
  // An infinite time has no fractional part, so the dots all fall back to the start of the curve
  // and no NaN reaches the drawing.
  for (const float t : art::dot_params(std::numeric_limits<double>::infinity())) EXPECT_EQ(t, 0.0f);
}

// ---- the band ----

TEST(RoutesHero, BowGrowsWithDistanceButNeverPast62PercentOfTheHeight) {
  // Both inputs matter. At 6000 km the expected bow is 40 plus a quarter of the height: 75 for 140
  // and 90 for 200. The cap is 0.62 of the height, so 140 stops at 86.8, and a 40 high band is
  // capped at 24.8 even at distance zero. A NaN distance counts as zero.
  struct Case {
    float height;
    double km;
    float bow;
  };
  const std::vector<Case> cases = {
      {140, 0, 40.0f},         {140, 6000, 75.0f},    {140, 12000, 86.8f}, {140, 30000, 86.8f},
      {40, 0, 24.8f},          {200, 6000, 90.0f},    {200, 12000, 124.0f}, {140, std::nan(""), 40.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(art::hero_bow(c.height, c.km), c.bow) << c.height << " " << c.km;
}

TEST(RoutesHero, EndsSitOnTheGroundLineInsetByWidth) {
  struct Case {
    float width;
    float inset;
  };
  // inset = 0.14 w held to 70..130; narrower than 140 puts A right of B, not swapped.
  const std::vector<Case> cases = {{1000, 130}, {700, 98}, {500, 70}, {300, 70}, {120, 70}};
  for (const Case& c : cases) {
    const Rect band = Rect::from_xyxy(10, 20, 10 + c.width, 160);
    const auto [a, b] = art::hero_ends(band);
    EXPECT_FLOAT_EQ(a.x, 10 + c.inset) << c.width;
    EXPECT_FLOAT_EQ(b.x, 10 + c.width - c.inset) << c.width;
    EXPECT_FLOAT_EQ(a.y, 110) << c.width;
    EXPECT_FLOAT_EQ(b.y, 110) << c.width;
  }
  // With a width of 120 the inset is still 70, so A lands at x = 70 and B at x = 50. Callers must
  // cope with a reversed pair.
  const auto [a, b] = art::hero_ends(Rect::from_xyxy(0, 0, 120, 140));
  EXPECT_GT(a.x, b.x);
}

// Minutes are split into hours and two-digit minutes: 125 gives 2H 05M and 1000 gives 16H 40M. A
// missing time drops that part of the label, while a time of zero is still written out. A NaN
// distance reads as 0 KM.
TEST(RoutesHero, LabelIsTheRoundedDistanceAndBlockTimeUpperCased) {
  EXPECT_EQ(art::hero_label(871.6, std::nullopt), "872 KM");
  EXPECT_EQ(art::hero_label(871.6, 125u), "872 KM   2H 05M");
  EXPECT_EQ(art::hero_label(0.0, 0u), "0 KM   0H 00M");
  EXPECT_EQ(art::hero_label(14012.2, 1000u), "14012 KM   16H 40M");
  EXPECT_EQ(art::hero_label(std::nan(""), std::nullopt), "0 KM");
}

TEST(RoutesHero, LabelBoxKeepsClearOfTheBadgesInsideTheBand) {
  // The label of a long route with its block time, the widest the band shows.
  const ImVec2 text(118, 16);
  // Sweeps heights, widths and distances together, because the inset, the bow and its cap each
  // change where the apex lies relative to the badges.
  for (const float height : {140.0f, 150.0f, 168.0f}) {
    for (float width = 220.0f; width <= 1000.0f; width += 10.0f) {
      for (const double km : {50.0, 1272.0, 14000.0}) {
        const Rect band = Rect::from_xyxy(30, 40, 30 + width, 40 + height);
        const auto [a, b] = art::hero_ends(band);
        // The ends are closer than one badge width here, so the two badges already cover each
        // other and no place between them could be asked of the label.
        if (b.x - a.x < art::badge_rect(a).width()) continue;  // the badges overlap each other
        // The apex is taken at t = 0.5 with the bow for this height and distance, so the label is
        // tested against the curve that belongs to this band.
        const ImVec2 apex = art::arc_point(a, b, art::hero_bow(height, km), 0.5f);
        const Rect box = art::hero_label_box(band, apex, text);
        EXPECT_FALSE(box.intersects(art::badge_rect(a))) << width << " x " << height << ", " << km << " km";
        EXPECT_FALSE(box.intersects(art::badge_rect(b))) << width << " x " << height << ", " << km << " km";
        // The box may be shifted up to get clear of the badges, but not out through the band's top
        // and not sideways: its centre stays on the apex's x.
        EXPECT_GE(box.min.y, band.min.y) << width << " x " << height;
        EXPECT_NEAR(box.center().x, apex.x, 1e-3) << width;
      }
    }
  }
}

TEST(RoutesHero, LabelStaysOnTheApexWhereTheArcHoldsIt) {
  const Rect band = Rect::from_xyxy(0, 0, 900, 150);
  const auto [a, b] = art::hero_ends(band);
  const ImVec2 apex = art::arc_point(a, b, art::hero_bow(150, 1272), 0.5f);
  // Where nothing is in the way, hero_label_box must return exactly what label_box gives, so the
  // avoiding step leaves a free label untouched.
  EXPECT_EQ(art::hero_label_box(band, apex, ImVec2(118, 16)), art::label_box(apex, ImVec2(118, 16)));
}

TEST(RoutesHero, LabelBoxIsCentredFourPointsAboveTheApex) {
  // The box is the text plus 11 on the left and right and 5 above and below: 60 x 16 becomes 82 x
  // 26. Its centre is (200, 96), four above the apex, so its lower edge at 109 still covers the
  // curve's top.
  const Rect box = art::label_box(ImVec2(200, 100), ImVec2(60, 16));
  EXPECT_EQ(box, Rect::from_xyxy(159, 83, 241, 109));
}

// ---- the bars ----

TEST(RoutesBars, FractionIsCapturedOverMarketClamped) {
  // A zero, negative or NaN market gives 0 instead of a division, and a negative or NaN captured
  // amount gives 0 too. The 1e-300 market yields a ratio of 1e300, too large for a float, so the
  // clamp to 1 has to come before the narrowing.
  struct Case {
    double market;
    double captured;
    float f;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {100, 25, 0.25f}, {100, 0, 0.0f},   {100, 250, 1.0f}, {0, 10, 0.0f},  {-5, 10, 0.0f},
      {100, -5, 0.0f},  {nan, 1, 0.0f},   {100, nan, 0.0f}, {1e-300, 1, 1.0f},
  };
  for (const Case& c : cases) {
    // The aggregate's order is name, unit, market, captured, colour. Market comes before captured,
    // and both are doubles, so swapping them would compile and invert the fraction.
    const art::Bar bar{"Y", "", c.market, c.captured, {}};
    EXPECT_FLOAT_EQ(art::bar_fraction(bar), c.f) << c.market << " " << c.captured;
  }
}

TEST(RoutesBars, ColumnsAreHalfTheirSlotHeldTo26Through70) {
  // The slot is the chart's width divided by the count: 300 / 3 = 100, halved to a column of 50
  // centred in it, from 25 to 75. Above and below the columns 20 and 22 of the height are left,
  // which puts them between 20 and 128 in a chart 150 high.
  const Rect chart = Rect::from_xyxy(0, 0, 300, 150);
  struct Case {
    std::size_t count;
    std::size_t index;
    art::BarColumn col;
  };
  const std::vector<Case> cases = {
      {3, 0, {25, 75, 50, 20, 128}},       // slot 100: column 50
      {3, 2, {225, 275, 250, 20, 128}},
      {4, 1, {93.75f, 131.25f, 112.5f, 20, 128}},  // slot 75: column 37.5
      {1, 0, {115, 185, 150, 20, 128}},    // one bar: 70 wide, centred
      {20, 0, {-5.5f, 20.5f, 7.5f, 20, 128}},  // slot 15: the column keeps 26 and overlaps
  };
  for (const Case& c : cases) {
    const art::BarColumn got = art::bar_column(chart, c.count, c.index);
    EXPECT_FLOAT_EQ(got.left, c.col.left) << c.count << "/" << c.index;
    EXPECT_FLOAT_EQ(got.right, c.col.right) << c.count << "/" << c.index;
    EXPECT_FLOAT_EQ(got.top, c.col.top);
    EXPECT_FLOAT_EQ(got.bottom, c.col.bottom);
  }
}

TEST(RoutesBars, LitPartIsInsetAndFullAtOne) {
  // The lit part is inset by 4 on each side, leaving y 24 to 124, a height of 100. It grows from
  // the bottom, so 0.5 starts at 74, and 0 gives an empty rectangle resting on the bottom edge.
  const art::BarColumn col{25, 75, 50, 20, 128};
  EXPECT_EQ(art::lit_rect(col, 1.0f), Rect::from_xyxy(29, 24, 71, 124));
  EXPECT_EQ(art::lit_rect(col, 0.5f), Rect::from_xyxy(29, 74, 71, 124));
  EXPECT_EQ(art::lit_rect(col, 0.0f), Rect::from_xyxy(29, 124, 71, 124));
}

TEST(RoutesBars, FiguresHaveOneDecimalBelow100) {
  EXPECT_EQ(art::bar_figure(99.94, "kg"), "99.9kg");
  EXPECT_EQ(art::bar_figure(100.0, "kg"), "100kg");
  EXPECT_EQ(art::bar_figure(250.6, ""), "251");
  EXPECT_EQ(art::bar_figure(0.0, ""), "0.0");
  EXPECT_EQ(art::bar_figure(99.96, ""), "100.0");  // below 100 before rounding
  EXPECT_EQ(art::bar_figure(std::nan(""), ""), "0.0");
}

// Each column says its captured figure above it, its name below it and its
// market figure beside its top, also when the two figures read alike (all of
// it captured) or the market is empty.
TEST(RoutesBars, EveryColumnShowsItsCapturedNameAndMarketFigures) {
  struct Case {
    const char* name;
    double market, captured;
    const char* unit;
    std::string captured_text, market_text;
  };
  const std::vector<Case> cases = {
      {"part captured", 120.0, 40.0, "", "40.0", "120"},
      {"all captured", 37.5, 37.5, "", "37.5", "37.5"},
      {"equal once rounded", 250.4, 249.6, "kg", "250kg", "250kg"},
      {"no market", 0.0, 0.0, "", "0.0", "0.0"},
  };
  // One harness serves all cases, with the probe switched on before the first frame so that the
  // drawn texts are recorded.
  kit_test::Harness h;
  tk::probe::enable(*h.ctx, true);
  for (const Case& c : cases) {
    const std::vector<art::Bar> bars = {{"Y", c.unit, c.market, c.captured, ui::theme::ACCENT_BLUE}};
    Rect chart;
    for (int i = 0; i < 2; ++i) {
      h.frame([&](tk::Ui& ui) {
        // The chart's rectangle is read before demand_bars is called, from the cursor and the
        // width still available, so it describes the room the bars are about to fill.
        chart = Rect::from_min_size(ui.cursor.min, {ui.available_width(), 190.0f});
        art::demand_bars(ui, bars, 190.0f);
      });
    }
    // Works out the column for the chart's full width. The checks below therefore rely on a single
    // bar having enough room beside it for its figure.
    const art::BarColumn col = art::bar_column(chart, 1, 0);
    std::vector<tk::probe::Text> figures, names;
    for (const tk::probe::Text& t : tk::probe::log(*h.ctx)->texts) {
      if (t.text == "Y") names.push_back(t);
      // One condition with "or" adds a drawn text once even if it equals both expected strings.
      // Two entries therefore mean two texts were really drawn, also in the cases where the
      // figures read alike.
      if (t.text == c.captured_text || t.text == c.market_text) figures.push_back(t);
    }
    EXPECT_EQ(names.size(), 1u) << c.name;
    ASSERT_EQ(figures.size(), 2u) << c.name;
    // The captured figure stands over the column, the market figure right of it.
    const auto above = std::find_if(figures.begin(), figures.end(),
                                    [&](const tk::probe::Text& t) { return t.rect.max.y <= col.top; });
    const auto beside = std::find_if(figures.begin(), figures.end(),
                                     [&](const tk::probe::Text& t) { return t.rect.min.x >= col.right; });
    ASSERT_NE(above, figures.end()) << c.name;
    ASSERT_NE(beside, figures.end()) << c.name;
    // The two are told apart by position before their words are compared. Text alone couldn't show
    // which is which when both say 250kg.
    EXPECT_EQ(above->text, c.captured_text) << c.name;
    EXPECT_EQ(beside->text, c.market_text) << c.name;
  }
}

TEST(RoutesBars, FiguresStayInsideTheirRoom) {
  struct Case {
    const char* name;
    ImVec2 at;
    tk::Align2 anchor;
    ImVec2 size;
    // The horizontal room the text must stay in. The vertical position follows from the point and
    // the anchor alone.
    float lo, hi;
    Rect want;
  };
  // Centre and bottom: the point is the middle of the text's lower edge, so a 10 high text at y =
  // 50 covers 40 to 50.
  const tk::Align2 above{tk::Align::Center, tk::Align::Max};
  const std::vector<Case> cases = {
      {"fits beside: untouched", {100, 50}, tk::Align2::left_center(), {30, 10}, 100, 140, Rect::from_xyxy(100, 45, 130, 55)},
      {"past the chart's edge: moved back", {100, 50}, tk::Align2::left_center(), {60, 10}, 60, 140,
       Rect::from_xyxy(80, 45, 140, 55)},
      {"centred, past the right: moved left", {130, 50}, above, {40, 10}, 100, 140, Rect::from_xyxy(100, 40, 140, 50)},
      {"centred, past the left: moved right", {105, 50}, above, {20, 10}, 100, 140, Rect::from_xyxy(100, 40, 120, 50)},
      {"wider than the room: left edge kept", {100, 50}, tk::Align2::left_center(), {80, 10}, 100, 140,
       Rect::from_xyxy(100, 45, 180, 55)},
  };
  // The text moves by just the overshoot: 60 wide from x = 100 would end at 160, so with a limit
  // of 140 it starts at 80. When it is wider than the room the left limit wins: 80 wide between
  // 100 and 140 stays at 100 and runs on to 180.
  for (const Case& c : cases) EXPECT_EQ(art::fitted_text_rect(c.at, c.anchor, c.size, c.lo, c.hi), c.want) << c.name;
}

// Beside the last column there is less than half a slot; the columns give up
// what the last market figure needs, and no more, up to a quarter of the chart.
TEST(RoutesBars, TheColumnsLeaveRoomForTheLastMarketFigure) {
  struct Case {
    const char* name;
    float chart;
    std::size_t count;
    float figure;
  };
  const std::vector<Case> cases = {
      {"side panel, cargo total", 250, 4, 40},
      {"compact column, cargo total", 230, 4, 40},
      {"planner, three cabins", 300, 3, 20},
      {"one bar", 200, 1, 40},
      {"fits already", 600, 4, 30},
      {"no figure", 250, 4, 0},
  };
  for (const Case& c : cases) {
    // For a chart of 250 with 4 columns the last column ends about 15.6 before the edge, too
    // little for a figure of 40. Narrowing the columns' area to about 220 ends the last one near
    // 206, which leaves 4 for the gap and 40 for the figure.
    const float w = art::columns_width(c.chart, c.count, c.figure);
    EXPECT_LE(w, c.chart) << c.name;
    const art::BarColumn last = art::bar_column(Rect::from_xyxy(0, 0, w, 150), c.count, c.count - 1);
    const float room = c.chart - (last.right + 4.0f);
    EXPECT_GE(room, c.figure - 0.01f) << c.name << ": the figure fits beside the last column";
    if (w < c.chart) {
      EXPECT_NEAR(room, c.figure, 0.5f) << c.name << ": no more given up than needed";
    }
  }
  // A figure that would take more than a quarter of the chart gets only that.
  EXPECT_FLOAT_EQ(art::columns_width(100, 4, 90), 75);
  // An empty chart stays empty, and a count of zero returns the full width, so neither leads to a
  // division by zero.
  EXPECT_FLOAT_EQ(art::columns_width(0, 4, 40), 0);
  EXPECT_FLOAT_EQ(art::columns_width(250, 0, 40), 250);
}
