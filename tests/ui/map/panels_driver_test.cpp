// The map's airport, route and aircraft views and its route preview, driven
// as a player drives them: what each shows, the origin selector, vanished
// subjects, and the preview panel sliding in over the map and keeping the
// pointer off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "../driver.hpp"
#include "../test_helpers.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "engine/network.hpp"
#include "engine/num.hpp"
#include "ui/map/map.hpp"
#include "ui/map/panels.hpp"
#include "ui/shell/panel_kind.hpp"

namespace panels = ui::map::panels;
namespace tk = ui::tk;
using engine::state::GameState;
using ui::PanelKind;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Options;

namespace {

using ui::test::row;

// The fixed seed gives the same random sequence on each run, which the airports, routes and fleet
// expected below depend on.
GameState demo_game() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(2027);
  return engine::setup::demo_game_with(rng);
}

// The demo with a second base at Durban.
GameState two_bases() {
  GameState g = demo_game();
  g.holding_mut_or_insert(row("DUR")).is_base = true;
  return g;
}

// Sets the panel's kind directly instead of clicking a marker, then runs 30 frames so that the
// checks see the panel drawn and at rest.
void open(Driver& d, PanelKind kind) {
  d.ui().panel.current = kind;
  d.frames(30);
}

// Builds the expected text from the engine's own distance, rounding and digit grouping, so a check
// fails when the view disagrees with the engine, not when the airport data changes.
std::string km_from(const char* a, const char* b) {
  return engine::fmt_int(engine::num::round_i64(engine::geo::airport_distance_km(row(a), row(b)))) + " km";
}

// Locks the planner on JNB -> target and lets the preview slide in.
void lock_target(Driver& d, const char* target) {
  ui::MapUi& m = d.ui().map;
  m.planner_on = true;
  m.planner_origin = row("JNB");
  m.planner_target = row(target);
  d.settle();
}

// The preview panel's rectangle among the map's overlay blocks: the one
// level with the panel's resting top (the strips lie elsewhere).
std::optional<tk::Rect> preview_block(const ui::MapUi& m) {
  // Only the top edge and the width are compared, exactly, because the panel moves sideways:
  // leaving out x lets the block be found in the middle of its slide as well as at rest. With no
  // such block the result is nullopt, which the tests also use to show that the preview is gone.
  const tk::Rect rest = panels::side_panel_rect(m.map_rect);
  for (const tk::Rect& b : m.overlay_blocks)
    if (b.min.y == rest.min.y && b.width() == rest.width()) return b;
  return std::nullopt;
}

}  // namespace

TEST(MapPanelsDriver, ABaseShowsOnlyItsTwoButtons) {
  Driver d = Driver::demo();
  open(d, PanelKind::airport(row("JNB")));
  EXPECT_TRUE(d.has("Plan route from here"));
  EXPECT_TRUE(d.has("Manage airport"));
  EXPECT_FALSE(d.has("Establish base"));
  EXPECT_FALSE(d.sees_text("Route fee"));
  EXPECT_FALSE(d.sees_text("Base cost"));
  EXPECT_TRUE(d.sees_text("Your base"));
  // The only base: no demand from other bases.
  EXPECT_FALSE(d.sees_text("Demand today"));
}

TEST(MapPanelsDriver, AnOpenAirportOffersTheRouteThePreviewAndABase) {
  Driver d = Driver::demo();
  open(d, PanelKind::airport(row("PLZ")));
  EXPECT_TRUE(d.has("Open route from JNB"));
  EXPECT_TRUE(d.has("Preview route"));
  EXPECT_TRUE(d.has("Establish base"));
  EXPECT_TRUE(d.sees_text("Open to you"));
  EXPECT_TRUE(d.sees_text(engine::fmt_money(engine::network::route_fee(row("PLZ")))));
  // The 1 is the demo's single base, JNB; the limit comes from the game, as it depends on the
  // airline's level.
  EXPECT_TRUE(d.sees_text(panels::bases_caption(1, d.game().max_bases())));
  EXPECT_TRUE(d.sees_text(km_from("JNB", "PLZ")));
  EXPECT_FALSE(d.has("Origin base"));  // one base: no selector
}

// The demo already flies JNB – CPT, so opening and previewing that route make no sense here. Being
// served does not make Cape Town a base, so that offer has to stay.
TEST(MapPanelsDriver, AServedAirportShowsTheActiveRouteInstead) {
  Driver d = Driver::demo();
  open(d, PanelKind::airport(row("CPT")));
  EXPECT_TRUE(d.sees_text("Route JNB – CPT active"));
  EXPECT_TRUE(d.has("View routes"));
  EXPECT_FALSE(d.has("Open route from JNB"));
  EXPECT_FALSE(d.has("Preview route"));
  EXPECT_TRUE(d.has("Establish base"));
}

TEST(MapPanelsDriver, ALockedAirportShowsItsLevelNoteAndStillItsButtons) {
  Driver d = Driver::demo();
  const uint64_t lhr = row("LHR");
  open(d, PanelKind::airport(lhr));
  const auto refusal = d.game().airport_open(lhr);
  // Stops the test if the airport is open, since error() below may only be read from a refusal.
  ASSERT_FALSE(refusal);
  const std::optional<uint32_t> level = d.game().airport_lock_level(lhr);
  // A lock with a level shows that level, for example "Level 7" when the optional holds 7; a lock
  // without one falls back to "Locked".
  EXPECT_TRUE(d.sees_text(level ? "Level " + std::to_string(*level) : std::string("Locked")));
  EXPECT_TRUE(d.sees_text(refusal.error()));
  EXPECT_TRUE(d.has("Open route from JNB"));
  EXPECT_TRUE(d.has("Establish base"));
  // The red hint is the route rules' own message.
  EXPECT_TRUE(d.sees_text(d.game().validate_route(row("JNB"), lhr).error()));
}

TEST(MapPanelsDriver, TheOriginSelectorTakesEffectTheNextFrameAndStays) {
  // The selector appears only with a choice to make, so this needs the game with JNB and DUR as
  // bases.
  Driver d = Driver::with_game(two_bases());
  open(d, PanelKind::airport(row("PLZ")));
  ASSERT_TRUE(d.sees_text("Origin base"));
  EXPECT_TRUE(d.sees_text("From JNB"));
  EXPECT_TRUE(d.sees_text(km_from("JNB", "PLZ")));
  EXPECT_TRUE(d.has("Open route from JNB"));
  d.click("DUR");
  // The click has to reach from_base itself, not just the caption: the distance and the button's
  // label follow from this stored origin.
  EXPECT_EQ(d.ui().map.from_base, row("DUR"));
  EXPECT_TRUE(d.sees_text("From DUR"));
  EXPECT_TRUE(d.sees_text(km_from("DUR", "PLZ")));
  EXPECT_TRUE(d.has("Open route from DUR"));
  // Another airport keeps the chosen origin.
  open(d, PanelKind::airport(row("ELS")));
  EXPECT_TRUE(d.has("Open route from DUR"));
  // Once Durban is no base any more, the first base stands in again.
  d.game().holding(row("DUR"))->is_base = false;
  // The base flag was changed behind the view's back; the view resolves its origin again when it
  // is drawn, so frames have to run before the checks.
  d.settle();
  EXPECT_TRUE(d.has("Open route from JNB"));
  // The stale choice is overwritten, not merely passed over, so the remembered origin is now JNB.
  EXPECT_EQ(d.ui().map.from_base, row("JNB"));
}

TEST(MapPanelsDriver, WithNoBaseTheHomeAirportStandsIn) {
  GameState g = demo_game();
  // Clears the flag on each holding, JNB's included, so JNB can only appear as the home airport.
  for (auto& h : g.holdings) h.is_base = false;
  Driver d = Driver::with_game(std::move(g));
  open(d, PanelKind::airport(row("PLZ")));
  EXPECT_TRUE(d.has("Open route from JNB"));
  EXPECT_TRUE(d.sees_text(d.game().validate_route(row("JNB"), row("PLZ")).error()));
  EXPECT_EQ(d.ui().map.from_base, std::nullopt);
}

TEST(MapPanelsDriver, TheRouteSheet) {
  Driver d = Driver::demo();
  const engine::state::Route& r = d.game().routes.front();
  open(d, PanelKind::route(r.id));
  EXPECT_TRUE(d.sees_text("Distance"));
  EXPECT_TRUE(d.sees_text("Flights, last 7 days"));
  EXPECT_TRUE(d.sees_text("Profit, last 7 days"));
  // Goes through the view's own formatter, so the check holds whether the route has a load factor
  // or none, in which case the text is "No flights yet".
  EXPECT_TRUE(d.sees_text(panels::load_factor_text(d.game().route_load_factor(r.id))));
  EXPECT_TRUE(d.sees_text(panels::scheduled_registrations(d.game(), r.id)));
  EXPECT_TRUE(d.has("Prices & demand"));
  EXPECT_TRUE(d.has("Show on map"));
  d.png("route");
}

TEST(MapPanelsDriver, TheAircraftSheet) {
  Driver d = Driver::demo();
  const engine::state::Aircraft& a = d.game().aircraft.front();
  open(d, PanelKind::aircraft(a.id));
  EXPECT_TRUE(d.sees_text("Status"));
  EXPECT_TRUE(d.sees_text("Condition"));
  EXPECT_TRUE(d.sees_text("Seats"));
  // The total comes first, then the classes: 120, 20 and 10 seats give "150 (120Y 20J 10F)".
  EXPECT_TRUE(d.sees_text(fmt::format("{} ({}Y {}J {}F)", a.cabin.y + a.cabin.j + a.cabin.f, a.cabin.y, a.cabin.j,
                                      a.cabin.f)));
  EXPECT_TRUE(d.has("Open in Fleet"));
  d.png("aircraft");
}

TEST(MapPanelsDriver, AClosedRouteOrSoldAircraftLeavesTheBodyEmpty) {
  Driver d = Driver::demo();
  // The id is copied, not held by reference, because erasing the front route below invalidates
  // references into the vector.
  const uint32_t route = d.game().routes.front().id;
  open(d, PanelKind::route(route));
  ASSERT_TRUE(d.has("Prices & demand"));
  // The panel stays open on an id that no longer matches a route. The view must cope with the
  // failed lookup and draw no buttons or figures.
  d.game().routes.erase(d.game().routes.begin());
  d.settle();
  EXPECT_FALSE(d.has("Prices & demand"));
  EXPECT_FALSE(d.sees_text("Load factor"));

  // Same steps for an aircraft; open() replaces the route panel, whose subject is already gone.
  const uint32_t aircraft = d.game().aircraft.front().id;
  open(d, PanelKind::aircraft(aircraft));
  ASSERT_TRUE(d.has("Open in Fleet"));
  d.game().aircraft.erase(d.game().aircraft.begin());
  d.settle();
  EXPECT_FALSE(d.has("Open in Fleet"));
  EXPECT_FALSE(d.sees_text("Condition"));
}

TEST(MapPanelsDriver, ThePreviewSlidesInAndKeepsThePointerOffTheMap) {
  Driver d = Driver::demo();
  ui::MapUi& m = d.ui().map;
  // Both names refer to the same live MapUi, so what is written through map is what
  // preview_block(m) reads after each frame.
  ui::MapUi& map = m;
  map.planner_on = true;
  map.planner_origin = row("JNB");
  map.planner_target = row("PLZ");
  // A single frame, where lock_target() would settle and skip the slide this test wants to catch.
  d.frame();
  // Part-way in after one frame, at rest after 0.22 s.
  const tk::Rect rest = panels::side_panel_rect(m.map_rect);
  std::optional<tk::Rect> block = preview_block(m);
  ASSERT_TRUE(block);
  // The panel comes in from the right, so part-way its left edge lies to the right of the resting
  // one; the margin of 1 rules out a panel that starts at rest.
  EXPECT_GT(block->min.x, rest.min.x + 1.0f);
  d.frames(20);
  block = preview_block(m);
  ASSERT_TRUE(block);
  EXPECT_FLOAT_EQ(block->min.x, rest.min.x);
  EXPECT_FLOAT_EQ(block->max.x, rest.max.x);
  EXPECT_TRUE(d.has("Confirm route"));
  EXPECT_TRUE(d.has("Retarget"));
  EXPECT_TRUE(d.has("Exit planner"));
  EXPECT_TRUE(d.sees_text(km_from("JNB", "PLZ")));
  EXPECT_TRUE(d.sees_text(engine::fmt_money(engine::network::route_fee(row("PLZ")))));

  // The wheel over the panel leaves the camera alone.
  const float zoom = m.zoom;
  d.wheel(block->center(), 3.0f);
  EXPECT_FLOAT_EQ(m.zoom, zoom);

  // The shell's side panel hides it at once.
  open(d, PanelKind::airport(row("CPT")));
  EXPECT_FALSE(d.has("Confirm route"));
  // The overlay block must go together with the buttons; a block left behind would go on holding
  // the pointer off a part of the map where nothing is drawn.
  EXPECT_FALSE(preview_block(m));
}

TEST(MapPanelsDriver, ThePreviewOfAFlownPairShowsTheRefusalAndEveryTile) {
  Driver d = Driver::demo();
  // The demo already flies JNB – CPT. The refusal must not replace the figures, so both are looked
  // for.
  lock_target(d, "CPT");
  EXPECT_TRUE(d.sees_text(d.game().validate_route(row("JNB"), row("CPT")).error()));
  EXPECT_TRUE(d.sees_text("Block time"));
  EXPECT_TRUE(d.sees_text("Profit / flight"));
  EXPECT_TRUE(d.sees_text("Cheapest capable aircraft"));
  d.png("preview_cpt");
}

TEST(MapPanelsDriver, ThePreviewWithoutACapableAircraft) {
  GameState g = demo_game();
  // The B1900D's range is too short for JNB – CPT. Retyping the whole fleet leaves no aircraft to
  // pick.
  for (auto& a : g.aircraft) a.type_id = "B1900D";
  Driver d = Driver::with_game(std::move(g));
  lock_target(d, "CPT");
  EXPECT_TRUE(d.sees_text("No aircraft"));
  EXPECT_TRUE(d.sees_text("No aircraft in your fleet has the range or runway for JNB – CPT."));
}

TEST(MapPanelsDriver, ThePreviewNamesATransferForAnAircraftBasedElsewhere) {
  GameState g = two_bases();
  // With no aircraft at JNB the preference for one based at the origin decides nothing, and the
  // pick has to come from Durban.
  for (auto& a : g.aircraft) a.base = row("DUR");
  // Taken before the game is moved into the driver. The text checked below names this aircraft, so
  // the test relies on the demo's front aircraft being the one the preview picks.
  const std::string reg = g.aircraft.front().registration;
  Driver d = Driver::with_game(std::move(g));
  lock_target(d, "PLZ");
  EXPECT_TRUE(d.sees_text(reg + " is based at DUR: transfer it to fly from JNB."));
}

TEST(MapPanelsDriver, TheCompactWindowShowsTheAirport) {
  Driver d = Driver::demo(Options{.width = 1099, .height = 900});
  open(d, PanelKind::airport(row("PLZ")));
  EXPECT_TRUE(d.has("Open route from JNB"));
  EXPECT_TRUE(d.has("Establish base"));
  d.png("compact_plz");
}

TEST(MapPanelsDriver, TheCompactMapPanelIsNarrower) {
  Driver d = Driver::demo(Options{.width = 1099, .height = 900});
  lock_target(d, "PLZ");
  const std::optional<tk::Rect> block = preview_block(d.ui().map);
  ASSERT_TRUE(block);
  // A fixed figure, not one from side_panel_rect(), which preview_block() has already matched
  // against; comparing with that again would prove nothing.
  EXPECT_FLOAT_EQ(block->width(), 310.0f);
  d.png("compact_preview");
}

TEST(MapPanelsDriver, ALongListOfScheduledAircraftWrapsUnderItsKey) {
  GameState g = demo_game();
  const uint32_t route = g.routes.front().id;
  // A copy, not a reference: the push_back calls below may reallocate the fleet and leave a
  // reference dangling.
  const engine::state::Aircraft model = g.aircraft.front();
  for (uint32_t i = 0; i < 14; ++i) {
    engine::state::Aircraft a = model;
    // The aircraft get ids 900 to 913 and registrations ZS-W00 to ZS-W13, each its own, because
    // the list drops repeated registrations and would otherwise stay short.
    a.id = 900 + i;
    a.registration = fmt::format("ZS-W{:02}", i);
    // Keeps the copies from all claiming the flight the model may be on.
    a.current_flight.reset();
    g.aircraft.push_back(a);
    engine::state::ScheduleEntry e;
    e.id = 950 + i;
    e.aircraft_id = a.id;
    e.route_id = route;
    g.schedules.push_back(e);
  }
  Driver d = Driver::with_game(std::move(g));
  open(d, PanelKind::route(route));
  // The expected list is computed from the driver's game, so aircraft the demo had already
  // scheduled on this route are included.
  const std::string list = panels::scheduled_registrations(d.game(), route);
  const tk::probe::Log& log = d.probe();
  std::optional<tk::Rect> key, value;
  for (const tk::probe::Text& t : log.texts) {
    if (t.text == "Scheduled aircraft") key = t.visible;
    // The probe has to log the wrapped list as one text; if it were logged line by line, value
    // would stay empty and the assertion below would stop the test.
    if (t.text == list) value = t.visible;
  }
  ASSERT_TRUE(key);
  ASSERT_TRUE(value);
  EXPECT_FALSE(key->intersects(*value));
  d.png("many_aircraft");
}

TEST(MapPanelsDriver, ALongCityNameKeepsClearOfTheArcAndThePanelEdge) {
  Driver d = Driver::demo(Options{.width = 1099, .height = 900});
  // VVI brings a long city name, "Santa Cruz de la Sierra", into the narrow panel of the compact
  // window, the tightest pairing tried here.
  lock_target(d, "VVI");
  const std::optional<tk::Rect> block = preview_block(d.ui().map);
  ASSERT_TRUE(block);
  const tk::Rect panel = *block;
  std::optional<tk::Rect> from, to;
  for (const tk::probe::Text& t : d.probe().texts) {
    if (t.text == "Johannesburg") from = t.rect;
    if (t.text == "Santa Cruz de la Sierra") to = t.rect;
  }
  ASSERT_TRUE(from);
  ASSERT_TRUE(to);
  EXPECT_FALSE(from->intersects(*to));
  // Checks the left and right edges only; the name must fit the panel's width, whatever its
  // height.
  EXPECT_GE(to->min.x, panel.min.x);
  EXPECT_LE(to->max.x, panel.max.x);
  d.png("long_city");
}

TEST(MapPanelsDriver, AMarkerUnderThePreviewTakesNoPointer) {
  Driver d = Driver::demo();
  lock_target(d, "PLZ");
  ui::MapUi& m = d.ui().map;
  const std::optional<tk::Rect> block = preview_block(m);
  ASSERT_TRUE(block);
  // Move the camera so that Johannesburg, the origin, lies under the
  // panel's title band: a click reaching the map would drop the target.
  const ImVec2 spot(block->center().x, block->min.y + 17.0f);
  const tk::Rect vr = ui::map::view_rect(m.map_rect, m.panel_width);
  // Map units to screen points: the view's width times the zoom. The floor of 1 keeps the division
  // below away from zero.
  const double scale = std::max(double(vr.width()), 1.0) * double(m.zoom);
  const auto& jnb = data::airports::AIRPORTS[row("JNB")];
  const ui::map::PointD w = ui::map::project(jnb.lat, jnb.lon);
  // A camera flight still pending would move the centre set next.
  m.fly_to.reset();
  // Solves the view's projection for the centre. With a scale of 1000 and the spot 200 right of
  // the view's centre, the camera's centre goes 0.2 to the left of Johannesburg, which puts the
  // marker on the spot.
  m.centre = {w.x - double(spot.x - vr.center().x) / scale, w.y - double(spot.y - vr.center().y) / scale};
  d.frames(2);
  const ui::map::View v{vr, m.centre, scale};
  const ImVec2 at = v.to_screen(w, 0.0);
  // Proves the set-up before the real checks: had the map moved or limited the camera, the marker
  // would lie elsewhere and the click below would pass without testing anything.
  ASSERT_NEAR(at.x, spot.x, 1.0f);
  ASSERT_NEAR(at.y, spot.y, 1.0f);

  d.move_to(spot);
  // Either cursor would mean that something beneath the panel had answered the hover.
  EXPECT_NE(tk::cursor_icon(d.ctx()), tk::CursorIcon::Crosshair);
  EXPECT_NE(tk::cursor_icon(d.ctx()), tk::CursorIcon::PointingHand);
  d.click_at(spot);
  EXPECT_EQ(m.planner_target, row("PLZ"));
  EXPECT_TRUE(d.has("Confirm route"));
}
