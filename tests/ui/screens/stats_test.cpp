// The statistics screen's view functions: chart ranges and points, the grid
// and tile choices, the lifetime figures, the service record, and the
// leaderboard rows, order and scale.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/stats.hpp"

namespace {

using namespace ui::stats;
using engine::state::Aircraft;
using engine::state::DayReport;
using engine::state::Route;
using engine::state::Stats;
namespace theme = ui::theme;

// Stands for a missing or broken figure in the cases below. It compares unequal to itself, so the
// tests check the text, range or position that comes out of it.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Throws for a code the airport table lacks, so a mistyped code fails the test at once instead of
// running it on a wrong index.
uint64_t airport(std::string_view iata) { return data::airports::airport_index(iata).value(); }

// ---- the chart --------------------------------------------------------------------

TEST(StatsChart, RangeOfFlatNonNumberOneAndTwoValues) {
  // A range needs two values or more. It spans the smallest to the largest finite value, widened
  // by 12% of that span at each end: 0 to 10 has a span of 10 and becomes -1.2 to 11.2. A flat
  // series has no span, so 3 is first opened to 2 to 4, and 12% of 2 adds 0.24. With non-numbers
  // alone the result is that of a flat series at 0.
  struct Case {
    std::string_view name;
    std::vector<double> values;
    std::optional<ChartRange> range;
  };
  const std::vector<Case> table = {
      {"no value", {}, std::nullopt},
      {"one value", {5.0}, std::nullopt},
      {"two values", {0.0, 10.0}, ChartRange{-1.2, 11.2}},
      {"flat", {3.0, 3.0, 3.0}, ChartRange{2.0 - 0.24, 4.0 + 0.24}},
      {"a non-number ignored", {0.0, NaN, 10.0}, ChartRange{-1.2, 11.2}},
      {"only non-numbers", {NaN, NaN}, ChartRange{-1.24, 1.24}},
      {"an infinity ignored", {0.0, std::numeric_limits<double>::infinity(), 10.0}, ChartRange{-1.2, 11.2}},
  };
  for (const Case& c : table) {
    const std::optional<ChartRange> r = chart_range(c.values);
    // Stops the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(r.has_value(), c.range.has_value()) << c.name;
    if (!r) continue;
    EXPECT_NEAR(r->lo, c.range->lo, 1e-9) << c.name;
    EXPECT_NEAR(r->hi, c.range->hi, 1e-9) << c.name;
  }
}

// The first value lands on the plot's left edge and the last on its right, with equal steps
// between: three values over x 10 to 110 stand at 10, 60 and 110. Screen y grows downward, so a
// larger value has the smaller y. Dereferencing chart_range is valid here because every series has
// at least two values.
TEST(StatsChart, PointsRunEdgeToEdgeAndAFlatSeriesSitsInTheMiddle) {
  const ui::tk::Rect plot = ui::tk::Rect::from_xyxy(10, 20, 110, 120);
  const std::vector<double> rising = {0.0, 5.0, 10.0};
  const std::vector<ImVec2> pts = glow_points(rising, *chart_range(rising), plot);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_FLOAT_EQ(pts[0].x, 10.0f);
  EXPECT_FLOAT_EQ(pts[1].x, 60.0f);
  EXPECT_FLOAT_EQ(pts[2].x, 110.0f);
  EXPECT_GT(pts[0].y, pts[2].y);  // larger values stand higher
  for (const ImVec2 p : pts) EXPECT_TRUE(plot.contains(p));

  // The range of two sevens is 5.76 to 8.24, with 7 exactly halfway, so both points fall at the
  // middle of y 20 to 120, which is 70.
  const std::vector<double> flat = {7.0, 7.0};
  for (const ImVec2 p : glow_points(flat, *chart_range(flat), plot)) EXPECT_FLOAT_EQ(p.y, 70.0f);

  // A non-number has no height of its own: it sits on the plot's floor
  // instead of breaking the line.
  const std::vector<double> holed = {1.0, NaN, 3.0};
  const std::vector<ImVec2> h = glow_points(holed, *chart_range(holed), plot);
  EXPECT_FLOAT_EQ(h[1].y, 120.0f);
}

// Five values over 100 points stand 25 apart and the pointer is rounded to the nearest: 12 / 25 =
// 0.48 gives value 0, 13 / 25 = 0.52 gives value 1. Positions outside the plot clamp to the first
// or last value, and a single value, which has no spacing to divide by, gives 0.
TEST(StatsChart, HoverPicksTheNearestValueAndTheBoxStaysInside) {
  EXPECT_EQ(hover_index(5, -50.0f, 0.0f, 100.0f), 0u);
  EXPECT_EQ(hover_index(5, 12.0f, 0.0f, 100.0f), 0u);
  EXPECT_EQ(hover_index(5, 13.0f, 0.0f, 100.0f), 1u);
  EXPECT_EQ(hover_index(5, 100.0f, 0.0f, 100.0f), 4u);
  EXPECT_EQ(hover_index(5, 500.0f, 0.0f, 100.0f), 4u);
  EXPECT_EQ(hover_index(1, 50.0f, 0.0f, 100.0f), 0u);

  // The box centre keeps 40 from the chart's left and right edges and sits 16 above the point, but
  // at least 8 below the plot's top: a point at y 60 gives 44, while one at y 25 would give 9 and
  // is held at 24 + 8 = 32.
  const ui::tk::Rect chart = ui::tk::Rect::from_xyxy(0, 0, 200, 100);
  const ui::tk::Rect plot = ui::tk::Rect::from_xyxy(0, 24, 200, 98);
  EXPECT_FLOAT_EQ(value_box_centre(chart, plot, {0, 60}).x, 40.0f);
  EXPECT_FLOAT_EQ(value_box_centre(chart, plot, {200, 60}).x, 160.0f);
  EXPECT_FLOAT_EQ(value_box_centre(chart, plot, {100, 60}).x, 100.0f);
  EXPECT_FLOAT_EQ(value_box_centre(chart, plot, {100, 60}).y, 44.0f);
  EXPECT_FLOAT_EQ(value_box_centre(chart, plot, {100, 25}).y, 32.0f);  // never above the plot's top
  // A chart under 80 wide cannot keep 40 from both edges: the box is centred.
  const ui::tk::Rect thin = ui::tk::Rect::from_xyxy(0, 0, 60, 100);
  EXPECT_FLOAT_EQ(value_box_centre(thin, plot, {0, 60}).x, 30.0f);
  EXPECT_FLOAT_EQ(value_box_centre(thin, plot, {60, 60}).x, 30.0f);
}

// ---- the frame's measures -------------------------------------------------------------

TEST(StatsLayout, GridByWidthAndCompact) {
  // The bounds are exclusive: the first grid figure drops from 3 to 2 at a width of exactly 780
  // and from 2 to 1 at exactly 520. In compact mode the 780 bound has no effect, and the second
  // figure is 1 at each width tried.
  struct Case {
    float width;
    bool compact;
    Grid grid;
  };
  for (const Case c : {Case{781, false, {3, 2}}, Case{781, true, {3, 1}}, Case{780, false, {2, 2}},
                       Case{780, true, {3, 1}}, Case{521, false, {2, 2}}, Case{521, true, {3, 1}},
                       Case{520, false, {1, 2}}, Case{520, true, {1, 1}}, Case{0, false, {1, 2}}}) {
    EXPECT_EQ(chart_grid(c.width, c.compact), c.grid) << c.width << " " << c.compact;
  }
}

// Each pair of checks sits on or around a bound, so a changed constant or a swapped comparison
// shows up here.
TEST(StatsLayout, HeightsTilesAndCompactBound) {
  EXPECT_TRUE(is_compact(639.9f));
  EXPECT_FALSE(is_compact(640.0f));
  EXPECT_FLOAT_EQ(panel_height(500.0f), 176.0f);
  // 243.2 is 0.38 of 640. The same share of 2000 would be 760, so the next line shows the cap of
  // 300. The compact height of 176 above does not follow this share, which would give 190.
  EXPECT_FLOAT_EQ(panel_height(640.0f), 243.2f);
  EXPECT_FLOAT_EQ(panel_height(2000.0f), 300.0f);
  // The figures agree with 74 taken off the panel and 10 between two rows: (300 - 74 - 10) / 2 =
  // 108, and 176 - 74 = 102 for a single row. Two rows in 176 would leave 46 each, which is where
  // the minimum takes over.
  EXPECT_FLOAT_EQ(chart_height(300.0f, 2), 108.0f);
  EXPECT_FLOAT_EQ(chart_height(176.0f, 1), 102.0f);
  EXPECT_FLOAT_EQ(chart_height(176.0f, 2), 60.0f);  // never below 60
  EXPECT_EQ(tiles_per_row(1801.0f), 6u);
  EXPECT_EQ(tiles_per_row(1800.0f), 3u);
  EXPECT_EQ(tiles_per_row(600.0f), 3u);
  // Content taller than the room is cut to 640 here; content that fits keeps its own height of
  // 400.
  EXPECT_FLOAT_EQ(measured_height(5000.0f, 960.0f, 300.0f), 640.0f);
  EXPECT_FLOAT_EQ(measured_height(400.0f, 960.0f, 300.0f), 400.0f);
  // 960 - 500 leaves 460, less 30 gives 430. Starting at 950 the same sum is negative, so the
  // floor of 60 applies.
  EXPECT_FLOAT_EQ(board_area_height(960.0f, 500.0f), 430.0f);
  EXPECT_FLOAT_EQ(board_area_height(960.0f, 950.0f), 60.0f);
  // The width is held between 70 and 130; 780 falls between the two bounds.
  EXPECT_FLOAT_EQ(value_column_width(2000.0f), 130.0f);
  EXPECT_FLOAT_EQ(value_column_width(600.0f), 70.0f);
  EXPECT_FLOAT_EQ(value_column_width(780.0f), 100.0f);
}

// ---- texts and figures ----------------------------------------------------------------

TEST(StatsTexts, FormattersCutTowardZeroAndReadNonNumbersAsZero) {
  EXPECT_EQ(whole_text(1234.9), "1,234");
  EXPECT_EQ(whole_text(-1234.9), "-1,234");
  EXPECT_EQ(whole_text(NaN), "0");
  EXPECT_EQ(money_text(1234.9), "R 1,234");
  EXPECT_EQ(money_text(NaN), "R 0");
  // Percentages round to the nearest whole number, unlike the whole and money texts above, which
  // drop the fraction.
  EXPECT_EQ(percent_text(84.6), "85%");
  // 52.25 is exact in binary, so this is a true tie, and it goes down to 52.2.
  EXPECT_EQ(tenths_text(52.25), "52.2");
  EXPECT_EQ(tenths_text(NaN), "0.0");
  EXPECT_EQ(route_name(airport("JNB"), airport("CPT")), "JNB - CPT");
  EXPECT_EQ(route_name(0, 1), std::string(data::airports::AIRPORTS[0].iata) + " - " +
                                  std::string(data::airports::AIRPORTS[1].iata));
}

// Passengers are the sum of the three classes, 100 + 20 + 3 = 123. Cargo is kept in kilograms and
// shown in whole tonnes, so 4,500 kg reads 4. Small money figures are written out, larger ones
// shortened to K or M.
TEST(StatsFigures, SixTilesInOrderFromTheLifetimeCounters) {
  Stats s;
  s.flights = 12;
  s.pax = {100, 20, 3};
  s.cargo_kg = 4'500;
  s.distance_km = 9'876.5;
  s.revenue = 1'234'567;
  s.best_day_profit = 20'000;
  const auto tiles = kpis(s);
  const std::vector<std::string> want = {"12", "123", "4", "9,876", "R 1.23M", "R 20.0K"};
  const std::vector<std::string_view> labels = {"Flights",       "Passengers",       "Cargo (t)",
                                                "Distance (km)", "Lifetime revenue", "Best day profit"};
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(tiles[i].label, labels[i]);
    // Each tile carries its raw value and its own formatter; the text exists only once the two are
    // put together, as here.
    EXPECT_EQ(tiles[i].formatter(tiles[i].value), want[i]) << labels[i];
  }
}

// The record starts empty: no profit yet shows a dash, not "R 0".
TEST(StatsFigures, BestDayProfitIsADashUntilADayMakesAProfit) {
  Stats s;
  // Builds the tiles again on each call, so the tile follows the changes made to s below. It
  // returns a copy, since the result of kpis is a temporary. Index 5 is the best day profit.
  const auto tile = [&] { return kpis(s)[5]; };
  EXPECT_EQ(tile().formatter(tile().value), "—");
  s.best_day_profit = -20'000;  // a broken save
  EXPECT_EQ(tile().formatter(tile().value), "—");
  s.best_day_profit = 1;
  EXPECT_EQ(tile().formatter(tile().value), "R 1");
}

// The range setting is an index: 0 keeps 14 reports, 1 keeps 30, and 2 or an unknown 9 keeps the
// whole 40 here. The newest are kept in their old order, so for 14 reports the days run from 40 -
// 14 = 26 to 39.
TEST(StatsFigures, RangeTakesTheNewestReportsOldestFirst) {
  std::deque<DayReport> reports;
  for (uint32_t d = 0; d < 40; ++d) reports.push_back(DayReport{.day = d});
  struct Case {
    uint8_t range;
    std::size_t count;
  };
  for (const Case c : {Case{0, 14}, Case{1, 30}, Case{2, 40}, Case{9, 40}}) {
    const auto r = range_reports(reports, c.range);
    ASSERT_EQ(r.size(), c.count) << int(c.range);
    EXPECT_EQ(r.back()->day, 39u);
    EXPECT_EQ(r.front()->day, 40u - c.count);
  }
  reports.resize(9);
  EXPECT_EQ(range_reports(reports, 0).size(), 9u);  // fewer than the range: all of them
  EXPECT_TRUE(range_reports({}, 2).empty());
}

// The series come in a fixed order: passengers, flights, load, reputation, share price, cargo.
// Load is passengers over seats in percent, 300 / 400 = 75. The second report has no seats, and
// must give 0 rather than the non-number of 0 / 0.
TEST(StatsFigures, SeriesPerReportAndNoSeatsGivesZeroLoad) {
  DayReport a{.day = 1, .flights = 4, .pax = 300, .cargo_kg = 2'500, .seats = 400};
  a.reputation = 51.5;
  a.share_price = 12.345;
  DayReport b{.day = 2, .flights = 0, .pax = 0, .cargo_kg = 0, .seats = 0};
  const std::vector<const DayReport*> reports = {&a, &b};
  const std::vector<Series> s = history_series(reports);
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].label, "Passengers / day");
  EXPECT_EQ(s[0].values, (std::vector<double>{300, 0}));
  EXPECT_EQ(s[1].values, (std::vector<double>{4, 0}));
  EXPECT_EQ(s[2].values, (std::vector<double>{75, 0}));
  EXPECT_EQ(s[3].formatter(s[3].values[0]), "51.5");
  EXPECT_EQ(s[4].formatter(s[4].values[0]), "R 12.35");
  // Stored as 2,500 kg, shown in tonnes.
  EXPECT_EQ(s[5].formatter(s[5].values[0]), "2.5");
  EXPECT_EQ(s[2].formatter(s[2].values[0]), "75%");
  // Without reports the series are still there with their labels, just without values; at() would
  // throw if the list itself were empty.
  EXPECT_TRUE(history_series({}).at(0).values.empty());
}

// The three shares have different bases and need not add up to 1. On time is 6 of the 8 flown,
// late and cancelled are 2 of the 10 planned. A base of zero gives 0, so a record of nothing but
// cancellations reads 0 on time and 1 cancelled.
TEST(StatsService, PunctualityWithAndWithoutOperations) {
  EXPECT_EQ(punctuality(Stats{}), (Punctuality{0.0f, 0.0f, 0.0f}));
  Stats s;
  s.on_time = 6;
  s.delayed = 2;
  s.cancelled = 2;
  const Punctuality p = punctuality(s);
  EXPECT_FLOAT_EQ(p.on_time, 0.75f);  // cancellations left out
  EXPECT_FLOAT_EQ(p.late, 0.2f);      // and counted here
  EXPECT_FLOAT_EQ(p.cancel, 0.2f);
  Stats only_cancelled;
  only_cancelled.cancelled = 3;
  EXPECT_EQ(punctuality(only_cancelled), (Punctuality{0.0f, 0.0f, 1.0f}));
}

TEST(StatsService, ClassSplitAndItsTexts) {
  Stats none;
  // With no passengers the total is 0; a plain division would give non-numbers, which fail this
  // exact comparison.
  for (const ClassShare& c : class_split(none)) EXPECT_EQ(c.fraction, 0.0f) << c.name;
  EXPECT_EQ(class_hover_lines(none), "Economy: 0\nBusiness: 0\nFirst: 0");
  Stats s;
  s.pax = {7'500, 2'000, 500};
  const auto split = class_split(s);
  EXPECT_EQ(split[0].name, "Economy");
  EXPECT_FLOAT_EQ(split[0].fraction, 0.75f);
  EXPECT_FLOAT_EQ(split[1].fraction, 0.2f);
  EXPECT_FLOAT_EQ(split[2].fraction, 0.05f);
  // The service record's colours: blue, orange, and first class in gold.
  EXPECT_EQ(split[0].colour, theme::ACCENT_BLUE);
  EXPECT_EQ(split[1].colour, theme::ACCENT_ORANGE);
  EXPECT_EQ(split[2].colour, theme::GOLD);
  EXPECT_EQ(class_hover_lines(s), "Economy: 7,500\nBusiness: 2,000\nFirst: 500");
  EXPECT_EQ(class_line(s), "Eco 7,500 · Bus 2,000 · First 500");
}

// ---- leaderboards ------------------------------------------------------------------------

Route route(uint32_t id, std::string_view from, std::string_view to) {
  Route r;
  r.id = id;
  r.origin = airport(from);
  r.dest = airport(to);
  // The same distance for whichever pair is asked for, with a fraction so that the sub text shows
  // it being cut to 1,271. The stats stay at their defaults.
  r.distance_km = 1'271.8;
  return r;
}

// Load is (800 + 50) / 1,000 = 85% and punctuality 9 / 10. Profit is revenue less costs, 2.0M -
// 2.5M, and the minus sign goes before the currency letter.
TEST(StatsBoard, RouteRowsAndTheirSubTexts) {
  Route flown = route(3, "JNB", "CPT");
  flown.stats.flights = 10;
  flown.stats.pax = {800, 50, 0};
  flown.stats.seats_flown = 1'000;
  flown.stats.revenue = 2'000'000;
  flown.stats.costs = 2'500'000;
  flown.stats.on_time = 9;
  flown.stats.delayed = 1;
  const Row r = route_board_row(flown);
  EXPECT_EQ(r.title, "JNB - CPT");
  EXPECT_EQ(r.sub, "1,271 km · 10 fl · 85% load · 90% on time");
  EXPECT_EQ(r.profit_text, "-R 500.0K");
  EXPECT_EQ(r.revenue_text, "R 2.00M");
  EXPECT_EQ(r.volume_text, "850");
  EXPECT_EQ(r.profit, -500'000);
  // The sort keys in column order: profit, revenue, volume. board_order and bar_scale take an
  // index into this array.
  EXPECT_EQ(r.values, (std::array<double, 3>{-500'000, 2'000'000, 850}));
  EXPECT_EQ(r.id, 3u);

  const Row fresh = route_board_row(route(4, "JNB", "DUR"));
  // Without flights the load reads 0%, but punctuality shows a dash, as there is nothing to judge
  // it by.
  EXPECT_EQ(fresh.sub, "1,271 km · 0 fl · 0% load · – on time");
}

TEST(StatsBoard, AircraftRowsAndAnUnknownType) {
  Aircraft a;
  a.id = 9;
  a.registration = "ZS-ABC";
  a.type_id = "B738";
  a.flight_hours = 120.6;
  a.total_revenue = 3'000'000;
  a.total_profit = 450'000;
  a.pax_carried = 900;
  a.seats_flown = 1'200;
  const Row r = aircraft_board_row(a);
  EXPECT_EQ(r.title, "ZS-ABC");
  EXPECT_EQ(r.sub, fmt::format("{} · 121 h · 75% load", data::aircraft::aircraft_type("B738").name));
  EXPECT_EQ(r.volume_text, "121 h");
  // The text rounds to 121 h, while the sort key keeps the fraction, so two aircraft with the same
  // text can still be ranked.
  EXPECT_EQ(r.values[2], 120.6);

  Aircraft odd;
  odd.registration = "ZS-XXX";
  odd.type_id = "NOPE";
  const Row o = aircraft_board_row(odd);
  // An unknown type id borrows the name of the fallback row instead of failing. No seats flown
  // gives a text of its own here, where a route row shows 0%.
  EXPECT_EQ(o.sub, fmt::format("{} · 0 h · no load data",
                               data::aircraft::AIRCRAFT_TYPES[data::aircraft::FALLBACK_TYPE_ROW].name));

  // Hours are whole and never grouped, in the line and in the column.
  Aircraft old = a;
  old.flight_hours = 12'345.4;
  EXPECT_EQ(aircraft_board_row(old).volume_text, "12345 h");
  EXPECT_NE(aircraft_board_row(old).sub.find(" · 12345 h · "), std::string::npos);
}

// Fills just what the ordering and scaling tests need, the id and the three sort keys; the texts
// stay empty.
Row valued(uint64_t id, double profit, double revenue = 0.0, double volume = 0.0) {
  Row r;
  r.id = id;
  r.values = {profit, revenue, volume};
  return r;
}

TEST(StatsBoard, OrderIsStableLargestFirstAndNonNumbersGoLast) {
  const std::vector<Row> rows = {valued(1, 5), valued(2, NaN), valued(3, 9), valued(4, 5), valued(5, -3),
                                 valued(6, NaN)};
  // The result holds positions in rows, not ids. The 9 at position 2 leads, the two fives keep
  // their order as 0 and 3, then comes -3, and the two non-numbers follow in their own order.
  EXPECT_EQ(board_order(rows, 0), (std::vector<std::size_t>{2, 0, 3, 4, 1, 5}));
  const std::vector<Row> by_volume = {valued(1, 0, 0, 1), valued(2, 0, 0, 3), valued(3, 0, 0, 2)};
  EXPECT_EQ(board_order(by_volume, 2), (std::vector<std::size_t>{1, 2, 0}));
  EXPECT_EQ(board_order(by_volume, 77), (std::vector<std::size_t>{0, 1, 2}));  // unknown key: profit, all tied
  EXPECT_TRUE(board_order({}, 0).empty());
}

// The scale is the largest absolute value in the column, at least 1: -0.9 is raised to 1, and -90
// outweighs 40. Non-numbers are passed over, and an empty board gives 1.
TEST(StatsBoard, BarScaleNeverBelowOne) {
  EXPECT_DOUBLE_EQ(bar_scale(std::vector<Row>{valued(1, 0.5), valued(2, -0.9)}, 0), 1.0);
  EXPECT_DOUBLE_EQ(bar_scale(std::vector<Row>{valued(1, 40), valued(2, -90), valued(3, NaN)}, 0), 90.0);
  EXPECT_DOUBLE_EQ(bar_scale({}, 0), 1.0);
}

TEST(StatsBoard, RankColoursAndHeadings) {
  EXPECT_EQ(rank_colour(0), theme::GOLD);
  EXPECT_EQ(rank_colour(1), theme::SILVER);
  EXPECT_EQ(rank_colour(2), theme::BRONZE);
  EXPECT_EQ(rank_colour(3), theme::TEXT_MUTED);
  EXPECT_EQ(rank_colour(99), theme::TEXT_MUTED);
  EXPECT_EQ(board_headings(TAB_ROUTES)[2], "Pax");
  EXPECT_EQ(board_headings(TAB_AIRCRAFT)[2], "Hours");
  // An unknown tab gets the headings of the routes tab.
  EXPECT_EQ(board_headings(7)[2], "Pax");
  EXPECT_EQ(board_headings(TAB_AIRCRAFT)[0], "Profit");
}

}  // namespace
