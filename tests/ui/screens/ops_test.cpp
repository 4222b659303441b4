// The flight operations screen's rules as tables: launch words, the status
// memory, the board's selection and order, its texts and column geometry,
// the log's money lines, the week-minute text, and the drawing pieces'
// sizes and blends.
#include "ui/screens/ops.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "../test_helpers.hpp"
#include "bare_game.hpp"
#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/ops_common.hpp"
#include "ui/screens/ops_log.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/probe.hpp"

namespace ops = ui::ops;
namespace oc = ui::ops::ops_common;
namespace theme = ui::theme;
using engine::state::Aircraft;
using engine::state::Flight;
using engine::state::FlightStatus;
using engine::state::GameState;
using ui::tk::Color32;

namespace {

using ui::test::row;

GameState empty_game() { return screen_fixtures::bare_game(); }

// Builds a flight from JNB to CPT with the few fields a test wants to vary. The number follows the
// id, so id 1 becomes "OT101", and the block time is always 125 minutes, which the board prints as
// "2h 05m". The board tests look for both texts, so changing either here changes what they must
// expect.
Flight flight(uint32_t id, uint64_t dep, FlightStatus status = FlightStatus::Scheduled, uint32_t aircraft = 1,
              uint32_t delay = 0) {
  Flight f;
  f.id = id;
  f.number = "OT" + std::to_string(100 + id);
  f.aircraft_id = aircraft;
  f.origin = row("JNB");
  f.dest = row("CPT");
  f.sched_dep = dep;
  f.delay_min = delay;
  f.status = status;
  f.block_min = 125;
  return f;
}

// Every aircraft made here is an AT76 based at JNB. Only the id, which flights refer to, and the
// registration, which the board and the log print, differ between tests.
Aircraft aircraft(uint32_t id, std::string reg) {
  Aircraft a;
  a.id = id;
  a.registration = std::move(reg);
  a.type_id = "AT76";
  a.base = row("JNB");
  return a;
}

// Reduces the board's lines to their ids in the order given, so one comparison checks both which
// flights were selected and how they were sorted.
std::vector<uint32_t> ids(const std::vector<const Flight*>& flights) {
  std::vector<uint32_t> out;
  for (const Flight* f : flights) out.push_back(f->id);
  return out;
}

}  // namespace

// ---- launch words ----

TEST(OpsTabs, LaunchWordsPickTheirTabWithoutCase) {
  // Pairs a launch word with the tab it must open. The match ignores case but is otherwise exact:
  // "logs", " log" with its leading blank and the accented "PLANNÉR" are unknown words, and an
  // unknown or empty word opens Departures.
  struct Case {
    const char* word;
    ops::Tab tab;
  };
  const Case cases[] = {
      {"planner", ops::Tab::Planner},   {"Planner", ops::Tab::Planner},    {"SCHEDULE", ops::Tab::Planner},
      {"timeline", ops::Tab::Timeline}, {"WEEKLY", ops::Tab::Timeline},    {"wEeKlY", ops::Tab::Timeline},
      {"log", ops::Tab::Log},           {"Log", ops::Tab::Log},            {"logs", ops::Tab::Departures},
      {"", ops::Tab::Departures},       {"departures", ops::Tab::Departures}, {"PLANNÉR", ops::Tab::Departures},
      {" log", ops::Tab::Departures},
  };
  for (const Case& c : cases) EXPECT_EQ(ops::tab_for_word(c.word), c.tab) << c.word;
}

TEST(OpsTabs, TheLaunchTextIsTakenOnceAndNothingKeepsTheTab) {
  ui::OpsUi s;
  // The tab starts away from Departures so that the first call, made without a request, shows that
  // an absent text leaves the player's tab alone, while a present but unknown word does move it.
  s.tab = ops::Tab::Log;
  std::optional<std::string> request;
  ops::take_launch_tab(s, request);
  EXPECT_EQ(s.tab, ops::Tab::Log);
  request = "unknown";
  ops::take_launch_tab(s, request);
  EXPECT_EQ(s.tab, ops::Tab::Departures);
  // The request is emptied even when its word was unknown. Left in place, it would set the tab
  // again at the next call and override a tab picked in between.
  EXPECT_FALSE(request.has_value());
  request = "Timeline";
  ops::take_launch_tab(s, request);
  EXPECT_EQ(s.tab, ops::Tab::Timeline);
  EXPECT_FALSE(request.has_value());
}

// ---- status presentation ----

TEST(OpsStatus, EachStatusHasItsColourLivenessAndLabel) {
  struct Case {
    FlightStatus status;
    Color32 colour;
    bool live;
    const char* label;
  };
  // Live here is narrower than the board's Live filter: a departed flight passes that filter but
  // does not have the live look, which belongs to Boarding and InFlight alone.
  const Case cases[] = {
      {FlightStatus::Scheduled, theme::TEXT_MUTED, false, "Scheduled"},
      {FlightStatus::Boarding, theme::GOLD, true, "Boarding"},
      {FlightStatus::Departed, Color32::from_rgb(53, 200, 224), false, "Departed"},
      {FlightStatus::InFlight, theme::ACCENT_BLUE, true, "In flight"},
      {FlightStatus::Landed, theme::POSITIVE_GREEN, false, "Landed"},
      {FlightStatus::Delayed, theme::ACCENT_ORANGE, false, "Delayed"},
      {FlightStatus::Cancelled, theme::NEGATIVE_RED, false, "Cancelled"},
  };
  for (const Case& c : cases) {
    const ops::StatusLook look = ops::status_look(c.status);
    EXPECT_EQ(look.colour, c.colour) << c.label;
    EXPECT_EQ(look.live, c.live) << c.label;
    EXPECT_EQ(look.label, c.label);
  }
}

// Minutes appear only when the status is Delayed and the delay is not zero. A boarding flight with
// 20 minutes of delay still reads just "Boarding".
TEST(OpsStatus, ChipLabelsNameTheDelayOnlyWhenThereIsOne) {
  EXPECT_EQ(ops::chip_label(flight(1, 0, FlightStatus::Delayed, 1, 45)), "Delayed 45m");
  EXPECT_EQ(ops::chip_label(flight(1, 0, FlightStatus::Delayed, 1, 0)), "Delayed");
  EXPECT_EQ(ops::chip_label(flight(1, 0, FlightStatus::Boarding, 1, 20)), "Boarding");
  EXPECT_EQ(ops::chip_label(flight(1, 0, FlightStatus::InFlight)), "In flight");
  // The chip adds 30 points to its text, and a live status adds 10 more: 50 becomes 80 at rest and
  // 90 when live.
  EXPECT_FLOAT_EQ(ops::chip_width(50.0f, true), 90.0f);
  EXPECT_FLOAT_EQ(ops::chip_width(50.0f, false), 80.0f);
}

// ---- the status memory ----

TEST(OpsMemory, FirstSightIsLongAgoAndAChangeRestartsTheFold) {
  GameState g = empty_game();
  g.flights = {flight(1, 600), flight(2, 700)};
  ui::OpsUi s;
  // Flights met for the first time are recorded as if their status had changed long ago, so
  // opening the board does not set every line folding at once.
  ops::refresh_seen(s, g, 10.0);
  EXPECT_FLOAT_EQ(ops::flap_progress(s.seen, 1, 10.0), 1.0f);
  EXPECT_FLOAT_EQ(ops::flap_progress(s.seen, 2, 10.0), 1.0f);
  EXPECT_FLOAT_EQ(ops::flap_progress(s.seen, 99, 10.0), 1.0f) << "no memory: at rest";

  // Only flight 1 changes. Flight 2 is checked again below to show that one flight's change leaves
  // the others at rest.
  g.flights[0].status = FlightStatus::Boarding;
  ops::refresh_seen(s, g, 20.0);
  EXPECT_FLOAT_EQ(ops::flap_progress(s.seen, 1, 20.0), 0.0f);
  // The fold takes 0.7 on the clock passed in: 0.35 after the change at 20.0 it is half done, at
  // 20.7 it is complete, and later times stay clamped at 1.
  EXPECT_NEAR(ops::flap_progress(s.seen, 1, 20.35), 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(ops::flap_progress(s.seen, 1, 20.7), 1.0f);
  EXPECT_FLOAT_EQ(ops::flap_progress(s.seen, 1, 25.0), 1.0f);
  EXPECT_FLOAT_EQ(ops::flap_progress(s.seen, 2, 20.0), 1.0f);

  // The same status again changes nothing.
  ops::refresh_seen(s, g, 21.0);
  // The stamp must stay at the first refresh that saw the new status. If each refresh moved it,
  // the fold would start over every time and never finish.
  EXPECT_DOUBLE_EQ(s.seen.at(1).changed_at, 20.0);
}

TEST(OpsMemory, FlightsThatLeftTheLiveListAreForgotten) {
  GameState g = empty_game();
  g.flights = {flight(1, 600), flight(2, 700), flight(3, 800)};
  ui::OpsUi s;
  ops::refresh_seen(s, g, 1.0);
  // Flight 1 leaves and flight 4 arrives between two refreshes, so the memory must drop one entry
  // and gain one. Three entries remain, for flights 2, 3 and 4; with nothing forgotten there would
  // be four.
  g.flights.erase(g.flights.begin());
  g.flights.push_back(flight(4, 900));
  ops::refresh_seen(s, g, 2.0);
  EXPECT_EQ(s.seen.size(), 3u);
  EXPECT_FALSE(s.seen.contains(1));
  EXPECT_TRUE(s.seen.contains(4));
}

TEST(OpsMemory, AGameChangeForgetsFlightsAircraftAndTheLogPick) {
  ui::OpsUi s;
  s.tab = ops::Tab::Log;
  s.status_filter = ops::StatusFilter::Delayed;
  // The aircraft filter, the log selection and the keys of the status memory are ids that mean
  // something only within one game, so they are cleared. The tab and the status filter name no
  // object of the game and survive.
  s.aircraft_filter = 3;
  s.log_selection = 12;
  s.seen[12] = {FlightStatus::Boarding, 1.0};
  s.forget_game();
  EXPECT_TRUE(s.seen.empty());
  EXPECT_FALSE(s.aircraft_filter.has_value());
  EXPECT_FALSE(s.log_selection.has_value());
  EXPECT_EQ(s.tab, ops::Tab::Log);
  EXPECT_EQ(s.status_filter, ops::StatusFilter::Delayed);
}

// ---- the board's selection ----

TEST(OpsBoard, StatusFiltersKeepTheirStatuses) {
  // The statuses each filter is tried on. The list is written by hand, so a status added to the
  // enum must be added here too, or no filter is checked against it.
  const FlightStatus all[] = {FlightStatus::Scheduled, FlightStatus::Boarding, FlightStatus::Departed,
                              FlightStatus::InFlight,  FlightStatus::Landed,   FlightStatus::Delayed,
                              FlightStatus::Cancelled};
  struct Case {
    ops::StatusFilter filter;
    std::vector<FlightStatus> kept;
  };
  // Two groups are wider than their names: Live also keeps Departed, and Delayed also keeps
  // Cancelled. Landed passes only under All.
  const Case cases[] = {
      {ops::StatusFilter::All, std::vector<FlightStatus>(std::begin(all), std::end(all))},
      {ops::StatusFilter::Live, {FlightStatus::Boarding, FlightStatus::Departed, FlightStatus::InFlight}},
      {ops::StatusFilter::Scheduled, {FlightStatus::Scheduled}},
      {ops::StatusFilter::Delayed, {FlightStatus::Delayed, FlightStatus::Cancelled}},
  };
  for (const Case& c : cases) {
    // Each filter is tried on every listed status, so a filter that lets through too much fails
    // just as one that drops a status it should keep.
    for (FlightStatus s : all) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), s) != c.kept.end();
      EXPECT_EQ(ops::passes_status(c.filter, s), kept) << int(c.filter) << " " << engine::state::enum_name(s);
    }
  }
}

TEST(OpsBoard, LinesGoByExpectedDepartureThenId) {
  // Expected departure is the scheduled minute plus the delay. Flight 3 is due at 600 + 100 = 700,
  // level with flight 5, and the lower id goes first. The flights are stored out of order so that
  // their stored order cannot pass for the sorted one.
  GameState g = empty_game();
  g.aircraft = {aircraft(1, "ZS-AAA"), aircraft(2, "ZS-BBB")};
  g.flights = {
      flight(5, 700),                                // 700
      flight(3, 600, FlightStatus::Delayed, 1, 100),  // 700, lower id than 5
      flight(4, 650, FlightStatus::Boarding, 2),      // 650
      flight(1, 800, FlightStatus::Cancelled, 2),     // 800
  };
  EXPECT_EQ(ids(ops::board_flights(g, ops::StatusFilter::All, std::nullopt)), (std::vector<uint32_t>{4, 3, 5, 1}));
  EXPECT_EQ(ids(ops::board_flights(g, ops::StatusFilter::Delayed, std::nullopt)), (std::vector<uint32_t>{3, 1}));
  EXPECT_EQ(ids(ops::board_flights(g, ops::StatusFilter::All, 2u)), (std::vector<uint32_t>{4, 1}));
  // The two filters must both hold. The only live flight, number 4, flies with aircraft 2, so
  // asking for live flights of aircraft 1 leaves an empty board.
  EXPECT_EQ(ids(ops::board_flights(g, ops::StatusFilter::Live, 1u)), (std::vector<uint32_t>{}));
  // A growing delay moves the line down.
  g.flights[1].delay_min = 300;
  // Flight 3 is now expected at 600 + 300 = 900, behind the cancelled flight at 800, so it drops
  // from second place to last.
  EXPECT_EQ(ids(ops::board_flights(g, ops::StatusFilter::All, std::nullopt)), (std::vector<uint32_t>{4, 5, 1, 3}));
}

TEST(OpsBoard, AnAircraftFilterOutsideTheFleetMeansAllAircraft) {
  GameState g = empty_game();
  g.aircraft = {aircraft(1, "ZS-AAA")};
  EXPECT_EQ(ops::valid_aircraft_filter(g, 1u), std::optional<uint32_t>(1));
  // An id missing from the fleet turns into the same empty value that stands for no filter, so the
  // board has just one case to handle for all aircraft.
  EXPECT_EQ(ops::valid_aircraft_filter(g, 7u), std::nullopt);
  EXPECT_EQ(ops::valid_aircraft_filter(g, std::nullopt), std::nullopt);
}

// ---- the board's texts and geometry ----

TEST(OpsBoard, CaptionOffsetsFollowTheWidth) {
  // Copies each caption into a text and offset pair so that a whole header compares by value, and
  // a failure prints every caption with its place.
  auto offsets = [](bool wide) {
    std::vector<std::pair<std::string, float>> out;
    for (const ops::Caption& c : ops::header_captions(wide)) out.emplace_back(std::string(c.text), c.offset);
    return out;
  };
  using P = std::vector<std::pair<std::string, float>>;
  // The Block column takes 70 points. With it the bookings start at 690 and the status at 840;
  // without it they move left to 620 and 770, while the seven columns before Block keep their
  // places. The Status caption stands 6 points left of the chip under it.
  EXPECT_EQ(offsets(true), (P{{"Day", 12}, {"Flight", 78}, {"Route", 168}, {"Aircraft", 271}, {"Sched", 389},
                              {"Est", 466}, {"ETA", 543}, {"Block", 620}, {"Y / J / F · cargo", 690}, {"Status", 840}}));
  EXPECT_EQ(offsets(false), (P{{"Day", 12}, {"Flight", 78}, {"Route", 168}, {"Aircraft", 271}, {"Sched", 389},
                               {"Est", 466}, {"ETA", 543}, {"Y / J / F · cargo", 620}, {"Status", 770}}));
  // The chip sits 156 points past the bookings: 776 narrow, 846 wide.
  EXPECT_FLOAT_EQ(ops::bookings_offset(false) + 156.0f, 776.0f);
  EXPECT_FLOAT_EQ(ops::bookings_offset(true) + 156.0f, 846.0f);
}

TEST(OpsBoard, TimeAndBlockTexts) {
  // The minute counts from the start of the game, and only its remainder within the day is shown:
  // three days plus 605 minutes is 10 hours and 5 minutes, "10:05".
  EXPECT_EQ(engine::time::time_string(0), "00:00");
  EXPECT_EQ(engine::time::time_string(1439), "23:59");
  EXPECT_EQ(engine::time::time_string(1440 * 3 + 605), "10:05");
  // Minutes are padded to two digits but hours are not: 125 is two hours and five minutes, "2h
  // 05m".
  EXPECT_EQ(engine::fmt_duration(125), "2h 05m");
  EXPECT_EQ(engine::fmt_duration(0), "0h 00m");
  EXPECT_EQ(engine::fmt_duration(900), "15h 00m");
}

TEST(OpsBoard, DayTextsShowTodayOrTheMonth) {
  // Game day 0 is Fri 01 Jan 2027.
  const ops::DayTexts today = ops::day_texts(600, 30);
  EXPECT_EQ(today.top, "Fri 01");
  EXPECT_EQ(today.bottom, "TODAY");
  EXPECT_TRUE(today.today);
  // The first argument is the flight's minute, the second the current one. Today means the same
  // calendar day, not a short distance in time: minutes 1439 and 1445 are six apart, but midnight
  // lies between them, so the lower text names the month instead.
  const ops::DayTexts tomorrow = ops::day_texts(1440 + 5, 1439);
  EXPECT_EQ(tomorrow.top, "Sat 02");
  EXPECT_EQ(tomorrow.bottom, "JAN");
  EXPECT_FALSE(tomorrow.today);
  // January has 31 days, so day 31 counted from 0 is the first of February.
  EXPECT_EQ(ops::day_texts(1440 * 31, 0).bottom, "FEB");
}

TEST(OpsBoard, BookingsAreFinalEstimatedOrAFerry) {
  GameState g = empty_game();
  Flight f = flight(1, 600);
  // Final bookings are read straight from the flight: the three seat counts in their stored order,
  // then the cargo.
  f.bookings_final = true;
  f.booked = {120, 14, 2};
  f.cargo_kg = 850;
  ops::BookingTexts t = ops::booking_texts(g, f);
  EXPECT_EQ(t.top, "120 / 14 / 2");
  EXPECT_EQ(t.bottom, "850 kg cargo");
  EXPECT_TRUE(t.final);

  // Not final and unknown to the booking estimate (no route): zeros, marked.
  f.bookings_final = false;
  g.flights = {f};
  t = ops::booking_texts(g, f);
  // The flight still carries 120, 14 and 2 from above. Zeros here show that a flight without final
  // bookings gets its numbers from the estimate and not from its own booked field.
  EXPECT_EQ(t.top, "0 / 0 / 0");
  EXPECT_EQ(t.bottom, "0 kg cargo est.");
  EXPECT_FALSE(t.final);

  // Ferry outranks the bookings: both lines are replaced, whatever the counts are.
  f.ferry = true;
  t = ops::booking_texts(g, f);
  EXPECT_EQ(t.top, "FERRY");
  EXPECT_EQ(t.bottom, "positioning");
}

TEST(OpsBoard, WeekMinutesReadAsWeekdayAndTime) {
  struct Case {
    uint32_t minute;
    const char* text;
  };
  // These minutes count from Monday 00:00, unlike the game's own minutes, whose day 0 is a Friday.
  // 1530 is one day plus 90 minutes, hence "Tue 01:30". A week has 10080 minutes: 10079 is the
  // last, and from 10080 on the count wraps to Monday.
  const Case cases[] = {{0, "Mon 00:00"},    {1530, "Tue 01:30"},  {10079, "Sun 23:59"},
                        {10080, "Mon 00:00"}, {10080 + 1440 * 4 + 61, "Fri 01:01"}};
  for (const Case& c : cases) EXPECT_EQ(ops::week_min_to_text(c.minute), c.text) << c.minute;
}

// ---- the log ----

TEST(OpsLog, BreakdownLinesInOrderWithTheFuelRounded) {
  // Each amount is different, so a line that reads the wrong field is noticed. Maintenance is zero
  // on purpose: a cost of nothing keeps its line, so the breakdown has the same rows for every
  // flight.
  engine::state::FlightFinancials m;
  m.ticket = {1000, 200, 30};
  m.cargo = 4;
  m.ancillary = 5;
  m.fuel_kg = 812.7;
  m.fuel = 600;
  m.landing = 70;
  m.airport = 80;
  m.crew = 90;
  m.maintenance = 0;
  m.operations = 11;
  using L = std::vector<ops::MoneyLine>;
  EXPECT_EQ(ops::revenue_lines(m), (L{{"Economy tickets", 1000}, {"Business tickets", 200}, {"First tickets", 30},
                                      {"Cargo", 4}, {"Ancillary", 5}}));
  EXPECT_EQ(ops::cost_lines(m), (L{{"Fuel (813 kg)", 600}, {"Landing", 70}, {"Airport fees", 80}, {"Crew", 90},
                                   {"Maintenance", 0}, {"Operations", 11}}));
  // The weight is rounded to the nearest kilogram: 812.7 reads 813 and 0.4 reads 0. It affects
  // only the label; the amount beside it comes from the separate fuel cost.
  m.fuel_kg = 0.4;
  EXPECT_EQ(ops::cost_lines(m).front().label, "Fuel (0 kg)");
  // A NaN has no whole number to round to, so the label settles on 0.
  m.fuel_kg = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(ops::cost_lines(m).front().label, "Fuel (0 kg)");
}

TEST(OpsLog, RegistrationOfAGoneAircraftIsAQuestionMark) {
  GameState g = empty_game();
  g.aircraft = {aircraft(4, "ZS-XYZ")};
  EXPECT_EQ(ops::registration_of(g, 4), "ZS-XYZ");
  // The log can outlive an aircraft, so an id that is no longer in the fleet still needs a text.
  // The board shows the same question mark.
  EXPECT_EQ(ops::registration_of(g, 5), "?");
  Flight f = flight(1, 0);
  f.carried = {101, 12, 0};
  EXPECT_EQ(ops::carried_text(f), "101 / 12 / 0");
}

TEST(OpsLog, KeptColumnsAreMeasuredAgainOnlyWhenWhatTheyMeasureMoves) {
  namespace lv = ops::log_view;
  GameState g = empty_game();
  g.aircraft = {aircraft(4, "ZS-XYZ"), aircraft(5, "ZS-ABC")};
  // Logs six flights, flown in turn by aircraft 4 and 5. The calls below mostly list four rows, so
  // indexes 0 to 3 are measured and 4 and 5 lie past them.
  for (uint32_t i = 0; i < 6; ++i) {
    Flight f = flight(10 + i, 1440 * i, FlightStatus::Landed, i % 2 == 0 ? 4 : 5);
    f.carried = {100 + i, i, 0};
    g.flight_log.push_back(f);
  }
  kit_test::Harness h;
  h.frame([&](ui::tk::Ui& ui) {
    const ui::tk::Painter& p = ui.painter;
    lv::KeptColumns kept;
    // The result says whether the columns were measured. Nothing is kept yet, so the first call
    // measures; the second finds the same key and reuses them, which leaves the build count at 1.
    EXPECT_TRUE(lv::refresh_columns(kept, p, g, 4));
    EXPECT_EQ(kept.columns, lv::log_columns(p, g, 4));
    EXPECT_FALSE(lv::refresh_columns(kept, p, g, 4)) << "nothing moved";
    EXPECT_EQ(kept.builds, 1u);
    g.minute += 600;  // time alone changes nothing listed
    g.aircraft.push_back(aircraft(9, "ZS-NEW-AND-LONG"));  // nor an aircraft no listed flight flew
    EXPECT_FALSE(lv::refresh_columns(kept, p, g, 4));

    // One edit to the game that has to make the kept columns stale. The edits are lambdas without
    // captures, so that they convert to this plain function pointer.
    struct Change {
      const char* name;
      void (*apply)(GameState&);
    };
    // Each edit touches one thing the listed rows depend on. Aircraft index 1 is id 5, flown by
    // rows 1 and 3, and the erased first aircraft is id 4, flown by rows 0 and 2. Index 3 is the
    // last listed row, so the edits there also test the edge of the range.
    const Change changes[] = {
        {"a flight landed", [](GameState& x) { x.flight_log.push_front(flight(40, 9 * 1440, FlightStatus::Landed, 4)); }},
        {"a listed flight's aircraft renamed", [](GameState& x) { x.aircraft[1].registration = "ZS-LONGER-ONE"; }},
        {"a listed flight's aircraft sold", [](GameState& x) { x.aircraft.erase(x.aircraft.begin()); }},
        {"another route", [](GameState& x) { x.flight_log[2].dest = row("DUR"); }},
        {"another day", [](GameState& x) { x.flight_log[3].sched_dep += 40 * 1440; }},
        {"more carried", [](GameState& x) { x.flight_log[0].carried = {12345, 678, 9}; }},
        {"the oldest listed replaced", [](GameState& x) { x.flight_log[3].id = 99; }},
    };
    for (const Change& c : changes) {
      // Both the game and the kept columns are copied, so every edit starts from the same measured
      // state and none hides behind the one before.
      GameState changed = g;
      lv::KeptColumns k = kept;
      c.apply(changed);
      EXPECT_NE(lv::columns_key(changed, 4), lv::columns_key(g, 4)) << c.name;
      EXPECT_TRUE(lv::refresh_columns(k, p, changed, 4)) << c.name;
      // Comparing with a fresh measurement shows that the new widths were really stored, not
      // merely that the function reported a rebuild.
      EXPECT_EQ(k.columns, lv::log_columns(p, changed, 4)) << c.name;
    }
    // The fonts baked again: measured again, as texts measured before their
    // size was baked measure otherwise after.
    {
      lv::KeptColumns k = kept;
      // The game is untouched, so columns_key stays the same; the font atlas version has to be
      // watched besides it. The second call shows the new version is remembered, and the counter
      // is put back afterwards.
      ++ui.ctx->atlas_version;
      EXPECT_TRUE(lv::refresh_columns(k, p, g, 4));
      EXPECT_FALSE(lv::refresh_columns(k, p, g, 4));
      --ui.ctx->atlas_version;
    }
    // A change past the listed rows is not measured.
    GameState past = g;
    // Index 5 is the sixth flight, beyond the four rows listed. Its very long count would widen
    // the column if it were measured, so an unchanged key proves the range is respected.
    past.flight_log[5].carried = {99999, 0, 0};
    EXPECT_EQ(lv::columns_key(past, 4), lv::columns_key(g, 4));
    // The number of rows is part of what was measured: the same game listed with five rows takes
    // in the flight at index 4.
    EXPECT_NE(lv::columns_key(g, 5), lv::columns_key(g, 4)) << "one more row listed";
  });
}

TEST(OpsLog, AKeptRowPitchHoldsOnlyForItsRowWidthAndColumns) {
  namespace lv = ops::log_view;
  Flight f = flight(7, 0, FlightStatus::Landed);
  lv::RowPitches pitches;
  const lv::LogColumns cols{50, 40, 90, 70};
  // Two checks guard a kept pitch. The key made of row width, columns and font version covers the
  // whole store, and the print of the row covers one entry. This first call sets the key under
  // which later pitches are kept.
  pitches.reset_unless(lv::pitch_key(600, cols, 3));
  EXPECT_FALSE(pitches.find(7, lv::row_print(f))) << "never laid out";
  // Stores the height under the flight's id together with its print; a later lookup must match
  // both.
  pitches.keep(7, lv::row_print(f), 46.0f);
  EXPECT_EQ(pitches.find(7, lv::row_print(f)), 46.0f);
  pitches.reset_unless(lv::pitch_key(600, cols, 3));
  EXPECT_EQ(pitches.find(7, lv::row_print(f)), 46.0f) << "same width and columns";

  // The row itself changed (another game's flight under the same id, a note,
  // money figures): laid out again.
  Flight noted = f;
  noted.note = "Diverted to DUR";
  Flight renamed = f;
  renamed.number = "OT999";
  Flight costed = f;
  // An empty set of figures is enough to change the print, because a row with financials is not
  // the same row as one without them, even when every amount is zero.
  costed.financials = engine::state::FlightFinancials{};
  // The three share id 7 with the kept row, so a lookup by id alone would hand back 46 points for
  // a row that may now need another height.
  for (const Flight& other : {noted, renamed, costed}) EXPECT_FALSE(pitches.find(7, lv::row_print(other)));

  // Another width, other columns or fonts baked again: every pitch is forgotten.
  const lv::LogColumns wider_date{50, 40, 95, 70};
  // Each key differs from the kept one in a single part: the width, one column, then the font
  // version. A part left out of the key would let its case find the old pitch.
  for (const uint64_t key :
       {lv::pitch_key(601, cols, 3), lv::pitch_key(600, wider_date, 3), lv::pitch_key(600, cols, 4)}) {
    // Works on a copy, since reset_unless empties the store and the next key needs a filled one to
    // clear.
    lv::RowPitches p = pitches;
    p.reset_unless(key);
    EXPECT_FALSE(p.find(7, lv::row_print(f)));
  }
}

// ---- drawing pieces ----

TEST(OpsCommon, FlapFoldsWithTheProgress) {
  struct Case {
    float progress;
    float squash;
    float opacity;
  };
  // The expected squash is the size of cos(pi * progress), never below 0.08: at 0.2 it is cos 36°
  // = 0.809. The glyph fades as (squash - 0.4) / 0.6, so 0.809 gives 0.682, and at a squash of 0.4
  // or less it is gone. Progress past 1 counts as at rest.
  const Case cases[] = {
      {1.0f, 1.0f, 1.0f},     {2.0f, 1.0f, 1.0f},        {0.0f, 1.0f, 1.0f},     {0.5f, 0.08f, 0.0f},
      {0.2f, 0.809017f, 0.681695f}, {0.45f, 0.156434f, 0.0f}, {0.75f, 0.707107f, 0.511845f},
  };
  for (const Case& c : cases) {
    const float q = oc::flap_squash(c.progress);
    EXPECT_NEAR(q, c.squash, 1e-5) << c.progress;
    EXPECT_NEAR(oc::flap_glyph_opacity(q), c.opacity, 1e-5) << c.progress;
  }
  // Cells are 2 points apart, with no gap after the last: 5 * (12 + 2) - 2 = 68. By the same sum a
  // text of no characters comes to -2, so callers should not take the result to be zero or more.
  EXPECT_FLOAT_EQ(oc::flap_width(5, 12.0f), 68.0f);
  EXPECT_FLOAT_EQ(oc::flap_width(0, 12.0f), -2.0f);
}

TEST(OpsCommon, LongFlightNumbersGetNarrowerFlapsThatFitTheirColumn) {
  struct Case {
    std::size_t chars;
    float wanted, room, cell;
  };
  // The widest cell that fits is (room + 2) / chars - 2, used only when smaller than the wanted
  // one. Seven characters in 70 points give 72 / 7 - 2 = 8.29; six give exactly 10. No characters
  // keep the wanted width, which also avoids dividing by zero.
  const Case cases[] = {
      {6, 10.0f, 70.0f, 10.0f},   // "VND206" fits the log's column as it is
      {7, 10.0f, 70.0f, 8.285714f},  // "VND2065" shrinks to fit exactly
      {7, 11.0f, 84.0f, 10.285714f},
      {0, 10.0f, 70.0f, 10.0f},
      {200, 10.0f, 70.0f, 1.0f},  // never below a point
  };
  for (const Case& c : cases) {
    const float cell = oc::flap_cell_to_fit(c.chars, c.wanted, c.room);
    EXPECT_NEAR(cell, c.cell, 1e-4) << c.chars << " in " << c.room;
    // The fit is not checked at the one-point floor, because there the text may overrun: 200 cells
    // of one point need 200 * 3 - 2 = 598 points in a room of 70.
    if (c.chars > 0 && cell > 1.0f) {
      EXPECT_LE(oc::flap_width(c.chars, cell), c.room + 1e-3f);
    }
  }
}

TEST(OpsCommon, PillSizesAndBlends) {
  // A pill is its label plus 22 points. A second text adds its own width and a gap of 8: 40 + 22 +
  // 30 + 8 = 100.
  EXPECT_FLOAT_EQ(oc::pill_width(40.0f, 0.0f, false), 62.0f);
  EXPECT_FLOAT_EQ(oc::pill_width(40.0f, 30.0f, true), 100.0f);
  EXPECT_FLOAT_EQ(oc::pill_cut(62.0f, 32.0f), 7.0f);
  // The corner cut is normally 7 points but at most half the width, so on a very narrow pill the
  // two cuts meet instead of crossing.
  EXPECT_FLOAT_EQ(oc::pill_cut(10.0f, 32.0f), 5.0f);
  // At rest and unselected the outline is the border mixed 35 % toward the colour.
  EXPECT_EQ(oc::pill_outline(theme::ACCENT_BLUE, 0.0f, 0.0f), theme::mix(theme::PANEL_BORDER, theme::ACCENT_BLUE, 0.35f));
  // Once selected, the outline starts from the full colour and the middle argument mixes it toward
  // white, here by 30 %.
  EXPECT_EQ(oc::pill_outline(theme::ACCENT_BLUE, 0.3f, 1.0f), theme::mix(theme::ACCENT_BLUE, ui::tk::WHITE, 0.3f));
  EXPECT_EQ(oc::pill_body(theme::ACCENT_BLUE, 0.0f), Color32::from_rgb(6, 16, 35));
  EXPECT_EQ(oc::pill_label(0.0f, 0.0f), theme::TEXT_MUTED);
  EXPECT_EQ(oc::pill_label(1.0f, 1.0f), ui::tk::WHITE);
}

TEST(OpsCommon, DayPillRisesAndLightsUp) {
  // The two amounts add up: the first lifts the pill by 2 points from its rest at 102, and the
  // second by 1 more, so with both at full the top stands at 99.
  EXPECT_FLOAT_EQ(oc::day_pill_top(100.0f, 0.0f, 0.0f), 102.0f);
  EXPECT_FLOAT_EQ(oc::day_pill_top(100.0f, 1.0f, 0.0f), 100.0f);
  EXPECT_FLOAT_EQ(oc::day_pill_top(100.0f, 1.0f, 1.0f), 99.0f) << "3 points above its rest";
  // Pins both ends of each blend, 0 for unlit and 1 for lit. Colours in between are not fixed
  // here.
  EXPECT_EQ(oc::day_pill_top_colour(0.0f), Color32::from_rgb(22, 36, 64));
  EXPECT_EQ(oc::day_pill_bottom_colour(0.0f), Color32::from_rgb(11, 21, 43));
  EXPECT_EQ(oc::day_pill_top_colour(1.0f), Color32::from_rgb(255, 150, 53));
  EXPECT_EQ(oc::day_pill_bottom_colour(1.0f), Color32::from_rgb(191, 104, 23));
  EXPECT_EQ(oc::day_pill_dot(0.0f), Color32::from_rgb(50, 57, 69));
  EXPECT_EQ(oc::day_pill_dot(1.0f), ui::tk::WHITE);
  EXPECT_EQ(oc::day_pill_outline(1.0f, 0.0f), Color32::from_rgb(255, 185, 121));
}

TEST(OpsCommon, APillIsItsLabelPlus22AndASecondTextAddsItsWidthPlus8) {
  kit_test::Harness h;
  float plain = 0, with_second = 0, label_w = 0, second_w = 0;
  h.frame([&](ui::tk::Ui& ui) {
    // The label is measured in capitals because the pill draws it so, while the second text is
    // measured as given and in its own smaller font. Measuring has to happen inside a frame, where
    // the painter exists.
    label_w = ui.painter.layout_no_wrap("SCHEDULED", {13.0f, theme::semibold()}, ui::tk::WHITE)->size().x;
    second_w = ui.painter.layout_no_wrap("12", {11.5f, ui::tk::FontFamily::proportional()}, ui::tk::WHITE)->size().x;
    plain = oc::pill(ui, "Scheduled", "", false, ops::BOARD_AMBER).rect.width();
    // This pill is also selected, so the sum below shows that selection does not change the width.
    with_second = oc::pill(ui, "Scheduled", "12", true, ops::BOARD_AMBER).rect.width();
  });
  EXPECT_FLOAT_EQ(plain, label_w + 22.0f);
  EXPECT_FLOAT_EQ(with_second, label_w + 22.0f + second_w + 8.0f);
}

TEST(OpsCommon, FlapTextReturnsItsWidthAndDrawsFiveShapesPerCharacter) {
  kit_test::Harness h;
  float w = 0, empty = 0;
  int before = 0, after = 0, spaced = 0;
  h.frame([&](ui::tk::Ui& ui) {
    // Drawing appends to the index buffer, so its growth between two readings shows that something
    // was drawn.
    before = ui.painter.list->IdxBuffer.Size;
    w = oc::flap_text(ui.painter, 10, 50, "AB1", 11, 22, 15, ops::BOARD_AMBER, 1.0f);
    after = ui.painter.list->IdxBuffer.Size;
    // At half progress the squash is at its floor of 0.08 and the glyphs have faded out, so what
    // is added here comes from the cells themselves.
    oc::flap_text(ui.painter, 10, 100, "A B", 11, 22, 15, ops::BOARD_AMBER, 0.5f);
    spaced = ui.painter.list->IdxBuffer.Size;
    empty = oc::flap_text(ui.painter, 10, 150, "", 11, 22, 15, ops::BOARD_AMBER, 1.0f);
  });
  EXPECT_FLOAT_EQ(w, 37.0f);
  EXPECT_FLOAT_EQ(empty, -2.0f);
  EXPECT_GT(after, before);
  EXPECT_GT(spaced, after) << "folded cells still draw";
  // "ÅB" is three bytes in UTF-8 but two characters, so it takes two cells: 2 * (10 + 2) - 2 = 22.
  // Counting bytes would add a third.
  EXPECT_FLOAT_EQ(oc::flap_width(engine::text::char_count("ÅB"), 10.0f), 22.0f) << "one cell per scalar";
}

// A board's cells are made once per size and drawn moved: what they draw is
// what each cell's own shapes draw there, whatever the size, the fold or the
// painter's opacity, and a second text of a size drawn before reuses them.
TEST(OpsCommon, KeptFlapCellsDrawWhatTheirOwnShapesDraw) {
  struct Case {
    float cell_w, cell_h, progress, opacity;
  };
  // Covers two sizes at rest, a fold at 0.3 where the glyph is still faintly visible, a painter at
  // half opacity, and a fold at 0.5 where the glyph is gone. The 11 by 22 size comes back with
  // another opacity and another fold, since cells kept per size must not carry over either of
  // them.
  const Case cases[] = {{11, 22, 1.0f, 1.0f}, {12, 22, 1.0f, 1.0f}, {10, 20, 0.3f, 1.0f}, {11, 22, 1.0f, 0.5f},
                        {11, 22, 0.5f, 1.0f}};
  // The blank in the first text gives a cell without a glyph, and the repeated sizes across the
  // three texts let cells made for one serve the others.
  const char* texts[] = {"HX1 23", "JNB-CPT", "09:45"};
  for (const Case& c : cases) {
    // The cells' own shapes, as the flap paints them.
    const auto reference = [&](const ui::tk::Painter& p, float left, float cy, std::string_view t) {
      const float q = oc::flap_squash(c.progress);
      // The cell folds about its middle line: the top and bottom edges move toward cy together
      // while the width stays. At a squash of 0.08 a 22 point cell is 1.76 points high.
      const float half = c.cell_h * q / 2.0f;
      // The header steps only n, the cell number. The byte position i is moved by next_code_point,
      // so a character of several bytes still takes one cell.
      for (std::size_t i = 0, n = 0; i < t.size(); ++n) {
        const std::size_t start = i;
        const char32_t cp = engine::text::next_code_point(t, i);
        const float x0 = left + float(n) * (c.cell_w + 2.0f);
        const ui::tk::Rect cell({x0, cy - half}, {x0 + c.cell_w, cy + half});
        p.rect_filled(cell, ui::tk::CornerRadius::same(2.0f), Color32::from_rgb(6, 10, 22));
        // The lighter upper half goes over the full dark cell, then the glyph, then the hinge line
        // across it, then the border. The order decides the order of the vertices, which are
        // compared one by one below.
        p.rect_filled(ui::tk::Rect(cell.min, {cell.max.x, cy}), {2.0f, 2.0f, 0.0f, 0.0f}, Color32::from_rgb(18, 25, 44));
        // A blank, or a cell folded to 0.4 or less, draws no glyph. The condition has to agree
        // with the flap's own, or the vertex counts would differ.
        if (cp != U' ' && q > 0.4f)
          p.text({cell.center().x, cy}, ui::tk::Align2::center_center(), std::string(t.substr(start, i - start)),
                 {15.0f, theme::bold()}, ui::tk::scale(ops::BOARD_AMBER, oc::flap_glyph_opacity(q)));
        p.line_segment({cell.min.x, cy}, {cell.max.x, cy}, {1.0f, Color32::from_black_alpha(220)});
        p.rect_stroke(cell, ui::tk::CornerRadius::same(2.0f), {0.7f, Color32::from_rgb(36, 46, 72)});
      }
    };
    const auto drawn = [&](bool kept) {
      // Each way of drawing gets its own harness, so neither can profit from what the other left
      // behind. Three frames run and the vertices are taken after the last, when cells made
      // earlier can be reused.
      kit_test::Harness h;
      for (int frame = 0; frame < 3; ++frame)
        h.frame([&](ui::tk::Ui& ui) {
          const ui::tk::Painter p = ui.painter.with_opacity(c.opacity);
          float y = 40.0f;
          for (const char* t : texts) {
            // Each text is drawn at a whole and at a fractional place, and the rows step by 37.25,
            // because kept cells are moved into position and must land right between pixels too.
            for (const float left : {20.0f, 333.3f}) {
              if (kept) oc::flap_text(p, left, y, t, c.cell_w, c.cell_h, 15.0f, ops::BOARD_AMBER, c.progress);
              else reference(p, left, y, t);
            }
            y += 37.25f;
          }
        });
      // Copies the vertices out, since the harness that owns the list ends with this call.
      return std::vector<ImDrawVert>(h.list->VtxBuffer.begin(), h.list->VtxBuffer.end());
    };
    const std::vector<ImDrawVert> got = drawn(true), want = drawn(false);
    // Must stop the test when the counts differ, because the loop below reads both lists by the
    // same index.
    ASSERT_EQ(got.size(), want.size()) << c.cell_w << " " << c.progress << " " << c.opacity;
    ASSERT_FALSE(got.empty());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Moving a kept cell adds an offset in floating point, so positions get a small tolerance.
      // Colours and texture coordinates are not affected by the move and must match exactly.
      EXPECT_NEAR(got[i].pos.x, want[i].pos.x, 1e-3f) << i;
      EXPECT_NEAR(got[i].pos.y, want[i].pos.y, 1e-3f) << i;
      EXPECT_EQ(got[i].col, want[i].col) << i;
      EXPECT_EQ(got[i].uv.x, want[i].uv.x) << i;
      EXPECT_EQ(got[i].uv.y, want[i].uv.y) << i;
    }
  }
}

// Pills at rest are drawn from a body and an outline made once per width and
// colour: what they draw is what the pill's own shapes and captions draw.
TEST(OpsCommon, KeptRestingPillsDrawWhatTheirOwnShapesDraw) {
  // The colours alternate along the row, so "ZS-ABC" appears first in blue and then, as the fourth
  // pill, in amber. Shapes kept by width alone would give the second one the wrong colour.
  const std::pair<const char*, const char*> pills[] = {{"ZS-ABC", ""}, {"All aircraft", ""}, {"JNB – CPT", "1,270 km"},
                                                       {"ZS-ABC", ""}, {"ZS-ABD", "ATR 72-600"}};
  const Color32 colours[] = {theme::ACCENT_BLUE, ops::BOARD_AMBER};
  for (const float opacity : {1.0f, 0.6f}) {
    const auto drawn = [&](bool kept) {
      kit_test::Harness h;
      for (int frame = 0; frame < 3; ++frame)
        h.frame([&](ui::tk::Ui& ui) {
          // The painter inside the Ui is replaced because the pill draws with the one it finds
          // there and takes none as an argument.
          ui.painter = ui.painter.with_opacity(opacity);
          ui.horizontal([&](ui::tk::Ui& row) {
            std::size_t i = 0;
            for (const auto& [label, second] : pills) {
              const Color32 colour = colours[i++ % 2];
              if (kept) {
                oc::pill(row, label, second, false, colour);
                continue;
              }
              // The pill's own shapes and captions, where the pill would go.
              const ui::tk::Painter& p = row.painter;
              const auto lg = p.layout_no_wrap(engine::text::to_upper(label), {13.0f, theme::semibold()}, ui::tk::WHITE);
              std::shared_ptr<const ui::tk::Galley> sg;
              // An empty second text leaves the galley null, which drops both its width and the 8
              // point gap from the sum below.
              if (*second) sg = p.layout_no_wrap(second, {11.5f, ui::tk::FontFamily::proportional()}, theme::TEXT_MUTED);
              const float w = oc::pill_width(lg->size().x, sg ? sg->size().x : 0.0f, sg != nullptr);
              // Takes up the same space in the row as a real pill would, so the next one starts at
              // the same place in both drawings.
              const ui::tk::Rect r = row.allocate_exact_size({w, oc::PILL_HEIGHT}, ui::tk::Sense::clicks()).first;
              const std::vector<ImVec2> shape = ui::hud::chamfer(r, oc::pill_cut(r.width(), r.height()));
              p.add(ui::tk::convex_polygon(shape, oc::pill_body(colour, 0.0f), ui::tk::NO_STROKE));
              p.add(ui::tk::closed_line(shape, {1.0f, oc::pill_outline(colour, 0.0f, 0.0f)}));
              // Captions start 11 points in, half of the pill's 22 points of padding, and are
              // centred on the pill's height. The second one follows the first after the 8 point
              // gap.
              p.galley({r.min.x + 11.0f, r.center().y - lg->size().y / 2.0f}, lg, oc::pill_label(0.0f, 0.0f));
              if (sg) p.galley({r.min.x + 11.0f + lg->size().x + 8.0f, r.center().y - sg->size().y / 2.0f}, sg);
            }
          });
        });
      return std::vector<ImDrawVert>(h.list->VtxBuffer.begin(), h.list->VtxBuffer.end());
    };
    const std::vector<ImDrawVert> got = drawn(true), want = drawn(false);
    ASSERT_EQ(got.size(), want.size()) << opacity;
    ASSERT_FALSE(got.empty());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].pos.x, want[i].pos.x, 1e-3f) << i;
      EXPECT_NEAR(got[i].pos.y, want[i].pos.y, 1e-3f) << i;
      EXPECT_EQ(got[i].col, want[i].col) << i;
    }
  }
}

// A pill out of view takes the width it had when last laid out, so a long
// row of aircraft pills wraps the same whether they are in view or not.
TEST(OpsCommon, PillsOutOfViewKeepTheirPlaces) {
  // The registrations vary in length, with one to four W's before the number, so the row wraps at
  // uneven places. A hidden pill given a guessed width would shift the ones after it.
  GameState g = empty_game();
  for (uint32_t i = 0; i < 160; ++i)
    g.aircraft.push_back(aircraft(100 + i, fmt::format("ZS-{}{}", std::string(1 + i % 4, 'W'), i)));
  kit_test::Harness h;
  // The low screen leaves most of the wrapped rows below its edge, which is what puts pills out of
  // view.
  h.screen = ui::tk::Rect::from_xyxy(0, 0, 900, 240);
  // The probe has to be on before the first frame, because the pills are read back from its log.
  ui::tk::probe::enable(*h.ctx, true);
  const uint32_t selected = 100 + 150;  // far out of view
  // A wrapping row of pills as long as a big fleet's (the board folds its
  // own; a long row elsewhere, such as its folded list, does not).
  const auto row = [&](ui::tk::Ui& ui) {
    ui.with_layout(ui::tk::Layout::left_to_right(ui::tk::Align::Min).with_main_wrap(true), [&](ui::tk::Ui& r) {
      r.spacing.item_spacing = {6.0f, 6.0f};
      for (const char* status : {"All", "Live", "Scheduled", "Delayed"}) oc::pill(r, status, {}, false, ops::BOARD_AMBER);
      oc::pill(r, "All aircraft", {}, false, theme::ACCENT_BLUE);
      for (const Aircraft& a : g.aircraft) oc::pill(r, a.registration, {}, a.id == selected, theme::ACCENT_BLUE);
    });
  };
  const auto pills = [&] {
    h.frame(row);
    // Copies the buttons out of the log so that the results of one frame can be compared with
    // those of a later one.
    std::vector<ui::tk::probe::Widget> out;
    for (const ui::tk::probe::Widget& w : ui::tk::probe::log(*h.ctx)->widgets)
      if (w.kind == ui::tk::probe::Kind::Button) out.push_back(w);
    return out;
  };
  const std::vector<ui::tk::probe::Widget> first = pills();  // every pill laid out
  pills();
  const std::vector<ui::tk::probe::Widget> kept = pills();
  // Four status pills, the one for all aircraft and 160 aircraft. The counts are asserted because
  // the loop compares the two lists by index.
  ASSERT_EQ(first.size(), 4u + 1u + 160u);
  ASSERT_EQ(kept.size(), first.size());
  std::size_t hidden = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(kept[i].label, first[i].label);
    EXPECT_EQ(kept[i].rect, first[i].rect) << first[i].label;
    EXPECT_EQ(kept[i].selected, first[i].selected) << first[i].label;
    // A visible area without positive size means the pill was clipped away entirely. Counting
    // these shows that the test really reached pills out of view.
    if (!kept[i].visible.is_positive()) ++hidden;
  }
  EXPECT_GT(hidden, 80u) << "most of the row lies below the screen";
  EXPECT_TRUE(kept.back().rect.min.y > 240.0f);
}

// ---- the board's layout, drawn headless ----

namespace {

// The texts of one board frame laid out `width` points wide.
std::vector<std::string> board_texts(float width, const GameState& g) {
  kit_test::Harness h;
  h.screen = ui::tk::Rect::from_xyxy(0, 0, width, 700);
  ui::tk::probe::enable(*h.ctx, true);
  // The screen state lives across the three frames, so the status memory filled in one is there in
  // the next, as in the running game. The texts are read after the last frame.
  ui::OpsUi s;
  for (int i = 0; i < 3; ++i)
    h.frame([&](ui::tk::Ui& ui) { ops::departures(ui, s.status_filter, s.aircraft_filter, s.seen, g, h.time); });
  std::vector<std::string> out;
  for (const ui::tk::probe::Text& t : ui::tk::probe::log(*h.ctx)->texts) out.push_back(t.text);
  return out;
}

// Looks for a whole drawn text, not a part of one, so the wanted text must be written as it
// appears on screen, capitals included.
bool has(const std::vector<std::string>& texts, std::string_view t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

}  // namespace

TEST(OpsBoard, TheNarrowBoardKeepsEveryColumnButBlockAt900Points) {
  // The narrow layout of 900 points: bookings at 620, the chip at 776, no
  // column dropped; the wide layout only once its own chips fit.
  EXPECT_EQ(ops::board_columns(900.0f), (ops::BoardColumns{.block = false, .eta = true, .sched = true}));
  // The width at which the wide layout starts is asked for, not written down, because it depends
  // on how wide the chips are. The checks below pin the switch to the point: one less is still
  // narrow, the width itself is wide.
  const float wide_fits = ops::board_min_width(true);
  EXPECT_GT(wide_fits, 901.0f) << "the wide layout's chips reach past 901 points";
  EXPECT_EQ(ops::board_columns(901.0f), (ops::BoardColumns{.block = false, .eta = true, .sched = true}));
  EXPECT_EQ(ops::board_columns(wide_fits - 1.0f), (ops::BoardColumns{.block = false, .eta = true, .sched = true}));
  EXPECT_EQ(ops::board_columns(wide_fits), (ops::BoardColumns{.block = true, .eta = true, .sched = true}));
  EXPECT_EQ(ops::board_columns(1400.0f), (ops::BoardColumns{.block = true, .eta = true, .sched = true}));

  GameState g = empty_game();
  g.aircraft = {aircraft(1, "ZS-AAA")};
  // One flight of aircraft 1 on game day 0 supplies the texts looked for below: its number
  // "OT101", its block time and its day.
  g.flights = {flight(1, 600)};
  const std::vector<std::string> narrow = board_texts(900, g);
  const std::vector<std::string> wide = board_texts(wide_fits + 30.0f, g);
  EXPECT_FALSE(has(narrow, "BLOCK"));
  EXPECT_FALSE(has(narrow, "2h 05m"));
  EXPECT_TRUE(has(narrow, "ETA"));
  EXPECT_TRUE(has(narrow, "SCHED"));
  EXPECT_TRUE(has(wide, "BLOCK"));
  EXPECT_TRUE(has(wide, "2h 05m"));
  EXPECT_TRUE(has(wide, "OT101"));
  EXPECT_TRUE(has(wide, "ZS-AAA"));
  EXPECT_TRUE(has(wide, "Fri 01"));
  EXPECT_TRUE(has(wide, "TODAY"));
}

TEST(OpsBoard, EveryStatusChipStaysInsideTheBoardAtEveryWidth) {
  // Every status, live or not, and delays of every length, from 600 to 1400
  // points: the chip never runs past the line's right edge (a board too
  // narrow for its fewest columns keeps its least width and scrolls).
  std::vector<Flight> flights;
  // Delayed is left out here because it is the status whose chip can change with the delay; it
  // gets its own flights next.
  for (const FlightStatus st : {FlightStatus::Scheduled, FlightStatus::Boarding, FlightStatus::Departed,
                                FlightStatus::InFlight, FlightStatus::Landed, FlightStatus::Cancelled})
    flights.push_back(flight(1, 600, st));
  // Zero shows no minutes, 999 is the longest delay the least width makes room for, and 4294967295
  // is the largest value the field holds and so the longest text.
  for (const uint32_t delay : {0u, 5u, 45u, 888u, 999u, 1440u, 99999u, 4294967295u})
    flights.push_back(flight(1, 600, FlightStatus::Delayed, 1, delay));
  kit_test::Harness h;
  int checked = 0;
  h.frame([&](ui::tk::Ui& ui) {
    for (float width = 600.0f; width <= 1400.0f; width += 1.0f) {
      const ops::BoardColumns cols = ops::board_columns(width);
      // The chip is measured against the width the board is really laid out at, which is its least
      // width when the screen is narrower.
      const float board = std::max(width, ops::board_min_width(cols));
      for (const Flight& f : flights) {
        const ops::ChipPlace c = ops::chip_place(ui.painter, f, cols, board);
        ++checked;
        if (c.left + c.width > board) {
          ADD_FAILURE() << "at " << width << " points the chip \"" << c.caption << "\" ends at " << c.left + c.width
                        << ", past the board's " << board;
          return;
        }
        // The chip must also stay right of the bookings column, so it cannot meet the right edge
        // by sliding over its neighbour.
        EXPECT_GT(c.left, ops::bookings_offset(cols)) << width;
        // Up to 999 minutes the board's least width has room for the minutes.
        if (f.status == FlightStatus::Delayed && f.delay_min != 0 && f.delay_min <= 999) {
          EXPECT_EQ(c.caption, fmt::format("Delayed {}m", f.delay_min)) << width;
        }
      }
    }
  });
  // 801 widths times 14 flights is 11214 places. The count shows that the loop ran to its end.
  EXPECT_EQ(checked, 801 * int(flights.size()));
}

TEST(OpsBoard, ALongDelaySaysDelayedWhereItsMinutesWouldNotFit) {
  kit_test::Harness h;
  h.frame([&](ui::tk::Ui& ui) {
    const ops::BoardColumns narrow = ops::board_columns(900.0f);
    // On the same 900 point board a short delay keeps its minutes. The huge one falls back to the
    // plain label, which gives up the number to keep the chip inside the line.
    const ops::ChipPlace usual = ops::chip_place(ui.painter, flight(1, 600, FlightStatus::Delayed, 1, 45), narrow, 900);
    EXPECT_EQ(usual.caption, "Delayed 45m");
    const ops::ChipPlace longest =
        ops::chip_place(ui.painter, flight(1, 600, FlightStatus::Delayed, 1, 4294967295u), narrow, 900);
    EXPECT_EQ(longest.caption, "Delayed");
  });
}

TEST(OpsBoard, AnEmptyBoardShowsOnlyItsText) {
  GameState g = empty_game();
  const std::vector<std::string> texts = board_texts(1000, g);
  EXPECT_TRUE(has(texts, "NO FLIGHTS ON THE BOARD. BUILD A ROTATION IN THE PLANNER."));
  EXPECT_TRUE(has(texts, "DAY")) << "under its header";
}

TEST(OpsBoard, AVanishedAircraftShowsAQuestionMarkAndNoType) {
  GameState g = empty_game();
  // Aircraft 77 is not in the fleet, so neither its registration nor its type can be looked up.
  // The line must still be drawn, with a question mark and no type.
  g.flights = {flight(1, 600, FlightStatus::Scheduled, 77)};
  const std::vector<std::string> texts = board_texts(1000, g);
  EXPECT_TRUE(has(texts, "?"));
  EXPECT_FALSE(has(texts, "ATR 72-600"));
}

TEST(OpsTabs, CaptionsFitBesideTheirIconsOnlyInWideSegments) {
  kit_test::Harness h;
  // Both start at the opposite of what is expected, so the test also fails if the frame body never
  // runs.
  bool wide = false, narrow = true;
  h.frame([&](ui::tk::Ui& ui) {
    wide = ops::tab_icons_fit(ui.painter, 140.0f);
    narrow = ops::tab_icons_fit(ui.painter, 60.0f);
  });
  EXPECT_TRUE(wide);
  EXPECT_FALSE(narrow);
}

TEST(OpsBoard, ANoteShowsOnlyWhereMoreThan50PointsRemain) {
  GameState g = empty_game();
  g.aircraft = {aircraft(1, "ZS-AAA")};
  Flight f = flight(1, 600, FlightStatus::Delayed, 1, 20);
  // The same flight is drawn at both widths, so only the room left after the chip decides whether
  // the note shows.
  f.note = "Crew late";
  g.flights = {f};
  // The chip "DELAYED 20M" starts at 846 and ends near 930: at 1000 points
  // less than 50 remain, at 1200 plenty.
  EXPECT_FALSE(has(board_texts(1000, g), "Crew late"));
  EXPECT_TRUE(has(board_texts(1200, g), "Crew late"));
}

TEST(OpsCommon, HatchLinesAreClippedToTheirRectangle) {
  kit_test::Harness h;
  const ui::tk::Rect r = ui::tk::Rect::from_xyxy(100, 100, 160, 120);
  int drawn = 0;
  ImVec4 clip{};
  h.frame([&](ui::tk::Ui& ui) {
    const int before = ui.painter.list->VtxBuffer.Size;
    oc::hatch(ui.painter, r, theme::ACCENT_ORANGE, 6.0f);
    const ImDrawList& l = *ui.painter.list;
    drawn = l.VtxBuffer.Size - before;
    // Keeps the clip rectangle of the last command that draws something. Commands without elements
    // are passed over, since ImGui may leave an empty one at the end of the list. In the ImVec4, x
    // and y are the upper left corner, z and w the lower right.
    for (const ImDrawCmd& c : l.CmdBuffer)
      if (c.ElemCount > 0) clip = c.ClipRect;
    // A spacing of zero would never end: it draws nothing.
    const int again = l.VtxBuffer.Size;
    oc::hatch(ui.painter, r, theme::ACCENT_ORANGE, 0.0f);
    EXPECT_EQ(ui.painter.list->VtxBuffer.Size, again);
  });
  EXPECT_GT(drawn, 0);
  EXPECT_FLOAT_EQ(clip.x, r.min.x);
  EXPECT_FLOAT_EQ(clip.y, r.min.y);
  EXPECT_FLOAT_EQ(clip.z, r.max.x);
  EXPECT_FLOAT_EQ(clip.w, r.max.y);
}
