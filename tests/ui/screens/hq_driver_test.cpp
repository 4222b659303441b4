// The headquarters screen driven as a player drives it: the tiles open the
// screens behind their figures, the all-figures toggle, the panel tabs that
// outlive a visit elsewhere, "All notifications", the flight activity rows,
// the overlay cards over the map, and both layouts of a fresh game.
#include "../driver.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/setup.hpp"
#include "ui/screens/hq.hpp"

namespace {

using ui::Screen;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using ui::test::Options;

constexpr Options COMPACT{.width = 1099, .height = 900};

// The dock's first button, whichever dock the window has.
void open_hq(Driver& d) {
  d.click(d.has("HQ") ? "HQ" : "Headquarters", {.kind = Kind::Button});
  ASSERT_EQ(d.open_screen(), Screen::Hq);
}

engine::setup::NewGameConfig fresh_config() {
  engine::setup::NewGameConfig c;
  c.name = "Fresh Skies";
  c.code = "FSK";
  c.home_airport = data::airports::airport_index("JNB").value();
  return c;
}

}  // namespace

TEST(HqScreen, EachTileAsksForItsScreen) {
  const std::vector<std::pair<std::string, Screen>> tiles = {
      {"Cash", Screen::Finance},   {"Valuation", Screen::Finance},      {"Share price", Screen::Finance},
      {"Revenue / day", Screen::Finance}, {"Op. expenses / day", Screen::Finance},
      {"Profit / loss day", Screen::Finance}, {"Aircraft", Screen::Fleet}, {"Active routes", Screen::Routes},
      {"Passengers", Screen::Stats}, {"Total flights", Screen::Stats}};
  Driver d = Driver::demo();
  open_hq(d);
  d.ui().hq.all_figures = true;
  d.settle();
  for (const auto& [label, screen] : tiles) {
    SCOPED_TRACE(label);
    d.ui().panel.current = ui::PanelKind::screen(Screen::Hq);
    d.settle();
    d.click(label, {.kind = Kind::Card});
    // The request was carried out when the frame ended, and not kept.
    EXPECT_EQ(d.open_screen(), screen);
    EXPECT_FALSE(d.ui().nav_request.has_value());
  }
}

TEST(HqScreen, AllFiguresToggles) {
  Driver d = Driver::demo();
  open_hq(d);
  EXPECT_FALSE(d.has("Valuation", {.kind = Kind::Card}));
  d.click("All figures (10)");
  EXPECT_TRUE(d.ui().hq.all_figures);
  EXPECT_TRUE(d.has("Valuation", {.kind = Kind::Card}));
  EXPECT_TRUE(d.has("Total flights", {.kind = Kind::Card, .hidden_ok = true}));
  d.png("all_figures");
  d.click("Fewer figures");
  EXPECT_FALSE(d.ui().hq.all_figures);
  EXPECT_FALSE(d.has("Valuation", {.kind = Kind::Card}));
}

TEST(HqScreen, TheTabOutlivesAVisitElsewhere) {
  Driver d = Driver::demo();
  open_hq(d);
  const Find rows{.kind = Kind::Row, .hidden_ok = true};
  EXPECT_TRUE(d.has("", rows)) << "the flight board under Flights";
  d.click("Money", {.kind = Kind::Segment});
  EXPECT_EQ(d.ui().hq.tab, ui::hq::TAB_MONEY);
  EXPECT_FALSE(d.has("", rows));
  d.click("Fleet");
  ASSERT_EQ(d.open_screen(), Screen::Fleet);
  open_hq(d);
  EXPECT_EQ(d.ui().hq.tab, ui::hq::TAB_MONEY);
  EXPECT_TRUE(d.find("Money", {.kind = Kind::Segment}).selected);
  EXPECT_FALSE(d.has("", rows));
}

TEST(HqScreen, AllNotificationsOpensTheNotificationsPanel) {
  Driver d = Driver::demo();
  open_hq(d);
  d.click("Notifications", {.kind = Kind::Segment});
  ASSERT_FALSE(d.game().notifications.empty());
  d.png("notifications");
  EXPECT_FALSE(d.notifications_open());
  d.scroll_to("All notifications");
  d.click("All notifications");
  EXPECT_TRUE(d.notifications_open());
}

TEST(HqScreen, AFlightRowAsksForFlightOperations) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    open_hq(d);
    const std::vector<ui::test::Widget> rows = d.find_all("", {.kind = Kind::Row});
    ASSERT_FALSE(rows.empty());
    // Rows are named by their flight numbers.
    const std::vector<const engine::state::Flight*> want = ui::hq::ticker_rows(d.game()).rows;
    EXPECT_EQ(rows.front().label, want.front()->number);
    d.click(rows.front().label, {.kind = Kind::Row, .index = 0});
    EXPECT_EQ(d.open_screen(), Screen::Ops);
  }
}

TEST(HqScreen, LiveFlightsShowTheirProgress) {
  Driver d = Driver::demo();
  open_hq(d);
  // On to the first hour with a flight under way.
  for (int i = 0; i < 48 && ui::hq::ticker_rows(d.game()).live == 0; ++i) d.advance_minutes(30);
  const ui::hq::TickerRows t = ui::hq::ticker_rows(d.game());
  ASSERT_GT(t.live, 0u);
  EXPECT_TRUE(d.sees_text(fmt::format("{} live", t.live)));
  EXPECT_TRUE(d.sees_text("ETA") || d.sees_text("Boarding") || d.sees_text("Delayed"));
  d.png("live");
}

TEST(HqScreen, WideLayoutInTheCompactWindow) {
  Driver d = Driver::demo(COMPACT);
  open_hq(d);
  // Every tile at once, the three panels side by side, no tabs.
  for (const char* label : {"Cash", "Valuation", "Share price", "Passengers", "Total flights"})
    EXPECT_TRUE(d.has(label, {.kind = Kind::Card})) << label;
  EXPECT_FALSE(d.has("All figures (10)"));
  EXPECT_FALSE(d.has("Money", {.kind = Kind::Segment}));
  EXPECT_TRUE(d.has("", {.kind = Kind::Row}));
  EXPECT_TRUE(d.has("All notifications", {.kind = Kind::Button, .hidden_ok = true}));
  EXPECT_TRUE(d.sees_text("Reputation"));
  // The three panels by their titles.
  for (const char* title : {"Flight activity", "Financial overview", "Active events"})
    EXPECT_TRUE(d.sees_text(title)) << title;
  d.png("wide");
}

TEST(HqScreen, AFreshGameShowsEveryEmptyState) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::new_game(fresh_config(), o);
    d.game().notifications.clear();
    open_hq(d);
    EXPECT_TRUE(d.sees_text("No flights yet. Schedule aircraft to see departures here."));
    EXPECT_TRUE(d.sees_text("--"));
    if (o.width > 1100) {
      d.click("Notifications", {.kind = Kind::Segment});
      d.png("fresh_notifications");
    } else {
      EXPECT_TRUE(d.sees_text("No active events. Skies are calm."));
      d.png("fresh_wide");
    }
    EXPECT_TRUE(d.sees_text("All quiet. Nothing to report."));
  }
}

TEST(HqScreen, TheLaunchTabIsTakenAndDropped) {
  Options o;
  Driver d = Driver::demo(o);
  d.ui().tab_request = "market";
  open_hq(d);
  EXPECT_FALSE(d.ui().tab_request.has_value());
}

TEST(HqCardsOverMap, ShowOverTheMapInBothWindows) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    d.ui().panel.current.reset();
    d.settle();
    for (const char* t : {"Profit today", "Flights today", "Airborne"}) EXPECT_TRUE(d.sees_text(t)) << t;
    d.png(o.width > 1100 ? "cards" : "cards_compact");
  }
}

// Headquarters opens under the same title band as every other screen (its
// title in the band's large capitals), and each tile's caption is whole:
// a trend beside it gives up its text before the caption is cut; today's
// strip sets its labels small enough to be whole.
TEST(HqScreen, TitleBandAndWholeTileCaptions) {
  const std::vector<std::string> captions = {"Cash",          "Valuation",          "Share price",
                                             "Revenue / day", "Op. expenses / day", "Profit / loss day",
                                             "Aircraft",      "Active routes",      "Passengers",
                                             "Total flights",
                                             // today's strip
                                             "Load factor",   "On time",            "Delayed",
                                             "Cancelled"};
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    open_hq(d);
    d.ui().hq.all_figures = true;
    d.settle();
    bool band_title = false;
    for (const auto& t : d.probe().texts)
      if (t.text == "HEADQUARTERS" && t.rect.height() >= 20.0f && t.visible.width() > 0.0f) band_title = true;
    EXPECT_TRUE(band_title) << "no title band";
    for (const std::string& c : captions) EXPECT_TRUE(d.sees_text(c)) << c << " is cut";
  }
}

// A running event's card shows whole, its description's last line too, in
// the wide layout of the compact window (where the side column is short)
// and in the narrow one; the notifications keep their header under it.
TEST(HqScreen, AnEventsCardShowsWhole) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    engine::state::GameState g = engine::setup::demo_game();
    engine::state::ActiveEvent e;
    e.id = 7;
    e.kind = engine::state::EventKind::TourismBoom;
    e.title = "Passenger demand increased";
    e.description = "Tourism is booming in South Africa. Demand is up 20% for 13 days.";
    e.start = g.minute;
    e.end = g.minute + 13 * 1'440;
    g.events = {e};
    Driver d = Driver::with_game(std::move(g), o);
    open_hq(d);
    d.settle();
    bool shown = false;
    for (const auto& t : d.probe().texts) {
      if (t.text != e.description || !t.visible.is_positive()) continue;
      shown = true;
      EXPECT_GE(t.visible.height(), t.rect.height() - 0.5f) << "the description is cut";
    }
    EXPECT_TRUE(shown) << "the description is not drawn";
    EXPECT_TRUE(d.sees_text("Notifications"));
    d.png(o.width < 1100 ? "event_compact" : "event_side_panel");
  }
}
