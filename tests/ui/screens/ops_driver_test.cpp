// The flight operations screen driven as a player drives it: launch words,
// the tabs, the board's filters and its status memory, the flight log's rows
// and breakdown, and the quick departure row.
#include "../driver.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/format.hpp"
#include "ui/game_widgets/depart.hpp"
#include "ui/screens/ops.hpp"

namespace {

using engine::state::Flight;
using engine::state::FlightStatus;
using engine::state::GameState;
using ui::Screen;
using ui::ops::Tab;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using ui::test::Options;

// The narrower window that several tests repeat their checks in, next to the default one.
constexpr Options COMPACT{.width = 1099, .height = 900};

// Returns a reference into the driver's own state, so each call reads what the latest frame left
// there.
const ui::OpsUi& ops(Driver& d) { return d.ui().ops; }

// Clicking Operations while the screen is open closes it, so call this only when it is closed. A
// failed ASSERT leaves just this helper and the calling test goes on.
void open_ops(Driver& d) {
  d.click("Operations");
  ASSERT_EQ(d.open_screen(), Screen::Ops);
}

// Flight numbers of the board's lines in view, top to bottom.
std::vector<std::string> board_lines(Driver& d) {
  std::vector<std::string> out;
  for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Row})) out.push_back(w.label);
  return out;
}

// Asks the screen's own selection function with the filters now set, so the tests check that the
// drawing follows it, whatever flights the demo game has.
std::vector<std::string> expected_lines(Driver& d) {
  std::vector<std::string> out;
  const auto& o = ops(d);
  for (const Flight* f : ui::ops::board_flights(d.game(), o.status_filter, o.aircraft_filter)) out.push_back(f->number);
  return out;
}

// The lines in view are the first of the board's selection, in its order.
void expect_board(Driver& d, Driver::Here here = Driver::Here::current()) {
  const std::vector<std::string> lines = board_lines(d);
  std::vector<std::string> want = expected_lines(d);
  // The window may have room for only part of the selection, so the wanted list is cut to the
  // number of lines in view.
  if (want.size() > lines.size()) want.resize(lines.size());
  // The default argument is evaluated at the call, so the message names the line in the test and
  // not this one.
  EXPECT_EQ(lines, want) << "line " << here.line();
  // With no lines in view the cut above empties the wanted list too, and the comparison would pass
  // for a blank board. This check fails unless the selection is empty as well.
  EXPECT_EQ(lines.empty(), expected_lines(d).empty()) << "line " << here.line();
}

// A landed flight for the log. Profit is taken as given and is not worked out from the ticket and
// fuel figures, so don't expect the sums in the breakdown to add up.
Flight logged(uint32_t id, std::string number, uint32_t aircraft, int64_t profit) {
  Flight f;
  f.id = id;
  f.number = std::move(number);
  f.aircraft_id = aircraft;
  f.origin = data::airports::airport_index("JNB").value();
  f.dest = data::airports::airport_index("CPT").value();
  f.status = FlightStatus::Landed;
  f.carried = {100, 10, 1};
  engine::state::FlightFinancials m;
  m.ticket = {50000, 9000, 1000};
  // A fraction on purpose: the breakdown shows whole kilograms, so 812.7 has to appear as 813.
  m.fuel_kg = 812.7;
  m.fuel = 20000;
  m.profit = profit;
  f.financials = m;
  return f;
}

}  // namespace

// ---- tabs ----

TEST(OpsScreen, LaunchWordsInAnyCaseOpenTheirTabOnce) {
  struct Case {
    const char* word;
    Tab tab;
  };
  // Words match in any case. An unknown or empty word leaves the tab the demo starts on,
  // Departures.
  for (const Case c : {Case{"WEEKLY", Tab::Timeline}, Case{"Planner", Tab::Planner}, Case{"lOg", Tab::Log},
                       Case{"nonsense", Tab::Departures}, Case{"", Tab::Departures}}) {
    Driver d = Driver::demo();
    // The request must be in place before the screen opens, because opening it uses the request
    // up.
    d.ui().tab_request = c.word;
    open_ops(d);
    EXPECT_EQ(ops(d).tab, c.tab) << c.word;
    // The request is cleared even when its word means nothing, so it cannot take effect on a later
    // visit.
    EXPECT_FALSE(d.ui().tab_request.has_value()) << c.word;
    // The player's choice holds from then on.
    d.click("Departures", {.kind = Kind::Segment});
    // A few more frames would show a request that is applied again on each frame and pulls the
    // player back.
    d.frames(3);
    EXPECT_EQ(ops(d).tab, Tab::Departures) << c.word;
  }
}

TEST(OpsScreen, ARequestAnotherScreenTookLeavesTheTab) {
  Driver d = Driver::demo();
  // A tab that is neither the default nor the one requested, so both a reset and a late use of the
  // request would be noticed.
  d.ui().ops.tab = Tab::Log;
  d.ui().tab_request = "weekly";
  d.click("Fleet");
  ASSERT_EQ(d.open_screen(), Screen::Fleet);
  // Whichever screen opens next takes the request, even one that has no such tab; Operations,
  // opened later, finds none and keeps its own tab.
  EXPECT_FALSE(d.ui().tab_request.has_value());
  open_ops(d);
  EXPECT_EQ(ops(d).tab, Tab::Log);
}

TEST(OpsScreen, ATabClickShowsItsBodyAndSurvivesLeaving) {
  Driver d = Driver::demo();
  open_ops(d);
  EXPECT_TRUE(d.has("All aircraft", {.kind = Kind::Button})) << "the board's filters";
  d.click("Log", {.kind = Kind::Segment});
  EXPECT_EQ(ops(d).tab, Tab::Log);
  // The filters belong to the departures tab, so their absence shows that the body changed and not
  // just the selected segment.
  EXPECT_FALSE(d.has("All aircraft", {.kind = Kind::Button}));
  EXPECT_TRUE(d.sees_text(fmt::format("{} flights", d.game().flight_log.size())));
  // A second click on the open screen's button closes it. The tab is kept in the UI state and not
  // in the screen, so it is still there on return.
  d.click("Operations");
  ASSERT_EQ(d.open_screen(), std::nullopt);
  open_ops(d);
  EXPECT_EQ(ops(d).tab, Tab::Log);
}

// ---- the board ----

TEST(OpsScreen, TheBoardListsTheLiveFlightsInOrderAndCountsThemAll) {
  for (const Options o : {Options{}, COMPACT}) {
    Driver d = Driver::demo(o);
    open_ops(d);
    ASSERT_FALSE(d.game().flights.empty());
    // Guards the comparison below, which would also hold for two empty lists.
    ASSERT_FALSE(board_lines(d).empty()) << o.width;
    expect_board(d);
    // The badge counts all live flights, including those below the fold that board_lines does not
    // return.
    EXPECT_TRUE(d.sees_text(fmt::format("{} flights", d.game().flights.size()))) << o.width;
  }
}

// Texts of the last frame that equal one of these (case ignored) and show
// only part of their width, with the width cut away; a text wholly out of view
// (a line below the list's fold) counts only when `whole` asks for it.
std::vector<std::string> clipped_texts(Driver& d, const std::vector<std::string>& wanted, bool whole = false) {
  auto upper = [](std::string s) {
    // toupper is undefined for negative values, which a plain char can have for bytes outside
    // ASCII, hence the cast to unsigned char.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  std::vector<std::string> out;
  for (const ui::tk::probe::Text& t : d.probe().texts) {
    const std::string text = upper(t.text);
    if (std::ranges::none_of(wanted, [&](const std::string& w) { return upper(w) == text; })) continue;
    if (!whole && !t.visible.is_positive()) continue;
    // A text wholly out of view has no visible width, so its full width counts as cut. For
    // example, a text 60 wide with 45 in view has 15 cut.
    const float cut = t.rect.width() - (t.visible.is_positive() ? t.visible.width() : 0.0f);
    // Half a pixel is let through so that rounding in the layout is not reported as clipping.
    if (cut > 0.5f) out.push_back(fmt::format("{} ({:.0f} cut)", t.text, cut));
  }
  return out;
}

// Whether a visible text of the last frame is this one, case ignored.
bool shows_exactly(Driver& d, std::string_view text) {
  return std::ranges::any_of(d.probe().texts, [&](const ui::tk::probe::Text& t) {
    return t.visible.is_positive() && t.text.size() == text.size() &&
           std::ranges::equal(t.text, text, [](char a, char b) { return std::tolower(a) == std::tolower(b); });
  });
}

TEST(OpsScreen, TheStatusColumnStaysInViewDroppingWholeColumnsWhereNarrow) {
  struct Case {
    Options window;
    bool eta;    // the columns the board still shows
    bool block;
  };
  // At 860 the board gives up ETA and Block to keep the status in view; at 1099 and 1600 both are
  // shown.
  for (const Case c : {Case{{.width = 860, .height = 640}, false, false}, Case{COMPACT, true, true},
                       Case{{.width = 1600, .height = 960}, true, true}}) {
    SCOPED_TRACE(c.window.width);
    Driver d = Driver::demo(c.window);
    open_ops(d);
    ASSERT_FALSE(board_lines(d).empty());
    // There is only one Status caption and it must be on screen, so one pushed out entirely counts
    // as clipped too. The chips below are checked without this, since lines under the fold are
    // hidden for a good reason.
    EXPECT_EQ(clipped_texts(d, {"Status"}, true), std::vector<std::string>{});
    std::vector<std::string> chips;
    for (const Flight& f : d.game().flights) chips.push_back(ui::ops::chip_label(f));
    EXPECT_EQ(clipped_texts(d, chips), std::vector<std::string>{});
    // Without a chip in view the clipping check above would pass with nothing to look at.
    EXPECT_TRUE(std::ranges::any_of(chips, [&](const std::string& c) { return d.sees_text(c); }));
    EXPECT_EQ(shows_exactly(d, "ETA"), c.eta);
    EXPECT_EQ(shows_exactly(d, "Block"), c.block);
    // Est is not among the columns that may go, so it is expected at all three widths.
    EXPECT_TRUE(shows_exactly(d, "Est"));
  }
}

// The header and the lines read one column table: each caption stands over
// the texts of its column, at every board width.
TEST(OpsScreen, EachCaptionStandsOverItsColumn) {
  for (const Options& o : {Options{.width = 1600, .height = 960}, COMPACT, Options{.width = 860, .height = 640}}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    open_ops(d);
    const std::vector<const Flight*> flights = ui::ops::board_flights(d.game(), ops(d).status_filter, ops(d).aircraft_filter);
    ASSERT_FALSE(flights.empty());
    // The first flight of the selection is the board's top line, so its texts are the first to
    // appear below the captions.
    const Flight& first = *flights.front();
    // The first visible text that reads so below `under` (a caption: any case).
    const auto find = [&](std::string_view text, bool caption, float under) -> std::optional<ui::tk::Rect> {
      for (const ui::tk::probe::Text& t : d.probe().texts) {
        const bool same = caption ? std::ranges::equal(t.text, text, [](char a, char b) { return std::tolower(a) == std::tolower(b); })
                                  : t.text == text;
        // Captions are searched from the top of the window. A cell has to start below its caption,
        // which keeps the same text elsewhere higher up, or the caption itself, from being taken
        // for it.
        if (same && t.visible.is_positive() && t.rect.min.y > under) return t.rect;
      }
      return std::nullopt;
    };
    // The registration is read from the aircraft, so the flight must belong to one that is still
    // in the fleet.
    const engine::state::Aircraft* a = d.game().aircraft_by_id(first.aircraft_id);
    ASSERT_NE(a, nullptr);
    const struct {
      std::string_view caption;
      std::string cell;
    } columns[] = {
        {"Day", ui::ops::day_texts(first.sched_dep, d.game().minute).top},
        {"Aircraft", a->registration},
        {"Y / J / F · cargo", ui::ops::booking_texts(d.game(), first).top},
    };
    for (const auto& c : columns) {
      const std::optional<ui::tk::Rect> caption = find(c.caption, true, 0.0f);
      ASSERT_TRUE(caption) << c.caption;
      const std::optional<ui::tk::Rect> cell = find(c.cell, false, caption->max.y);  // the board's first line
      ASSERT_TRUE(cell) << c.cell;
      // Left edges are compared, with one pixel of slack for rounding.
      EXPECT_NEAR(caption->min.x, cell->min.x, 1.0f) << c.caption;
    }
  }
}

TEST(OpsScreen, FilterPillsNarrowTheBoardAndTheBadgeStillCountsEveryFlight) {
  Driver d = Driver::demo();
  open_ops(d);
  // Taken before any filter is set; the badge must still show this number after the board has been
  // narrowed.
  const std::size_t live = d.game().flights.size();
  d.click("Scheduled", {.kind = Kind::Button});
  EXPECT_EQ(ops(d).status_filter, ui::ops::StatusFilter::Scheduled);
  EXPECT_TRUE(d.find("Scheduled", {.kind = Kind::Button}).selected);
  expect_board(d);
  EXPECT_TRUE(d.sees_text(fmt::format("{} flights", live)));

  const engine::state::Aircraft& first = d.game().aircraft.front();
  // The aircraft filter is added to the status filter and does not replace it: expect_board now
  // wants the scheduled flights of this aircraft only.
  d.click(first.registration, {.kind = Kind::Button});
  EXPECT_EQ(ops(d).aircraft_filter, std::optional<uint32_t>(first.id));
  EXPECT_FALSE(d.find("All aircraft", {.kind = Kind::Button}).selected);
  expect_board(d);

  // No flight of the demo is delayed at the start, so this combination empties the board and
  // brings up its hint.
  d.click("Delayed", {.kind = Kind::Button});
  EXPECT_EQ(ops(d).status_filter, ui::ops::StatusFilter::Delayed);
  EXPECT_TRUE(board_lines(d).empty());
  EXPECT_TRUE(d.sees_text("No flights on the board. Build a rotation in the planner."));

  // The two filters are independent, and each has its own pill to clear it.
  d.click("All", {.kind = Kind::Button});
  d.click("All aircraft", {.kind = Kind::Button});
  EXPECT_EQ(ops(d).status_filter, ui::ops::StatusFilter::All);
  EXPECT_FALSE(ops(d).aircraft_filter.has_value());
  expect_board(d);
}

TEST(OpsScreen, AnAircraftFilterFromAnotherGameFallsBackToAllAircraft) {
  Driver d = Driver::demo();
  // An id that no aircraft of the demo has, as if left over from another game. Kept as it is, it
  // would match no flight and leave the board empty, so the screen clears it.
  d.ui().ops.aircraft_filter = 987654;
  open_ops(d);
  EXPECT_FALSE(ops(d).aircraft_filter.has_value());
  EXPECT_TRUE(d.find("All aircraft", {.kind = Kind::Button}).selected);
  EXPECT_FALSE(board_lines(d).empty());
}

TEST(OpsScreen, AStatusChangeFlashesItsLineOnceAndFirstSightNever) {
  Driver d = Driver::demo();
  open_ops(d);
  // First sight: every flight counts as changed long ago.
  for (const auto& [id, seen] : ops(d).seen) EXPECT_LT(seen.changed_at, -1e300) << id;

  // Copies ids and statuses, since flights may leave the live list while time passes and pointers
  // to them would not last.
  std::vector<std::pair<uint32_t, FlightStatus>> before;
  for (const Flight& f : d.game().flights) before.emplace_back(f.id, f.status);
  uint32_t changed = 0;
  // 48 steps of 30 minutes make one day, and the loop stops at the first change. A flight that has
  // left the live list matches nothing below and so does not count as changed.
  for (int step = 0; step < 48 && changed == 0; ++step) {
    d.advance_minutes(30);
    for (const auto& [id, status] : before) {
      for (const Flight& f : d.game().flights)
        if (f.id == id && f.status != status) changed = id;
    }
  }
  ASSERT_NE(changed, 0u) << "no flight changed its status in a day";
  // changed_at is on the same clock as input_time, the UI's and not the game's. A real change gets
  // a positive time, unlike the hugely negative one of a first sight.
  const double at = ops(d).seen.at(changed).changed_at;
  EXPECT_GT(at, 0.0);
  const double now = ui::tk::input_time(d.ctx());
  EXPECT_LT(ui::ops::flap_progress(ops(d).seen, changed, now), 1.0f);
  d.frames(60);  // a second later the line is at rest, and stays so
  EXPECT_FLOAT_EQ(ui::ops::flap_progress(ops(d).seen, changed, ui::tk::input_time(d.ctx())), 1.0f);
  // The time of the change is still the first one, so later frames saw the same status and did not
  // start the flash again.
  EXPECT_DOUBLE_EQ(ops(d).seen.at(changed).changed_at, at);
}

// ---- the log ----

TEST(OpsScreen, LogRowsSelectToggleAndMoveTheBreakdown) {
  Driver d = Driver::demo();
  const uint32_t ac = d.game().aircraft.front().id;
  // New entries go in at the front, so HV902 stands above HV901. Their profits differ in sign and
  // size, but their fuel figures are the same.
  d.game().flight_log.push_front(logged(9001, "HV901", ac, 12345));
  d.game().flight_log.push_front(logged(9002, "HV902", ac, -500));
  d.ui().tab_request = "log";
  open_ops(d);
  EXPECT_TRUE(d.sees_text(fmt::format("{} flights", d.game().flight_log.size())));
  // Nothing is selected yet, so no breakdown is drawn; this word is used below as the sign that
  // one is open.
  EXPECT_FALSE(d.sees_text("Revenue"));

  d.click("HV901", {.kind = Kind::Row});
  EXPECT_EQ(ops(d).log_selection, std::optional<uint32_t>(9001));
  EXPECT_TRUE(d.find("HV901", {.kind = Kind::Row}).selected);
  EXPECT_TRUE(d.sees_text("Revenue"));
  EXPECT_TRUE(d.sees_text("Fuel (813 kg)"));
  EXPECT_TRUE(d.sees_text(engine::fmt_money(12345)));

  // A second click on the selected row closes its breakdown.
  d.click("HV901", {.kind = Kind::Row});
  EXPECT_FALSE(ops(d).log_selection.has_value());
  EXPECT_FALSE(d.sees_text("Revenue"));

  d.click("HV901", {.kind = Kind::Row});
  // Only one row can be selected: a click on another moves the breakdown there without closing the
  // first by hand.
  d.click("HV902", {.kind = Kind::Row});
  EXPECT_EQ(ops(d).log_selection, std::optional<uint32_t>(9002));
  EXPECT_FALSE(d.find("HV901", {.kind = Kind::Row}).selected);
  EXPECT_TRUE(d.sees_text("Fuel (813 kg)"));
}

// The log is a table: whatever the route or the registration of a row, its
// status chip and its date stand where every other row's do.
TEST(OpsScreen, TheLogsColumnsLineUpWhateverTheRowsTexts) {
  for (const Options o : {Options{}, COMPACT}) {
    Driver d = Driver::demo(o);
    const uint32_t ac = d.game().aircraft.front().id;
    struct Row {
      uint32_t aircraft;
      const char* origin;
      const char* dest;
    };
    uint32_t id = 9001;
    // Routes and registrations of different widths. Aircraft 424242 is not in the fleet, so its
    // row shows a placeholder in place of a registration.
    for (const Row& r : {Row{ac, "JNB", "CPT"}, Row{424242, "JNB", "DUR"}, Row{ac, "WDH", "MQP"},
                         Row{d.game().aircraft.back().id, "LHR", "JNB"}}) {
      Flight f = logged(id, fmt::format("HV{}", id), r.aircraft, 1000);
      f.origin = data::airports::airport_index(r.origin).value();
      f.dest = data::airports::airport_index(r.dest).value();
      // Spreads the dates 40 days apart: id 9001 gives day 40, 9002 day 80, up to day 160 for the
      // fourth.
      f.sched_dep = uint64_t(id - 9000) * 1440 * 40;  // dates of different widths
      d.game().flight_log.push_front(f);
      ++id;
    }
    d.ui().tab_request = "log";
    open_ops(d);
    std::vector<float> chips, dates;
    for (const ui::test::Widget& row : d.find_all("", {.kind = Kind::Row})) {
      for (const ui::tk::probe::Text& t : d.probe().texts) {
        // The probe lists all texts of the frame without saying whose they are; a text belongs to
        // the row that its centre lies in.
        if (!row.rect.contains(t.rect.center())) continue;
        // Chips are compared by their centre, dates by their left edge.
        if (t.text == "LANDED") chips.push_back(t.rect.center().x);
        for (const Flight& f : d.game().flight_log)
          if (t.text == engine::time::date_string(f.sched_dep)) dates.push_back(t.rect.min.x);
      }
    }
    // The four rows added above must at least have been found, or the comparisons below could pass
    // with little or nothing to compare.
    ASSERT_GE(chips.size(), 4u) << o.width;
    ASSERT_GE(dates.size(), 4u) << o.width;
    for (const float x : chips) EXPECT_NEAR(x, chips.front(), 0.5f) << o.width << ": a status chip out of line";
    for (const float x : dates) EXPECT_NEAR(x, dates.front(), 0.5f) << o.width << ": a date out of line";
    d.png(fmt::format("log_columns_{}", int(o.width)));
  }
}

TEST(OpsScreen, ACancelledFlightShowsItsNoteOrThatItHasNoFinancials) {
  Driver d = Driver::demo();
  Flight f = logged(9001, "HV901", 424242, 0);
  // The helper fills in financials for a landed flight; a cancelled one has none, and the
  // breakdown has to cope with the missing value.
  f.financials.reset();
  f.status = FlightStatus::Cancelled;
  d.game().flight_log.push_front(f);
  d.ui().tab_request = "log";
  // Selected in advance, so the breakdown is open from the first frame without a click.
  d.ui().ops.log_selection = 9001;
  open_ops(d);
  EXPECT_TRUE(d.sees_text("No financials for this flight"));
  EXPECT_TRUE(d.sees_text("?")) << "the aircraft is gone";
}

TEST(OpsScreen, AnEmptyLogSaysSo) {
  Driver d = Driver::demo();
  // The demo starts with flights in its log, so they are removed before the screen is first drawn.
  d.game().flight_log.clear();
  d.ui().tab_request = "log";
  open_ops(d);
  EXPECT_TRUE(d.sees_text("No completed flights yet. Let the clock run."));
  EXPECT_TRUE(d.sees_text("0 flights"));
}

// ---- the quick departure row (drawn by the fleet screen's detail) ----

TEST(QuickDeparture, DepartBooksAOneOffAndSaysWhen) {
  Driver d = Driver::demo();
  d.click("Fleet");
  // Nothing was clicked in the list: the fleet screen has to select an aircraft by itself when it
  // opens.
  const uint32_t ac = *d.ui().fleet.selected_aircraft;
  const std::size_t entries = d.game().schedules.size();
  // Drawing the row stores a route for the aircraft; at() throws if it did not.
  const uint32_t route = d.ui().quick_routes.at(ac);
  // Read before the click, as the booking itself may move the earliest possible time on.
  const uint64_t when = d.game().earliest_departure(ac, route).value();
  EXPECT_EQ(d.find("Depart", {.kind = Kind::Button}).tooltip,
            "Send this aircraft on one rotation (out and back) at the earliest possible time");
  d.click("Depart", {.kind = Kind::Button});
  ASSERT_EQ(d.game().schedules.size(), entries + 1);
  const engine::state::ScheduleEntry& e = d.game().schedules.back();
  // The entry carries the departure time itself, which makes it a single rotation at that minute.
  EXPECT_EQ(e.once_at, std::optional<uint64_t>(when));
  EXPECT_EQ(e.route_id, route);
  // The route stores a row of the airport table, and the toast names the airport by its code.
  const std::string dest(data::airports::AIRPORTS[d.game().route_by_id(route)->dest].iata);
  EXPECT_EQ(d.toasts().back(), ui::depart::departure_text(d.game().aircraft_by_id(ac)->registration, dest, when));
  EXPECT_EQ(d.toasts().back().back() != '.', true);
}

TEST(QuickDeparture, ARefusalShowsTheEnginesMessage) {
  Driver d = Driver::demo();
  d.click("Fleet");
  const uint32_t ac = *d.ui().fleet.selected_aircraft;
  d.game().aircraft_by_id(ac)->grounded = true;
  // Lets the screen draw once with the grounded aircraft before the click.
  d.frame();
  // The engine is asked the same question as the screen, so the toast is compared with its answer
  // and no message is repeated here.
  const std::expected<uint64_t, std::string> refused = d.game().earliest_departure(ac, d.ui().quick_routes.at(ac));
  ASSERT_FALSE(refused.has_value());
  const std::size_t entries = d.game().schedules.size();
  d.click("Depart", {.kind = Kind::Button});
  EXPECT_EQ(d.toasts().back(), refused.error());
  // A refused departure must leave the schedule as it was.
  EXPECT_EQ(d.game().schedules.size(), entries);
}

TEST(QuickDeparture, WithoutARouteFromItsBaseTheRowIsOnlyAText) {
  engine::setup::NewGameConfig c;
  c.name = "Quiet Air";
  c.code = "QTA";
  // A base away from the demo's, in a new game that has no routes yet, so there is nothing to
  // offer from it.
  c.home_airport = data::airports::airport_index("NBO").value();
  Driver d = Driver::new_game(c);
  ASSERT_TRUE(d.game().routes.empty());
  d.click("Fleet");
  const std::string reg = d.game().aircraft_by_id(*d.ui().fleet.selected_aircraft)->registration;
  // The text names the base and the aircraft, and no Depart button is drawn, so there is nothing
  // to click that could only be refused.
  EXPECT_TRUE(d.sees_text("Open a route from NBO to send " + reg + " off."));
  EXPECT_FALSE(d.has("Depart", {.kind = Kind::Button}));
}

TEST(QuickDeparture, APickSurvivesLeavingTheScreen) {
  Driver d = Driver::demo();
  d.click("Fleet");
  const uint32_t ac = *d.ui().fleet.selected_aircraft;
  const std::vector<uint32_t> offered = ui::depart::offered_routes(d.game(), d.game().aircraft_by_id(ac)->base);
  ASSERT_GE(offered.size(), 2u) << "the demo has two routes from the base";
  const uint32_t now = d.ui().quick_routes.at(ac);
  // Takes whichever of the first two routes is not selected now, so the test does not depend on
  // the default.
  const uint32_t other = now == offered[0] ? offered[1] : offered[0];
  // The combo box is found by the label of its current route; the click opens its list, where the
  // other route is then picked by its label.
  d.click(ui::depart::route_label(d.game(), now), {.kind = Kind::ComboBox});
  d.click(ui::depart::route_label(d.game(), other), {.index = 0});
  EXPECT_EQ(d.ui().quick_routes.at(ac), other);
  // Closes the fleet screen and opens it again. The pick is stored by aircraft in the UI state, so
  // the default must not overwrite it.
  d.click("Fleet");
  ASSERT_EQ(d.open_screen(), std::nullopt);
  d.click("Fleet");
  EXPECT_EQ(d.ui().quick_routes.at(ac), other);
  EXPECT_TRUE(d.has(ui::depart::route_label(d.game(), other), {.kind = Kind::ComboBox}));
}

// ---- pictures (written when TW_DRIVER_PNG_DIR is set) ----

TEST(OpsPictures, AnOpenBreakdownAndALineMidFold) {
  Driver d = Driver::demo();
  const uint32_t ac = d.game().aircraft.front().id;
  Flight late = logged(9001, "HV901", ac, 48250);
  late.delay_min = 35;
  late.cargo_kg = 1200;
  d.game().flight_log.push_front(late);
  d.ui().tab_request = "log";
  d.ui().ops.log_selection = 9001;
  open_ops(d);
  EXPECT_TRUE(d.sees_text("Delayed 35 min"));
  EXPECT_TRUE(d.sees_text("Pax 100 / 10 / 1 · 1200 kg"));
  d.png("breakdown");

  // Opening the board here lets it record each flight's status first. A flight first seen as
  // delayed would count as changed long ago and would not fold.
  d.click("Departures", {.kind = Kind::Segment});
  // Changes the live flight directly, without running the clock, so the next frame finds a status
  // that differs from the recorded one.
  Flight& f = d.game().flights.front();
  f.status = FlightStatus::Delayed;
  f.delay_min = 45;
  d.frames(20);  // about a third of a second into the 0.7 s fold
  // 20 frames at 60 a second are 0.33 s, well inside the fold, so the progress must lie strictly
  // between its ends.
  const float p = ui::ops::flap_progress(ops(d).seen, f.id, ui::tk::input_time(d.ctx()));
  EXPECT_GT(p, 0.0f);
  EXPECT_LT(p, 1.0f);
  EXPECT_TRUE(d.sees_text("Delayed 45m"));
  d.png("mid_fold");
}

// Rows out of view only take their room, so the list keeps the same length
// and every row its place: scrolled down to it, a row reads the place it was
// reported at out of view, and it can be picked there.
TEST(OpsScreen, ALogRowOutOfViewKeepsItsPlaceAndOpensWhenScrolledTo) {
  for (const Options o : {Options{}, COMPACT}) {
    Driver d = Driver::demo(o);
    const uint32_t ac = d.game().aircraft.front().id;
    d.game().flight_log.clear();
    // Filled from the back, so LG0 is at the top and LGi is at index i with id 5000 + i.
    for (uint32_t i = 0; i < 200; ++i) d.game().flight_log.push_back(logged(5000 + i, fmt::format("LG{}", i), ac, i));
    d.ui().tab_request = "log";
    open_ops(d);
    // With hidden_ok the rows outside the view are reported as well. The list stops at 120 of the
    // 200 flights.
    const std::vector<ui::test::Widget> rows = d.find_all("", {.kind = Kind::Row, .hidden_ok = true});
    ASSERT_EQ(rows.size(), 120u) << o.width;
    // The distance from one row's top to the next. If rows out of view took a different height,
    // the list would change length and jump while being scrolled.
    const float pitch = rows[1].rect.min.y - rows[0].rect.min.y;
    ASSERT_GT(pitch, 0.0f);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      EXPECT_NEAR(rows[i].rect.min.y - rows[i - 1].rect.min.y, pitch, 0.01f) << o.width << " row " << i;
      EXPECT_NEAR(rows[i].rect.height(), rows[0].rect.height(), 0.01f) << o.width << " row " << i;
    }
    // Makes sure that the row really starts out of view, or the scrolling below would prove
    // nothing.
    EXPECT_FALSE(d.find("LG100", {.kind = Kind::Row, .hidden_ok = true}).visible.is_positive());

    d.scroll_to("LG100", {.kind = Kind::Row});
    const ui::test::Widget seen = d.find("LG100", {.kind = Kind::Row});
    EXPECT_TRUE(seen.visible.is_positive());
    // Every row still in the list, at the same spacing, the scrolled one in it.
    const std::vector<ui::test::Widget> after = d.find_all("", {.kind = Kind::Row, .hidden_ok = true});
    ASSERT_EQ(after.size(), 120u) << o.width;
    // The row is still 100 steps below the first one after scrolling, so the whole list moved
    // together.
    EXPECT_NEAR(after[100].rect.min.y - after[0].rect.min.y, 100.0f * pitch, 0.05f) << o.width;
    EXPECT_EQ(after[100].rect, seen.rect);
    d.click("LG100", {.kind = Kind::Row});
    // A click at the reported place selects that very flight, 5000 + 100, and not a neighbour.
    EXPECT_EQ(ops(d).log_selection, std::optional<uint32_t>(5100)) << o.width;
    EXPECT_TRUE(d.find("LG100", {.kind = Kind::Row}).selected) << o.width;
  }
}

TEST(OpsScreen, TheLogListsTheNewest120Of400) {
  Driver d = Driver::demo();
  const uint32_t ac = d.game().aircraft.front().id;
  d.game().flight_log.clear();
  for (uint32_t i = 0; i < 400; ++i) d.game().flight_log.push_back(logged(5000 + i, fmt::format("LG{}", i), ac, i));
  d.ui().tab_request = "log";
  open_ops(d);
  // The badge counts the whole log, not just the rows listed.
  EXPECT_TRUE(d.sees_text("400 flights"));
  const std::vector<ui::test::Widget> rows = d.find_all("", {.kind = Kind::Row, .hidden_ok = true});
  ASSERT_EQ(rows.size(), 120u);
  // The front of the log holds the newest flights, so the list runs from LG0 down and the entries
  // after the first 120 are left out.
  EXPECT_EQ(rows.front().label, "LG0");
}
