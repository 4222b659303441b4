// The aircraft detail's Stat sheet, History and Care & upgrades sections
// driven as a player drives them: ordering checks, the threshold slider,
// grounding, upgrades, transfers and ferries, the sale and return questions,
// and what each section shows in the side panel and the compact window.
#include "../driver.hpp"
#include "fleet_fixtures.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/format.hpp"
#include "engine/maintenance.hpp"
#include "engine/text.hpp"
#include "ui/screens/fleet.hpp"

namespace {

using engine::state::GameState;
using engine::state::MaintKind;
using engine::state::NoteLevel;
using ui::fleet::FleetConfirm;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using testing::ElementsAre;

// The compact window: the detail is wide there.
constexpr ui::test::Options WIDE{.width = 1099, .height = 900};

using fleet_fixtures::add_idle;
using fleet_fixtures::airport;
using fleet_fixtures::open_everything;

GameState demo() { return fleet_fixtures::demo_game(11); }

// The lookup is dereferenced unchecked, so the aircraft must still be in the game. The sale test
// reads the registration before confirming for this reason, because afterwards the same lookup
// gives null.
std::string reg(Driver& d, uint32_t id) { return d.game().aircraft_by_id(id)->registration; }

// The fleet screen on the aircraft's section.
void open(Driver& d, uint32_t id, ui::fleet::Section section) {
  // Selection and section are written straight into the UI state before the click, so the fleet
  // screen comes up on them without going through the list or the section selector.
  d.ui().fleet.selected_aircraft = id;
  d.ui().fleet.detail_section = section;
  d.click("Fleet", {.kind = Kind::Button});
}

// A button of the detail, scrolled into view first.
ui::test::Widget button(Driver& d, std::string_view label) {
  // The widget is returned by value as it stood at this moment. A test that changes the game and
  // wants the new enabled state has to call this again.
  d.scroll_to(label, {.kind = Kind::Button});
  return d.find(label, {.kind = Kind::Button});
}

void press(Driver& d, std::string_view label) {
  d.scroll_to(label, {.kind = Kind::Button});
  d.click(label, {.kind = Kind::Button});
}

// The texts of the open section, upper-cased, gathered while the wheel
// turns its scroll body from the top to the bottom.
// With a name, a picture of each step down (written when PNGs are asked for).
std::vector<std::string> scan_section(Driver& d, std::string_view pictures = {}) {
  // The History segment serves as an anchor whichever section is open. The wheel is turned at a
  // point 60 pixels below its lower edge, which has to lie over the scroll body for the scan to
  // move at all.
  const ui::tk::Rect selector = d.find("History", {.kind = Kind::Segment}).rect;
  const ImVec2 body{selector.center().x, selector.max.y + 60.0f};
  std::vector<std::string> seen;
  // The count of 30 steps is fixed and the end of the body is not detected, so a much longer
  // section would need more. Text visible over several steps is gathered each time, so callers
  // should look for a text with Contains and not compare the whole list. The body is left scrolled
  // down afterwards. With pictures named "care_wide", the first six steps are written as
  // care_wide_00 to care_wide_05.
  for (int i = 0; i < 30; ++i) {
    for (const std::string& t : d.texts()) seen.push_back(engine::text::to_upper(t));
    if (!pictures.empty() && i < 6) d.png(fmt::format("{}_{:02}", pictures, i));
    d.wheel(body, -1.0f);
  }
  return seen;
}

// ---- maintenance --------------------------------------------------------------------

TEST(FleetCare, EachCheckOrderedToastsAndPutsTheAircraftInMaintenance) {
  // Each kind gets its own game and aircraft, since the job ordered in one pass would leave the
  // buttons disabled for the next.
  for (const MaintKind kind : ui::fleet::ORDERABLE) {
    GameState g = demo();
    const uint32_t id = add_idle(g);
    const int64_t cost = g.maintenance_cost(id, kind);
    const std::string label(engine::maintenance::kind_label(kind));
    Driver d = Driver::with_game(g, WIDE);
    open(d, id, ui::fleet::Section::Care);
    const uint32_t minutes = d.game().maintenance_duration(id, kind);
    EXPECT_TRUE(d.sees_text(engine::fmt_money(cost) + " · " + engine::fmt_duration(minutes))) << label;
    // Cash is read after the screen is open and right before the press, so the difference checked
    // below is the cost of this order alone.
    const int64_t cash = d.game().cash;
    press(d, label);
    EXPECT_THAT(d.toasts(), ElementsAre(label + " started.")) << label;
    EXPECT_EQ(d.ui().toasts.back().level, NoteLevel::Success);
    EXPECT_EQ(d.game().cash, cash - cost) << label;
    ASSERT_TRUE(d.game().aircraft_by_id(id)->maintenance) << label;
    EXPECT_EQ(d.game().aircraft_by_id(id)->maintenance->kind, kind);
    EXPECT_TRUE(d.sees_text("Maintenance")) << "the stage's status chip";
    // A running job blocks the other kinds as well as its own, so all of the orderable buttons are
    // looked at, not just the one pressed.
    for (const MaintKind k : ui::fleet::ORDERABLE) {
      EXPECT_FALSE(button(d, engine::maintenance::kind_label(k)).enabled) << label << ": during the job";
    }
    // The full duration is still left, which also shows that pressing and scrolling did not move
    // the game clock on.
    EXPECT_TRUE(d.sees_text(engine::fmt_duration(minutes) + " left")) << label;
  }
}

TEST(FleetCare, ARunningJobShowsItsChipTimeLeftAndBar) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  engine::state::MaintJob job;
  job.kind = MaintKind::Unscheduled;
  // The job is put in place directly, 100 minutes in with 200 to go. The 200 minutes must read as
  // 3h 20m, and the bar stands a third of the way along its 300 minutes.
  job.start = g.minute - 100;
  job.end = g.minute + 200;
  g.aircraft_by_id(id)->maintenance = job;
  Driver d = Driver::with_game(g);
  open(d, id, ui::fleet::Section::Care);
  EXPECT_TRUE(d.has("Unscheduled repair", {.kind = Kind::Chip}));
  EXPECT_TRUE(d.sees_text("3h 20m left"));
  d.png("running_job");
  // The job's end passed but the engine has not closed it yet.
  d.game().aircraft_by_id(id)->maintenance->end = d.game().minute - 5;
  // The game was changed behind the screen's back, so a new frame has to be drawn before its texts
  // are read. The end is now 5 minutes in the past, and the time left must stop at zero and not
  // turn negative.
  d.frame();
  EXPECT_TRUE(d.sees_text("0h 00m left"));
}

TEST(FleetCare, ARefusalComesThroughUnchanged) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  // Posting the negative of the whole balance brings cash to exactly zero, so the cost of a
  // C-check cannot be met.
  g.post(engine::state::TxCategory::OtherIncome, -g.cash, "spent");
  ASSERT_EQ(g.cash, 0);
  // The expected message comes from the engine itself, by making the same order on the game before
  // the driver gets it. The screen must show that text word for word. Had this call started a job,
  // the last check of the test would find it.
  const std::string refusal = g.start_maintenance(id, MaintKind::CCheck).error();
  Driver d = Driver::with_game(g, WIDE);
  open(d, id, ui::fleet::Section::Care);
  press(d, "C-check");
  EXPECT_THAT(d.toasts(), ElementsAre(refusal));
  EXPECT_THAT(refusal, testing::StartsWith("Not enough cash: the C-check costs "));
  EXPECT_EQ(d.ui().toasts.back().level, NoteLevel::Warning);
  EXPECT_FALSE(d.game().aircraft_by_id(id)->maintenance);
}

TEST(FleetCare, AwayFromEveryBaseTheButtonsAndNoteFollowTheRepairRule) {
  struct Case {
    std::string_view name;
    bool grounded;
    double condition;
    bool enabled;
    std::string_view note;
  };
  // The three rows separate the two ways a repair is allowed away from base: being grounded at a
  // healthy 50%, or being just under the 20% bound at 19.9 without being grounded. With neither,
  // the buttons are off.
  for (const Case& c : std::vector<Case>{
           {"neither", false, 50.0, false, ui::fleet::NOTE_AWAY_REFUSED},
           {"grounded", true, 50.0, true, ui::fleet::NOTE_AWAY_REPAIR},
           {"below 20%", false, 19.9, true, ui::fleet::NOTE_AWAY_REPAIR},
       }) {
    GameState g = demo();
    const uint32_t id = add_idle(g);
    engine::state::Aircraft& a = *g.aircraft_by_id(id);
    a.location = airport("CPT");
    a.grounded = c.grounded;
    a.condition = c.condition;
    Driver d = Driver::with_game(g);
    open(d, id, ui::fleet::Section::Care);
    for (const MaintKind k : ui::fleet::ORDERABLE) {
      EXPECT_EQ(button(d, engine::maintenance::kind_label(k)).enabled, c.enabled) << c.name;
    }
    EXPECT_TRUE(d.sees_text(c.note)) << c.name;
    // The two notes exclude each other, so the one that does not belong to the case must be
    // absent.
    const std::string_view other =
        c.note == ui::fleet::NOTE_AWAY_REPAIR ? ui::fleet::NOTE_AWAY_REFUSED : ui::fleet::NOTE_AWAY_REPAIR;
    EXPECT_FALSE(d.sees_text(other)) << c.name;
  }
  // At its base: no note at all.
  Driver d = Driver::demo(WIDE);
  open(d, d.game().aircraft.front().id, ui::fleet::Section::Care);
  EXPECT_FALSE(d.sees_text(ui::fleet::NOTE_AWAY_REPAIR));
  EXPECT_FALSE(d.sees_text(ui::fleet::NOTE_AWAY_REFUSED));
}

TEST(FleetCare, TheSliderMovesTheStoredThreshold) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  g.aircraft_by_id(id)->auto_maint_threshold = 40.0;
  Driver d = Driver::with_game(g, WIDE);
  open(d, id, ui::fleet::Section::Care);
  EXPECT_TRUE(d.sees_text("40%"));
  d.scroll_to("", {.kind = Kind::Slider});
  // How many percent 60 pixels are worth depends on the slider's drawn width, so the checks ask
  // only for a lower, whole, non-negative value and not for an exact one.
  d.drag("", {-60.0f, 0.0f}, {.kind = Kind::Slider});
  const double stored = d.game().aircraft_by_id(id)->auto_maint_threshold;
  EXPECT_LT(stored, 40.0);
  EXPECT_EQ(stored, std::round(stored)) << "whole percents only";
  EXPECT_GE(stored, 0.0);
  EXPECT_TRUE(d.sees_text(fmt::format("{}%", int(stored)))) << "the caption follows the stored value";
  EXPECT_TRUE(d.toasts().empty());
  // Drags far beyond either end must stop at the limits, which are 0 and 80, not 100.
  d.drag("", {-1000.0f, 0.0f}, {.kind = Kind::Slider});
  EXPECT_EQ(d.game().aircraft_by_id(id)->auto_maint_threshold, 0.0);
  d.drag("", {2000.0f, 0.0f}, {.kind = Kind::Slider});
  EXPECT_EQ(d.game().aircraft_by_id(id)->auto_maint_threshold, 80.0);
}

TEST(FleetCare, GroundingAndReleasingEachToast) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  Driver d = Driver::with_game(g, WIDE);
  open(d, id, ui::fleet::Section::Care);
  d.scroll_to("", {.kind = Kind::Toggle, .caption = "Grounded"});
  d.click("", {.kind = Kind::Toggle, .caption = "Grounded"});
  EXPECT_TRUE(d.game().aircraft_by_id(id)->grounded);
  EXPECT_THAT(d.toasts(), ElementsAre("Aircraft grounded."));
  EXPECT_TRUE(d.find("", {.kind = Kind::Toggle, .caption = "Grounded"}).selected);
  d.click("", {.kind = Kind::Toggle, .caption = "Grounded"});
  EXPECT_FALSE(d.game().aircraft_by_id(id)->grounded);
  // Toasts pile up in order and earlier ones stay in the list, so both are expected here. Later
  // checks look only at the last one.
  EXPECT_THAT(d.toasts(), ElementsAre("Aircraft grounded.", "Aircraft returned to service."));

  // Below 20 % the release is the engine's to refuse; the toggle stays usable.
  d.game().aircraft_by_id(id)->grounded = true;
  // Both fields are set directly, which raises no toast. A condition of 10 is under the 20% bound,
  // so the click below asks for a release the engine refuses, and the aircraft stays grounded.
  d.game().aircraft_by_id(id)->condition = 10.0;
  d.frame();
  const ui::test::Widget toggle = d.find("", {.kind = Kind::Toggle, .caption = "Grounded"});
  EXPECT_TRUE(toggle.enabled);
  d.click("", {.kind = Kind::Toggle, .caption = "Grounded"});
  EXPECT_TRUE(d.game().aircraft_by_id(id)->grounded);
  EXPECT_EQ(d.toasts().back(), reg(d, id) + " is below 20% condition and must be maintained before it can fly again.");
}

// ---- upgrades ---------------------------------------------------------------------------

TEST(FleetCare, InstallingAnUpgradeStartsItsJob) {
  GameState g = demo();
  open_everything(g);
  const uint32_t id = add_idle(g, "A320");
  const int64_t price = g.upgrade_cost(id, engine::state::UpgradeKind::Winglets);
  Driver d = Driver::with_game(g, WIDE);
  open(d, id, ui::fleet::Section::Care);
  // An upgrade's button carries its price as its label, so the price worked out beforehand is what
  // finds it.
  press(d, engine::fmt_money(price));
  EXPECT_THAT(d.toasts(), ElementsAre("Upgrade installation started (12 hours)."));
  ASSERT_TRUE(d.game().aircraft_by_id(id)->maintenance);
  EXPECT_EQ(d.game().aircraft_by_id(id)->maintenance->kind, MaintKind::Upgrade);
  EXPECT_FALSE(button(d, engine::fmt_money(price)).enabled) << "the price stays, disabled, while it is fitted";
  // The 12 hours named in the toast are 720 game minutes. Running them ends the job, and only then
  // is the upgrade marked as fitted.
  d.advance_minutes(12 * 60);
  EXPECT_TRUE(d.game().aircraft_by_id(id)->upgrades.winglets);
  d.frame();
  EXPECT_TRUE(d.has("Installed", {.kind = Kind::Chip}));
  // Buttons outside the visible part count here too, so the price must be gone from the section
  // and not merely scrolled away.
  EXPECT_FALSE(d.has(engine::fmt_money(price), {.kind = Kind::Button, .hidden_ok = true}));
}

TEST(FleetCare, UpgradeCardsShowTheirStates) {
  GameState g = demo();
  g.airline.xp = 0;  // Wi-Fi locked
  const uint32_t id = add_idle(g);  // a turboprop: no winglets
  // The lock message is taken from the engine's own requirement check, so the note and the toast
  // are both compared with the one source.
  const std::string lock = g.require(engine::design::Feature::Wifi).error();
  Driver d = Driver::with_game(g);
  open(d, id, ui::fleet::Section::Care);
  d.scroll_to("Not available", {.kind = Kind::Chip});
  EXPECT_TRUE(d.has("Not available", {.kind = Kind::Chip}));
  const ui::test::Widget wifi = button(d, engine::fmt_money(d.game().upgrade_cost(id, engine::state::UpgradeKind::Wifi)));
  EXPECT_TRUE(wifi.locked);
  EXPECT_TRUE(d.sees_text(lock)) << "the unlock note under the locked price";
  // The driver has to be told that clicking a button which is not enabled is intended.
  d.click(wifi.label, {.kind = Kind::Button, .disabled_ok = true});
  EXPECT_THAT(d.toasts(), ElementsAre(lock)) << "a tap on a locked button says why";
  EXPECT_FALSE(d.game().aircraft_by_id(id)->maintenance);
  d.png("cards_narrow");
}

// ---- base and ownership ---------------------------------------------------------------------

TEST(FleetCare, OneBaseReadsNoOtherBase) {
  for (const ui::test::Options o : {ui::test::Options{}, WIDE}) {
    Driver d = Driver::demo(o);
    open(d, d.game().aircraft.front().id, ui::fleet::Section::Care);
    // The picture names describe the detail, not the window: the 1099 wide compact window gives
    // "care_wide", and a window of 1100 or more gives "care_narrow".
    const std::vector<std::string> seen = scan_section(d, o.width < 1100 ? "care_wide" : "care_narrow");
    EXPECT_THAT(seen, testing::Contains(engine::text::to_upper(ui::fleet::NO_OTHER_BASE))) << o.width;
    EXPECT_FALSE(d.has("Transfer", {.kind = Kind::Button, .hidden_ok = true}));
    EXPECT_FALSE(d.has("Ferry home", {.kind = Kind::Button, .hidden_ok = true}));
  }
}

TEST(FleetCare, TransferToASecondBaseAndFerryHomeAnAircraftLeftAway) {
  GameState g = demo();
  open_everything(g);
  const uint64_t cpt = airport("CPT");
  ASSERT_TRUE(g.establish_base(cpt).has_value());
  g.holding(cpt)->gates_owned = 2;
  const uint32_t moved = add_idle(g);
  const uint32_t away = add_idle(g);
  // Only the location changes. The home base stays JNB, which is what makes this aircraft count as
  // away and offers it the ferry home.
  g.aircraft_by_id(away)->location = cpt;

  Driver d = Driver::with_game(g, WIDE);
  open(d, moved, ui::fleet::Section::Care);
  d.scroll_to("Transfer", {.kind = Kind::Button});
  EXPECT_TRUE(d.has("CPT · Cape Town", {.kind = Kind::ComboBox}));
  // The target is stored by drawing the section, without the player touching the combo box, so the
  // Transfer click that follows already has a destination.
  EXPECT_EQ(d.ui().fleet.transfer_target, cpt) << "the shown default is remembered";
  d.click("Transfer", {.kind = Kind::Button});
  EXPECT_THAT(d.toasts(), ElementsAre("Transfer to CPT scheduled."));
  // Once the ferry boards the aircraft is busy: every button off.
  for (int i = 0; i < 120 && !d.game().aircraft_by_id(moved)->current_flight; ++i) d.advance_minutes(1);
  // The loop above steps one minute at a time and stops as soon as the flight is attached. If 120
  // minutes pass without one, the test ends here, before the button checks lose their meaning.
  ASSERT_TRUE(d.game().aircraft_by_id(moved)->current_flight);
  EXPECT_FALSE(button(d, "Sell aircraft").enabled);
  EXPECT_FALSE(button(d, "Transfer").enabled);
  EXPECT_FALSE(button(d, "Inspection").enabled);

  // Only the selection changes, so the Care section stays open for the second aircraft.
  d.ui().fleet.selected_aircraft = away;
  d.frame();
  d.scroll_to("Ferry home", {.kind = Kind::Button});
  EXPECT_TRUE(d.sees_text("Away from base: at CPT, based at JNB."));
  EXPECT_FALSE(d.find("Transfer", {.kind = Kind::Button}).enabled) << "not at its base";
  d.click("Ferry home", {.kind = Kind::Button});
  EXPECT_EQ(d.toasts().back(), "Ferry flight home scheduled.");
  d.png("ferry_home");
}

TEST(FleetCare, AGroundedAircraftAwayWaitsForRepairBeforeFlyingHome) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  g.aircraft_by_id(id)->location = airport("CPT");
  g.aircraft_by_id(id)->grounded = true;
  Driver d = Driver::with_game(g, WIDE);
  open(d, id, ui::fleet::Section::Care);
  // Being grounded blocks the ferry even though the aircraft is away from its base, and the note
  // gives the reason.
  EXPECT_FALSE(button(d, "Ferry home").enabled);
  EXPECT_TRUE(d.sees_text(ui::fleet::NOTE_REPAIR_FIRST));
}

TEST(FleetCare, SellOrReturnAsksTheQuestionAndTheDialogCarriesItOut) {
  GameState g = demo();
  const uint32_t owned = add_idle(g);
  // The lease figures are chosen to show the rounding: 143'100 a day reads as R 143.1K, and a
  // deposit of 12'879'000 reads as R 12.88M.
  const uint32_t leased = add_idle(g, "AT76", engine::state::Leased{143'100, 12'879'000, g.minute});
  const int64_t value = g.resale_value(owned);
  Driver d = Driver::with_game(g, WIDE);
  open(d, owned, ui::fleet::Section::Care);
  d.scroll_to("Sell aircraft", {.kind = Kind::Button});
  EXPECT_TRUE(d.sees_text("Resale value " + engine::fmt_money_full(value)));
  EXPECT_FALSE(d.sees_text("Lease "));
  const std::string r = reg(d, owned);
  d.click("Sell aircraft", {.kind = Kind::Button});
  // The button only records the question. The aircraft leaves the fleet when the dialog's own
  // button is clicked.
  EXPECT_EQ(d.ui().fleet.fleet_confirm, FleetConfirm::sell(owned));
  // The dialog needs frames to appear and come to rest before its button can be clicked.
  d.frames(2);
  d.settle();
  d.click("Sell", {.kind = Kind::Button});
  EXPECT_EQ(d.game().aircraft_by_id(owned), nullptr);
  EXPECT_EQ(d.toasts().back(), r + " sold.");

  d.ui().fleet.selected_aircraft = leased;
  d.frame();
  d.scroll_to("Return lease", {.kind = Kind::Button});
  EXPECT_TRUE(d.sees_text("Lease R 143.1K/day · deposit R 12.88M"));
  EXPECT_FALSE(d.sees_text("Resale value"));
  const std::string lr = reg(d, leased);
  d.click("Return lease", {.kind = Kind::Button});
  EXPECT_EQ(d.ui().fleet.fleet_confirm, FleetConfirm::return_lease(leased));
  d.frames(2);
  d.settle();
  d.click("Return", {.kind = Kind::Button});
  EXPECT_EQ(d.game().aircraft_by_id(leased), nullptr);
  EXPECT_EQ(d.toasts().back(), lr + " returned.");
}

TEST(FleetCare, ABusyAircraftHasEveryCareButtonOff) {
  GameState g = demo();
  open_everything(g);
  const uint64_t cpt = airport("CPT");
  ASSERT_TRUE(g.establish_base(cpt).has_value());
  // An A320 is used because a turboprop shows "Not available" in place of the winglets price, and
  // the loop below expects a price button for each upgrade kind.
  const uint32_t id = add_idle(g, "A320");
  engine::state::Flight f;
  // The id is taken from the game's counter, which moves on, so no later object gets the same one.
  f.id = g.next_id++;
  f.number = "VND1";
  f.aircraft_id = id;
  f.origin = airport("JNB");
  f.dest = cpt;
  f.sched_dep = g.minute;
  f.block_min = 120;
  f.status = engine::state::FlightStatus::InFlight;
  g.flights.push_back(f);
  // The flight in the list and the aircraft's reference to it are set together, so that the two
  // agree as they would in a running game.
  g.aircraft_by_id(id)->current_flight = f.id;
  Driver d = Driver::with_game(g, WIDE);
  open(d, id, ui::fleet::Section::Care);
  std::vector<std::string> labels = {"Inspection", "A-check", "C-check", "Transfer", "Sell aircraft"};
  for (const engine::state::UpgradeKind k : ui::fleet::UPGRADE_KINDS) labels.push_back(engine::fmt_money(d.game().upgrade_cost(id, k)));
  for (const std::string& l : labels) EXPECT_FALSE(button(d, l).enabled) << l;
  d.scroll_to("", {.kind = Kind::Toggle, .caption = "Grounded"});
  EXPECT_TRUE(d.find("", {.kind = Kind::Toggle, .caption = "Grounded"}).enabled) << "never disabled";
}

// ---- the stat sheet and history ------------------------------------------------------------

TEST(FleetSheetScreen, TheStatSheetShowsItsPanelsAndTheSchedules) {
  for (const ui::test::Options o : {ui::test::Options{}, WIDE}) {
    Driver d = Driver::demo(o);
    const uint32_t id = d.game().aircraft.front().id;
    open(d, id, ui::fleet::Section::Stats);
    // Every panel shows its figures on the way down the section.
    const std::vector<std::string> seen = scan_section(d, o.width < 1100 ? "stats_wide" : "stats_narrow");
    // The captions are written in capitals because the scan upper-cases what it gathers.
    for (const std::string_view t : {"RANGE", "OPERATING / HOUR", "BEST ACHIEVABLE", "FLIGHT HOURS", "OWNED"}) {
      EXPECT_THAT(seen, testing::Contains(std::string(t))) << o.width;
    }
    // The expected figures come from the screen's own summary function, so this checks that the
    // chips show them, not that they are counted correctly. The scan has left the section scrolled
    // down, so chips out of view are accepted.
    const ui::fleet::ScheduleSummary s = ui::fleet::schedule_summary(d.game(), id);
    EXPECT_TRUE(d.has(engine::fmt_count(s.entries, "schedule", "schedules"), {.kind = Kind::Chip, .hidden_ok = true}))
        << o.width;
    EXPECT_TRUE(d.has(fmt::format("{} h flying / week", ui::fleet::weekly_flying_hours(s.weekly_minutes)),
                      {.kind = Kind::Chip, .hidden_ok = true}))
        << o.width;
    d.png(o.width < 1100 ? "stats_wide" : "stats_narrow");
  }
}

TEST(FleetSheetScreen, HistoryShowsTheLogAndTheLastFlightsOnceFlown) {
  GameState g = demo();
  const uint32_t fresh = add_idle(g);
  Driver d = Driver::with_game(g);
  open(d, fresh, ui::fleet::Section::History);
  EXPECT_TRUE(d.sees_text("No completed flights yet."));
  EXPECT_FALSE(d.has("", {.kind = Kind::Row, .hidden_ok = true}));

  const uint32_t id = d.game().aircraft.front().id;
  d.ui().fleet.selected_aircraft = id;
  // Two days are 2880 minutes, enough for the demo's first aircraft to complete a flight. The
  // assertion below guards the access to the first element that follows it.
  d.advance_minutes(2 * 24 * 60);
  d.frame();
  ASSERT_FALSE(ui::fleet::last_flights(d.game(), id).empty());
  const engine::state::Flight& newest = *ui::fleet::last_flights(d.game(), id).front();
  EXPECT_TRUE(d.has(newest.number, {.kind = Kind::Row, .hidden_ok = true}));
  EXPECT_FALSE(d.sees_text("No completed flights yet."));
  // The newest log line is at the back, whereas the newest flight is at the front of its list.
  const engine::state::LogEntry& line = d.game().aircraft_by_id(id)->log.back();
  EXPECT_TRUE(d.sees_text(line.text));
  d.png("history_narrow");
}

}  // namespace
