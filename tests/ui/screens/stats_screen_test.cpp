// The statistics screen driven as a player drives it: the range, board and
// sort selectors, the chart's read-out under the pointer, an empty game, and
// both layouts.
#include "../driver.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/clock.hpp"
#include "engine/demo.hpp"
#include "engine/format.hpp"
#include "engine/rng.hpp"
#include "engine/sim.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/stats.hpp"

namespace {

using engine::state::DayReport;
using engine::state::GameState;
using ui::test::Driver;
using ui::test::Kind;

constexpr ui::test::Options COMPACT{.width = 1099, .height = 900};

// The demo with 40 day reports whose passengers grow by 37 a day from
// 1,000, so the leftmost point of a chart tells which range it shows.
GameState with_reports() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(5);
  GameState g = engine::setup::demo_game_with(rng);
  g.reports.clear();
  for (uint32_t d = 0; d < 40; ++d) {
    DayReport r;
    r.day = d;
    r.pax = 1'000 + uint64_t{d} * 37;
    r.flights = d;
    r.seats = 1'000;
    r.reputation = 40.0 + d;
    r.share_price = 10.0 + d;
    g.reports.push_back(r);
  }
  return g;
}

void open_stats(Driver& d) {
  d.click("Stats", {.kind = Kind::Button});
  ASSERT_EQ(d.open_screen(), ui::Screen::Stats);
}

// The text's rectangle in the last frame.
std::optional<ui::tk::Rect> text_rect(const Driver& d, std::string_view text) {
  for (const ui::tk::probe::Text& t : d.probe().texts) {
    if (t.text == text && t.visible.is_positive()) return t.rect;
  }
  return std::nullopt;
}

// The texts of the last frame in drawing order (a row scrolled out of view
// draws none).
std::vector<std::string> drawn(const Driver& d) {
  std::vector<std::string> out;
  for (const ui::tk::probe::Text& t : d.probe().texts) out.push_back(t.text);
  return out;
}

// Whether the names were drawn, in this order.
testing::AssertionResult drawn_in_order(const Driver& d, const std::vector<std::string>& names) {
  const std::vector<std::string> texts = drawn(d);
  auto from = texts.begin();
  for (const std::string& n : names) {
    const auto at = std::find(from, texts.end(), n);
    if (at == texts.end()) return testing::AssertionFailure() << n << " not drawn after the one before";
    from = at + 1;
  }
  return testing::AssertionSuccess();
}

// Points the pointer at the chart's plot, at its left edge, and returns the
// texts shown then.
std::vector<std::string> hover_chart_left(Driver& d, std::string_view title) {
  const std::optional<ui::tk::Rect> caption = text_rect(d, engine::text::to_upper(title));
  EXPECT_TRUE(caption.has_value()) << title;
  if (!caption) return {};
  d.move_to({caption->min.x + 1.0f, caption->max.y + 30.0f});
  return d.texts();
}

TEST(StatsScreen, TheRangeChangesTheChartsAndStaysAcrossScreens) {
  Driver d = Driver::with_game(with_reports());
  open_stats(d);
  EXPECT_EQ(d.ui().stats.range, 1);  // 30 days to begin with
  EXPECT_THAT(hover_chart_left(d, "Passengers / day"), testing::Contains("1,370"));  // day 10

  d.click("14 days", {.kind = Kind::Segment});
  EXPECT_EQ(d.ui().stats.range, 0);
  EXPECT_THAT(hover_chart_left(d, "Passengers / day"), testing::Contains("1,962"));  // day 26

  d.click("All", {.kind = Kind::Segment});
  EXPECT_EQ(d.ui().stats.range, 2);
  EXPECT_THAT(hover_chart_left(d, "Passengers / day"), testing::Contains("1,000"));  // day 0

  d.click("Fleet", {.kind = Kind::Button});
  d.click("Stats", {.kind = Kind::Button});
  EXPECT_TRUE(d.find("All", {.kind = Kind::Segment}).selected);
}

// Today's report fills through the day, and the history ends with it: the
// chart's newest value is today's so far, in both layouts.
TEST(StatsScreen, TheHistoryEndsWithTodaysRunningDay) {
  for (const ui::test::Options& size : {ui::test::Options{}, COMPACT}) {
    engine::rng::Rng rng = engine::rng::Rng::seeded(5);
    GameState g = engine::setup::demo_game_with(rng);
    g.reports.clear();
    const uint32_t today = uint32_t(g.minute / engine::time::MINUTES_PER_DAY);
    ASSERT_GE(today, 2u);
    for (uint32_t d = 0; d <= today; ++d) {
      DayReport r;
      r.day = d;
      r.pax = d == today ? 3'333 : 1'000 + uint64_t{d} * 37;  // today: the morning so far
      r.flights = 4;
      r.seats = 5'000;
      g.reports.push_back(r);
    }
    const std::string yesterday = engine::fmt_int(int64_t(1'000 + (today - 1) * 37));
    Driver d = Driver::with_game(std::move(g), size);
    open_stats(d);
    d.click("All", {.kind = Kind::Segment});
    EXPECT_THAT(d.texts(), testing::Contains("3,333")) << size.width;
    EXPECT_THAT(d.texts(), testing::Not(testing::Contains(yesterday))) << size.width;
  }
}

TEST(StatsScreen, HoveringAChartShowsItsReadout) {
  Driver d = Driver::with_game(with_reports());
  open_stats(d);
  d.click("All", {.kind = Kind::Segment});
  // The newest value stands at the top right; the read-out is another value.
  EXPECT_THAT(d.texts(), testing::Contains("2,443"));
  EXPECT_THAT(d.texts(), testing::Not(testing::Contains("1,000")));
  const std::vector<std::string> seen = hover_chart_left(d, "Passengers / day");
  EXPECT_THAT(seen, testing::Contains("1,000"));
  d.png("hover");
  // Away from the chart the read-out goes.
  d.move_to({2.0f, 2.0f});
  EXPECT_THAT(d.texts(), testing::Not(testing::Contains("1,000")));
}

TEST(StatsScreen, TheBoardTabAndSortChangeTheTableAndTheSortSurvivesATabSwitch) {
  Driver d = Driver::demo();
  d.advance_minutes(3 * 24 * 60);
  open_stats(d);
  EXPECT_TRUE(d.sees_text("PAX"));
  EXPECT_FALSE(d.sees_text("HOURS"));

  d.click("Revenue", {.kind = Kind::Segment});
  EXPECT_EQ(d.ui().stats.board_sort, 1);
  d.click("Aircraft", {.kind = Kind::Segment});
  EXPECT_EQ(d.ui().stats.board_tab, ui::stats::TAB_AIRCRAFT);
  EXPECT_EQ(d.ui().stats.board_sort, 1);
  EXPECT_TRUE(d.find("Revenue", {.kind = Kind::Segment}).selected);
  EXPECT_TRUE(d.sees_text("HOURS"));
  // Ranked by lifetime revenue, largest first.
  std::vector<const engine::state::Aircraft*> fleet;
  for (const engine::state::Aircraft& a : d.game().aircraft) fleet.push_back(&a);
  std::stable_sort(fleet.begin(), fleet.end(),
                   [](const auto* a, const auto* b) { return a->total_revenue > b->total_revenue; });
  std::vector<std::string> ranked;
  for (const auto* a : fleet) ranked.push_back(a->registration);
  EXPECT_TRUE(drawn_in_order(d, ranked));
  d.png("aircraft");

  d.click("Routes", {.kind = Kind::Segment});
  EXPECT_EQ(d.ui().stats.board_sort, 1);
  EXPECT_TRUE(d.sees_text("PAX"));

  d.click("Fleet", {.kind = Kind::Button});
  d.click("Stats", {.kind = Kind::Button});
  EXPECT_TRUE(d.find("Revenue", {.kind = Kind::Segment}).selected);
  EXPECT_TRUE(d.find("Routes", {.kind = Kind::Segment}).selected);
}

TEST(StatsScreen, AFreshGameShowsEmptyChartsAndAnEmptyBoard) {
  for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
    engine::rng::Rng rng = engine::rng::Rng::seeded(5);
    GameState g = engine::setup::demo_game_with(rng);
    g.reports.clear();
    g.schedules.clear();
    g.flights.clear();
    g.routes.clear();
    g.stats = {};
    Driver d = Driver::with_game(std::move(g), o);
    open_stats(d);
    EXPECT_TRUE(d.sees_text("Collecting data...")) << o.width;
    EXPECT_TRUE(d.sees_text("NOTHING FLOWN YET")) << o.width;
    d.png(o.width < 1100 ? "fresh_compact" : "fresh");
  }
}

TEST(StatsScreen, TheGrownGameRanksEveryRouteAndAircraftInBothLayouts) {
  engine::sim::Run run = engine::sim::Run::start(engine::sim::Strategy::Grow);
  for (int d = 0; d < 60; ++d) run.play_day();
  for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::with_game(run.game, o);
    open_stats(d);
    d.click("All", {.kind = Kind::Segment});
    const std::vector<ui::stats::Row> routes = ui::stats::route_rows(d.game());
    std::vector<std::string> ranked;
    for (const std::size_t i : ui::stats::board_order(routes, 0)) ranked.push_back(routes[i].title);
    // The leaders stand at the top of the table.
    ASSERT_GT(ranked.size(), 3u);
    ranked.resize(3);
    EXPECT_TRUE(drawn_in_order(d, ranked)) << o.width;
    d.png(o.width < 1100 ? "grown_compact" : "grown");
    // No column of the table is cut off at the right: the table's scroll
    // bar leaves every figure of a row in view.
    std::size_t headings = 0;
    for (const ui::tk::probe::Text& t : d.probe().texts) {
      if (t.text != "PROFIT" && t.text != "REVENUE" && t.text != "PAX") continue;
      if (!t.visible.is_positive()) continue;
      ++headings;
      EXPECT_GE(t.visible.width(), t.rect.width() - 0.5f) << t.text << " " << o.width;
    }
    EXPECT_GT(headings, 6u) << o.width;
    d.click("Aircraft", {.kind = Kind::Segment});
    const std::vector<ui::stats::Row> fleet = ui::stats::aircraft_rows(d.game());
    ranked.clear();
    for (const std::size_t i : ui::stats::board_order(fleet, 0)) ranked.push_back(fleet[i].title);
    ranked.resize(std::min<std::size_t>(ranked.size(), 3));
    EXPECT_TRUE(drawn_in_order(d, ranked)) << o.width;
  }
}

// The service record's three dials read as one row: a "100%" beside "0%"
// is drawn in the same size, not smaller because it is longer.
TEST(StatsScreen, TheServiceDialsShareOneValueSize) {
  for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::demo(o);
    open_stats(d);
    d.frames(40);
    std::vector<float> heights;
    std::vector<std::string> values;
    const std::optional<ui::tk::Rect> on_time = text_rect(d, "ON TIME");
    ASSERT_TRUE(on_time.has_value()) << o.width;
    for (const ui::tk::probe::Text& t : d.probe().texts) {
      // The values stand just above their dials' captions, in the caption's band.
      if (!t.visible.is_positive() || t.text.empty() || t.text.back() != '%') continue;
      if (t.rect.max.y > on_time->min.y || t.rect.min.y < on_time->min.y - 70.0f) continue;
      if (t.rect.min.x < on_time->min.x - 40.0f) continue;  // the history's figures stand left of the record
      heights.push_back(t.rect.height());
      values.push_back(t.text);
    }
    ASSERT_EQ(values.size(), 3u) << o.width;
    EXPECT_NE(std::find(values.begin(), values.end(), "100%"), values.end()) << "the demo's flights all ran on time";
    for (const float h : heights) EXPECT_FLOAT_EQ(h, heights.front()) << testing::PrintToString(values) << " at " << o.width;
  }
}

// The class rows read as a table: each name stands level with its count,
// and the counts end at one edge whatever their widths (the bars end at one
// edge too: they are one length). The wide layout draws them.
TEST(StatsScreen, TheClassRowsLineUpAsATable) {
  engine::sim::Run run = engine::sim::Run::start(engine::sim::Strategy::Grow);
  for (int day = 0; day < 20; ++day) run.play_day();
  engine::rng::Rng rng = engine::rng::Rng::seeded(2027);
  std::vector<GameState> games;
  games.push_back(engine::setup::demo_game_with(rng));
  games.push_back(run.game);
  for (const GameState& game : games) {
    Driver d = Driver::with_game(game);
    open_stats(d);
    d.frames(40);
    const auto shares = ui::stats::class_split(game.stats);
    std::vector<ui::tk::Rect> counts;
    for (const ui::stats::ClassShare& c : shares) {
      const std::optional<ui::tk::Rect> name = text_rect(d, c.name);
      ASSERT_TRUE(name.has_value()) << c.name;
      const std::string count = engine::fmt_int(int64_t(c.count));
      std::optional<ui::tk::Rect> found;
      for (const ui::tk::probe::Text& t : d.probe().texts)
        if (t.text == count && t.rect.min.x > name->max.x && std::abs(t.rect.center().y - name->center().y) < 12.0f)
          found = t.rect;
      ASSERT_TRUE(found.has_value()) << c.name << " " << count;
      EXPECT_NEAR(found->center().y, name->center().y, 1.5f) << c.name << ": the name stands level with its count";
      counts.push_back(*found);
    }
    for (const ui::tk::Rect& r : counts) EXPECT_NEAR(r.max.x, counts.front().max.x, 0.5f) << "the counts end at one edge";
    EXPECT_GT(counts.front().width(), counts.back().width()) << "the counts differ in width, so the check means something";
  }
}

// The service record's split bar with its "Eco · Bus · First" line shows in
// the side panel and in the compact window alike, above the rows per class.
TEST(StatsScreen, TheClassSplitBarAndItsLineShowInBothLayouts) {
  for (const ui::test::Options& size : {ui::test::Options{}, COMPACT}) {
    SCOPED_TRACE(size.width);
    Driver d = Driver::demo(size);
    open_stats(d);
    const std::string line = ui::stats::class_line(d.game().stats);
    const std::optional<ui::tk::Rect> at = text_rect(d, line);
    ASSERT_TRUE(at.has_value()) << line;
    // Where there is room for the rows per class, they follow the line.
    if (const std::optional<ui::tk::Rect> economy = text_rect(d, "Economy")) {
      EXPECT_LT(at->max.y, economy->min.y);
    }
  }
}

// A titled panel's frame as the last frame drew it, found in a region that
// holds no other frame of its accent: from the top of its bracket (a line
// in the accent) to the foot of its bottom-left tick.
std::optional<ui::tk::Rect> panel_frame(const Driver& d, ui::tk::Color32 accent, const ui::tk::Rect& region) {
  const ImU32 bracket = accent.to_im();
  const ImU32 tick = ui::hud::tint(ui::hud::lighten(accent, 0.3f), 0.6f).to_im();
  std::optional<float> top, bottom, left;
  const ImDrawData* data = d.draw_data();
  if (data == nullptr) return std::nullopt;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    for (const ImDrawVert& v : data->CmdLists[n]->VtxBuffer) {
      if (!region.contains(v.pos)) continue;
      if (v.col == bracket) {
        top = top ? std::min(*top, v.pos.y) : v.pos.y;
        left = left ? std::min(*left, v.pos.x) : v.pos.x;
      }
      if (v.col == tick) bottom = bottom ? std::max(*bottom, v.pos.y) : v.pos.y;
    }
  }
  if (!top || !bottom) return std::nullopt;
  return ui::tk::Rect::from_xyxy(*left, *top, region.max.x, *bottom);
}

// The history and the service record stand in a row aligned to the top,
// each at least the panels' height and as tall as its own content: in the
// compact window the service record's gauges, split bar and line need more
// than its 176 and it grows, while the history keeps its 176 rather than
// being stretched to the record's foot. Every text of each stays inside it.
TEST(StatsScreen, TheHistoryAndTheServiceRecordEachTakeTheirOwnHeight) {
  for (const ui::test::Options& size : {ui::test::Options{}, COMPACT}) {
    SCOPED_TRACE(size.width);
    Driver d = Driver::demo(size);
    open_stats(d);
    const std::optional<ui::tk::Rect> history = text_rect(d, "PERFORMANCE HISTORY");
    const std::optional<ui::tk::Rect> service = text_rect(d, "SERVICE RECORD");
    const std::optional<ui::tk::Rect> boards = text_rect(d, "LEADERBOARDS");
    ASSERT_TRUE(history && service && boards);
    const float from = history->center().y - 20.0f, to = boards->min.y - 12.0f;
    const std::optional<ui::tk::Rect> h =
        panel_frame(d, ui::theme::ACCENT_BLUE, ui::tk::Rect::from_xyxy(history->min.x - 60.0f, from, service->min.x - 30.0f, to));
    const std::optional<ui::tk::Rect> s =
        panel_frame(d, ui::theme::POSITIVE_GREEN, ui::tk::Rect::from_xyxy(service->min.x - 60.0f, from, size.width, to));
    ASSERT_TRUE(h && s);
    EXPECT_NEAR(h->min.y, s->min.y, 1.0f) << "aligned to the top";
    // The compact window's measured height is under 640, the side panel's not.
    const float least = ui::stats::panel_height(size.width < 1100 ? 0.0f : 640.0f);
    EXPECT_GE(h->height(), least - 1.5f);
    EXPECT_GE(s->height(), least - 1.5f);
    if (size.width < 1100) {
      EXPECT_LT(h->height(), s->height() - 2.0f) << "the history is stretched to the record's foot";
      EXPECT_LT(h->height(), least + 6.0f) << "the history holds its own content only";
    }
    for (const ui::tk::probe::Text& t : d.probe().texts) {
      if (!t.visible.is_positive()) continue;
      for (const ui::tk::Rect& frame : {*h, *s}) {
        if (frame.contains(t.rect.center())) {
          EXPECT_LE(t.rect.max.y, frame.max.y) << t.text;
          EXPECT_LE(t.rect.max.x, frame.max.x + 1.0f) << t.text;
        }
      }
    }
    d.png(size.width < 1100 ? "compact" : "side_panel");
  }
}

TEST(StatsScreen, TheLaunchTabRequestIsTaken) {
  Driver d = Driver::demo();
  d.ui().tab_request = "care";
  open_stats(d);
  EXPECT_FALSE(d.ui().tab_request.has_value());
}

}  // namespace
