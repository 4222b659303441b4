// The headquarters' financial overview driven as a player drives it: the
// range selector, and the read-outs under the pointer on both charts, in
// the compact window's wide layout and under the narrow layout's Money tab.
#include "../driver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <vector>
#include <string>

#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "ui/screens/hq.hpp"
#include "ui/screens/hq_charts.hpp"

namespace {

namespace ch = ui::hq_charts;
using engine::state::DayReport;
using engine::state::GameState;
using engine::state::TxCategory;
using ui::Screen;
using ui::test::Driver;
using ui::test::Kind;
using ui::test::Options;

constexpr Options COMPACT{.width = 1099, .height = 900};
constexpr uint32_t DAYS = 20;

// A new airline on day 20 with a report for each day before: revenue and
// costs that change day by day, a loss on every fifth day.
GameState twenty_days() {
  engine::setup::NewGameConfig c;
  c.name = "Chart Skies";
  c.code = "CSK";
  c.home_airport = data::airports::airport_index("JNB").value();
  GameState g = GameState::new_game(c);
  g.reports.clear();
  for (uint32_t d = 0; d < DAYS; ++d) {
    DayReport r;
    r.day = d;
    r.cats[std::size_t(TxCategory::TicketRevenue)] = 400'000 + 15'000 * int64_t(d);
    r.cats[std::size_t(TxCategory::Fuel)] = d % 5 == 4 ? -520'000 : -300'000;
    r.share_price = 50.0 + 0.4 * d;
    g.reports.push_back(r);
  }
  g.minute = uint64_t{DAYS} * 1440 + 600;
  return g;
}

void open_hq(Driver& d) {
  d.click(d.has("HQ") ? "HQ" : "Headquarters", {.kind = Kind::Button});
  ASSERT_EQ(d.open_screen(), Screen::Hq);
}

ui::test::Widget chart(const Driver& d, std::string_view name) { return d.find(name, {.kind = Kind::Other}); }

// The day index a chart reads out with the pointer at `at`; -1 for none.
int read_out(Driver& d, std::string_view name, ImVec2 at) {
  d.move_to(at);
  d.frame();
  const std::string v = chart(d, name).value;
  return v.empty() ? -1 : std::atoi(v.c_str());
}

// How many days a chart plots: the read-out at its plot's right edge.
int days_plotted(Driver& d) {
  const ch::Plot p = ch::plot_area(chart(d, ch::TWO_LINE_CHART).rect);
  const int last = read_out(d, ch::TWO_LINE_CHART, {p.right, 0.5f * (p.top + p.bottom)});
  d.move_to({2, 2});
  d.frame();
  return last + 1;
}

}  // namespace

TEST(HqCharts, TheRangeChangesTheDaysAndIsKept) {
  Driver d = Driver::with_game(twenty_days(), COMPACT);
  open_hq(d);
  EXPECT_EQ(d.ui().hq.range, ui::hq::RANGE_30D);
  EXPECT_EQ(days_plotted(d), int(DAYS)) << "every day since the first; an idle today is left out";
  d.click("7D", {.kind = Kind::Segment});
  EXPECT_EQ(d.ui().hq.range, ui::hq::RANGE_7D);
  EXPECT_EQ(days_plotted(d), 7);
  d.click("14D", {.kind = Kind::Segment});
  EXPECT_EQ(days_plotted(d), 14);
  // A visit elsewhere keeps the choice.
  d.click("Fleet");
  ASSERT_EQ(d.open_screen(), Screen::Fleet);
  open_hq(d);
  EXPECT_EQ(d.ui().hq.range, ui::hq::RANGE_14D);
  EXPECT_TRUE(d.find("14D", {.kind = Kind::Segment}).selected);
  EXPECT_EQ(days_plotted(d), 14);
}

TEST(HqCharts, HoverReadsOutADay) {
  for (const Options o : {COMPACT, Options{}}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::with_game(twenty_days(), o);
    open_hq(d);
    if (d.has("Money", {.kind = Kind::Segment})) d.click("Money", {.kind = Kind::Segment});
    for (const std::string_view name : {ch::TWO_LINE_CHART, ch::PRICE_PROFIT_CHART}) {
      SCOPED_TRACE(name);
      d.scroll_to(name, {.kind = Kind::Other});
      d.move_to({2, 2});
      d.frame();
      const ui::test::Widget still = chart(d, name);
      EXPECT_TRUE(still.value.empty());
      EXPECT_TRUE(still.selected) << "the last point pulses";
      const ch::Plot p = ch::plot_area(still.rect);
      const float mid_y = 0.5f * (p.top + p.bottom);
      const ImVec2 fifth{p.left + (p.right - p.left) * 5.2f / float(DAYS - 1), mid_y};
      const ui::ColorImage before = d.picture();
      const int day = read_out(d, name, fifth);
      EXPECT_GE(day, 4);
      EXPECT_LE(day, 6);
      const ui::test::Widget hovered = chart(d, name);
      // The read-out names the day and its figures.
      EXPECT_NE(hovered.tooltip.find(engine::time::date_string(uint64_t(day) * 1440)), std::string::npos)
          << hovered.tooltip;
      EXPECT_NE(hovered.tooltip.find(name == ch::TWO_LINE_CHART ? "Revenue: R" : "Share price: R"), std::string::npos)
          << hovered.tooltip;
      // The two-line chart's pulse gives way to the read-out; the price's stays.
      EXPECT_EQ(hovered.selected, name == ch::PRICE_PROFIT_CHART);
      // A vertical line through the plot at the day: most of its column
      // above the pointer (the tooltip hangs below it) changed.
      const float hx = name == ch::TWO_LINE_CHART
                           ? ch::line_x(p, std::size_t(day), DAYS)
                           : p.left + (float(day) + 0.5f) * ch::slot_width(p, DAYS);
      const ui::ColorImage after = d.picture();
      const uint32_t x = uint32_t(std::lround(hx));
      int changed = 0, rows = 0;
      for (uint32_t y = uint32_t(p.top) + 2; y + 4 < uint32_t(mid_y); ++y, ++rows)
        if (before.pixels[y * before.width + x] != after.pixels[y * after.width + x]) ++changed;
      EXPECT_GT(changed, rows * 3 / 4) << changed << " of " << rows;
      // The side margins: the line chart still picks its last day, the bars none.
      const int margin = read_out(d, name, {p.right + 2.0f, mid_y});
      EXPECT_EQ(margin, name == ch::TWO_LINE_CHART ? int(DAYS) - 1 : -1);
    }
  }
}

TEST(HqCharts, AFreshGameIsCollectingData) {
  for (const Options o : {COMPACT, Options{}}) {
    SCOPED_TRACE(o.width);
    engine::setup::NewGameConfig c;
    c.name = "Fresh Skies";
    c.code = "FSK";
    c.home_airport = data::airports::airport_index("JNB").value();
    Driver d = Driver::new_game(c, o);
    open_hq(d);
    if (d.has("Money", {.kind = Kind::Segment})) d.click("Money", {.kind = Kind::Segment});
    d.scroll_to(ch::PRICE_PROFIT_CHART, {.kind = Kind::Other});
    int shown = 0;
    for (const std::string& t : d.texts()) shown += t == ch::COLLECTING;
    EXPECT_EQ(shown, 2) << "under each chart's legend";
    EXPECT_FALSE(chart(d, ch::TWO_LINE_CHART).selected);
    d.png(o.width > 1100 ? "charts_fresh_money" : "charts_fresh_wide");
  }
}

TEST(HqCharts, PicturesOfBothLayouts) {
  Driver wide = Driver::with_game(twenty_days(), COMPACT);
  open_hq(wide);
  wide.png("charts_wide");
  Driver narrow = Driver::with_game(twenty_days());
  open_hq(narrow);
  narrow.click("Money", {.kind = Kind::Segment});
  narrow.png("charts_money");
  EXPECT_TRUE(narrow.sees_text("SHARE PRICE AND DAILY PROFIT") || narrow.sees_text("Share price and daily profit"));
}

// However short the compact window leaves the charts, their axis labels
// stand apart: never touching, each clear of the next by a few points.
TEST(HqCharts, AxisLabelsNeverCrowd) {
  Driver wide = Driver::with_game(twenty_days(), COMPACT);
  open_hq(wide);
  Driver narrow = Driver::with_game(twenty_days());
  open_hq(narrow);
  narrow.click("Money", {.kind = Kind::Segment});
  for (Driver* d : {&wide, &narrow}) {
    d->settle();
    for (const std::string_view name : {ch::TWO_LINE_CHART, ch::PRICE_PROFIT_CHART}) {
      const ui::tk::Rect r = chart(*d, name).rect;
      std::vector<ui::tk::Rect> labels;
      for (const ui::tk::probe::Text& t : d->probe().texts) {
        const bool money = t.text.starts_with("R") || t.text.starts_with("-R");
        if (!money || !t.visible.is_positive() || t.rect.min.x > r.min.x + 12.0f || t.rect.min.x < r.min.x) continue;
        if (t.rect.center().y < r.min.y || t.rect.center().y > r.max.y) continue;
        labels.push_back(t.rect);
      }
      ASSERT_GE(labels.size(), 2u) << name << ": the axis's ends are labelled";
      std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.min.y < b.min.y; });
      for (std::size_t i = 1; i < labels.size(); ++i)
        EXPECT_GE(labels[i].min.y - labels[i - 1].max.y, 6.0f)
            << name << " (" << r.height() << " high): labels " << i - 1 << " and " << i << " crowd";
    }
  }
  wide.png("axis_labels_wide");
  narrow.png("axis_labels_money");
}

namespace {

// Both charts share what the panel leaves after its band, padding, header
// row and middle caption: (panel height - 120) / 2, never below 40; the
// narrow layout's Money tab gives the panel 360, so each chart is 120.
TEST(HqCharts, BothChartsTakeTheHeightThePanelGivesThem) {
  Driver narrow = Driver::with_game(twenty_days());
  open_hq(narrow);
  narrow.click("Money", {.kind = Kind::Segment});
  EXPECT_NEAR(chart(narrow, ch::TWO_LINE_CHART).rect.height(), (360.0f - 120.0f) / 2.0f, 0.5f);
  EXPECT_NEAR(chart(narrow, ch::PRICE_PROFIT_CHART).rect.height(), (360.0f - 120.0f) / 2.0f, 0.5f);
  Driver wide = Driver::with_game(twenty_days(), COMPACT);
  open_hq(wide);
  const float h = chart(wide, ch::TWO_LINE_CHART).rect.height();
  EXPECT_NEAR(chart(wide, ch::PRICE_PROFIT_CHART).rect.height(), h, 0.5f);
  EXPECT_GE(h, 40.0f);
}

// Under the side panel's Money tab, scrolled into view, each chart reads
// its whole axis: all four grid labels, whole and inside the chart, and
// bars over most of its plot. (At 280 the panel left each chart 80 high, a
// plot of 54 with only its lowest and highest labels.)
TEST(HqCharts, TheMoneyTabChartsReadTheirWholeAxis) {
  Driver narrow = Driver::with_game(twenty_days());
  open_hq(narrow);
  narrow.click("Money", {.kind = Kind::Segment});
  for (const std::string_view name : {ch::PRICE_PROFIT_CHART, ch::TWO_LINE_CHART}) {
    SCOPED_TRACE(name);
    narrow.scroll_to(name, {.kind = Kind::Other});
    const ui::test::Widget c = chart(narrow, name);
    EXPECT_GE(c.visible.height(), c.rect.height() - 0.5f) << "the chart is in view";
    std::size_t labels = 0;
    for (const ui::tk::probe::Text& t : narrow.probe().texts) {
      const bool money = t.text.starts_with("R") || t.text.starts_with("-R");
      if (!money || !t.visible.is_positive() || t.rect.min.x > c.rect.min.x + 12.0f || t.rect.min.x < c.rect.min.x) continue;
      if (t.rect.center().y < c.rect.min.y || t.rect.center().y > c.rect.max.y) continue;
      EXPECT_GE(t.rect.min.y, c.rect.min.y) << t.text;
      EXPECT_LE(t.rect.max.y, c.rect.max.y) << t.text;
      ++labels;
    }
    EXPECT_EQ(labels, 4u) << "the axis's four labels";
    EXPECT_GE(ch::plot_area(c.rect).height(), 80.0f);
  }
  narrow.png("money_tab");
}

}  // namespace
