// What each button of the map's views asks of the map: the views are drawn
// alone in headless frames (no map to carry the actions out), a button is
// clicked by its label, and the queue on MapUi::actions is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "../kit_harness.hpp"
#include "../test_helpers.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/text.hpp"
#include "ui/map/panels.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/probe.hpp"

namespace panels = ui::map::panels;
namespace tk = ui::tk;
using engine::state::GameState;
using panels::Action;

namespace {

using ui::test::row;

// The seed is fixed, so a fresh call gives an untouched twin of the game a view was drawn with,
// and the tests compare against it.
GameState demo_game() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(2027);
  return engine::setup::demo_game_with(rng);
}

// One view drawn into a 640-wide column, clicked by label.
struct View {
  kit_test::Harness h;
  GameState game = demo_game();
  ui::UiState st;
  // The planner's footer is handed its queue as an argument, while the windows write to
  // st.map.actions; keeping the two apart shows which one a button used.
  std::vector<Action> footer_actions;
  // Set this before drawing any frame: calling an empty std::function throws.
  std::function<void(tk::Ui&)> body;

  View() {
    h.screen = tk::Rect::from_xyxy(0, 0, 1280, 1000);
    // The probe has to be on before the first frame, since where() finds buttons in its log.
    tk::probe::enable(*h.ctx, true);
  }
  void draw(tk::Ui& ui) {
    tk::Ui col = ui.child(tk::Rect::from_xyxy(20, 20, 660, 980), tk::Layout::top_down(tk::Align::Min));
    body(col);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) h.frame([&](tk::Ui& ui) { draw(ui); });
  }
  // Finds the first widget with this label, ignoring ASCII case. Widgets with no visible area are
  // passed over, and the point returned is the centre of the visible part, so a click there lands
  // on the widget even when it is partly clipped.
  std::optional<ImVec2> where(std::string_view label) {
    const std::string want = engine::text::ascii_upper(label);
    for (const tk::probe::Widget& w : tk::probe::log(*h.ctx)->widgets)
      if (engine::text::ascii_upper(w.label) == want && w.visible.is_positive()) return w.visible.center();
    return std::nullopt;
  }
  bool click(std::string_view label) {
    // The label can be looked up only after the view has been drawn, so frames come first.
    frames(2);
    const std::optional<ImVec2> at = where(label);
    if (!at) return false;
    h.click(*at, [&](tk::Ui& ui) { draw(ui); });
    // One more frame with the pointer at AWAY redraws the view after the click, so the probe's log
    // shows the new state.
    h.at(kit_test::AWAY, false, [&](tk::Ui& ui) { draw(ui); });
    return true;
  }
};

// Gives null for an empty queue, for more than one action and for an action of another type, so a
// button that queues twice fails too. The pointer leads into the vector and is good only until the
// queue changes.
template <typename T>
const T* only(const std::vector<Action>& actions) {
  return actions.size() == 1 ? std::get_if<T>(&actions.front()) : nullptr;
}

}  // namespace

TEST(MapPanelsActions, TheAirportViewsButtonsQueueTheirActions) {
  const uint64_t jnb = row("JNB"), plz = row("PLZ"), cpt = row("CPT");
  const struct {
    uint64_t airport;
    const char* label;
    std::function<bool(const std::vector<Action>&)> check;
  } cases[] = {
      {plz, "Open route from JNB",
       [&](const auto& a) { auto* o = only<panels::OpenRoute>(a); return o && o->from == jnb && o->to == plz; }},
      {plz, "Preview route",
       [&](const auto& a) { auto* e = only<panels::EnterPlanner>(a); return e && e->origin == jnb && e->target == plz; }},
      {plz, "Establish base",
       [&](const auto& a) { auto* e = only<panels::EstablishBase>(a); return e && e->airport == plz; }},
      {jnb, "Plan route from here",
       [&](const auto& a) { auto* e = only<panels::EnterPlanner>(a); return e && e->origin == jnb && !e->target; }},
      {jnb, "Manage airport",
       [&](const auto& a) { auto* g = only<panels::GoTo>(a); return g && g->screen == ui::Screen::Airports; }},
      {cpt, "View routes",
       [&](const auto& a) { auto* g = only<panels::GoTo>(a); return g && g->screen == ui::Screen::Routes; }},
  };
  for (const auto& c : cases) {
    // A new view for each case starts with an empty queue, which the one-action check relies on.
    View v;
    // The window is drawn without the map that would carry actions out, so they stay in the queue
    // to be read.
    v.body = [&](tk::Ui& ui) { panels::airport_window(ui, v.game, v.st, c.airport); };
    ASSERT_TRUE(v.click(c.label)) << c.label;
    EXPECT_TRUE(c.check(v.st.map.actions)) << c.label << ": " << v.st.map.actions.size() << " queued";
    // The view itself changes nothing of the game.
    EXPECT_EQ(v.game.routes.size(), demo_game().routes.size());
    EXPECT_EQ(v.game.bases(), demo_game().bases());
  }
}

TEST(MapPanelsActions, TheSheetsButtonsQueueTheirActions) {
  View route;
  // A copy, so the expected values do not depend on what the game's route list does later.
  const engine::state::Route r = route.game.routes.front();
  route.body = [&](tk::Ui& ui) { panels::route_window(ui, route.game, route.st, r.id); };
  ASSERT_TRUE(route.click("Prices & demand"));
  const auto* view = only<panels::ViewRoute>(route.st.map.actions);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->id, r.id);
  // Emptied so that the next click is alone in the queue; the pointer in view is dead from here
  // on.
  route.st.map.actions.clear();
  ASSERT_TRUE(route.click("Show on map"));
  const auto* fly = only<panels::FlyTo>(route.st.map.actions);
  ASSERT_NE(fly, nullptr);
  EXPECT_EQ(fly->airports, (std::vector<uint64_t>{r.origin, r.dest}));

  View plane;
  const uint32_t id = plane.game.aircraft.front().id;
  plane.body = [&](tk::Ui& ui) { panels::aircraft_window(ui, plane.game, plane.st, id); };
  ASSERT_TRUE(plane.click("Open in Fleet"));
  const auto* open = only<panels::OpenAircraft>(plane.st.map.actions);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->id, id);
}

TEST(MapPanelsActions, TheFooterQueuesOneActionPerClick) {
  const uint64_t jnb = row("JNB"), plz = row("PLZ");
  const struct {
    const char* label;
    std::function<bool(const std::vector<Action>&)> check;
  } cases[] = {
      {"Confirm route",
       [&](const auto& a) { auto* o = only<panels::OpenRoute>(a); return o && o->from == jnb && o->to == plz; }},
      {"Retarget", [](const auto& a) { return only<panels::ClearTarget>(a) != nullptr; }},
      {"Exit planner", [](const auto& a) { return only<panels::ExitPlanner>(a) != nullptr; }},
  };
  for (const auto& c : cases) {
    View v;
    v.body = [&](tk::Ui& ui) {
      panels::route_preview(ui, v.game, jnb, plz);
      // Preview and footer share one column, as the footer's buttons need the same origin and
      // target the preview shows.
      panels::route_preview_footer(ui, jnb, plz, v.footer_actions);
    };
    ASSERT_TRUE(v.click(c.label)) << c.label;
    EXPECT_TRUE(c.check(v.footer_actions)) << c.label;
    // The footer must use the queue it was given and leave the map's own alone.
    EXPECT_TRUE(v.st.map.actions.empty());
  }
}

TEST(MapPanelsActions, ASelectorClickHoldsFromTheNextFrame) {
  View v;
  // A second base beside JNB gives the selector something to switch to.
  v.game.holding_mut_or_insert(row("DUR")).is_base = true;
  v.body = [&](tk::Ui& ui) { panels::airport_window(ui, v.game, v.st, row("PLZ")); };
  v.frames(2);
  // With nothing picked yet, drawing the window settles on JNB as the base.
  EXPECT_EQ(v.st.map.from_base, row("JNB"));
  ASSERT_TRUE(v.where("Open route from JNB"));
  ASSERT_TRUE(v.click("DUR"));
  EXPECT_EQ(v.st.map.from_base, row("DUR"));
  // This reads the frame drawn after the click, where the button's label already follows the new
  // base.
  EXPECT_TRUE(v.where("Open route from DUR"));
  // Choosing a base is a change of view state and queues nothing.
  EXPECT_TRUE(v.st.map.actions.empty());
}
