// The map clicked, stepped back and filtered the way a player does it:
// markers, planes and routes, the route planner, the strips over the map,
// the controls, the filter drop-downs and the hover cards.
#include <gtest/gtest.h>

#include <cmath>

#include "../driver.hpp"
#include "map_points.hpp"
#include "data/airports.hpp"
#include "engine/state.hpp"
#include "ui/map/map.hpp"
#include "ui/map/paint.hpp"
#include "ui/map/scene.hpp"
#include "ui/tk/popup.hpp"

namespace map = ui::map;
namespace tk = ui::tk;
using ui::PanelKind;
using ui::PanelTag;
using ui::test::Driver;
using ui::test::Options;

namespace {

using ui::test::map_points::marker_at;
using ui::test::map_points::ocean;
using ui::test::map_points::row;
using ui::test::map_points::view_of;

// Puts the airport's marker at the screen point p (camera moved, no flight).
void put_marker(Driver& d, const char* iata, ImVec2 p) {
  // Works backwards from the projection: the current view supplies the scale and the rectangle's
  // middle, and the centre is then chosen so that the airport falls on p.
  ui::MapUi& m = d.ui().map;
  // A flight still under way would carry the camera off the centre set below.
  m.fly_to.reset();
  const auto& a = data::airports::AIRPORTS[row(iata)];
  const map::PointD w = map::project(a.lat, a.lon);
  const map::View v = view_of(d);
  const ImVec2 c = v.rect.center();
  // Points divided by the scale give world units. At a scale of 1600, a p 80 points right of the
  // middle puts the centre 80 / 1600 = 0.05 west of the airport.
  m.centre = {w.x - double(p.x - c.x) / v.scale, w.y - double(p.y - c.y) / v.scale};
  d.frames(2);
}

// Turns an existing holding into a base, and appends a new one only when the airport has none, so
// calling it never gives an airport a second holding.
void add_base(Driver& d, const char* iata) {
  auto& g = d.game();
  for (auto& h : g.holdings)
    if (h.airport == row(iata)) {
      h.is_base = true;
      return;
    }
  engine::state::AirportHolding h;
  h.airport = row(iata);
  h.is_base = true;
  g.holdings.push_back(h);
}

void press_escape(Driver& d) { d.press(tk::Key::Escape); }

}  // namespace

// ---- normal clicks ----

TEST(MapClicks, MarkerOpensItsPanelAndEmptyMapClears) {
  Driver d = Driver::demo();
  d.click_at(marker_at(d, "CPT"));
  d.settle();
  EXPECT_EQ(d.ui().map.selected, row("CPT"));
  EXPECT_EQ(d.ui().panel.current, PanelKind::airport(row("CPT")));
  d.click_at(ocean(d));
  d.settle();
  EXPECT_FALSE(d.ui().map.selected);
}

TEST(MapClicks, EscapeClosesThePanelFirstThenClearsTheSelection) {
  Driver d = Driver::demo();
  d.click_at(marker_at(d, "CPT"));
  d.settle();
  // Without an open panel the first Escape would fall through to the selection, and the order
  // checked below would mean nothing.
  ASSERT_TRUE(d.ui().panel.current);
  press_escape(d);
  EXPECT_FALSE(d.ui().panel.current);
  EXPECT_EQ(d.ui().map.selected, row("CPT"));
  press_escape(d);
  EXPECT_FALSE(d.ui().map.selected);
}

TEST(MapClicks, MarkerClickNudgesTheCameraClearOfThePanel) {
  Driver d = Driver::demo();
  // A marker near the right edge, where the panel will open.
  put_marker(d, "DUR", {d.ui().map.map_rect.max.x - 80.0f, d.ui().map.map_rect.center().y});
  // Taken after put_marker has moved the camera and before the click, so the comparison below
  // measures only what the click asks for.
  const double x = d.ui().map.centre.x;
  d.click_at(marker_at(d, "DUR"));
  // Read straight after the click, with no settling in between that could let the camera arrive.
  ASSERT_TRUE(d.ui().map.fly_to);
  EXPECT_GT(d.ui().map.fly_to->x, x);  // the world moves left under the camera
}

TEST(MapClicks, PlaneOpensItsAircraftPanel) {
  Driver d = Driver::demo();
  ui::MapUi& m = d.ui().map;
  // Fly the day until an aircraft is in the air.
  const map::PlaneVis* plane = nullptr;
  // Declared outside the loop because plane points into it. The loop ends as soon as plane is set,
  // so the vector is not refilled under the pointer.
  std::vector<map::PlaneVis> planes;
  // 96 steps of 15 minutes make 1440 minutes, one whole day of flights.
  for (int i = 0; i < 96 && !plane; ++i) {
    d.advance_minutes(15);
    const map::SceneFacts facts = map::scene_facts(d.game());
    const auto markers = map::build_markers(d.game(), m, facts, view_of(d), m.zoom, false);
    planes = map::build_planes(d.game(), view_of(d), 0.0);
    for (const map::PlaneVis& p : planes) {
      // A plane qualifies when it is at least 120 points inside the map's edges, away from the
      // strips there, and more than 30 points from each marker's middle. Squared distances are
      // compared, 900 being 30 times 30, which saves the square root.
      bool clear = m.map_rect.shrink(120.0f).contains(p.pos);
      for (const map::Marker& mk : markers) {
        const ImVec2 dd = mk.pos - p.pos;
        clear = clear && dd.x * dd.x + dd.y * dd.y > 30.0f * 30.0f;
      }
      if (clear) plane = &p;
    }
  }
  ASSERT_NE(plane, nullptr);
  // The drawn plane knows only its flight, while the panel is keyed by aircraft, so the id is
  // looked up through the game's flights.
  const uint32_t flight = plane->flight;
  uint32_t aircraft = 0;
  for (const auto& f : d.game().flights)
    if (f.id == flight) aircraft = f.aircraft_id;
  const ImVec2 at = plane->pos;
  // Keep the markers out of the way: hover tests take markers first.
  d.click_at({std::round(at.x), std::round(at.y)});
  d.settle();
  EXPECT_EQ(d.ui().panel.current, PanelKind::aircraft(aircraft));
}

TEST(MapClicks, RouteOpensItsPanel) {
  Driver d = Driver::demo();
  ui::MapUi& m = d.ui().map;
  // Planes fly along the routes, and one over the chosen point could take the hover or the click
  // in the route's place.
  m.show_aircraft = false;
  d.frame();
  const auto routes = map::build_routes(d.game(), m, view_of(d));
  ASSERT_FALSE(routes.empty());
  // A point on a route inside the map and clear of every marker.
  const map::SceneFacts facts = map::scene_facts(d.game());
  const auto markers = map::build_markers(d.game(), m, facts, view_of(d), m.zoom, false);
  std::optional<ImVec2> on_route;
  for (const ImVec2& p : routes[0].paths.at(0)) {
    // The same clearance as for planes: 120 points inside the edges and more than 30 from a
    // marker, since a marker in reach would win the click.
    bool clear = m.map_rect.shrink(120.0f).contains(p);
    for (const map::Marker& mk : markers) {
      const ImVec2 dd = mk.pos - p;
      clear = clear && dd.x * dd.x + dd.y * dd.y > 30.0f * 30.0f;
    }
    // Keeps the first clear point; later ones are ignored.
    if (clear && !on_route) on_route = p;
  }
  ASSERT_TRUE(on_route);
  d.move_to(*on_route);
  EXPECT_TRUE(d.sees_text("km"));  // the route's card
  d.click_at(*on_route);
  d.settle();
  EXPECT_EQ(d.ui().panel.current, PanelKind::route(routes[0].id));
  EXPECT_FALSE(m.selected);
}

// ---- the planner ----

TEST(MapPlannerDriven, PlanRouteWithOneBaseStartsThereAndLocksTargets) {
  Driver d = Driver::demo();
  // The planner fills in the origin by itself only when there is a single base, so the rest of the
  // test depends on this count.
  ASSERT_EQ(d.game().bases().size(), 1u);
  d.click("Plan route");
  ui::MapUi& m = d.ui().map;
  EXPECT_TRUE(m.planner_on);
  EXPECT_EQ(m.planner_origin, row("JNB"));
  EXPECT_TRUE(d.sees_text("Route planner"));
  d.click_at(marker_at(d, "CPT"));
  EXPECT_EQ(m.planner_target, row("CPT"));
  // A click on another airport replaces the locked target directly; no step back is needed first.
  d.click_at(marker_at(d, "DUR"));
  EXPECT_EQ(m.planner_target, row("DUR"));
  EXPECT_TRUE(d.sees_text("2 Target · DUR"));
  EXPECT_FALSE(d.ui().panel.current);  // planner clicks open no panel
  // Back: the target, then out (the only base is never cleared on its own).
  press_escape(d);
  EXPECT_FALSE(m.planner_target);
  EXPECT_EQ(m.planner_origin, row("JNB"));
  d.click_at(marker_at(d, "CPT"));
  // Button 1 is the right button, which steps back just as Escape does: this click drops the
  // target, the next one leaves the planner.
  d.click_at(ocean(d), 1);
  EXPECT_FALSE(m.planner_target);
  d.click_at(ocean(d), 1);
  EXPECT_FALSE(m.planner_on);
  // Leaving the planner clears the origin too, although no single step back could do so with one
  // base.
  EXPECT_FALSE(m.planner_origin);
}

TEST(MapPlannerDriven, TwoBasesStepBackThroughTheOrigin) {
  Driver d = Driver::demo();
  // Added before the planner opens, so that there are two bases to choose from and the origin
  // starts out empty.
  add_base(d, "CPT");
  d.click("Plan route");
  ui::MapUi& m = d.ui().map;
  EXPECT_FALSE(m.planner_origin);
  EXPECT_TRUE(d.sees_text("1 Origin · select a base"));
  // A non-base origin: the notice, no toast; gone after three seconds.
  const std::size_t toasts = d.toasts().size();
  d.click_at(marker_at(d, "DUR"));
  ASSERT_TRUE(m.planner_notice);
  EXPECT_TRUE(d.sees_text("DUR is not one of your bases. Routes start at a base."));
  d.png("notice");
  EXPECT_EQ(d.toasts().size(), toasts);
  // 186 frames at 60 a second are 3.1 seconds, just past the notice's three.
  d.frames(int(3.1 * 60));
  EXPECT_FALSE(d.sees_text("DUR is not one of your bases. Routes start at a base."));
  EXPECT_TRUE(d.sees_text("Right-click / Esc: back"));

  d.click_at(marker_at(d, "CPT"));
  EXPECT_EQ(m.planner_origin, row("CPT"));
  d.click_at(marker_at(d, "DUR"));
  EXPECT_EQ(m.planner_target, row("DUR"));
  // Three steps back, one for each thing chosen: target, origin, then the planner itself. Escape
  // and the right button are mixed to show that they walk the same steps.
  press_escape(d);
  EXPECT_FALSE(m.planner_target);
  d.click_at(ocean(d), 1);
  EXPECT_FALSE(m.planner_origin);
  EXPECT_TRUE(m.planner_on);
  press_escape(d);
  EXPECT_FALSE(m.planner_on);
}

TEST(MapPlannerDriven, APanelOpenMakesThePlannerInactive) {
  Driver d = Driver::demo();
  add_base(d, "CPT");
  d.click("Plan route");
  d.ui().panel.current = PanelKind::screen(ui::Screen::Fleet);
  d.settle();
  EXPECT_FALSE(d.sees_text("Route planner"));
  EXPECT_TRUE(d.has("Plan route"));
  // The planner is hidden, not left: its flag survives under the open panel.
  EXPECT_TRUE(d.ui().map.planner_on);
}

TEST(MapPlannerDriven, ExitButtonLeavesThePlanner) {
  Driver d = Driver::demo();
  d.click("Plan route");
  d.click("Exit");
  EXPECT_FALSE(d.ui().map.planner_on);
  EXPECT_TRUE(d.has("Plan route"));
}

TEST(MapPlannerDriven, OpenRouteQueuedOpensWithTheGamesToast) {
  Driver d = Driver::demo();
  const uint64_t jnb = row("JNB"), plz = row("PLZ");
  // Actions are queued here and carried out by a later frame, so the frame that follows must run
  // before the route count is taken.
  d.ui().map.actions.push_back(map::panels::EnterPlanner{jnb, plz});
  d.frame();
  const std::size_t routes = d.game().routes.size();
  d.ui().map.actions.push_back(map::panels::OpenRoute{jnb, plz});
  // The same pair is queued twice before a frame runs. The first request opens the route, so the
  // second meets one that already exists.
  d.ui().map.actions.push_back(map::panels::OpenRoute{jnb, plz});
  d.frames(3);
  EXPECT_EQ(d.game().routes.size(), routes + 1);
  EXPECT_FALSE(d.ui().map.planner_on);
  EXPECT_EQ(d.ui().map.selected, plz);
  // The second is refused by the game with its own words.
  const std::string refusal = d.game().validate_route(jnb, plz).error();
  // The refusal was asked for after the route had been opened, so validate_route fails for the
  // same reason as the second request and yields the same words.
  const auto toasts = d.toasts();
  EXPECT_NE(std::find(toasts.begin(), toasts.end(), refusal), toasts.end());
}

// ---- strips over the map ----

TEST(MapStrips, AStripOverAMarkerTakesTheClickAndTheWheel) {
  Driver d = Driver::demo();
  // A reference, so the checks below see the state after each click; the rectangle is copied.
  const ui::MapUi& m = d.ui().map;
  const tk::Rect mr = m.map_rect;
  // Under the legend strip, beside its texts.
  const ImVec2 under(mr.min.x + 12.0f + 3.0f, mr.max.y - 29.0f);
  put_marker(d, "CPT", under);
  d.move_to(under);
  EXPECT_FALSE(d.sees_text("Served by your airline"));  // no card under a strip
  d.click_at(under);
  d.settle();
  EXPECT_FALSE(m.selected);
  EXPECT_FALSE(d.ui().panel.current);
  // The wheel over the controls column does not zoom.
  const float zoom = m.zoom;
  d.wheel(ImVec2(mr.min.x + 36.0f, mr.center().y + 100.0f), 3.0f);
  // Compared exactly, since a wheel turn that reached the map would change the zoom.
  EXPECT_EQ(m.zoom, zoom);
  d.move_to(ImVec2(mr.min.x + 36.0f, mr.center().y + 100.0f));
  EXPECT_TRUE(d.sees_text("–"));
}

TEST(MapStrips, ZoomButtonsWholeWorldAndNetwork) {
  Driver d = Driver::demo();
  ui::MapUi& m = d.ui().map;
  const float z = m.zoom;
  // Cleared first, so that a flight found after the click can only come from the button.
  m.fly_to.reset();
  d.click("Zoom in");
  ASSERT_TRUE(m.fly_to);
  // One press aims at 1.6 times the zoom, held to 40: from 10 it goes to 16, while from 30 the 48
  // is cut to 40.
  EXPECT_NEAR(m.fly_to->zoom, std::min(z * 1.6f, 40.0f), 1e-3);
  m.centre.x = 0.7;
  m.fly_to.reset();
  d.frame();
  // Read back after a frame, so that any correction the map makes to the centre is already
  // included.
  const double x = m.centre.x;
  d.click("Whole world");
  d.settle();
  // The button shows the whole world without turning it: the camera keeps its x and returns to
  // about the middle in y.
  EXPECT_NEAR(m.centre.x, x, 1e-3);
  EXPECT_NEAR(m.centre.y, 0.5, 0.1);
  d.click("Fly to your network");
  EXPECT_TRUE(m.fly_to);
}

TEST(MapStrips, TogglesHideTheirLayers) {
  Driver d = Driver::demo();
  ui::MapUi& m = d.ui().map;
  d.click("Show routes");
  EXPECT_FALSE(m.show_routes);
  d.click("Show aircraft");
  EXPECT_FALSE(m.show_aircraft);
  d.click("Show labels");
  EXPECT_FALSE(m.show_labels);
  EXPECT_FALSE(d.sees_text("CPT"));
  // No route is hovered or carded while routes are off.
  const auto routes = map::build_routes(d.game(), m, view_of(d));
  // The paths are still built while routes are hidden, which gives the pointer a real place to
  // test.
  const auto& path = routes.at(0).paths.at(0);
  d.move_to(path[path.size() / 2]);
  EXPECT_FALSE(d.sees_text("New route · no results yet"));
  d.click("Show labels");
  EXPECT_TRUE(d.sees_text("CPT"));
}

TEST(MapStrips, NarrowMapShowsIconTogglesAndCompactStillShowsStrips) {
  Driver d = Driver::demo(Options{.width = 1099, .height = 900});
  ASSERT_TRUE(d.ui().compact);
  EXPECT_TRUE(d.has("Show routes"));
  EXPECT_TRUE(d.has("Plan route"));
  EXPECT_TRUE(d.sees_text("Served"));
}

// ---- the filter bar ----

TEST(MapFilterDriven, ContinentPickClearsAForeignCountryAndFlies) {
  Driver d = Driver::demo();
  ui::MapUi& m = d.ui().map;
  m.country_filter = "France";
  d.click("Continent");
  ASSERT_TRUE(tk::any_popup_open(d.ctx()));
  // Esc with the list open closes the list, nothing else.
  d.click_at(marker_at(d, "CPT"));  // closes the list, selects nothing
  EXPECT_FALSE(m.selected);
  d.click("Continent");
  d.click("Europe");
  // France lies in Europe, so the country filter survives this pick; Oceania below does not
  // contain it and clears it.
  EXPECT_EQ(m.continent_filter, uint8_t(1));
  EXPECT_EQ(m.country_filter, "France");
  EXPECT_TRUE(m.fly_to);
  EXPECT_FALSE(tk::any_popup_open(d.ctx()));
  d.click("Continent");
  d.click("Oceania");
  EXPECT_FALSE(m.country_filter);
  ASSERT_TRUE(m.fly_to);
  EXPECT_LE(m.fly_to->zoom, 8.0f);
}

TEST(MapFilterDriven, AllCountriesWithNoContinentFliesToTheNetwork) {
  Driver d = Driver::demo();
  ui::MapUi& m = d.ui().map;
  m.country_filter = "France";
  // Moves the camera off the network first; otherwise the final checks could pass without any
  // flight.
  m.centre.x += 0.1;
  d.frame();
  d.click("Country");
  d.click("All countries");
  EXPECT_FALSE(m.country_filter);
  const auto net = map::network_view(d.game(), map::view_rect(m.map_rect, m.panel_width)).value();
  // Enough frames for the flight to end, over six seconds at 60 a second.
  d.frames(400);
  EXPECT_NEAR(m.centre.x, net.x, 1e-3);
  EXPECT_NEAR(m.zoom, net.zoom, 1e-2);
}

TEST(MapFilterDriven, EscapeWithTheListOpenKeepsPlannerAndSelection) {
  Driver d = Driver::demo();
  ui::MapUi& m = d.ui().map;
  // Set directly, so no panel is open and an Escape that got past the list would clear the
  // selection.
  m.selected = row("CPT");
  d.click("Country");
  ASSERT_TRUE(tk::any_popup_open(d.ctx()));
  press_escape(d);
  EXPECT_FALSE(tk::any_popup_open(d.ctx()));
  EXPECT_EQ(m.selected, row("CPT"));
}

// ---- hover cards ----

TEST(MapCards, EachCardKindInAndOutOfThePlanner) {
  Driver d = Driver::demo();
  d.move_to(marker_at(d, "CPT"));
  EXPECT_TRUE(d.sees_text("Served by your airline"));
  d.png("airport_card");
  d.move_to(marker_at(d, "JNB"));
  EXPECT_TRUE(d.sees_text("Your base"));
  // JNB is the only base, so it becomes the origin at once and the other airports are offered as
  // targets.
  d.click("Plan route");
  d.move_to(marker_at(d, "JNB"));
  EXPECT_FALSE(d.sees_text("Click to lock target"));  // the origin itself: no card
  d.move_to(marker_at(d, "PLZ"));
  EXPECT_TRUE(d.sees_text("Click to lock target"));
  EXPECT_TRUE(d.sees_text("km from JNB"));
  d.png("target_card");
}

TEST(MapCards, NoCardWithAPopupOpen) {
  Driver d = Driver::demo();
  d.click("Continent");
  d.move_to(marker_at(d, "CPT"));
  // The same marker shows this text when no list is open, so its absence here is down to the
  // popup.
  EXPECT_FALSE(d.sees_text("Served by your airline"));
}
