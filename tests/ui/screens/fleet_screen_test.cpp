// The fleet screen driven as a player drives it: launch words, the hangar's
// filters and cards, the narrow fold-out list, the empty hangar, the sale and
// lease-return questions, queued actions, turning the stage, and a game
// change under a pending question.
#include "../driver.hpp"
#include "fleet_fixtures.hpp"
#include "text_overlap.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/format.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/screens/fleet_stage.hpp"
#include "ui/air3d/cache.hpp"
#include "ui/tk/scroll.hpp"

namespace {

using engine::state::GameState;
using engine::state::NoteLevel;
using ui::Screen;
using ui::fleet::Act;
using ui::fleet::FleetConfirm;
using ui::fleet::Filter;
using ui::fleet::Tab;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using testing::ElementsAre;

// The compact window: the fleet screen there is wide (list beside detail).
constexpr ui::test::Options WIDE{.width = 1099, .height = 900};

using fleet_fixtures::add_idle;
using fleet_fixtures::airport;

// Two calls must build matching games: AnotherGameDropsAPendingQuestion asserts that add_idle
// gives the same id in a second copy. The game comes back by value, so a test can add aircraft or
// flights without touching another test's game.
GameState demo() { return fleet_fixtures::demo_game(11); }

// Needs an aircraft that is still in the game. The lookup gives null once one is sold or returned,
// and this dereferences it unchecked, so tests that remove an aircraft read its registration into
// a local first.
std::string reg(Driver& d, uint32_t id) { return d.game().aircraft_by_id(id)->registration; }

// Registrations of the hangar cards on screen, in order.
std::vector<std::string> cards(Driver& d) {
  std::vector<std::string> out;
  // The empty label matches cards of any name, and hidden_ok also takes cards scrolled out of the
  // list's view. The result can therefore be compared with the whole filtered fleet, not just with
  // what fits in the window.
  for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Card, .hidden_ok = true})) out.push_back(w.label);
  return out;
}

// The question's dialog is placed by its size a frame ago, so it shows
// from its second frame.
void show_question(Driver& d) {
  d.frames(2);
  d.settle();
}

// Whether the sale question is on screen.
bool asks_sale(Driver& d, uint32_t id) { return d.sees_text("Sell " + reg(d, id) + " for R "); }

// A flight of the aircraft that has ended, as the log keeps it: landed with
// its figures, or cancelled without them.
engine::state::Flight ended_flight(uint32_t id, std::string number, uint32_t aircraft, std::string_view from,
                                   std::string_view to, bool cancelled = false) {
  engine::state::Flight f;
  f.id = id;
  f.number = std::move(number);
  f.aircraft_id = aircraft;
  f.origin = airport(from);
  f.dest = airport(to);
  f.status = cancelled ? engine::state::FlightStatus::Cancelled : engine::state::FlightStatus::Landed;
  // A landed flight gets a zeroed set of figures, so a caller may write f.financials->profit
  // straight away. A cancelled one has none, and its financials must not be dereferenced.
  if (!cancelled) f.financials = engine::state::FlightFinancials{};
  return f;
}

// A demo game with one aircraft in each state.
struct Hangar {
  // Declared first so that the game is built before the constructor body adds to it. The five
  // additions follow the demo's own two aircraft, in the order free, mx, gnd, air, boarding, and
  // the filter test expects its cards in that storage order.
  GameState game = demo();
  uint32_t free = 0, mx = 0, gnd = 0, air = 0, boarding = 0;

  Hangar() {
    free = add_idle(game);
    mx = add_idle(game);
    engine::state::MaintJob job;
    // The end is counted from the game's own clock, two hours ahead, so the job is still running
    // when the hangar is drawn and the aircraft falls under the Mx filter.
    job.end = game.minute + 120;
    game.aircraft_by_id(mx)->maintenance = job;
    gnd = add_idle(game);
    game.aircraft_by_id(gnd)->grounded = true;
    air = flying(engine::state::FlightStatus::InFlight);
    boarding = flying(engine::state::FlightStatus::Boarding);
  }

  // Adds an idle aircraft and gives it a flight leaving at the current minute. The two must point
  // at each other: the flight names the aircraft through aircraft_id, and the aircraft names the
  // flight through current_flight, which is set last, once the flight has its id and is in the
  // game's list.
  uint32_t flying(engine::state::FlightStatus status) {
    const uint32_t id = add_idle(game);
    engine::state::Flight f;
    f.id = game.next_id++;
    f.number = "VND" + std::to_string(f.id);
    f.aircraft_id = id;
    f.origin = airport("JNB");
    f.dest = airport("CPT");
    f.sched_dep = game.minute;
    f.block_min = 120;
    f.status = status;
    game.flights.push_back(f);
    game.aircraft_by_id(id)->current_flight = f.id;
    return id;
  }
};

// ---- launch words ---------------------------------------------------------------

TEST(FleetScreen, LaunchWordsOpenTheirTabOrSectionOnTheFirstFrame) {
  struct Case {
    std::string word;
    ui::fleet::Section section;
    Tab tab;
    std::string_view selected;  // the segment shown chosen
  };
  // The first three rows are words the screen knows. "Care" is a segment's label but not a launch
  // word, and "cabins" is no word at all, so both leave the default tab and section. They are
  // still used up, which the tab_request check below covers.
  for (const Case& c : std::vector<Case>{
           {"maintenance", ui::fleet::Section::Care, Tab::MyFleet, "Care"},
           {"history", ui::fleet::Section::History, Tab::MyFleet, "History"},
           {"market", ui::fleet::Section::Stats, Tab::Market, "Aircraft Market"},
           {"Care", ui::fleet::Section::Stats, Tab::MyFleet, "Stats"},
           {"cabins", ui::fleet::Section::Stats, Tab::MyFleet, "Stats"},
       }) {
    // A new driver for each word, because a run takes a request only on its first fleet frame.
    // With a shared driver the second word would be ignored.
    Driver d = Driver::demo();
    // Set before the click, so that the word is already waiting when the fleet screen draws its
    // first frame.
    d.ui().tab_request = c.word;
    d.click("Fleet");
    ASSERT_EQ(d.open_screen(), Screen::Fleet);
    EXPECT_EQ(d.ui().fleet.detail_section, c.section) << c.word;
    EXPECT_EQ(d.ui().fleet.fleet_screen_tab, c.tab) << c.word;
    EXPECT_EQ(d.ui().tab_request, std::nullopt) << c.word << ": taken whatever it says";
    EXPECT_TRUE(d.find(c.selected, {.kind = Kind::Segment}).selected) << c.word;
  }
}

TEST(FleetScreen, TheScreenTabsNeverCoverTheTitle) {
  for (const ui::test::Options o : {ui::test::Options{.width = 320, .height = 240},
                                    ui::test::Options{.width = 860, .height = 640}, WIDE, ui::test::Options{}}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    d.click("Fleet");
    ASSERT_EQ(d.open_screen(), Screen::Fleet);
    // The two segments joined into one rectangle stand for the whole tab strip, including any gap
    // between them, so a title showing through the middle would count as covered too.
    const ui::tk::Rect tabs = d.find("My Fleet", {.kind = Kind::Segment, .hidden_ok = true}).rect.union_with(
        d.find("Aircraft Market", {.kind = Kind::Segment, .hidden_ok = true}).rect);
    std::size_t titles = 0;
    for (const ui::tk::probe::Text& t : d.probe().texts) {
      // The title is accepted in either spelling, in capitals or not, and every matching text is
      // checked against the tabs.
      if (t.text != "FLEET" && t.text != "Fleet") continue;
      ++titles;
      EXPECT_FALSE(t.rect.intersects(tabs)) << "a title under the tabs";
    }
    // Without this the test would pass on a window where no title was drawn at all, since the loop
    // would then have nothing to compare.
    EXPECT_GE(titles, 1u);
  }
}

// The first visit uses up the run's one chance although no word was waiting. The word set after
// Escape therefore changes nothing, and the second visit still shows My Fleet.
TEST(FleetScreen, OnlyTheFirstFleetFrameOfTheRunTakesTheRequest) {
  Driver d = Driver::demo();
  d.click("Fleet");
  d.press(ui::tk::Key::Escape);
  d.ui().tab_request = "market";
  d.click("Fleet");
  EXPECT_EQ(d.ui().fleet.fleet_screen_tab, Tab::MyFleet);

  // A word already taken by the screen drawn before is gone.
  Driver e = Driver::demo();
  e.ui().tab_request = "market";
  e.click("Routes");
  e.click("Fleet");
  EXPECT_EQ(e.ui().fleet.fleet_screen_tab, Tab::MyFleet);
}

// ---- the hangar list ---------------------------------------------------------------

TEST(FleetScreen, FiltersShowTheAircraftOfTheirStatuses) {
  Hangar h;
  Driver d = Driver::with_game(h.game, WIDE);
  d.click("Fleet", {.kind = Kind::Button});
  // The ids are copied in storage order, which is also the order expected of the cards. The first
  // two belong to the demo's aircraft, since Hangar adds its five behind them: 2 + 5 gives the
  // seven asserted below.
  const std::vector<uint32_t> all_ids = [&] {
    std::vector<uint32_t> ids;
    for (const auto& a : d.game().aircraft) ids.push_back(a.id);
    return ids;
  }();
  ASSERT_EQ(all_ids.size(), 7u);
  EXPECT_EQ(cards(d).size(), 7u);
  EXPECT_TRUE(d.sees_text("7")) << "the badge counts the fleet";

  struct Case {
    std::string_view filter;
    std::vector<uint32_t> shown;
  };
  const std::vector<Case> table = {
      {"Free", {h.free}},
      {"Busy", {all_ids[0], all_ids[1]}},  // the demo's two, on daily rotations
      {"Air", {h.air, h.boarding}},
      {"Mx", {h.mx}},
      {"Gnd", {h.gnd}},
      {"All", all_ids},
  };
  for (const Case& c : table) {
    d.click(c.filter, {.kind = Kind::Segment});
    std::vector<std::string> want;
    for (uint32_t id : c.shown) want.push_back(reg(d, id));
    // Compares names and order together, so a filter that shows the right aircraft in the wrong
    // order fails as well.
    EXPECT_EQ(cards(d), want) << c.filter;
  }

  // A filter with no match leaves the selection and its detail alone.
  d.game().aircraft_by_id(h.gnd)->grounded = false;
  d.click("Gnd", {.kind = Kind::Segment});
  EXPECT_TRUE(cards(d).empty());
  EXPECT_TRUE(d.sees_text("No aircraft match this filter."));
  // The first aircraft was selected when the screen opened and no filter click has moved it, not
  // even those whose lists leave it out.
  EXPECT_EQ(d.ui().fleet.selected_aircraft, all_ids[0]);
  EXPECT_TRUE(d.has(ui::fleet::stage::PROBE_LABEL));
}

// The filter row over the hangar's cards shares the cards' edges, whether or
// not the list shows its scroll bar, in both window sizes: its segments sit
// as far in from the cards' right edge as from their left one.
TEST(FleetScreen, TheFilterRowEndsWhereTheCardsEnd) {
  struct Case {
    std::string_view name;
    ui::test::Options size;
    int added;                // idle aircraft beside the demo's two (both busy)
    std::string_view filter;  // the filter chosen
    bool bar;                 // the list scrolls
  };
  const std::vector<Case> table = {
      {"compact, two aircraft", WIDE, 0, "All", false},
      {"compact, twelve aircraft", WIDE, 10, "All", true},
      {"side panel, one free aircraft", {}, 1, "Free", false},
      {"side panel, twelve aircraft", {}, 10, "All", true},
  };
  // Taken from the screen's own filter list, so the test keeps measuring the rightmost segment if
  // filters are added or reordered.
  const std::string last_filter(ui::fleet::filter_label(ui::fleet::FILTERS.back()));
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    GameState g = demo();
    for (int i = 0; i < c.added; ++i) add_idle(g);
    const std::size_t fleet = g.aircraft.size();
    Driver d = Driver::with_game(std::move(g), c.size);
    d.click("Fleet", {.kind = Kind::Button});
    // The button's label carries the fleet size. With ten aircraft added to the demo's two it
    // reads "All aircraft (12)". The wide layout has no such button, hence the has() test before
    // the click.
    const std::string toggle = "All aircraft (" + std::to_string(fleet) + ")";
    if (d.has(toggle, {.kind = Kind::Button})) d.click(toggle);  // the side panel's fold-out list
    d.click(c.filter, {.kind = Kind::Segment});
    d.settle();
    // (A window's edges fall on whole points: a half point short is no bar.)
    EXPECT_EQ(ui::tk::scroll_right_gap(d.ctx(), ui::tk::Id::make("fleet_cards")) > 1.0f, c.bar);

    const std::vector<ui::test::Widget> shown = d.find_all("", {.kind = Kind::Card});
    ASSERT_FALSE(shown.empty());
    const ui::tk::Rect card = shown.front().rect;
    for (const ui::test::Widget& w : shown) {
      // Every card must share the first one's edges. Otherwise measuring the filter row against
      // that single card would say nothing about the rest.
      EXPECT_FLOAT_EQ(w.rect.min.x, card.min.x) << w.label;
      EXPECT_FLOAT_EQ(w.rect.max.x, card.max.x) << w.label;
    }
    const ui::tk::Rect first = d.find("All", {.kind = Kind::Segment}).rect;
    const ui::tk::Rect last = d.find(last_filter, {.kind = Kind::Segment}).rect;
    // Equal insets alone would also hold if the row stuck out by the same amount on both sides.
    // This rules that out on the right, and the next check then carries it over to the left.
    EXPECT_LE(last.max.x, card.max.x);
    EXPECT_NEAR(card.max.x - last.max.x, first.min.x - card.min.x, 0.01f);
  }
}

// A filter that leaves no card takes the bar away with the cards, and the
// filter row its whole width back.
TEST(FleetScreen, AnEmptyFilterGivesTheRowItsWholeWidthBack) {
  struct Case {
    std::string_view name;
    ui::test::Options size;
  };
  const std::string last_filter(ui::fleet::filter_label(ui::fleet::FILTERS.back()));
  for (const Case& c : {Case{"compact", WIDE}, Case{"side_panel", {}}}) {
    SCOPED_TRACE(c.name);
    GameState g = demo();
    for (int i = 0; i < 10; ++i) add_idle(g);
    Driver d = Driver::with_game(std::move(g), c.size);
    d.click("Fleet", {.kind = Kind::Button});
    if (d.has("All aircraft (12)", {.kind = Kind::Button})) d.click("All aircraft (12)");
    d.settle();
    const ui::tk::Id area = ui::tk::Id::make("fleet_cards");
    // The bar must be showing at this point. If the list did not scroll, the row would already
    // have its whole width and the comparison at the end would prove nothing.
    ASSERT_GT(ui::tk::scroll_right_gap(d.ctx(), area), 1.0f);
    const float with_bar = d.find(last_filter, {.kind = Kind::Segment}).rect.max.x;

    // The demo's two aircraft are busy and the ten added are idle, so none is in maintenance and
    // this filter comes up empty.
    d.click("Mx", {.kind = Kind::Segment});
    d.settle();
    EXPECT_TRUE(cards(d).empty());
    EXPECT_TRUE(d.sees_text("No aircraft match this filter."));
    EXPECT_LE(ui::tk::scroll_right_gap(d.ctx(), area), 1.0f);
    // The extra point keeps rounding from passing as growth: the row's right edge has to move out
    // by a visible amount once the bar has gone.
    EXPECT_GT(d.find(last_filter, {.kind = Kind::Segment}).rect.max.x, with_bar + 1.0f);
    d.png(fmt::format("no_match_{}", c.name));
  }
}

TEST(FleetScreen, ACardClickSelectsItsAircraftAndDropsTheUnsavedCabin) {
  Driver d = Driver::demo(WIDE);
  d.click("Fleet", {.kind = Kind::Button});
  const uint32_t first = d.game().aircraft[0].id;
  const uint32_t second = d.game().aircraft[1].id;
  EXPECT_EQ(d.ui().fleet.selected_aircraft, first) << "repaired to the first aircraft";
  EXPECT_TRUE(d.find(reg(d, first), {.kind = Kind::Card}).selected);

  // An unsaved cabin is stored together with the id of the aircraft it belongs to. It is planted
  // directly in the UI state here, so the test covers the card click and not the cabin editor.
  d.ui().fleet.cabin_edit = std::pair(first, engine::state::Cabin{40, 4, 0});
  d.click(reg(d, second), {.kind = Kind::Card});
  EXPECT_EQ(d.ui().fleet.selected_aircraft, second);
  EXPECT_EQ(d.ui().fleet.cabin_edit, std::nullopt);
  EXPECT_TRUE(d.sees_text(reg(d, second)));

  // The same again on the card that is already selected. Clearing the edit must not hang on the
  // selection changing, because here it stays on the second aircraft.
  d.ui().fleet.cabin_edit = std::pair(second, engine::state::Cabin{40, 4, 0});
  d.click(reg(d, second), {.kind = Kind::Card});
  EXPECT_EQ(d.ui().fleet.selected_aircraft, second);
  EXPECT_EQ(d.ui().fleet.cabin_edit, std::nullopt) << "the selected card clears it too";
}

TEST(FleetScreen, TheNarrowToggleFoldsTheListOutAndAPickFoldsItAway) {
  GameState g = demo();
  const uint32_t grounded = add_idle(g);
  g.aircraft_by_id(grounded)->grounded = true;
  Driver d = Driver::with_game(g);
  d.click("Fleet");
  // The rest of the test reads the narrow layout: the toggle, the folded list and the short
  // section labels. It stops here if 640 ever comes to count as wide.
  ASSERT_FALSE(ui::fleet::is_wide(640.0f));
  EXPECT_TRUE(d.has("All aircraft (3)", {.kind = Kind::Button}));
  EXPECT_TRUE(d.has("1 grounded", {.kind = Kind::Chip}));
  EXPECT_TRUE(cards(d).empty()) << "the list starts folded";
  EXPECT_TRUE(d.has("Stats", {.kind = Kind::Segment})) << "narrow section labels";
  EXPECT_TRUE(d.has("Care", {.kind = Kind::Segment}));

  d.click("All aircraft (3)");
  EXPECT_TRUE(d.ui().fleet.fleet_list_open);
  EXPECT_TRUE(d.find("All aircraft (3)").selected) << "shown active while open";
  ASSERT_EQ(cards(d).size(), 3u);
  d.png("list_open");

  const uint32_t first = d.game().aircraft[0].id;
  d.click(reg(d, first), {.kind = Kind::Card});
  EXPECT_TRUE(d.ui().fleet.fleet_list_open) << "the selected aircraft again: stays open";

  // The added aircraft is the last of three cards and may lie below the list's visible part, so it
  // is brought into view before the click.
  d.scroll_to(reg(d, grounded), {.kind = Kind::Card});
  d.click(reg(d, grounded), {.kind = Kind::Card});
  EXPECT_EQ(d.ui().fleet.selected_aircraft, grounded);
  EXPECT_FALSE(d.ui().fleet.fleet_list_open) << "another aircraft: folds away";
  EXPECT_TRUE(cards(d).empty());

  // The game is changed behind the screen's back, and one frame is enough for the chip to follow,
  // since it reflects the current fleet and not a count taken when the screen opened.
  d.game().aircraft_by_id(grounded)->grounded = false;
  d.frame();
  EXPECT_FALSE(d.has("1 grounded")) << "no chip without a grounded aircraft";
}

TEST(FleetScreen, AnEmptyHangarOffersTheMarket) {
  engine::setup::NewGameConfig c;
  c.name = "Empty Hangar Air";
  c.code = "EHA";
  c.home_airport = airport("JNB");
  GameState g = GameState::new_game(c);
  g.aircraft.clear();  // a fresh airline's starter aircraft, sold off
  // A schedule names its aircraft by id. Clearing the fleet by hand is sound only while no
  // schedule is left pointing at an aircraft that has gone.
  ASSERT_TRUE(g.schedules.empty());
  Driver d = Driver::with_game(std::move(g));
  d.click("Fleet");
  EXPECT_TRUE(d.sees_text("The hangar is empty"));
  EXPECT_FALSE(d.has("All aircraft (0)"));
  d.png("empty_hangar");
  d.click("Open market");
  EXPECT_EQ(d.ui().fleet.fleet_screen_tab, Tab::Market);
  EXPECT_TRUE(d.find("Aircraft Market", {.kind = Kind::Segment}).selected);
}

// ---- the sale and return questions ---------------------------------------------------

TEST(FleetScreen, ConfirmedSaleSellsAndTheNextAircraftIsSelected) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  // Read before the sale, while the aircraft exists. The same figure must then appear in the
  // question and be added to the cash, so the player is paid exactly what was quoted.
  const int64_t value = g.resale_value(id);
  Driver d = Driver::with_game(g);
  d.click("Fleet");
  // The aircraft about to be sold is made the selected one. The sale then leaves the selection
  // pointing at nothing, which is the case the repair to the first aircraft has to handle.
  d.ui().fleet.selected_aircraft = id;
  d.ui().fleet.fleet_confirm = FleetConfirm::sell(id);
  show_question(d);
  const std::string r = reg(d, id);
  EXPECT_TRUE(d.sees_text("Sell " + r + " for " + engine::fmt_money_full(value) + "?"));
  // Taken right before the click, so that the difference measured afterwards is the sale alone.
  const int64_t cash = d.game().cash;
  d.click("Sell");
  EXPECT_EQ(d.game().aircraft_by_id(id), nullptr);
  EXPECT_EQ(d.game().cash, cash + value);
  EXPECT_THAT(d.toasts(), ElementsAre(r + " sold."));
  EXPECT_EQ(d.ui().toasts.back().level, NoteLevel::Success);
  EXPECT_EQ(d.ui().fleet.fleet_confirm, std::nullopt);
  EXPECT_EQ(d.ui().fleet.selected_aircraft, d.game().aircraft.front().id) << "repaired on the next frame";
  EXPECT_FALSE(d.sees_text("Sell " + r));
}

TEST(FleetScreen, CancelAndEscapeDropTheQuestionWithoutAToast) {
  // One pass answers with the Cancel button and the other with Escape, each on a new game. Both
  // must leave the aircraft, the open screen and the empty toast list as they were.
  for (const bool escape : {false, true}) {
    GameState g = demo();
    const uint32_t id = add_idle(g, engine::state::Leased{500, 45'000, g.minute});
    Driver d = Driver::with_game(g);
    d.click("Fleet");
    d.ui().fleet.fleet_confirm = FleetConfirm::return_lease(id);
    show_question(d);
    EXPECT_TRUE(d.sees_text("Hand " + reg(d, id) + " back to the lessor?"));
    if (escape) d.press(ui::tk::Key::Escape);
    else d.click("Cancel");
    EXPECT_EQ(d.ui().fleet.fleet_confirm, std::nullopt) << escape;
    EXPECT_TRUE(d.toasts().empty()) << escape;
    EXPECT_NE(d.game().aircraft_by_id(id), nullptr) << escape;
    EXPECT_EQ(d.open_screen(), Screen::Fleet) << escape << ": Escape answers the question only";
  }
}

TEST(FleetScreen, ConfirmedReturnHandsTheLeaseBack) {
  GameState g = demo();
  const uint32_t id = add_idle(g, engine::state::Leased{500, 45'000, g.minute});
  Driver d = Driver::with_game(g);
  d.click("Fleet");
  d.ui().fleet.selected_aircraft = id;
  d.ui().fleet.fleet_confirm = FleetConfirm::return_lease(id);
  show_question(d);
  // Kept in a local because the return removes the aircraft, and looking its registration up
  // afterwards would dereference null.
  const std::string r = reg(d, id);
  d.click("Return");
  EXPECT_EQ(d.game().aircraft_by_id(id), nullptr);
  EXPECT_THAT(d.toasts(), ElementsAre(r + " returned."));
  EXPECT_NE(d.ui().fleet.selected_aircraft, id);
}

TEST(FleetScreen, AnEngineRefusalIsShownUnchangedAndTheSelectionStays) {
  GameState g = demo();
  const uint32_t id = add_idle(g, engine::state::Leased{500, 45'000, g.minute});
  Driver d = Driver::with_game(g);
  d.click("Fleet");
  d.ui().fleet.selected_aircraft = id;
  // The question can be put for a leased aircraft, as the screen does not filter it out. The
  // engine refuses on confirmation, and its message must reach the toast word for word, as a
  // warning without a title.
  d.ui().fleet.fleet_confirm = FleetConfirm::sell(id);
  show_question(d);
  EXPECT_TRUE(d.sees_text("for R 0?")) << "a leased aircraft has no resale value";
  d.png("sale_question");
  d.click("Sell");
  EXPECT_THAT(d.toasts(), ElementsAre(reg(d, id) + " is leased. Return the lease instead of selling it."));
  EXPECT_EQ(d.ui().toasts.back().level, NoteLevel::Warning);
  EXPECT_TRUE(d.ui().toasts.back().title.empty());
  EXPECT_NE(d.game().aircraft_by_id(id), nullptr);
  EXPECT_EQ(d.ui().fleet.selected_aircraft, id);
  EXPECT_EQ(d.ui().fleet.fleet_confirm, std::nullopt);
}

TEST(FleetScreen, ARequestForAnAircraftThatIsGoneIsDroppedWithoutAQuestion) {
  Driver d = Driver::demo();
  d.click("Fleet");
  // No aircraft has this id. The request has to be dropped before the question is worded;
  // otherwise it would read "Sell  for R 0", with two spaces around an empty registration, as
  // checked below.
  d.ui().fleet.fleet_confirm = FleetConfirm::sell(424242);
  show_question(d);
  EXPECT_EQ(d.ui().fleet.fleet_confirm, std::nullopt);
  EXPECT_FALSE(d.sees_text("Sell  for R 0"));
  EXPECT_FALSE(d.has("Sell"));
  EXPECT_TRUE(d.toasts().empty());
}

TEST(FleetScreen, APendingQuestionWaitsForTheFleetScreenOnEitherTab) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  Driver d = Driver::with_game(g);
  d.ui().fleet.fleet_confirm = FleetConfirm::sell(id);
  // A question shows from its second frame, so three frames would be enough for it to appear if it
  // did not wait for the fleet screen.
  d.frames(3);
  EXPECT_FALSE(asks_sale(d, id)) << "not while the fleet screen is closed";
  // The market tab is picked before opening, to show that the question belongs to the whole screen
  // and not to the hangar tab alone.
  d.ui().fleet.fleet_screen_tab = Tab::Market;
  d.click("Fleet");
  show_question(d);
  EXPECT_TRUE(asks_sale(d, id));
  EXPECT_TRUE(d.ui().fleet.fleet_confirm.has_value());
}

TEST(FleetScreen, AnotherGameDropsAPendingQuestion) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  Driver d = Driver::with_game(g);
  d.click("Fleet");
  d.ui().fleet.fleet_confirm = FleetConfirm::sell(id);
  show_question(d);
  ASSERT_TRUE(asks_sale(d, id));

  // The next game has an aircraft with the same id.
  GameState next = demo();
  // Equal ids give the test its force. A question that outlived the change would find a real
  // aircraft in the new game, so the check that the id exists would not drop it.
  ASSERT_EQ(add_idle(next), id);
  // Counted before the game is moved into the app, since next must not be read after that.
  const std::size_t fleet_size = next.aircraft.size();
  d.app().install_game(std::move(next));
  d.frame();
  EXPECT_EQ(d.ui().fleet.fleet_confirm, std::nullopt);
  d.click("Fleet");
  show_question(d);
  EXPECT_FALSE(asks_sale(d, id));
  EXPECT_FALSE(d.has("Sell"));
  EXPECT_EQ(d.game().aircraft.size(), fleet_size);
  EXPECT_EQ(d.ui().fleet.selected_aircraft, d.game().aircraft.front().id);
}

// ---- queued actions -------------------------------------------------------------------

TEST(FleetScreen, QueuedActionsToastInOrderPastARefusal) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  Driver d = Driver::with_game(g);
  d.click("Fleet");
  const std::string r = reg(d, id);
  // Five actions but four toasts: the new threshold is stored silently. The ferry is refused in
  // second place, and the three actions after it must still run. The inspection comes after the
  // return to service, so the aircraft ends up in maintenance.
  const std::vector<Act> acts = {Act::Ground{id, true}, Act::FerryHome{id}, Act::Ground{id, false},
                                 Act::AutoThreshold{id, 50.0}, Act::Maintain{id, engine::state::MaintKind::Inspection}};
  // The expected wording is asked of the engine itself. The call has to fail here, because error()
  // is read without a check, and the refusal must read the same now as it does once the queue has
  // grounded the aircraft.
  const std::string refusal = d.game().ferry_home(id).error();
  ui::fleet::apply_acts(d.game(), d.ui(), acts);
  d.frame();
  EXPECT_THAT(d.toasts(), ElementsAre("Aircraft grounded.", refusal, "Aircraft returned to service.",
                                      "Inspection started."));
  EXPECT_EQ(d.game().aircraft_by_id(id)->auto_maint_threshold, 50.0);
  EXPECT_EQ(d.game().aircraft_status(id), 4) << r << " is in maintenance";
}

// ---- the stage ------------------------------------------------------------------------

TEST(FleetScreen, DraggingTurnsTheStageAndADoubleClickResetsIt) {
  Driver d = Driver::demo();
  d.click("Fleet");
  const std::string_view stage = ui::fleet::stage::PROBE_LABEL;
  EXPECT_TRUE(d.sees_text(ui::fleet::stage::HINT));
  EXPECT_EQ(d.ui().fleet.stage_view, ui::fleet::StageView{});

  // The yaw turns 0.4 degrees a point: 450 points give 180, and 38 + 180 = 218 wraps round to
  // -142. A purely sideways drag leaves the pitch at 9.
  d.drag(stage, {450.0f, 0.0f});
  // A reference to the live view, so the checks further down read the angles as they stand after
  // the latest gesture, not a copy from this moment.
  const ui::fleet::StageView& v = d.ui().fleet.stage_view;
  EXPECT_NEAR(v.yaw, -142.0f, 0.01f) << "half a turn from 38";
  EXPECT_NEAR(v.pitch, 9.0f, 0.01f);
  EXPECT_TRUE(v.touched);
  EXPECT_FALSE(v.dragging) << "let go";
  EXPECT_FALSE(d.sees_text(ui::fleet::stage::HINT)) << "the hint is gone for good";

  d.frames(30);  // a moment between two gestures
  // The pitch moves 0.25 degrees a point: 9 + 25 = 34. The same drag again would give 59, but the
  // pitch stops at its limit of 35.
  d.drag(stage, {0.0f, 100.0f});
  EXPECT_NEAR(v.pitch, 34.0f, 0.01f);
  d.frames(30);
  d.drag(stage, {0.0f, 100.0f});
  EXPECT_NEAR(v.pitch, 35.0f, 0.01f);
  EXPECT_NEAR(v.yaw, -142.0f, 0.01f);

  d.frames(30);
  d.double_click(stage);
  // The angles go back to their start but the view still counts as touched, so it does not equal a
  // fresh StageView and the hint stays away.
  EXPECT_EQ(d.ui().fleet.stage_view, (ui::fleet::StageView{38.0f, 9.0f, false, true}));
  EXPECT_FALSE(d.sees_text(ui::fleet::stage::HINT));

  // The view stays with the next aircraft.
  d.frames(30);
  // Two drags of 100 points add 40 degrees each: 38 + 40 + 40 = 118. Had the second grab been
  // taken for a double click, the yaw would have restarted from 38 and ended at 78.
  d.drag(stage, {100.0f, 0.0f});
  d.drag(stage, {100.0f, 0.0f});  // grabbed again at once: no snap back
  EXPECT_NEAR(d.ui().fleet.stage_view.yaw, 118.0f, 0.01f);
  d.ui().fleet.selected_aircraft = d.game().aircraft[1].id;
  d.frame();
  EXPECT_NEAR(d.ui().fleet.stage_view.yaw, 118.0f, 0.01f);
}

TEST(FleetScreen, TheDetailShowsTheAircraftsTexts) {
  GameState g = demo();
  const uint32_t id = add_idle(g, engine::state::Leased{500, 45'000, g.minute});
  // Parked away from its base, so the location line has to name both airports; at home the two
  // could not be told apart.
  g.aircraft_by_id(id)->location = airport("CPT");
  Driver d = Driver::with_game(g, WIDE);
  d.ui().fleet.selected_aircraft = id;
  d.click("Fleet", {.kind = Kind::Button});
  EXPECT_TRUE(d.sees_text(reg(d, id)));
  EXPECT_TRUE(d.sees_text("ATR · ATR 72-600"));
  EXPECT_TRUE(d.sees_text("CPT · base JNB"));
  EXPECT_TRUE(d.sees_text("Leased"));
  EXPECT_TRUE(d.sees_text("Available"));
  EXPECT_TRUE(d.has("Stat sheet", {.kind = Kind::Segment})) << "wide section labels";
  EXPECT_TRUE(d.has("Care & upgrades", {.kind = Kind::Segment}));
  d.png("away_leased");
  d.click("History", {.kind = Kind::Segment});
  EXPECT_EQ(d.ui().fleet.detail_section, ui::fleet::Section::History);
}

// In History's "Last flights", every route starts at the same x whatever the
// length of its flight's number, in both window sizes.
TEST(FleetScreen, LastFlightsPutEveryRouteInOneColumn) {
  for (const ui::test::Options& o : {ui::test::Options{}, WIDE}) {
    GameState g = demo();
    const uint32_t id = add_idle(g);
    // The numbers are three, six and four characters long, so a route placed straight after its
    // number would start at a different x in each row. The three routes differ as well, which lets
    // the search below find each by its text.
    const struct {
      const char* number;
      const char* from;
      const char* to;
      int64_t profit;
    } rows[] = {{"VN7", "JNB", "DUR", 12'000}, {"VN1042", "DUR", "JNB", -3'000}, {"VN88", "JNB", "CPT", 500}};
    uint32_t next = 90'000;
    for (const auto& r : rows) {
      engine::state::Flight f = ended_flight(next++, r.number, id, r.from, r.to);
      f.financials->profit = r.profit;
      g.flight_log.insert(g.flight_log.begin(), f);
    }
    Driver d = Driver::with_game(g, o);
    d.ui().fleet.selected_aircraft = id;
    d.ui().fleet.detail_section = ui::fleet::Section::History;
    d.click("Fleet", {.kind = Kind::Button});
    d.settle();
    std::vector<float> xs;
    for (const auto& r : rows) {
      const std::string route = engine::route_label_hyphen(r.from, r.to);
      for (const ui::tk::probe::Text& t : d.probe().texts)
        if (t.text == route && t.visible.is_positive()) xs.push_back(t.rect.min.x);
    }
    // One hit for each route. A missing row or a route drawn twice stops the test here, before the
    // positions are compared.
    ASSERT_EQ(xs.size(), 3u) << o.width;
    for (float x : xs) EXPECT_NEAR(x, xs.front(), 0.5f) << o.width;
    // WIDE is 1099 points across, so it falls under 1100 and gets the compact name, while the
    // default window gets the other. The two pictures must not overwrite each other.
    d.png(o.width < 1100 ? "history_compact" : "history_side_panel");
  }
}

}  // namespace

namespace {

// With pictures on, the stage and the cards show rendered aircraft; the
// driver then closes with the cache's textures still held.
TEST(FleetScreen, RenderedPicturesShowAndTheDriverClosesCleanly) {
  Driver d = Driver::demo({.width = 1099, .height = 900, .pictures = true});
  d.click("Fleet", {.kind = Kind::Button});
  d.frames(120);
  std::size_t rendered = 0;
  // Pictures arrive some frames after they are asked for, so the cache is polled and the loop ends
  // at the first texture. After 600 frames without one it gives up, and the check below fails
  // instead of the test hanging.
  for (int i = 0; i < 600 && rendered == 0; ++i) {
    d.frame();
    ui::air3d::cache::with_cache(*ui::air3d::cache::shared(d.ctx()),
                                 [&](auto& cache) { rendered = cache.textures.size(); });
  }
  EXPECT_GT(rendered, 0u);
  d.png("pictures");
}

}  // namespace

namespace {

// Both parts of the hangar at a height a player can use, in the side panel
// with the narrow list open and in the compact window's wide layout: the list
// shows at least two whole cards, the detail's section body a usable box,
// and no text stands over another.
TEST(FleetScreen, TheListAndTheDetailBodyEachGetAUsableHeight) {
  constexpr float USABLE_BODY = 240.0f;
  for (const ui::test::Options& o : {ui::test::Options{}, WIDE}) {
    GameState g = demo();
    for (int i = 0; i < 6; ++i) add_idle(g);
    const std::size_t fleet = g.aircraft.size();
    Driver d = Driver::with_game(std::move(g), o);
    d.ui().fleet.detail_section = ui::fleet::Section::Care;
    d.click("Fleet", {.kind = Kind::Button});
    const std::string where = std::to_string(int(o.width));
    const std::string toggle = fmt::format("All aircraft ({})", fleet);
    if (d.has(toggle, {.kind = Kind::Button})) d.click(toggle);
    d.settle();

    std::size_t whole = 0;
    for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Card})) {
      // Adds one for a card whose visible part is as tall as the card itself, give or take half a
      // point for rounding. A card cut by the list's edge adds nothing.
      whole += w.visible.height() >= w.rect.height() - 0.5f;
    }
    EXPECT_GE(whole, 2u) << where << ": whole cards in the list";

    // The body's widgets are clipped to its scroll area, under the selector.
    const ui::test::Widget selector = d.find("History", {.kind = Kind::Segment});
    float body = 0.0f;
    for (const ui::test::Widget& w : d.find_all("", {.hidden_ok = true, .disabled_ok = true})) {
      // A widget belongs to the section body if its clip box starts below the section selector.
      // The tallest such box is taken as the body's height, and with no such widget it stays 0 and
      // the check fails.
      if (w.clip.min.y > selector.rect.max.y) body = std::max(body, w.clip.height());
    }
    EXPECT_GE(body, USABLE_BODY) << where << ": the section body's box";
    // Compared with an empty list rather than tested with empty(), so that a failure prints what
    // was found.
    EXPECT_EQ(ui::test::overlapping_texts(d, "Fleet", 1.0f), std::vector<std::string>{}) << where;
    d.png(o.width < 1100 ? "usable_compact" : "usable_side_panel");
  }
}

}  // namespace

namespace {

// History's "Last flights": every row carries its date under it, and the rows
// stand newest departure first, whatever order the archive took them in; the
// stat sheet's one-off schedule carries its date too. Both window sizes.
TEST(FleetScreen, HistoryAndScheduleRowsStandInDateOrderWithTheirDates) {
  for (const ui::test::Options& o : {ui::test::Options{}, WIDE}) {
    GameState g = demo();
    const uint32_t id = add_idle(g);
    const uint64_t day = engine::time::MINUTES_PER_DAY;
    // Midnight of the current day, by dropping the minutes since it began. The numbers are
    // unsigned and the rows below go back three days, so the demo game must be at least that old
    // or the subtraction would wrap.
    const uint64_t today = g.minute - g.minute % day;
    // Archive order, front first: the cancelled one went in ahead of two
    // flights that left before it.
    const struct {
      const char* number;
      uint64_t dep;
      bool cancelled;
    } archived[] = {{"VN30", today - 1 * day + 600, true}, {"VN10", today - 3 * day + 600, false},
                    {"VN20", today - 2 * day + 600, false}};
    uint32_t next = 91'000;
    for (const auto& a : archived) {
      engine::state::Flight f = ended_flight(next++, a.number, id, "JNB", "DUR", a.cancelled);
      f.sched_dep = a.dep;
      // Appended, so the log keeps the order of the table: one day ago, three days ago, two days
      // ago. That is neither newest first nor oldest first, so a screen that showed the log as
      // stored, or reversed, would fail.
      g.flight_log.push_back(f);
    }
    Driver d = Driver::with_game(g, o);
    d.ui().fleet.selected_aircraft = id;
    d.ui().fleet.detail_section = ui::fleet::Section::History;
    d.click("Fleet", {.kind = Kind::Button});
    d.settle();
    const std::string where = std::to_string(int(o.width));
    std::vector<std::string> order;
    for (const ui::test::Widget& row : d.find_all("", {.kind = Kind::Row, .hidden_ok = true})) {
      order.push_back(row.label);
      const auto f = std::find_if(std::begin(archived), std::end(archived), [&](const auto& a) { return row.label == a.number; });
      // A row that matches no archived flight ends the test, which also keeps the end iterator
      // from being dereferenced on the next line.
      ASSERT_NE(f, std::end(archived)) << row.label;
      const std::string date = engine::time::date_string(f->dep);
      bool dated = false;
      for (const ui::tk::probe::Text& t : d.probe().texts) {
        // A date counts for this row only if the middle of its text lies inside the row's box, so
        // the date of a neighbouring row cannot stand in for a missing one.
        dated |= t.text == date && row.rect.contains(t.rect.center());
      }
      EXPECT_TRUE(dated) << row.label << " at " << where << ": no " << date << " in its row";
    }
    // Departures one, two and three days back, so newest first gives VN30, VN20, VN10. The
    // cancelled flight takes its place by its scheduled time like the others.
    EXPECT_EQ(order, (std::vector<std::string>{"VN30", "VN20", "VN10"})) << where;
    d.png(o.width < 1100 ? "dated_history_compact" : "dated_history_side_panel");

    // A one-off on the stat sheet names its day.
    engine::state::ScheduleEntry once;
    // The entry goes straight into the running game, with an id from the game's own counter and a
    // route that exists there. Its once_at falls four days ahead at minute 600 of the day, in
    // agreement with dep_minute.
    once.id = d.game().next_id++;
    once.aircraft_id = id;
    once.route_id = d.game().routes.front().id;
    once.dep_minute = 600;
    once.once_at = today + 4 * day + 600;
    d.game().schedules.push_back(once);
    d.ui().fleet.detail_section = ui::fleet::Section::Stats;
    d.settle();
    d.scroll_to("1 schedule", {.kind = Kind::Chip, .hidden_ok = true});
    // The chip heads the schedule but the dated row may still lie below the view, so the list is
    // wheeled on a step at a time until the date shows. Ten steps at most keep a missing date from
    // looping for ever.
    for (int i = 0; i < 10 && !d.sees_text(engine::time::date_string(*once.once_at)); ++i) {
      d.wheel(d.find("1 schedule", {.kind = Kind::Chip}).visible.center(), -1.0f);
    }
    EXPECT_TRUE(d.sees_text(engine::time::date_string(*once.once_at))) << where;
  }
}

}  // namespace
