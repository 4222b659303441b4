// The fleet screen's pure parts: layout sizes, status and condition looks,
// filters, the launch words, selection repair, the sale question, the stage's
// spin and floor lines, the unsaved cabin, and the queued actions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/fleet.hpp"
#include "fleet_fixtures.hpp"
#include "ui/screens/fleet_stage.hpp"
#include "ui/shell/ui_state.hpp"

namespace {

using engine::state::Aircraft;
using engine::state::Cabin;
using engine::state::GameState;
using engine::state::MaintKind;
using engine::state::NoteLevel;
using ui::FleetUi;
using namespace ui::fleet;
namespace theme = ui::theme;

using fleet_fixtures::add_idle;
using fleet_fixtures::airport;
using fleet_fixtures::open_everything;

// Each test gets a game of its own by value and may ground, sell or clear aircraft without another
// test noticing.
GameState demo() { return fleet_fixtures::demo_game(7); }

// The texts come out in the order the toasts were added, so a test can check the messages and
// their sequence together.
std::vector<std::string> toast_texts(const ui::UiState& s) {
  std::vector<std::string> out;
  for (const ui::Toast& t : s.toasts) out.push_back(t.text);
  return out;
}

// ---- layout -------------------------------------------------------------------

TEST(FleetLayout, ListPaneWidthIsClampedAndTheWideLayoutStartsAt760) {
  struct Case {
    float width;
    float pane;
  };
  // The pane takes 27 percent of the width, held between 290 and 380. A width of 1200 gives 324,
  // 1000 would give 270 and is raised to 290, and 1500 would give 405 and is cut to 380.
  for (const Case c : {Case{760, 290}, Case{1000, 290}, Case{1074, 289.98f}, Case{1200, 324}, Case{1407, 379.89f},
                       Case{1500, 380}, Case{3000, 380}}) {
    // The table holds the plain 27 percent for width 1074, which is 289.98, so the lower bound is
    // applied to the expectation here.
    EXPECT_NEAR(list_pane_width(c.width), std::max(c.pane, 290.0f), 0.02f) << c.width;
  }
  EXPECT_TRUE(is_wide(760.0f));
  EXPECT_FALSE(is_wide(759.0f));
  EXPECT_FALSE(is_wide(759.99f));
}

TEST(FleetLayout, StageHeightFollowsTheHeightBetweenItsBounds) {
  struct Case {
    float width, height, stage;
  };
  for (const Case c : {
           Case{600, 100, 150}, Case{600, 535.7f, 150}, Case{600, 600, 168}, Case{600, 678.6f, 190},
           Case{600, 4000, 190}, Case{759, 600, 168},                                // narrow: 0.28 h in 150..190
           Case{760, 100, 190}, Case{900, 700, 252}, Case{900, 833.4f, 300}, Case{900, 5000, 300},  // wide: 0.36 h
       }) {
    // Heights such as 535.7 and 678.6 lie right at the bounds: 0.28 x 678.6 = 190.008, which is
    // cut to 190. The widths 759 and 760 show that the switch from 0.28 to 0.36 follows the width
    // alone.
    EXPECT_NEAR(stage_height(c.width, c.height), c.stage, 0.01f) << c.width << " x " << c.height;
  }
}

// The open narrow list and the detail's body under it share the room; a
// short room still gives the list its 260.
TEST(FleetLayout, TheOpenNarrowListSharesTheRoomWithTheDetailBody) {
  for (const float room : {0.0f, 400.0f, 620.0f, 700.0f, 1400.0f}) {
    const float list = ui::fleet::narrow_list_height(room);
    EXPECT_GE(list, ui::fleet::NARROW_LIST_HEIGHT) << room;
    // Once the list is above its minimum, it takes half of what is left after the detail's fixed
    // parts, so the list and the body are equal to within a pixel. At the minimum there is no
    // equal share to check: with a room of 0 the list is even taller than the room.
    if (list > ui::fleet::NARROW_LIST_HEIGHT) {
      EXPECT_NEAR(list, room - ui::fleet::NARROW_DETAIL_CHROME - list, 1.0f) << room << ": the body gets as much";
    }
  }
}

// ---- looks ----------------------------------------------------------------------

TEST(FleetLooks, StatusTable) {
  // The position in this table is the status code, so the order matters. The first row also serves
  // as the fallback for codes that are not known.
  const std::vector<StatusLook> want = {
      {"Available", theme::POSITIVE_GREEN, false}, {"Assigned", theme::ACCENT_BLUE, false},
      {"Boarding", theme::GOLD, true},             {"In flight", theme::ACCENT_ORANGE, true},
      {"Maintenance", theme::GOLD, true},          {"Grounded", theme::NEGATIVE_RED, false},
  };
  // The code is turned into an int for the message because a uint8_t would be printed as a
  // character.
  for (uint8_t s = 0; s < want.size(); ++s) EXPECT_EQ(status_look(s), want[s]) << int(s);
  EXPECT_EQ(status_look(6), want[0]) << "an unknown code reads as Available";
  EXPECT_EQ(status_look(255), want[0]);
}

TEST(FleetLooks, OwnershipChip) {
  EXPECT_EQ(ownership_look(engine::state::Owned{}), (StatusLook{"Owned", theme::POSITIVE_GREEN, false}));
  // The look depends on the kind of ownership alone, and the rate, deposit and start minute given
  // here have no influence on it.
  EXPECT_EQ(ownership_look(engine::state::Leased{100, 9000, 0}), (StatusLook{"Leased", theme::GOLD, false}));
}

TEST(FleetLooks, ConditionColourAtItsBounds) {
  struct Case {
    double condition;
    ui::tk::Color32 colour;
  };
  // Each band includes its lower bound: 70 is still green, 40 still gold and 20 still orange,
  // while a tenth less falls into the next band.
  for (const Case c : {Case{100, theme::POSITIVE_GREEN}, Case{70, theme::POSITIVE_GREEN}, Case{69.9, theme::GOLD},
                       Case{40, theme::GOLD}, Case{39.9, theme::ACCENT_ORANGE}, Case{20, theme::ACCENT_ORANGE},
                       Case{19.9, theme::NEGATIVE_RED}, Case{0, theme::NEGATIVE_RED}}) {
    EXPECT_EQ(condition_colour(c.condition), c.colour) << c.condition;
  }
}

TEST(FleetLooks, FiltersAgainstStatuses) {
  // Rows: filters in order; columns: status 0..5.
  const bool want[6][6] = {
      {true, true, true, true, true, true},         // All
      {true, false, false, false, false, false},    // Free: Available
      {false, true, false, false, false, false},    // Busy: Assigned
      {false, false, true, true, false, false},     // Air: Boarding, In flight
      {false, false, false, false, true, false},    // Mx
      {false, false, false, false, false, true},    // Gnd
  };
  const char* labels[6] = {"All", "Free", "Busy", "Air", "Mx", "Gnd"};
  // Both tables are read by the filter's position, so a filter added to FILTERS needs a label and
  // a row of its own here, or the loop reads past their ends. Apart from All, each status belongs
  // to exactly one filter.
  for (std::size_t f = 0; f < FILTERS.size(); ++f) {
    EXPECT_EQ(filter_label(FILTERS[f]), labels[f]);
    for (uint8_t s = 0; s < 6; ++s) EXPECT_EQ(filter_matches(FILTERS[f], s), want[f][s]) << labels[f] << " " << int(s);
  }
}

TEST(FleetLooks, SectionLabelsShortenWhenNarrow) {
  EXPECT_EQ(section_label(Section::Stats, false), "Stat sheet");
  // The second argument asks for the narrow form. Stats and Care lose words in it, while Cabin and
  // History read the same as their section names.
  EXPECT_EQ(section_label(Section::Stats, true), "Stats");
  EXPECT_EQ(section_label(Section::Cabin, true), "Cabin");
  EXPECT_EQ(section_label(Section::Care, false), "Care & upgrades");
  EXPECT_EQ(section_label(Section::Care, true), "Care");
  EXPECT_EQ(section_label(Section::History, true), "History");
}

TEST(FleetLooks, LocationLineNamesWhereItStandsAndItsBase) {
  Aircraft a;
  a.location = airport("CPT");
  a.base = airport("JNB");
  // Where the aircraft stands comes first and its base second. Two different airports are used so
  // that a swap would show.
  EXPECT_EQ(location_line(a), "CPT · base JNB");
}

// ---- launch words and selection -------------------------------------------------

TEST(FleetState, LaunchWordsAreTakenOnceWholeAndCaseSensitively) {
  struct Case {
    // No word at all and an empty word are separate cases, and both must leave the start values
    // alone.
    std::optional<std::string> word;
    ui::fleet::Section section;
    Tab tab;
  };
  // A word must match exactly, so another case, a leading space or a plural has no effect. The
  // word market changes the tab and leaves the section, while the other known words change the
  // section and leave the tab.
  for (const Case& c : std::vector<Case>{
           {"care", Section::Care, Tab::MyFleet},
           {"maintenance", Section::Care, Tab::MyFleet},
           {"cabin", Section::Cabin, Tab::MyFleet},
           {"history", Section::History, Tab::MyFleet},
           {"market", Section::Stats, Tab::Market},
           {"Care", Section::Stats, Tab::MyFleet},
           {"MARKET", Section::Stats, Tab::MyFleet},
           {"cabins", Section::Stats, Tab::MyFleet},
           {" care", Section::Stats, Tab::MyFleet},
           {"", Section::Stats, Tab::MyFleet},
           {std::nullopt, Section::Stats, Tab::MyFleet},
       }) {
    FleetUi fleet;
    std::optional<std::string> request = c.word;
    // The request is emptied even when its word is unknown, and fleet_launch_seen is set even when
    // there was no word.
    take_launch_request(fleet, request);
    EXPECT_EQ(fleet.detail_section, c.section) << c.word.value_or("(none)");
    EXPECT_EQ(fleet.fleet_screen_tab, c.tab) << c.word.value_or("(none)");
    EXPECT_FALSE(request.has_value()) << "taken whatever it says";
    EXPECT_TRUE(fleet.fleet_launch_seen);

    // Never looked at again.
    std::optional<std::string> later = "market";
    // The flag set by the first call makes this one return without touching the request, so the
    // word is still there afterwards. This holds for the case without a word too: a later one
    // comes too late.
    take_launch_request(fleet, later);
    EXPECT_EQ(later, "market");
    EXPECT_EQ(fleet.fleet_screen_tab, c.tab);
  }
}

TEST(FleetState, SelectionRepairKeepsALiveIdAndElseTakesTheFirstAircraft) {
  GameState g = demo();
  // The test reads the aircraft at index 1, so it must stop here if the demo game has fewer than
  // two.
  ASSERT_GE(g.aircraft.size(), 2u);
  const uint32_t first = g.aircraft.front().id;
  const uint32_t second = g.aircraft[1].id;
  FleetUi fleet;
  repair_selection(fleet, g);
  EXPECT_EQ(fleet.selected_aircraft, first) << "none selects the first";
  fleet.selected_aircraft = second;
  repair_selection(fleet, g);
  EXPECT_EQ(fleet.selected_aircraft, second) << "a live id stays";
  fleet.selected_aircraft = 99999;
  repair_selection(fleet, g);
  EXPECT_EQ(fleet.selected_aircraft, first) << "a stale id is replaced";
  // Without aircraft there is no first one to fall back on, so the selection has to become empty
  // and not keep an id that names nothing.
  g.aircraft.clear();
  repair_selection(fleet, g);
  EXPECT_EQ(fleet.selected_aircraft, std::nullopt);
}

TEST(FleetState, AnotherGameDropsWhatNamesOldAircraftAndKeepsTheRest) {
  // The fields are given values other than their start values, so a field that is reset can be
  // told from one that is kept.
  ui::UiState s;
  FleetUi& f = s.fleet;
  f.fleet_screen_tab = Tab::Market;
  f.selected_aircraft = 3;
  f.detail_section = Section::Care;
  f.fleet_filter = Filter::Gnd;
  f.fleet_list_open = true;
  f.fleet_launch_seen = true;
  f.fleet_confirm = FleetConfirm::sell(3);
  f.cabin_edit = std::pair(3u, Cabin{10, 2, 0});
  f.stage_view = {100.0f, 20.0f, false, true};
  f.transfer_target = airport("CPT");
  f.market_search = "air";
  f.market_affordable = true;
  f.buy_type = "A320";
  f.buy_base = airport("CPT");

  // The call clears the selection, the pending question, the unsaved cabin and the chosen type to
  // buy. Ids may be used again in the next game, so a kept 3 could name a different aircraft
  // there. The tab, filter, view and market search are the player's settings and stay.
  s.forget_game_ids();

  EXPECT_EQ(f.selected_aircraft, std::nullopt);
  EXPECT_EQ(f.fleet_confirm, std::nullopt) << "a pending sale must not sell the next game's aircraft 3";
  EXPECT_EQ(f.cabin_edit, std::nullopt);
  EXPECT_EQ(f.buy_type, std::nullopt);
  EXPECT_EQ(f.fleet_screen_tab, Tab::Market);
  EXPECT_EQ(f.detail_section, Section::Care);
  EXPECT_EQ(f.fleet_filter, Filter::Gnd);
  EXPECT_TRUE(f.fleet_list_open);
  EXPECT_TRUE(f.fleet_launch_seen);
  EXPECT_EQ(f.stage_view, (StageView{100.0f, 20.0f, false, true}));
  // This is an airport and not an aircraft of the old game, so it remains valid.
  EXPECT_EQ(f.transfer_target, airport("CPT"));
  EXPECT_EQ(f.market_search, "air");
  EXPECT_TRUE(f.market_affordable);
}

TEST(FleetState, StartValues) {
  const FleetUi f;
  EXPECT_EQ(f.fleet_screen_tab, Tab::MyFleet);
  EXPECT_EQ(f.selected_aircraft, std::nullopt);
  EXPECT_EQ(f.detail_section, Section::Stats);
  EXPECT_EQ(f.fleet_filter, Filter::All);
  EXPECT_FALSE(f.fleet_list_open);
  EXPECT_FALSE(f.fleet_launch_seen);
  EXPECT_EQ(f.fleet_confirm, std::nullopt);
  EXPECT_EQ(f.cabin_edit, std::nullopt);
  // These are the same angles that reset_view returns to, 38 and 9, so a change to one has to be
  // made in the other as well.
  EXPECT_EQ(f.stage_view, (StageView{38.0f, 9.0f, false, false}));
  EXPECT_EQ(f.transfer_target, std::nullopt);
  EXPECT_TRUE(f.market_search.empty());
  EXPECT_EQ(f.market_maker, std::nullopt);
  EXPECT_EQ(f.market_category, std::nullopt);
  EXPECT_FALSE(f.market_affordable);
  EXPECT_EQ(f.buy_type, std::nullopt);
}

TEST(FleetState, GroundedCountLeavesOutAircraftInMaintenance) {
  GameState g = demo();
  // Ids are kept here and not references, because adding the second aircraft may move the first in
  // memory.
  const uint32_t a = add_idle(g);
  const uint32_t b = add_idle(g);
  EXPECT_EQ(grounded_count(g), 0u);
  g.aircraft_by_id(a)->grounded = true;
  g.aircraft_by_id(b)->grounded = true;
  EXPECT_EQ(grounded_count(g), 2u);
  engine::state::MaintJob job;
  job.kind = MaintKind::Unscheduled;
  job.end = g.minute + 60;
  // The grounded flag stays set on this aircraft. The count falls from 2 to 1 only because
  // maintenance takes precedence over grounding when the status is worked out.
  g.aircraft_by_id(b)->maintenance = job;
  EXPECT_EQ(grounded_count(g), 1u) << "a grounded aircraft in maintenance counts as Maintenance";
}

// ---- the sale and return question -----------------------------------------------

TEST(FleetQuestion, SaleOfANewAircraftAtFullConditionNamesItsResaleValue) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  Aircraft& a = *g.aircraft_by_id(id);
  a.purchase_price = 100'000'000;
  a.acquired_at = g.minute;
  a.age_at_acquisition = 0.0;
  a.condition = 100.0;
  // The question is built from the game at the moment of the call, so its price follows the
  // aircraft's present state. The second call below shows this with a changed condition.
  const std::optional<Question> q = confirm_question(g, FleetConfirm::sell(id));
  ASSERT_TRUE(q);
  EXPECT_EQ(q->id, "fleet_sell");
  EXPECT_EQ(q->title, "Sell aircraft");
  // The price is written out in full with grouping, unlike the stat sheet, which shortens the same
  // value to R 85.00M.
  EXPECT_EQ(q->body, "Sell " + a.registration + " for R 85,000,000? Its schedules and waiting flights are removed.");
  EXPECT_EQ(q->confirm_label, "Sell");
  EXPECT_EQ(q->registration, a.registration);

  // The 0.25 is half of the condition taken as a fraction. That makes 0.85 x 0.75 = 0.6375 of the
  // price, or R 63,750,000.
  a.condition = 50.0;  // 0.85 x (0.5 + 0.25)
  EXPECT_THAT(confirm_question(g, FleetConfirm::sell(id))->body, testing::HasSubstr("for R 63,750,000?"));
}

TEST(FleetQuestion, ReturnOfALease) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  // The aircraft is not turned into a lease first: the wording follows the kind of question asked,
  // not the ownership.
  const std::optional<Question> q = confirm_question(g, FleetConfirm::return_lease(id));
  ASSERT_TRUE(q);
  EXPECT_EQ(q->id, "fleet_return");
  EXPECT_EQ(q->title, "Return lease");
  EXPECT_EQ(q->body, "Hand " + g.aircraft_by_id(id)->registration +
                         " back to the lessor? The deposit is refunded (less a fee inside 90 days).");
  EXPECT_EQ(q->confirm_label, "Return");
}

TEST(FleetQuestion, AnAircraftThatIsGoneAsksNothing) {
  // An id that no longer names an aircraft gives no question at all, so there is no dialog to
  // confirm for something that is gone.
  GameState g = demo();
  EXPECT_EQ(confirm_question(g, FleetConfirm::sell(424242)), std::nullopt);
  EXPECT_EQ(confirm_question(g, FleetConfirm::return_lease(424242)), std::nullopt);
}

// ---- the stage ----------------------------------------------------------------------

TEST(FleetStage, SpinStepWrapsYawClampsPitchAndIgnoresNoMovement) {
  struct Case {
    StageView from;
    ImVec2 delta;
    float yaw, pitch;
  };
  const StageView start;
  // One pixel turns the yaw by 0.4 degrees and the pitch by 0.25. So 450 pixels are 180 degrees,
  // and 38 + 180 = 218 wraps to -142. Forty pixels down add 10 to the pitch, which is held between
  // 0 and 35. Yaw runs from -180 up to, but not including, 180.
  for (const Case& c : std::vector<Case>{
           {start, {450, 0}, -142.0f, 9.0f},                 // 38 + 180 wraps past 180
           {start, {-450, 0}, -142.0f, 9.0f},                // and the other way round
           {start, {900, 0}, 38.0f, 9.0f},                   // once around
           {{179.0f, 9, false, false}, {2.5f, 0}, -180.0f, 9.0f},  // 180 itself is -180
           {{-179.0f, 9, false, false}, {-5, 0}, 179.0f, 9.0f},
           {start, {0, 40}, 38.0f, 19.0f},                   // down raises the viewpoint
           {start, {0, 1000}, 38.0f, 35.0f},
           {start, {0, -1000}, 38.0f, 0.0f},
       }) {
    StageView v = c.from;
    ui::fleet::stage::spin_step(v, c.delta);
    EXPECT_NEAR(v.yaw, c.yaw, 1e-3f) << c.delta.x << "," << c.delta.y;
    EXPECT_NEAR(v.pitch, c.pitch, 1e-3f);
    // The marks are set even where the view ends up as it began, as after a full turn of 900
    // pixels: what counts is that the pointer moved.
    EXPECT_TRUE(v.dragging);
    EXPECT_TRUE(v.touched);
  }
  StageView still{12.0f, 3.0f, false, false};
  // A press without movement must leave both flags clear, otherwise a plain click would already
  // count as having turned the aircraft.
  ui::fleet::stage::spin_step(still, {0, 0});
  EXPECT_EQ(still, (StageView{12.0f, 3.0f, false, false})) << "no movement, no change";
}

TEST(FleetStage, ResetKeepsTouched) {
  StageView v{-100.0f, 30.0f, true, true};
  // The angles return to their start and the drag ends, but touched stays set because the player
  // has already handled the view.
  ui::fleet::stage::reset_view(v);
  EXPECT_EQ(v, (StageView{38.0f, 9.0f, false, true}));
}

TEST(FleetStage, FloorLinesAndPictureInset) {
  EXPECT_NEAR(ui::fleet::stage::floor_line_fraction(1), 0.10882f, 1e-5f);
  EXPECT_NEAR(ui::fleet::stage::floor_line_fraction(2), 0.32988f, 1e-5f);
  EXPECT_NEAR(ui::fleet::stage::floor_line_fraction(3), 0.63110f, 1e-5f);

  const ui::tk::Rect stage = ui::tk::Rect::from_min_size({100, 50}, {600, 150});
  // The reserve of 66 is cut to 0.4 of a 150-high stage.
  const ui::tk::Rect pic = ui::fleet::stage::picture_rect(stage, 66.0f);
  // The picture is set in by 3 percent of the width on each side: 0.03 x 600 = 18, which gives 118
  // and 682. At the bottom it keeps 4 percent of the height free, 6 of 150, which gives 194.
  EXPECT_NEAR(pic.min.x, 118.0f, 1e-3f);
  // The 60 is the shortened reserve, 0.4 x 150, and the 3 is a further 2 percent of the height.
  EXPECT_NEAR(pic.min.y, 50.0f + 60.0f + 3.0f, 1e-3f);
  EXPECT_NEAR(pic.max.x, 682.0f, 1e-3f);
  EXPECT_NEAR(pic.max.y, 194.0f, 1e-3f);
  const ui::tk::Rect tall = ui::fleet::stage::picture_rect(ui::tk::Rect::from_min_size({0, 0}, {600, 300}), 66.0f);
  // Here 0.4 x 300 = 120 is more than 66, so the reserve is used in full, followed by 2 percent of
  // 300.
  EXPECT_NEAR(tall.min.y, 66.0f + 6.0f, 1e-3f);
  EXPECT_NEAR(ui::fleet::stage::picture_rect(stage, 0.0f).min.y, 53.0f, 1e-3f);
}

// ---- the unsaved cabin ---------------------------------------------------------------

TEST(FleetCabin, TheUnsavedLayoutBelongsToOneAircraft) {
  GameState g = demo();
  const Aircraft& a = *g.aircraft_by_id(add_idle(g));
  const Aircraft& b = *g.aircraft_by_id(add_idle(g));
  FleetUi f;
  // Without an unsaved layout the cabin in service is the one to work on.
  EXPECT_EQ(working_cabin(f, a), a.cabin);
  // Four y are exchanged for two j, so the layout truly differs from the one in service and must
  // be kept.
  const Cabin edited{a.cabin.y - 4, a.cabin.j + 2, 0};
  store_cabin_edit(f, a, edited);
  ASSERT_TRUE(f.cabin_edit);
  EXPECT_EQ(working_cabin(f, a), edited);
  EXPECT_EQ(working_cabin(f, b), b.cabin) << "another aircraft's layout is ignored";
  // What is stored here is b's own cabin in service, which is no edit, so the slot is emptied
  // although it held a's layout. There is one slot for the whole fleet.
  store_cabin_edit(f, b, working_cabin(f, b));
  EXPECT_EQ(f.cabin_edit, std::nullopt) << "drawing another aircraft's cabin clears it";
  store_cabin_edit(f, a, edited);
  // A layout equal to the one in service is not kept, so a filled cabin_edit means there is a
  // change to order.
  store_cabin_edit(f, a, a.cabin);
  EXPECT_EQ(f.cabin_edit, std::nullopt) << "edited back to the cabin in service";
}

// ---- queued actions ---------------------------------------------------------------------

TEST(FleetActs, EachActionCarriesItsAircraft) {
  // The ids run from 1 to 10 in the order of the list, so each must equal its index plus one. The
  // other numbers, such as the 77 of Depart, must not be taken for the aircraft.
  const std::vector<Act> acts = {Act::Refit{1, {}},    Act::Maintain{2, MaintKind::ACheck}, Act::Ground{3, true},
                                 Act::Upgrade{4, {}},  Act::Transfer{5, 0},                 Act::FerryHome{6},
                                 Act::AutoThreshold{7, 30.0}, Act::Sell{8}, Act::ReturnLease{9}, Act::Depart{10, 77}};
  for (std::size_t i = 0; i < acts.size(); ++i) EXPECT_EQ(acts[i].aircraft_id(), i + 1) << i;
  // A purchase names no aircraft yet.
  EXPECT_EQ(Act(Act::Acquire{"A320", 0, {}, false}).aircraft_id(), 0u);
}

TEST(FleetActs, AppliedInOrderWithOneToastEachAndPastARefusal) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  const std::string reg = g.aircraft_by_id(id)->registration;
  ui::UiState s;
  const std::vector<Act> acts = {
      Act::Maintain{id, MaintKind::ACheck},        // ordered
      Act::FerryHome{id},                          // refused: already at its base
      Act::AutoThreshold{id, 95.0},                // stored quietly as 80
      Act::Maintain{id, MaintKind::Inspection},    // refused: already in maintenance
      Act::Maintain{424242, MaintKind::Inspection} // refused: no such aircraft
  };
  // A refused action does not stop those after it. Five actions leave four toasts, because storing
  // the threshold says nothing when it succeeds.
  apply_acts(g, s, acts);
  // The ferry text is asked from the engine again instead of being copied here. This relies on the
  // aircraft still being in a state where the flight is refused, as error() needs a refusal to
  // read.
  EXPECT_THAT(toast_texts(s), testing::ElementsAre("A-check started.", g.ferry_home(id).error(),
                                                   reg + " is already in maintenance.", "Aircraft not found."));
  // The count must be right before the toasts are read by index below.
  ASSERT_EQ(s.toasts.size(), 4u);
  EXPECT_EQ(s.toasts[0].level, NoteLevel::Success);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(s.toasts[i].level, NoteLevel::Warning) << i;
  for (const ui::Toast& t : s.toasts) EXPECT_TRUE(t.title.empty());
  // The refused inspection must not have replaced the A-check that was already under way.
  EXPECT_EQ(g.aircraft_by_id(id)->maintenance->kind, MaintKind::ACheck);
  EXPECT_EQ(g.aircraft_by_id(id)->auto_maint_threshold, 80.0);
}

TEST(FleetActs, ThresholdsAreClampedAndAMissingAircraftIsReported) {
  struct Case {
    double value, stored;
  };
  GameState g = demo();
  const uint32_t id = add_idle(g);
  // Finite values are held between 0 and 80. NaN and infinity must both become 0, which a plain
  // clamp would not do: it would pass NaN through and turn infinity into 80. They therefore have
  // to be caught before the clamp.
  for (const Case c : {Case{95, 80}, Case{80, 80}, Case{35.5, 35.5}, Case{0, 0}, Case{-5, 0},
                       Case{std::numeric_limits<double>::quiet_NaN(), 0},
                       Case{std::numeric_limits<double>::infinity(), 0}}) {
    // A fresh state for each case keeps toasts from an earlier one out of the check for none.
    ui::UiState s;
    apply_acts(g, s, std::vector<Act>{Act::AutoThreshold{id, c.value}});
    EXPECT_EQ(g.aircraft_by_id(id)->auto_maint_threshold, c.stored) << c.value;
    EXPECT_TRUE(s.toasts.empty()) << "no toast for a stored threshold";
  }
  ui::UiState s;
  // Success is silent for this action, but a refusal is still reported like that of the others.
  apply_acts(g, s, std::vector<Act>{Act::AutoThreshold{424242, 30.0}});
  EXPECT_THAT(toast_texts(s), testing::ElementsAre("Aircraft not found."));
  EXPECT_EQ(s.toasts.front().level, NoteLevel::Warning);
}

TEST(FleetActs, SuccessTextsOfTheOtherActions) {
  GameState g = demo();
  open_everything(g);
  const uint64_t cpt = airport("CPT");
  // The second call in the message is evaluated only when the assertion fails, so the base is not
  // set up twice.
  ASSERT_TRUE(g.establish_base(cpt).has_value()) << g.establish_base(cpt).error();
  g.holding(cpt)->gates_owned = 2;
  // The actions get an aircraft each, so that a transfer or an upgrade under way cannot cause the
  // next one to be refused. Grounding is the exception, since its second action undoes the first.
  const uint32_t ground = add_idle(g);
  const uint32_t moved = add_idle(g);
  const uint32_t upgraded = add_idle(g, "A320");
  const uint32_t away = add_idle(g);
  // The aircraft must stand away from its base, because a ferry flight home is refused when it is
  // already there.
  g.aircraft_by_id(away)->location = cpt;

  ui::UiState s;
  apply_acts(g, s, std::vector<Act>{Act::Ground{ground, true}, Act::Ground{ground, false},
                                    Act::Transfer{moved, cpt}, Act::Upgrade{upgraded, engine::state::UpgradeKind::Winglets},
                                    Act::FerryHome{away}});
  EXPECT_THAT(toast_texts(s), testing::ElementsAre("Aircraft grounded.", "Aircraft returned to service.",
                                                   "Transfer to CPT scheduled.",
                                                   "Upgrade installation started (12 hours).",
                                                   "Ferry flight home scheduled."));
  for (const ui::Toast& t : s.toasts) EXPECT_EQ(t.level, NoteLevel::Success) << t.text;
}

TEST(FleetActs, ARefitOrderClearsTheUnsavedLayoutOnlyWhenItIsTaken) {
  GameState g = demo();
  const uint32_t id = add_idle(g, "A320");
  // The layout is copied, so it remains the starting cabin even after an order changes the
  // aircraft.
  const Cabin cabin = g.aircraft_by_id(id)->cabin;
  const Cabin edited{cabin.y - 12, cabin.j + 6, 0};
  ui::UiState s;
  s.fleet.cabin_edit = std::pair(id, edited);
  open_everything(g);
  // The feature must be open here. Otherwise the refusal below could come from the missing feature
  // and would say nothing about the unchanged layout.
  ASSERT_TRUE(g.require(engine::design::Feature::CustomCabin).has_value());
  // Unchanged layout: refused, the edit stays.
  apply_acts(g, s, std::vector<Act>{Act::Refit{id, cabin}});
  // The toasts of both orders gather in the same state, so the last one belongs to the order just
  // applied.
  EXPECT_EQ(toast_texts(s).back(), "The cabin layout is unchanged.");
  EXPECT_TRUE(s.fleet.cabin_edit.has_value());
  // This order is accepted, and only then is the unsaved layout dropped. After a refusal the
  // player can go on from the same edit.
  apply_acts(g, s, std::vector<Act>{Act::Refit{id, edited}});
  EXPECT_EQ(toast_texts(s).back(), "Cabin refit ordered. The aircraft is in the hangar for 6 hours.");
  EXPECT_EQ(s.fleet.cabin_edit, std::nullopt);
}

}  // namespace
