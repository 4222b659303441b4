// The map's views end to end: a button of a view queues its action, and the
// map carries it out at the end of its frame (in the compact window, where
// the view is drawn after the map, at the end of the next one).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>
#include <string>

#include "../driver.hpp"
#include "../test_helpers.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "ui/game_widgets/depart.hpp"
#include "ui/map/map.hpp"
#include "ui/map/panels.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/shell/panel_kind.hpp"

namespace tk = ui::tk;
using engine::state::GameState;
using ui::PanelKind;
using ui::Screen;
using ui::test::Driver;
using ui::test::Options;

namespace {

using ui::test::row;

void open(Driver& d, PanelKind kind) {
  d.ui().panel.current = kind;
  d.frames(30);
}

// Looks at both directions, since a route is stored once with an origin and a destination: JNB to
// PLZ also counts as PLZ to JNB.
bool flies(const GameState& g, uint64_t a, uint64_t b) {
  return std::any_of(g.routes.begin(), g.routes.end(), [&](const engine::state::Route& r) {
    return (r.origin == a && r.dest == b) || (r.origin == b && r.dest == a);
  });
}

// Writes the planner's state directly instead of clicking on the map, then runs enough frames for
// the preview's footer to be there to click.
void lock_target(Driver& d, const char* target) {
  ui::MapUi& m = d.ui().map;
  m.planner_on = true;
  m.planner_origin = row("JNB");
  m.planner_target = row(target);
  d.frames(30);
}

}  // namespace

TEST(MapPanelsFlow, OpenRouteFromAnOpenAirportAddsTheRoute) {
  // Runs in both windows because the order of drawing differs: in the compact one the queued
  // action waits for the next frame, and the click must still have its effect by the checks.
  for (const Options o : {Options{}, Options{.width = 1099, .height = 900}}) {
    Driver d = Driver::demo(o);
    open(d, PanelKind::airport(row("PLZ")));
    // Counted before the click, so a notification the demo had already raised does not pass for
    // the new one.
    const std::size_t toasts = d.toasts().size();
    d.click("Open route from JNB");
    EXPECT_TRUE(flies(d.game(), row("JNB"), row("PLZ"))) << o.width;
    EXPECT_GT(d.toasts().size(), toasts) << o.width;  // the game's own notification
  }
}

TEST(MapPanelsFlow, ARefusedRouteWarnsWithTheHintsMessage) {
  Driver d = Driver::demo();
  const uint64_t lhr = row("LHR");
  open(d, PanelKind::airport(lhr));
  // Copied out before the click. The hint and the toast are both held against this one string, so
  // the two cannot drift apart in wording.
  const std::string refusal = d.game().validate_route(row("JNB"), lhr).error();
  ASSERT_TRUE(d.sees_text(refusal));
  d.click("Open route from JNB");
  EXPECT_FALSE(flies(d.game(), row("JNB"), lhr));
  ASSERT_FALSE(d.toasts().empty());
  EXPECT_EQ(d.toasts().back(), refusal);
}

TEST(MapPanelsFlow, ARefusedBaseWarnsWithTheGamesMessage) {
  Driver d = Driver::demo();
  const uint64_t lhr = row("LHR");
  open(d, PanelKind::airport(lhr));
  // Tries the action on a copy, which yields the game's message and leaves the live game untouched
  // for the click. As the attempt is refused, the copy's bases also serve as the expected state
  // afterwards.
  GameState copy = d.game();
  const auto refused = copy.establish_base(lhr);
  ASSERT_FALSE(refused);
  d.click("Establish base");
  EXPECT_EQ(d.game().bases(), copy.bases());
  ASSERT_FALSE(d.toasts().empty());
  EXPECT_EQ(d.toasts().back(), refused.error());
}

TEST(MapPanelsFlow, PreviewRouteClosesThePanelAndThePreviewSlidesIn) {
  Driver d = Driver::demo();
  open(d, PanelKind::airport(row("PLZ")));
  d.click("Preview route");
  const ui::MapUi& m = d.ui().map;
  EXPECT_FALSE(d.ui().panel.current);
  EXPECT_TRUE(m.planner_on);
  EXPECT_EQ(m.planner_origin, row("JNB"));
  EXPECT_EQ(m.planner_target, row("PLZ"));
  EXPECT_TRUE(d.has("Confirm route"));
  EXPECT_TRUE(d.has("Retarget"));
}

// Each button gets its own driver, since each one changes the planner's state and takes the footer
// away.
TEST(MapPanelsFlow, TheFooterConfirmsRetargetsAndLeaves) {
  {
    Driver d = Driver::demo();
    lock_target(d, "PLZ");
    d.click("Confirm route");
    EXPECT_TRUE(flies(d.game(), row("JNB"), row("PLZ")));
    EXPECT_FALSE(d.ui().map.planner_on);
    EXPECT_FALSE(d.has("Confirm route"));
  }
  {
    Driver d = Driver::demo();
    lock_target(d, "PLZ");
    d.click("Retarget");
    EXPECT_TRUE(d.ui().map.planner_on);
    // Retargeting drops only the target; the planner stays on, and the footer goes because there
    // is no pair left to confirm.
    EXPECT_FALSE(d.ui().map.planner_target);
    EXPECT_FALSE(d.has("Confirm route"));
  }
  {
    Driver d = Driver::demo();
    lock_target(d, "PLZ");
    d.click("Exit planner");
    EXPECT_FALSE(d.ui().map.planner_on);
    EXPECT_FALSE(d.has("Confirm route"));
  }
}

TEST(MapPanelsFlow, ConfirmingAFlownPairWarnsAndKeepsThePlanner) {
  Driver d = Driver::demo();
  lock_target(d, "CPT");
  const std::string refusal = d.game().validate_route(row("JNB"), row("CPT")).error();
  d.click("Confirm route");
  ASSERT_FALSE(d.toasts().empty());
  EXPECT_EQ(d.toasts().back(), refusal);
  // Only a confirmed route ends the planner. After a refusal the target is kept too, so the player
  // can read the reason and choose again.
  EXPECT_TRUE(d.ui().map.planner_on);
  EXPECT_EQ(d.ui().map.planner_target, row("CPT"));
}

TEST(MapPanelsFlow, TheRouteSheetAsksForRoutesOrMovesTheCamera) {
  Driver d = Driver::demo();
  const uint32_t id = d.game().routes.front().id;
  open(d, PanelKind::route(id));
  // Clicked first, because the other button leads away to the Routes screen.
  d.click("Show on map");
  EXPECT_TRUE(d.ui().map.fly_to.has_value());
  d.click("Prices & demand");
  EXPECT_EQ(d.open_screen(), Screen::Routes);
  EXPECT_EQ(d.ui().routes.selected_route, id);
}

TEST(MapPanelsFlow, OpenInFleetAsksForTheAircraftInTheHangar) {
  Driver d = Driver::demo();
  // The last aircraft rather than the first, so that in a fleet of several a selection falling
  // back to the first one would fail.
  const uint32_t id = d.game().aircraft.back().id;
  // Starts on the other tab, so the check at the end proves that the button switches it.
  d.ui().fleet.fleet_screen_tab = ui::fleet::Tab::Market;
  open(d, PanelKind::aircraft(id));
  d.click("Open in Fleet");
  EXPECT_EQ(d.open_screen(), Screen::Fleet);
  EXPECT_EQ(d.ui().fleet.selected_aircraft, id);
  EXPECT_EQ(d.ui().fleet.fleet_screen_tab, ui::fleet::Tab::MyFleet);  // the hangar, not the market
}

// Each action of the map asked the way a player asks it: a refusal is the
// toast word for word; an opened route or a new base is announced by the
// game's own notification, which becomes the toast; a departure from the
// aircraft sheet is the departure row's toast. The frame leaves that one
// toast and no other.
TEST(MapActions, EachAnswerReachesTheToastUnchanged) {
  using engine::state::NoteLevel;
  using ui::test::own_toast;
  using ui::test::toast_of;
  using ui::test::ToastLine;
  // Returns the action to run later. The target is captured by value, because the parameter is
  // gone by the time the returned lambda runs.
  const auto confirm = [&](const char* target) {
    return [&, target](Driver& d) {
      lock_target(d, target);
      // Copied once the frames have run and just before the click, so the copy answers from the
      // same state as the live game.
      GameState copy = d.game();
      const auto answer = copy.open_route(row("JNB"), row(target));
      // Drops what opening the view may have raised; cleared any earlier, those toasts would be
      // counted against the click.
      d.ui().toasts.clear();
      d.click("Confirm route");
      return answer ? toast_of(copy.notifications.front()) : own_toast(NoteLevel::Warning, answer.error());
    };
  };
  const auto base = [&](const char* iata, int64_t cash) {
    return [&, iata, cash](Driver& d) {
      d.game().cash = cash;
      // 30,000 points lie between 27,951 and 90,510, which allows three bases. The limit is then
      // out of the way and the cash alone separates the two cases.
      d.game().airline.xp = 30'000;  // room for a second base
      open(d, PanelKind::airport(row(iata)));
      GameState copy = d.game();
      const auto answer = copy.establish_base(row(iata));
      d.ui().toasts.clear();
      d.click("Establish base");
      return answer ? toast_of(copy.notifications.front()) : own_toast(NoteLevel::Warning, answer.error());
    };
  };
  const auto depart = [](bool grounded) {
    return [grounded](Driver& d) {
      const uint32_t id = d.game().aircraft.front().id;
      // Set before the view opens and before the copy is made, so the sheet, the copy and the
      // click all see the same aircraft.
      d.game().aircraft.front().grounded = grounded;
      open(d, PanelKind::aircraft(id));
      GameState copy = d.game();
      const engine::state::Aircraft& a = *copy.aircraft_by_id(id);
      // Picks the route from the remembered quick routes and those offered from the aircraft's
      // base, so the expected text names the destination without fixing one here.
      const uint32_t route =
          ui::depart::chosen_route(copy, d.ui().quick_routes, id, ui::depart::offered_routes(copy, a.base));
      const auto when = copy.earliest_departure(id, route);
      d.ui().toasts.clear();
      d.click("Depart");
      // A refusal returns here, so the route lookup and the time below are only dereferenced for a
      // departure that was accepted.
      if (!when) return own_toast(NoteLevel::Warning, when.error());
      return own_toast(NoteLevel::Success,
                       ui::depart::departure_text(a.registration,
                                                  data::airports::AIRPORTS[copy.route_by_id(route)->dest].iata, *when));
    };
  };
  struct Case {
    std::string name;
    // A std::function, since confirm, base and depart each return a lambda of a different type.
    std::function<ToastLine(Driver&)> act;
    NoteLevel level;
  };
  const std::vector<Case> cases = {
      {"confirm a route", confirm("PLZ"), NoteLevel::Success},
      {"confirm a flown pair", confirm("CPT"), NoteLevel::Warning},
      {"establish a base", base("DUR", 2'000'000'000), NoteLevel::Success},
      {"establish a base without the cash", base("DUR", 0), NoteLevel::Warning},
      {"depart from the sheet", depart(false), NoteLevel::Success},
      {"depart grounded", depart(true), NoteLevel::Warning},
  };
  for (const Case& c : cases) {
    // A fresh game for each case, so a route opened or cash spent in one does not change the next
    // one's answer.
    Driver d = Driver::demo();
    const ToastLine want = c.act(d);
    // Further frames, so that a second or late toast would show up in the comparison.
    d.frames(2);
    // The expected line follows whatever the engine answered, so on its own it would also match if
    // an action meant to succeed were refused. The level in the table pins down which outcome each
    // case is about.
    EXPECT_EQ(want.level, c.level) << c.name;
    // Compares the whole list, so a duplicate or an additional toast fails as well as a wrong
    // text.
    EXPECT_EQ(d.toast_lines(), std::vector<ToastLine>{want}) << c.name;
  }
}
