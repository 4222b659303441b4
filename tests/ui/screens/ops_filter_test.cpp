// The departures board at a big airline: the filter row folds the aircraft
// pills it has no room for behind "+N more" and keeps the board most of the
// panel; the selected aircraft's pill stays in the row; and every status chip
// of a board is one width, so the status column's edges line up.
#include "../driver.hpp"
#include "../kit_harness.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/screens/ops.hpp"
#include "ui/screens/ops_common.hpp"

namespace {

namespace ops = ui::ops;
using engine::state::Flight;
using engine::state::FlightStatus;
using ui::test::Driver;
using ui::test::Kind;
using ui::test::Options;

constexpr Options WIDE{.width = 1600, .height = 960};
constexpr Options COMPACT{.width = 1099, .height = 900};

// ---- the fold, as a table ----

// The line each pill lands on: the lead, the pills shown, then "+N more".
int lines_used(const std::vector<ops::FlowItem>& lead, const std::vector<float>& widths, float gap, float more,
               const ops::PillFold& fold, float avail) {
  std::vector<ops::FlowItem> items = lead;
  for (const std::size_t i : fold.shown) items.push_back({widths[i], gap});
  if (fold.hidden > 0) items.push_back({more, gap});
  const std::vector<int> lines = ops::flow_lines(items, avail);
  return lines.empty() ? 0 : lines.back() + 1;
}

TEST(OpsFilterFold, FlowLinesWrapWhereTheNextItemAndItsGapPassTheEdge) {
  const std::vector<ops::FlowItem> items = {{40, 6}, {40, 6}, {40, 6}, {100, 16}, {200, 6}};
  EXPECT_EQ(ops::flow_lines(items, 132), (std::vector<int>{0, 0, 0, 1, 2}));
  EXPECT_EQ(ops::flow_lines(items, 131), (std::vector<int>{0, 0, 1, 2, 3}));
  EXPECT_EQ(ops::flow_lines(items, 10), (std::vector<int>{0, 1, 2, 3, 4})) << "each too wide: a line each";
  EXPECT_EQ(ops::flow_lines({}, 100), std::vector<int>{});
}

TEST(OpsFilterFold, AFleetThatFitsShowsEveryPillAndNoMore) {
  const std::vector<ops::FlowItem> lead = {{50, 6}, {50, 6}};
  const std::vector<float> widths(5, 60.0f);
  const ops::PillFold fold = ops::fold_pills(lead, widths, 6, [](std::size_t) { return 70.0f; }, 300, 2, 3);
  EXPECT_EQ(fold.shown, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(fold.hidden, 0u);
}

TEST(OpsFilterFold, PillsPastTheLinesFoldAndTheSelectedOneStays) {
  const std::vector<ops::FlowItem> lead = {{50, 0}, {60, 6}, {90, 6}, {70, 6}, {110, 16}};
  struct Case {
    const char* what;
    std::size_t fleet;
    float avail;
    int lines;
    std::optional<std::size_t> selected;
  };
  const std::vector<Case> cases = {
      {"none selected", 160, 950, 2, std::nullopt},
      {"selected among the first", 160, 950, 2, 2},
      {"selected far down", 160, 950, 2, 150},
      {"selected last", 160, 950, 2, 159},
      {"narrow window", 160, 560, 2, 80},
      {"one line only", 160, 950, 1, 40},
      {"three lines", 40, 700, 3, 39},
      {"a selection outside the fleet", 60, 600, 2, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> widths;
    for (std::size_t i = 0; i < c.fleet; ++i) widths.push_back(64.0f + float(i % 5) * 7.0f);
    const auto more = [](std::size_t n) { return n >= 100 ? 96.0f : n >= 10 ? 88.0f : 80.0f; };
    const ops::PillFold fold = ops::fold_pills(lead, widths, 6, more, c.avail, c.lines, c.selected);
    ASSERT_GT(fold.hidden, 0u);
    ASSERT_FALSE(fold.shown.empty());
    EXPECT_EQ(fold.shown.size() + fold.hidden, c.fleet);
    EXPECT_LE(lines_used(lead, widths, 6, more(fold.hidden), fold, c.avail), c.lines);
    // Fleet order, no pill twice.
    EXPECT_TRUE(std::ranges::is_sorted(fold.shown));
    EXPECT_EQ(std::ranges::adjacent_find(fold.shown), fold.shown.end());
    const bool valid = c.selected && *c.selected < c.fleet;
    if (valid) {
      EXPECT_NE(std::ranges::find(fold.shown, *c.selected), fold.shown.end());
    }
    // The row is full: one more pill would not fit.
    ops::PillFold fuller;
    for (std::size_t i = 0; i <= fold.shown.size() && i < c.fleet; ++i) fuller.shown.push_back(i);
    fuller.hidden = c.fleet - fuller.shown.size();
    if (!valid || *c.selected < fuller.shown.size()) {
      EXPECT_GT(lines_used(lead, widths, 6, more(fuller.hidden), fuller, c.avail), c.lines);
    }
    // Only the selected pill ever leaves fleet order's prefix.
    for (std::size_t i = 0; i + 1 < fold.shown.size(); ++i) EXPECT_EQ(fold.shown[i], i);
  }
}

// ---- the board at a big airline, as a player sees it ----

// The demo airline with its fleet grown to `fleet` aircraft, each with a
// registration of its own.
engine::state::GameState big_airline(std::size_t fleet) {
  engine::rng::Rng rng = engine::rng::Rng::seeded(2027);
  engine::state::GameState g = engine::setup::demo_game_with(rng);
  const engine::state::Aircraft model = g.aircraft.front();
  for (std::size_t i = g.aircraft.size(); i < fleet; ++i) {
    engine::state::Aircraft a = model;
    a.id = g.next_id++;
    a.registration = fmt::format("ZS-{}{}{}", char('A' + i / 26 % 26), char('A' + i % 26), char('K' + i / 676));
    g.aircraft.push_back(std::move(a));
  }
  return g;
}

void open_board(Driver& d) {
  d.click("Operations");
  ASSERT_EQ(d.open_screen(), ui::Screen::Ops);
  ASSERT_EQ(d.ui().ops.tab, ops::Tab::Departures);
}

bool is_filter_pill(const ui::test::Widget& w, Driver& d) {
  static const std::vector<std::string> fixed = {"All", "Live", "Scheduled", "Delayed", "All aircraft"};
  if (std::ranges::find(fixed, w.label) != fixed.end() || w.label.ends_with(" more")) return true;
  return std::ranges::any_of(d.game().aircraft, [&](const auto& a) { return a.registration == w.label; });
}

// The filter pills in view, and the space they take from the top of the first to the bottom of the last.
struct FilterSeen {
  std::vector<ui::test::Widget> pills;
  float height = 0.0f;
};
FilterSeen filter_pills(Driver& d) {
  FilterSeen out;
  float top = 1e9f, bottom = -1e9f;
  for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Button}))
    if (is_filter_pill(w, d)) {
      out.pills.push_back(w);
      top = std::min(top, w.rect.min.y);
      bottom = std::max(bottom, w.rect.max.y);
    }
  out.height = out.pills.empty() ? 0.0f : bottom - top;
  return out;
}

// Board lines wholly in view.
std::size_t whole_lines(const Driver& d) {
  std::size_t n = 0;
  for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Row}))
    if (w.visible.height() >= w.rect.height() - 0.5f) ++n;
  return n;
}

std::string more_pill(const Driver& d) {
  for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Button}))
    if (w.label.starts_with("+") && w.label.ends_with(" more")) return w.label;
  return {};
}

constexpr float FILTER_BOUND = ops::FILTER_LINES * ops::ops_common::PILL_HEIGHT + (ops::FILTER_LINES - 1) * 6.0f;

TEST(OpsFilterRow, ABigFleetFoldsItsPillsAndTheBoardKeepsThePanel) {
  for (const Options o : {WIDE, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::with_game(big_airline(160), o);
    open_board(d);
    const FilterSeen seen = filter_pills(d);
    EXPECT_LE(seen.height, FILTER_BOUND + 0.5f) << "at most two lines of pills";
    const std::string more = more_pill(d);
    ASSERT_FALSE(more.empty());
    const std::size_t aircraft_pills = seen.pills.size() - 4 - 1 - 1;
    EXPECT_EQ(more, ops::more_label(160 - aircraft_pills));
    EXPECT_GE(whole_lines(d), 8u) << "the board shows most of the panel";
    // Every pill of the row is wholly in view.
    for (const ui::test::Widget& w : seen.pills) EXPECT_EQ(w.visible, w.rect) << w.label;
  }
}

TEST(OpsFilterRow, AFoldedAircraftIsPickedFromTheListAndItsPillJoinsTheRow) {
  for (const Options o : {WIDE, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::with_game(big_airline(160), o);
    open_board(d);
    const engine::state::Aircraft& far = d.game().aircraft[150];
    EXPECT_FALSE(d.has(far.registration, {.kind = Kind::Button})) << "folded at first";
    d.click(more_pill(d), {.kind = Kind::Button});
    EXPECT_TRUE(d.find(more_pill(d), {.kind = Kind::Button}).selected) << "marked while its list is open";
    d.scroll_to(far.registration, {.kind = Kind::Button});
    d.click(far.registration, {.kind = Kind::Button});
    EXPECT_EQ(d.ui().ops.aircraft_filter, std::optional<uint32_t>(far.id));
    d.settle();
    // The list closed; the pill sits in the row, selected and in view, and the
    // row still keeps to its lines.
    const ui::test::Widget pill = d.find(far.registration, {.kind = Kind::Button});
    EXPECT_TRUE(pill.selected);
    EXPECT_EQ(pill.visible, pill.rect);
    EXPECT_FALSE(d.find("All aircraft", {.kind = Kind::Button}).selected);
    EXPECT_LE(filter_pills(d).height, FILTER_BOUND + 0.5f);
    // Its flights only.
    for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Row})) {
      const auto f = std::ranges::find(d.game().flights, w.label, &Flight::number);
      ASSERT_NE(f, d.game().flights.end());
      EXPECT_EQ(f->aircraft_id, far.id) << w.label;
    }
    // "All aircraft" brings every pill back to fleet order.
    d.click("All aircraft", {.kind = Kind::Button});
    EXPECT_FALSE(d.ui().ops.aircraft_filter.has_value());
    EXPECT_FALSE(d.has(far.registration, {.kind = Kind::Button}));
  }
}

TEST(OpsFilterRow, EscapeClosesTheFoldedListAndPicksNothing) {
  Driver d = Driver::with_game(big_airline(160), WIDE);
  open_board(d);
  d.click(more_pill(d), {.kind = Kind::Button});
  const std::string far = d.game().aircraft[120].registration;
  EXPECT_TRUE(d.has(far, {.kind = Kind::Button, .hidden_ok = true}));
  d.press(ui::tk::Key::Escape);
  d.settle();
  EXPECT_EQ(d.open_screen(), ui::Screen::Ops) << "the press closed the list, not the screen";
  EXPECT_FALSE(d.has(far, {.kind = Kind::Button, .hidden_ok = true}));
  EXPECT_FALSE(d.ui().ops.aircraft_filter.has_value());
}

TEST(OpsFilterRow, ASmallFleetShowsEveryPillAndNoFold) {
  for (const Options o : {WIDE, COMPACT}) {
    Driver d = Driver::demo(o);
    open_board(d);
    EXPECT_EQ(more_pill(d), "") << o.width;
    for (const auto& a : d.game().aircraft) EXPECT_TRUE(d.has(a.registration, {.kind = Kind::Button})) << o.width;
  }
}

// ---- the status column ----

TEST(OpsBoardChips, EveryChipOfTheBoardHasTheSameEdges) {
  for (const Options o : {WIDE, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    std::vector<Flight>& flights = d.game().flights;
    ASSERT_GE(flights.size(), 6u);
    // One flight of each kind of caption, short and long, in board order.
    const std::vector<std::pair<FlightStatus, uint32_t>> looks = {
        {FlightStatus::Landed, 0},    {FlightStatus::Scheduled, 0}, {FlightStatus::Departed, 0},
        {FlightStatus::InFlight, 0},  {FlightStatus::Delayed, 45},  {FlightStatus::Cancelled, 0}};
    for (std::size_t i = 0; i < looks.size(); ++i) {
      flights[i].status = looks[i].first;
      flights[i].delay_min = looks[i].second;
    }
    open_board(d);
    // The chips inside the board's lines (the top bar has chips of its own).
    const std::vector<ui::test::Widget> rows = d.find_all("", {.kind = Kind::Row});
    ASSERT_FALSE(rows.empty());
    std::vector<ui::test::Widget> chips;
    for (const ui::test::Widget& c : d.find_all("", {.kind = Kind::Chip}))
      if (std::ranges::any_of(rows, [&](const auto& r) { return r.rect.contains(c.rect.center()); })) chips.push_back(c);
    ASSERT_GE(chips.size(), looks.size());
    std::vector<std::string> captions;
    for (const ui::test::Widget& c : chips) {
      captions.push_back(c.label);
      EXPECT_FLOAT_EQ(c.rect.min.x, chips.front().rect.min.x) << c.label;
      EXPECT_FLOAT_EQ(c.rect.max.x, chips.front().rect.max.x) << c.label;
    }
    for (const std::string_view want : {"Landed", "Scheduled", "In flight", "Delayed 45m", "Cancelled"})
      EXPECT_NE(std::ranges::find(captions, want), captions.end()) << want;
    // Each caption whole inside its chip.
    for (const ui::test::Widget& c : chips) {
      const std::string upper = engine::text::ascii_upper(c.label);
      const auto text = std::ranges::find_if(d.probe().texts, [&](const auto& t) {
        return t.text == upper && c.rect.contains(t.rect.center());
      });
      ASSERT_NE(text, d.probe().texts.end()) << c.label;
      EXPECT_LE(text->rect.max.x, c.rect.max.x) << c.label;
      EXPECT_EQ(text->visible, text->rect) << c.label;
    }
  }
}

// Every status's chip and the delays of the board fit the column; a longer
// delay widens it, the usual board keeps the widest status.
void check_column(const ui::tk::Painter& p) {
  const ops::BoardColumns cols = ops::board_columns(1000.0f);
  std::vector<Flight> flights(3);
  flights[0].status = FlightStatus::Scheduled;
  flights[1].status = FlightStatus::Boarding;
  flights[2].status = FlightStatus::Delayed;
  flights[2].delay_min = 5;
  std::vector<const Flight*> board = {&flights[0], &flights[1], &flights[2]};
  const float usual = ops::status_column_width(p, board, cols, 1000.0f);
  for (const Flight* f : board) {
    const ops::ChipPlace own = ops::chip_place(p, *f, cols, 1000.0f);
    EXPECT_LE(own.width, usual) << own.caption;
    EXPECT_FLOAT_EQ(ops::chip_place(p, *f, cols, 1000.0f, usual).width, usual) << own.caption;
  }
  flights[2].delay_min = 999;
  const float wider = ops::status_column_width(p, board, cols, 1000.0f);
  EXPECT_GT(wider, usual);
  EXPECT_FLOAT_EQ(wider, ops::chip_place(p, flights[2], cols, 1000.0f).width);
  EXPECT_LE(ops::bookings_offset(cols) + 156.0f + wider, ops::board_min_width(cols)) << "still inside the board";
}

TEST(OpsBoardChips, TheColumnTakesTheWidestCaptionItMayShow) {
  kit_test::Harness h;
  h.frame([&](ui::tk::Ui& ui) { check_column(ui.painter); });
}

// ---- the timeline's legend at a big airline ----

TEST(OpsTimelineLegend, ALegendOfManyRoutesKeepsTheTabInsideTheWindow) {
  // Sixty routes out of the home base, one weekly flight each, across a
  // fleet of thirty: their legend
  // would run many lines; it keeps to its bound and the screen does not grow
  // past the window (the tabs stand where they stand on the other tabs).
  // Thirty aircraft, so the lanes fill their room.
  engine::state::GameState g = big_airline(30);
  const uint64_t home = g.aircraft.front().base;
  std::size_t made = 0;
  for (uint64_t dest = 0; dest < data::airports::AIRPORT_COUNT && made < 60; ++dest) {
    if (dest == home) continue;
    engine::state::Route r;
    r.id = g.next_id++;
    r.origin = home;
    r.dest = dest;
    r.distance_km = 900.0;
    g.routes.push_back(r);
    engine::state::ScheduleEntry e;
    e.id = e.seq = g.next_id++;
    e.aircraft_id = g.aircraft[made % g.aircraft.size()].id;
    e.route_id = r.id;
    e.dep_minute = uint32_t(60 * (1 + made / 7 % 20));
    e.days[made % 7] = true;
    g.schedules.push_back(e);
    ++made;
  }
  for (const Options o : {WIDE, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::with_game(g, o);
    d.ui().ops.tab = ops::Tab::Log;
    d.click("Operations");
    d.settle();
    const ui::test::Widget log_tab = d.find("Timeline", {.kind = Kind::Segment});
    d.click("Timeline", {.kind = Kind::Segment});
    d.settle();
    EXPECT_EQ(d.find("Timeline", {.kind = Kind::Segment}).rect, log_tab.rect) << "the screen did not grow";
    EXPECT_TRUE(d.sees_text("MAINTENANCE"));
    const auto more = std::ranges::find_if(d.probe().texts, [](const auto& t) {
      return t.text.starts_with("+") && t.text.ends_with(" MORE") && t.visible == t.rect;
    });
    ASSERT_NE(more, d.probe().texts.end()) << "the routes past two lines are counted";
  }
}

}  // namespace
