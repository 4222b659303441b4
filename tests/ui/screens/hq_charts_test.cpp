// The headquarters' financial overview as tables: the series of the days,
// the axes, the three point mappings, the grid labels, the hover indexes at
// the plot's edges and in its margins, the read-outs and the area mesh.
#include "ui/screens/hq_charts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "data/airports.hpp"
#include "engine/state.hpp"
#include "ui/screens/hq.hpp"

namespace hq = ui::hq;
namespace ch = ui::hq_charts;
using engine::state::DayReport;
using engine::state::GameState;
using engine::state::TxCategory;
using ui::tk::Rect;

namespace {

// Stands for a day without a value: the axis tests mix it into their series and expect the same
// range as if it were left out.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Clears the reports so that a test's own are the only ones the series can read. The clock stands
// 700 minutes into the given day, so minute / 1440 gives that day back.
GameState game_on(uint32_t day) {
  GameState::NewGameConfig c;
  c.name = "Chart Air";
  c.code = "CHA";
  c.home_airport = data::airports::airport_index("JNB").value();
  GameState g = GameState::new_game(c);
  g.reports.clear();
  g.minute = uint64_t{day} * 1440 + 700;
  return g;
}

// Costs are passed as a positive amount and stored negated, since expense categories hold negative
// sums; the series turns them positive again as opex.
DayReport report(uint32_t day, int64_t revenue, int64_t costs, double price) {
  DayReport r;
  r.day = day;
  r.cats[std::size_t(TxCategory::TicketRevenue)] = revenue;
  r.cats[std::size_t(TxCategory::Fuel)] = -costs;
  r.share_price = price;
  return r;
}

const ch::Plot PLOT = ch::plot_area(Rect::from_xyxy(100, 200, 500, 326));  // 392 x 100

}  // namespace

// ---- the series ----

TEST(HqSeries, DaysBeforeTheGameAreSkipped) {
  // On day 5 a 30-day range would begin before day 0. Day numbers are unsigned, so the start has
  // to stop at 0 rather than wrap round.
  GameState g = game_on(5);
  for (uint32_t d = 0; d <= 5; ++d) g.reports.push_back(report(d, 1000 + d, 500, 1.0));
  const hq::Series s = hq::build_series(g, hq::range_days(hq::RANGE_30D));
  EXPECT_EQ(s.days, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(s.revenue.front(), 1000.0);
  EXPECT_EQ(s.opex.front(), 500.0);
  EXPECT_EQ(s.profit.front(), 500.0);
  EXPECT_EQ(s.size(), s.price.size());
}

TEST(HqSeries, IdleDaysAtTheStartAndTodayAreDropped) {
  GameState g = game_on(10);
  g.reports.push_back(report(3, 0, 0, 9.0));  // idle, before the first active day
  g.reports.push_back(report(4, 2000, 800, 1.5));
  g.reports.push_back(report(5, 0, 0, 1.6));  // idle in between: kept at zero
  g.reports.push_back(report(7, 0, 300, 1.8));  // costs alone make a day active
  g.reports.push_back(report(10, 0, 0, 0.0));   // an idle today
  // The range counts completed days and today comes on top, so 7 reaches from day 10 back to day
  // 3. Day 3 is within reach and is dropped only for being idle. Days 8 and 9 are kept although
  // they have no report, because only the start and today are trimmed.
  const hq::Series s = hq::build_series(g, 7);
  // Day 6 has no report: in between, kept at zero with the previous price.
  EXPECT_EQ(s.days, (std::vector<uint32_t>{4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(s.revenue, (std::vector<double>{2000, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.opex, (std::vector<double>{800, 0, 0, 300, 0, 0}));
  EXPECT_EQ(s.profit, (std::vector<double>{1200, 0, 0, -300, 0, 0}));
  // A day without a report repeats the last known price: day 6 takes 1.6 from day 5, and days 8
  // and 9 take 1.8 from day 7.
  EXPECT_EQ(s.price, (std::vector<double>{1.5, 1.6, 1.6, 1.8, 1.8, 1.8}));
}

TEST(HqSeries, TodayTakesTheLiveValuation) {
  GameState g = game_on(2);
  g.reports.push_back(report(1, 500, 100, 0.25));
  g.reports.push_back(report(2, 700, 100, 123.0));  // today's stored price is not used
  const hq::Series s = hq::build_series(g, 7);
  ASSERT_EQ(s.days, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(s.price[0], 0.25);
  // Today's price is worked out from the game's valuation at the time of the call, divided by
  // 10,000,000, so the 123.0 in the report must not show through. Earlier days keep their stored
  // price.
  EXPECT_DOUBLE_EQ(s.price[1], double(g.valuation()) / 10'000'000.0);
}

// With no active day there is nothing to start the series from, so neither a missing report nor an
// idle one for today yields a point.
TEST(HqSeries, FreshGameHasNoDays) {
  GameState g = game_on(0);
  EXPECT_EQ(hq::build_series(g, 30).size(), 0u);
  g.reports.push_back(report(0, 0, 0, 0.0));
  EXPECT_EQ(hq::build_series(g, 30).size(), 0u);
}

TEST(HqSeries, RangeBytes) {
  EXPECT_EQ(hq::range_days(0), 7u);
  EXPECT_EQ(hq::range_days(1), 14u);
  EXPECT_EQ(hq::range_days(2), 30u);
  // A byte beyond the three choices falls back to the longest range.
  EXPECT_EQ(hq::range_days(200), 30u);
}

// ---- axes ----

TEST(HqChartAxes, LineScaleTop) {
  const std::vector<double> a = {100, NaN, 50};
  const std::vector<double> b = {-5, 250};
  const std::vector<double> neg = {-5, -10};
  const ch::Line two[] = {{"A", {}, a}, {"B", {}, b}};
  const ch::Line negative[] = {{"N", {}, neg}};
  // The top is the highest value over all lines plus 12 %: 250 * 1.12 = 280. The highest value
  // counts as at least 1, so negative or absent data still gives a positive height to divide by.
  EXPECT_DOUBLE_EQ(ch::line_axis_top(two), 280.0);
  EXPECT_DOUBLE_EQ(ch::line_axis_top(negative), 1.12);
  EXPECT_DOUBLE_EQ(ch::line_axis_top({}), 1.12);
}

TEST(HqChartAxes, ProfitRange) {
  struct Case {
    std::vector<double> profits;
    double low, span;
  };
  // The top is the highest profit, at least 1, times 1.15; the low end is the lowest profit, at
  // most 0, times 1.1. For 100, 200 and -50 that is 230 and -55, a span of 285. Zero is therefore
  // inside the axis in every case, which the bars need as their base.
  const Case cases[] = {
      {{100, 200, -50}, -55, 230 + 55},
      {{-100, -50}, -110, 1.15 + 110},  // all losses: the zero line near the top
      {{0, 0}, 0, 1.15},
      {{NaN, 40}, 0, 46},
      {{}, 0, 1.15},
  };
  for (const Case& c : cases) {
    const ch::Axis a = ch::profit_axis(c.profits);
    EXPECT_DOUBLE_EQ(a.low, c.low);
    EXPECT_DOUBLE_EQ(a.span, c.span);
  }
}

TEST(HqChartAxes, PriceRange) {
  struct Case {
    std::vector<double> prices;
    double low, span;
  };
  // The pad on each side is a quarter of the spread, and the spread counts as at least 2 % of the
  // price and at least 0.01. Prices 1 to 3 pad by 0.5; a constant 2.0 pads by 0.04 / 4 = 0.01; a
  // constant 0.001 pads by 0.01 / 4 = 0.0025. The span thus never reaches zero.
  const Case cases[] = {
      {{2.0, 2.0}, 2.0 - 0.01, 0.02},   // constant: padded by 2 % of the price
      {{0.001, 0.001}, 0.001 - 0.0025, 0.005},  // tiny: the least pad
      {{1.0, 3.0, NaN}, 0.5, 3.0},
  };
  for (const Case& c : cases) {
    const ch::Axis a = ch::price_axis(c.prices);
    EXPECT_NEAR(a.low, c.low, 1e-12);
    EXPECT_NEAR(a.span, c.span, 1e-12);
  }
  // A constant price runs through the middle of the inset plot.
  const ch::Axis flat = ch::price_axis(std::vector<double>{2.0, 2.0});
  EXPECT_NEAR(ch::slot_point(PLOT, 0, 2, 2.0, flat).y, (PLOT.top + PLOT.bottom) / 2, 1e-3);
}

// ---- point mappings ----

TEST(HqChartPoints, ZeroBasedLinePoint) {
  // Points run from edge to edge: index i of n lies at i / (n - 1) of the width, so the first is
  // on the left edge and the last on the right.
  EXPECT_EQ(ch::line_point(PLOT, 0, 5, 0.0, 100.0), ImVec2(PLOT.left, PLOT.bottom));
  EXPECT_EQ(ch::line_point(PLOT, 4, 5, 100.0, 100.0), ImVec2(PLOT.right, PLOT.top));
  EXPECT_FLOAT_EQ(ch::line_point(PLOT, 2, 5, 50.0, 100.0).x, (PLOT.left + PLOT.right) / 2);
  EXPECT_GT(ch::line_point(PLOT, 1, 5, -10.0, 100.0).y, PLOT.bottom) << "negative values fall below the plot";
}

TEST(HqChartPoints, BarSlotPoint) {
  // The axis runs from 10 to 30, and both ends are drawn 6 points inside the plot. Four slots of
  // 392 / 4 = 98 points put the first centre 49 from the left edge.
  const ch::Axis a{10.0, 20.0};
  EXPECT_FLOAT_EQ(ch::slot_point(PLOT, 0, 4, 30.0, a).y, PLOT.top + 6);
  EXPECT_FLOAT_EQ(ch::slot_point(PLOT, 0, 4, 10.0, a).y, PLOT.bottom - 6);
  EXPECT_FLOAT_EQ(ch::slot_point(PLOT, 0, 4, 10.0, a).x, PLOT.left + 49);
  EXPECT_FLOAT_EQ(ch::slot_point(PLOT, 3, 4, 10.0, a).x, PLOT.right - 49);
}

TEST(HqChartPoints, Bars) {
  const ch::Axis a = ch::profit_axis(std::vector<double>{100, -100});
  const Rect up = ch::bar_rect(PLOT, a, 0, 4, 100);
  const Rect down = ch::bar_rect(PLOT, a, 1, 4, -100);
  const Rect zero = ch::bar_rect(PLOT, a, 2, 4, 0);
  const float y0 = ch::profit_y(PLOT, a, 0.0);
  // A bar that is not a loss ends half a point below the zero line, which is what leaves a zero
  // profit visible; a loss starts on the line itself.
  EXPECT_FLOAT_EQ(up.max.y, y0 + 0.5f);
  EXPECT_LT(up.min.y, y0);
  EXPECT_FLOAT_EQ(down.min.y, y0);
  EXPECT_GT(down.max.y, y0);
  EXPECT_FLOAT_EQ(zero.height(), 0.5f) << "an idle day still shows a sliver";
  EXPECT_FLOAT_EQ(up.width(), 26.0f) << "wide slots cap the bar";
  EXPECT_FLOAT_EQ(ch::bar_width(1.0f), 2.0f);
  // A bar takes 0.56 of its slot, held between 2 and 26 points: a slot of 10 gives 5.6, a slot of
  // 1 is raised to 2, and the 98-point slots above are cut to 26.
  EXPECT_FLOAT_EQ(ch::bar_width(10.0f), 5.6f);
}

TEST(HqChartPoints, GridLabelsAreTruncatedMoney) {
  struct Case {
    double low, span;
    float f;
    const char* want;
  };
  // The label is low + span * fraction with its decimals cut off, not rounded. One third as a
  // float is slightly too large, so -1100 + 2250 / 3 lands just above -350 and reads -349.
  const Case cases[] = {
      {0, 3000, ch::GRID_FRACTIONS[0], "R 0"},
      {0, 3000, ch::GRID_FRACTIONS[1], "R 1,000"},
      {0, 3000, ch::GRID_FRACTIONS[2], "R 2,000"},
      {0, 3000, ch::GRID_FRACTIONS[3], "R 3,000"},
      {-1100, 2250, ch::GRID_FRACTIONS[1], "-R 349"},  // -349.99998: cut toward zero
      {0, 9999.9, 1.0f, "R 9,999"},
  };
  for (const Case& c : cases) EXPECT_EQ(ch::grid_label(c.low, c.span, c.f), c.want) << c.low << " " << c.f;
  EXPECT_FLOAT_EQ(ch::grid_y(PLOT, 0.0f), PLOT.bottom);
  EXPECT_FLOAT_EQ(ch::grid_y(PLOT, 1.0f), PLOT.top);
}

// ---- hover ----

TEST(HqChartAxes, LabelsOnlyWhereTheyFit) {
  const std::vector<float> all(ch::GRID_FRACTIONS.begin(), ch::GRID_FRACTIONS.end());
  const std::vector<float> ends = {0.0f, 1.0f};
  struct Case {
    float plot_height, label_height;
    std::vector<float> want;
  };
  // Grid lines are a third of the plot apart. At 60 high that is 20 points, leaving 8 between
  // labels 12 high, which is enough; 59.9 falls just short, and 90 with labels 24 high leaves only
  // 6. The two end labels stay even at height 0.
  for (const Case& c : {Case{46, 12, ends}, Case{59.9f, 12, ends}, Case{60, 12, all}, Case{200, 12, all},
                        Case{90, 24, ends}, Case{0, 12, ends}})
    EXPECT_EQ(ch::labelled_fractions(c.plot_height, c.label_height), c.want) << c.plot_height << " " << c.label_height;
}

TEST(HqChartHover, LineChartTakesItsSideMargins) {
  const float mid_y = (PLOT.top + PLOT.bottom) / 2;
  struct Case {
    ImVec2 at;
    std::optional<std::size_t> want;
  };
  // The nearest point wins: with five points, 0.6 of the width is 2.4 steps and picks 2, while
  // 0.63 is 2.52 and picks 3. The pointer may stray 4 points sideways and 40 up or down, limits
  // included, and a stray pointer is held to the first or last point.
  const Case cases[] = {
      {{PLOT.left - 4, mid_y}, 0},
      {{PLOT.left - 4.5f, mid_y}, std::nullopt},
      {{PLOT.right + 4, mid_y}, 4},
      {{PLOT.left + PLOT.width() * 0.6f, mid_y}, 2},
      {{PLOT.left + PLOT.width() * 0.63f, mid_y}, 3},
      {{PLOT.left, PLOT.top - 40}, 0},    // over the legend strip
      {{PLOT.left, PLOT.top - 41}, std::nullopt},
      {{PLOT.left, PLOT.bottom + 40}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ch::line_hover_index(PLOT, c.at, 5), c.want) << c.at.x << "," << c.at.y;
  EXPECT_EQ(ch::line_hover_index(PLOT, {PLOT.left, mid_y}, 0), std::nullopt);
  // A single point has no step between points to divide by, so it is picked wherever the pointer
  // is in reach.
  EXPECT_EQ(ch::line_hover_index(PLOT, {PLOT.right, mid_y}, 1), 0u);
}

TEST(HqChartHover, BarChartIgnoresItsSideMargins) {
  const float mid_y = (PLOT.top + PLOT.bottom) / 2;
  struct Case {
    ImVec2 at;
    std::optional<std::size_t> want;
  };
  // Here the slot under the pointer counts, not the nearest centre: slots are 98 wide, so 97.9 is
  // still bar 0 and 98.1 is bar 1. The right edge works out as 392 / 98 = 4, one past the end, and
  // must be held to 3.
  const Case cases[] = {
      {{PLOT.left - 1, mid_y}, std::nullopt},
      {{PLOT.left, mid_y}, 0},
      {{PLOT.left + 97.9f, mid_y}, 0},
      {{PLOT.left + 98.1f, mid_y}, 1},
      {{PLOT.right, mid_y}, 3},
      {{PLOT.right + 1, mid_y}, std::nullopt},
      {{PLOT.left, PLOT.top - 40}, 0},
      {{PLOT.left, PLOT.bottom + 41}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ch::bar_hover_index(PLOT, c.at, 4), c.want) << c.at.x << "," << c.at.y;
}

// ---- texts ----

TEST(HqChartTexts, ReadOuts) {
  const std::vector<double> rev = {1000, 9999.9};
  const std::vector<double> opex = {250, -5.5};
  const ch::Line lines[] = {{"Revenue", {}, rev}, {"Op. expenses", {}, opex}};
  // Index 1 selects the second value of each line. Money is cut toward zero, so -5.5 reads -R 5,
  // whereas a share price keeps two decimals.
  EXPECT_EQ(ch::line_tooltip("Sat 02 Jan 2027", lines, 1), "Sat 02 Jan 2027\nRevenue: R 9,999\nOp. expenses: -R 5");
  EXPECT_EQ(ch::price_tooltip("Sat 02 Jan 2027", 1.2345, -1500.7),
            "Sat 02 Jan 2027\nShare price: R 1.23\nProfit: -R 1,500");
  const std::vector<ch::LegendItem> legend = ch::legend_items(lines);
  ASSERT_EQ(legend.size(), 2u);
  EXPECT_EQ(legend[0].name, "Revenue");
  EXPECT_EQ(legend[1].name, "Op. expenses");
}

TEST(HqChartPaint, AreaMeshFadesToTheBaseline) {
  const ImVec2 pts[] = {{0, 10}, {10, 5}, {20, 8}};
  const ui::tk::MeshShape m = ch::area_mesh(pts, 50.0f, ui::tk::Color32::from_rgb(100, 200, 50));
  // Each pair of neighbouring points makes its own quad of 4 vertices and 6 indices, so three
  // points give 8 and 12, and a single point gives an empty mesh.
  ASSERT_EQ(m.vertices.size(), 8u);
  ASSERT_EQ(m.indices.size(), 12u);
  // The upper vertices carry the line's colour at alpha 56, premultiplied: 100 * 56 / 255 rounds
  // to 22, 200 to 44 and 50 to 11. The lower ones sit on the baseline, fully transparent, which
  // makes the fade.
  EXPECT_EQ(m.vertices[0].color, ui::tk::Color32::from_rgba_premultiplied(22, 44, 11, 56));
  EXPECT_EQ(m.vertices[2].color, ui::tk::TRANSPARENT);
  EXPECT_EQ(m.vertices[2].pos, ImVec2(10, 50));
  EXPECT_TRUE(ch::area_mesh(std::span<const ImVec2>(pts, 1), 50.0f, ui::tk::WHITE).is_empty());
}
