// The route planner driven as a player drives it: the search field, the
// destination rows, the type selector, opening a route, and the games that
// leave the planner little to work with.
#include "../driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../test_helpers.hpp"
#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/queries.hpp"
#include "ui/screens/routes.hpp"
#include "ui/screens/routes_plan.hpp"

namespace {

namespace plan = ui::routes::plan;
using data::airports::AIRPORT_COUNT;
using data::airports::AIRPORTS;
using engine::state::GameState;
using engine::state::NoteLevel;
using ui::test::Driver;
using ui::test::Kind;
using ui::test::Options;

// The tests find the search field by this hint, so it has to match the text on the screen letter
// for letter.
constexpr const char* HINT = "Search city, airport or IATA";

// Windows tall enough for the whole planner to be in view without scrolling.
constexpr Options TALL{.width = 1600, .height = 2000};
// 1099 is one below the 1100 that the picture names below treat as the start of the wide layout.
constexpr Options TALL_COMPACT{.width = 1099, .height = 2000};

using ui::test::row;

// Read-only on purpose: the checks go through this, while a test that plants a state writes to
// d.ui().routes openly.
const ui::RoutesUi& routes(Driver& d) { return d.ui().routes; }

// Opens the Routes screen straight on the planner.
void open_planner(Driver& d) {
  // The request must be set before the click and is taken on the first visit only, so this works
  // once per driver and only if Routes has not been opened yet.
  d.ui().tab_request = "planner";
  d.click("Routes");
  ASSERT_TRUE(routes(d).route_planner_open);
}

// Clicks the field first so that the typing goes to it, then lets the screen settle so that the
// rows already reflect the query.
void search(Driver& d, std::string_view text) {
  d.click(HINT, {.kind = Kind::TextField});
  d.type(text);
  d.settle();
}

// The labels of the destination rows in list order. Rows out of view are included, so the size is
// that of the whole list.
std::vector<std::string> row_labels(const Driver& d) {
  std::vector<std::string> out;
  for (const auto& w : d.find_all("", {.kind = Kind::Row, .hidden_ok = true})) out.push_back(w.label);
  return out;
}

// The first airport the origin may not open a route to, not yet flown.
uint64_t first_blocked(const GameState& g, uint64_t origin) {
  // Flown pairs are passed over because they too fail validation, but with the "already fly"
  // reason and the Flown chip, which another test covers.
  for (uint64_t r = 0; r < AIRPORT_COUNT; ++r) {
    if (r != origin && !engine::queries::is_flown(g, origin, r) && !g.validate_route(origin, r)) return r;
  }
  // The failure is recorded but does not end the test. The 0 returned after it is only there to
  // give the caller a valid row.
  ADD_FAILURE() << "no blocked airport";
  return 0;
}

// The button's label contains the opening cost, which depends on the destination, so the label has
// to be built for each one.
std::string open_button(uint64_t dest) { return plan::open_label(plan::open_cost(dest)); }

}  // namespace

TEST(RoutesPlanner, LaunchesOnTheHomeBaseWithTheDefaultDestination) {
  for (const Options o : {TALL, TALL_COMPACT}) {
    Driver d = Driver::demo(o);
    open_planner(d);
    const uint64_t jnb = row("JNB");
    EXPECT_EQ(routes(d).route_plan_origin, jnb);
    // The expected value comes from the planner's own rule and is not a fixed airport, so the test
    // survives changes in the demo game.
    EXPECT_EQ(routes(d).route_plan_dest, plan::default_destination(d.game(), jnb));
    EXPECT_EQ(routes(d).route_plan_type, ui::routes::owned_types(d.game().aircraft).front());
    // The type was filled in by the planner and not chosen by the player. The flag keeps the two
    // apart.
    EXPECT_FALSE(routes(d).route_plan_type_picked);
    // Panel titles are painted, not labels: the captions and widgets stand for them.
    EXPECT_TRUE(d.sees_text("Origin base"));
    EXPECT_TRUE(d.sees_text("Aircraft"));
    EXPECT_TRUE(d.has("JNB", {.kind = Kind::Segment}));
    EXPECT_TRUE(d.has("E190", {.kind = Kind::Segment}));
    EXPECT_TRUE(d.has(HINT, {.kind = Kind::TextField}));
    EXPECT_TRUE(d.sees_text("Market demand per day (Y / J / F)"));
    for (const char* key : {"Competitors", "Landing fee", "Airport fees", "Operating cost / flight",
                            "Est. revenue / flight", "Est. profit / flight", "Est. cargo", "Route fee"})
      EXPECT_TRUE(d.sees_text(key)) << key << " at " << o.width;
    const ui::test::Widget open = d.find(open_button(*routes(d).route_plan_dest), {.kind = Kind::Button});
    EXPECT_TRUE(open.enabled);
    EXPECT_GE(open.rect.width(), plan::OPEN_MIN_WIDTH);
    // A blank search lists the nearest eighty and counts the rest.
    EXPECT_EQ(row_labels(d).size(), plan::LIST_CAP) << o.width;
    d.png(o.width < 1100 ? "compact" : "side_panel");
  }
}

TEST(RoutesPlanner, TypingAQueryWithBlanksAndCapitalsFindsTheAirport) {
  Driver d = Driver::demo(TALL);
  open_planner(d);
  search(d, "  DuRbAn  ");
  // The field keeps the text just as typed. Blanks and capitals are ignored only when matching.
  EXPECT_EQ(routes(d).route_plan_search, "  DuRbAn  ");
  EXPECT_EQ(row_labels(d), std::vector<std::string>{"DUR"});
  // Flown by the demo: the green chip, no lock, no reason line.
  EXPECT_TRUE(d.has("Flown", {.kind = Kind::Chip}));
  // DUR is merely listed here. The reason line belongs to the chosen destination, and nothing has
  // been clicked yet.
  EXPECT_FALSE(d.sees_text("You already fly between JNB and DUR."));

  // The field holds thirty characters at most; what the player types fails nothing.
  search(d, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  EXPECT_EQ(routes(d).route_plan_search.size(), plan::SEARCH_LIMIT);
  EXPECT_TRUE(row_labels(d).empty());
}

TEST(RoutesPlanner, ClickingAFlownRowShowsWhyItCannotBeOpenedAgain) {
  Driver d = Driver::demo(TALL);
  open_planner(d);
  search(d, "cape town");
  d.click("CPT", {.kind = Kind::Row});
  // A flown airport can still be chosen as the destination. Choosing it is what brings up the
  // reason, and only the opening is barred.
  EXPECT_EQ(routes(d).route_plan_dest, row("CPT"));
  EXPECT_TRUE(d.find("CPT", {.kind = Kind::Row}).selected);
  EXPECT_TRUE(d.sees_text("You already fly between JNB and CPT."));
  EXPECT_FALSE(d.find(open_button(row("CPT")), {.kind = Kind::Button}).enabled);
}

TEST(RoutesPlanner, ABlockedRowShowsItsReasonAndDisablesOpening) {
  Driver d = Driver::demo(TALL);
  open_planner(d);
  const uint64_t jnb = row("JNB");
  const uint64_t blocked = first_blocked(d.game(), jnb);
  // The expected reason is taken from the engine, so the planner has to show the engine's words
  // unchanged.
  const std::string reason = d.game().validate_route(jnb, blocked).error();
  search(d, AIRPORTS[blocked].iata);
  d.click(std::string(AIRPORTS[blocked].iata), {.kind = Kind::Row});
  EXPECT_EQ(routes(d).route_plan_dest, blocked);
  EXPECT_TRUE(d.sees_text(reason));
  EXPECT_FALSE(d.has("Flown", {.kind = Kind::Chip}));
  const ui::test::Widget open = d.find(open_button(blocked), {.kind = Kind::Button});
  EXPECT_FALSE(open.enabled);
  // This hint goes with a type that cannot fly the pair, where opening is still possible. Here the
  // route itself is refused, so the hint would mislead.
  EXPECT_FALSE(d.sees_text("Open it anyway, but pick another aircraft type for it."));
  const std::size_t before = d.game().routes.size();
  // The click on the disabled button is deliberate: the route count must stay the same even if the
  // press gets through to it.
  d.click(open_button(blocked), {.kind = Kind::Button, .disabled_ok = true});
  EXPECT_EQ(d.game().routes.size(), before);
  d.png("blocked");
}

// Picks a model in the type selector: its segment, or in a column too
// narrow for the segments the combo box's row.
void pick_type(Driver& d, std::string_view shown, std::string_view name) {
  // Segments are tried first. The combo box is found by the type it currently shows, which is why
  // the caller passes both the shown name and the wanted one.
  if (d.has(name, {.kind = Kind::Segment})) {
    d.click(name, {.kind = Kind::Segment});
    return;
  }
  d.click(shown, {.kind = Kind::ComboBox});
  d.click(name, {.kind = Kind::Row});
}

TEST(RoutesPlanner, ATypeOutOfRangeWarnsButLeavesOpeningEnabled) {
 for (const Options o : {TALL, TALL_COMPACT}) {
  // Australia is wide enough for a domestic route past the Beechcraft's range.
  engine::setup::NewGameConfig config;
  config.name = "Planner Test Air";
  config.code = "PTA";
  config.home_airport = row("SYD");
  GameState g = GameState::new_game(config);
  // The next line copies the first aircraft, so the fleet must not be empty.
  ASSERT_FALSE(g.aircraft.empty());
  // A copy of an aircraft the game made itself, so the fields not set below hold plausible values.
  // It gets its own id and registration so as not to share the original's.
  engine::state::Aircraft small = g.aircraft.front();
  small.id = 9'001;
  small.registration = "VH-TST";
  small.type_id = "B1900D";
  small.cabin = {19, 0, 0};
  g.aircraft.push_back(small);
  // In this test jnb holds Sydney's row, the home base set above.
  const uint64_t jnb = row("SYD");
  // AIRPORT_COUNT stands for "none found", being one past the last row. The loop stops at the
  // first hit, and the ASSERT after it catches a search without one.
  uint64_t far = AIRPORT_COUNT;
  for (uint64_t r = 0; r < AIRPORT_COUNT && far == AIRPORT_COUNT; ++r) {
    // Both halves are needed: the route may be opened, yet this type cannot fly it. A pair that
    // fails the first test would disable the button and show another message.
    if (g.validate_route(jnb, r) && !g.check_type_for_pair("B1900D", jnb, r)) far = r;
  }
  ASSERT_LT(far, AIRPORT_COUNT);

  Driver d = Driver::with_game(std::move(g), o);
  open_planner(d);
  // Nothing has been picked yet, so the selector shows the first owned type. The combo box of the
  // narrow layout is looked up by that name.
  const std::string_view first = data::aircraft::aircraft_type(ui::routes::owned_types(d.game().aircraft).front()).name;
  pick_type(d, first, "Beechcraft 1900D");
  EXPECT_EQ(routes(d).route_plan_type, std::optional<std::string_view>("B1900D"));
  EXPECT_TRUE(routes(d).route_plan_type_picked);
  search(d, AIRPORTS[far].iata);
  d.click(std::string(AIRPORTS[far].iata), {.kind = Kind::Row});
  ASSERT_EQ(routes(d).route_plan_dest, far);
  EXPECT_TRUE(d.sees_text(d.game().check_type_for_pair("B1900D", jnb, far).error()));
  // The type check only warns. Opening depends on the route being valid, since another aircraft
  // can fly it later.
  EXPECT_TRUE(d.find(open_button(far), {.kind = Kind::Button}).enabled);
  EXPECT_TRUE(d.sees_text("Open it anyway, but pick another aircraft type for it."));
  d.png(o.width < 1100 ? "type_out_of_range_compact" : "type_out_of_range");

  // The picked type's last aircraft goes: the estimate falls back to the priciest type.
  auto& fleet = d.game().aircraft;
  fleet.erase(std::remove_if(fleet.begin(), fleet.end(), [](const auto& a) { return a.type_id == "B1900D"; }),
              fleet.end());
  // The game was changed behind the planner's back, so a frame has to run before it can notice
  // that the type is gone.
  d.frame();
  EXPECT_EQ(routes(d).route_plan_type, ui::routes::owned_types(d.game().aircraft).front());
  // The flag is cleared together with the type, so the fallback does not pass for the player's own
  // choice.
  EXPECT_FALSE(routes(d).route_plan_type_picked);
  EXPECT_FALSE(d.has("Beechcraft 1900D", {.kind = Kind::Segment}));
 }
}

TEST(RoutesPlanner, OpeningARouteSelectsItAndLeavesThePlanner) {
  Driver d = Driver::demo(TALL);
  open_planner(d);
  const uint64_t jnb = row("JNB");
  const uint64_t dest = *routes(d).route_plan_dest;
  ASSERT_TRUE(d.game().validate_route(jnb, dest).has_value());
  // Plants an unsaved price edit on an existing route, to see that opening a new one drops it.
  d.ui().routes.route_price_edit = {{d.game().routes.front().id, d.game().routes.front().prices}};
  const std::size_t before = d.game().routes.size();
  const int64_t cash = d.game().cash;
  // Opens the same route on a copy first. The copy's newest notification is then the exact text
  // the real click should show.
  GameState copy = d.game();
  ASSERT_TRUE(copy.open_route(jnb, dest));
  // Earlier toasts are cleared so that the comparison below sees only what the click brings.
  d.ui().toasts.clear();

  d.click(open_button(dest), {.kind = Kind::Button});
  ASSERT_EQ(d.game().routes.size(), before + 1);
  const engine::state::Route& opened = d.game().routes.back();
  EXPECT_EQ(opened.origin, jnb);
  EXPECT_EQ(opened.dest, dest);
  EXPECT_EQ(cash - d.game().cash, plan::open_cost(dest));
  // One toast: the game's own notice of the route, as the game words it.
  EXPECT_EQ(d.toast_lines(), std::vector{ui::test::toast_of(copy.notifications.front())});
  EXPECT_EQ(routes(d).selected_route, opened.id);
  EXPECT_FALSE(routes(d).route_planner_open);
  // The old route's edit is gone; the detail starts the new route's from its stored prices.
  EXPECT_TRUE(!routes(d).route_price_edit.has_value() ||
              *routes(d).route_price_edit == std::pair(opened.id, opened.prices));
  // The new route's card is the selected one; the form keeps its destination.
  EXPECT_TRUE(d.find(ui::routes::card_title(opened), {.kind = Kind::Card}).selected);
  EXPECT_EQ(routes(d).route_plan_dest, dest);

  // Back in the planner the same destination now reads as flown.
  d.click("Plan new route");
  // The form kept its destination while the detail was open. The pair is flown now, so the same
  // choice that could be opened a moment ago is refused.
  EXPECT_EQ(routes(d).route_plan_dest, dest);
  EXPECT_TRUE(d.sees_text(d.game().validate_route(jnb, dest).error()));
  EXPECT_FALSE(d.find(open_button(dest), {.kind = Kind::Button}).enabled);
}

TEST(RoutesPlanner, TooLittleCashIsTheEnginesWarningAndNothingElseChanges) {
  Driver d = Driver::demo(TALL);
  open_planner(d);
  const uint64_t dest = *routes(d).route_plan_dest;
  // One unit short of the cost, the closest amount that must still fail.
  d.game().cash = plan::open_cost(dest) - 1;
  const std::size_t before = d.game().routes.size();
  const auto selected = routes(d).selected_route;
  // The expected warning comes from a copy with the same lack of cash. Had the copy been able to
  // open the route, the text would be empty and the next ASSERT would end the test.
  const std::string expected = *[&] {
    GameState copy = d.game();
    auto r = copy.open_route(row("JNB"), dest);
    return std::optional<std::string>(r ? std::string() : r.error());
  }();
  ASSERT_FALSE(expected.empty());
  d.ui().toasts.clear();

  // Unlike an invalid route, a lack of cash does not disable the button. The refusal comes after
  // the press, as a toast.
  d.click(open_button(dest), {.kind = Kind::Button});
  EXPECT_EQ(d.toast_lines(), std::vector{ui::test::own_toast(NoteLevel::Warning, expected)});
  EXPECT_EQ(d.game().routes.size(), before);
  EXPECT_TRUE(routes(d).route_planner_open);
  EXPECT_EQ(routes(d).route_plan_dest, dest);
  EXPECT_EQ(routes(d).selected_route, selected);
}

TEST(RoutesPlanner, AnEmptyFleetHasNoFiguresButCanStillOpen) {
  GameState g = engine::setup::demo_game();
  g.schedules.clear();
  g.aircraft.clear();
  Driver d = Driver::with_game(std::move(g), TALL);
  open_planner(d);
  EXPECT_EQ(routes(d).route_plan_type, std::nullopt);
  EXPECT_TRUE(d.sees_text("You own no aircraft. The estimate needs one (Fleet screen)."));
  // The figures are left out altogether and not shown as zeros, as there is no type to work them
  // out for.
  EXPECT_FALSE(d.sees_text("Competitors"));
  EXPECT_FALSE(d.sees_text("Market demand per day (Y / J / F)"));
  d.png("empty_fleet");
  const uint64_t dest = *routes(d).route_plan_dest;
  const std::size_t before = d.game().routes.size();
  d.click(open_button(dest), {.kind = Kind::Button});
  // Opening a route needs no aircraft, only the estimate does.
  EXPECT_EQ(d.game().routes.size(), before + 1);
  EXPECT_FALSE(routes(d).route_planner_open);
}

TEST(RoutesPlanner, WithoutBasesNothingIsDrawn) {
  GameState g = engine::setup::demo_game();
  // Takes the base mark off every holding but keeps the holdings, so the airline has airports and
  // still no origin to plan from.
  for (auto& h : g.holdings) h.is_base = false;
  ASSERT_TRUE(g.bases().empty());
  Driver d = Driver::with_game(std::move(g), TALL);
  // Plants an origin that is no longer a base. The planner has to clear it, not trust what was
  // left in the state.
  d.ui().routes.route_plan_origin = row("JNB");
  open_planner(d);
  EXPECT_EQ(routes(d).route_plan_origin, std::nullopt);
  EXPECT_FALSE(d.sees_text("Origin base"));
  EXPECT_FALSE(d.has("JNB", {.kind = Kind::Segment}));
  EXPECT_FALSE(d.has("E190", {.kind = Kind::Segment}));
  EXPECT_FALSE(d.has(HINT, {.kind = Kind::TextField}));
  // Even the placeholder stays away, because it belongs to a planner with an origin but no
  // destination.
  EXPECT_FALSE(d.sees_text("Pick a destination to see the flight plan."));
}

TEST(RoutesPlanner, WithoutAValidDestinationThePlaceholderShows) {
  GameState g = engine::setup::demo_game();
  const uint64_t jnb = row("JNB");
  // Creates every route that JNB may open. Each pair is flown from then on and fails validation,
  // so no valid destination is left to default to.
  for (uint64_t r = 0; r < AIRPORT_COUNT; ++r) {
    if (g.validate_route(jnb, r)) g.create_route(jnb, r, false);
  }
  Driver d = Driver::with_game(std::move(g), TALL);
  open_planner(d);
  EXPECT_EQ(routes(d).route_plan_dest, std::nullopt);
  EXPECT_TRUE(d.sees_text("Pick a destination to see the flight plan."));
  d.png("placeholder");
  for (const auto& b : d.find_all("", {.kind = Kind::Button, .hidden_ok = true})) {
    // rfind with position 0 tests for a prefix. Both spellings are checked, so the open button is
    // noticed in either lettering.
    EXPECT_FALSE(b.label.rfind("Open route", 0) == 0 || b.label.rfind("OPEN ROUTE", 0) == 0) << b.label;
  }
}

TEST(RoutesPlanner, SwitchingTheOriginToTheDestinationPicksANewDefault) {
  GameState g = engine::setup::demo_game();
  const uint64_t cpt = row("CPT");
  // Makes Cape Town a second base, so that the origin selector has a segment to switch to.
  g.holding_mut_or_insert(cpt).is_base = true;
  Driver d = Driver::with_game(std::move(g), TALL);
  open_planner(d);
  // Sets the destination directly to the airport that is about to become the origin, and the frame
  // after it lets the planner take that in before the switch.
  d.ui().routes.route_plan_dest = cpt;
  d.frame();
  d.click("CPT", {.kind = Kind::Segment});
  EXPECT_EQ(routes(d).route_plan_origin, cpt);
  ASSERT_TRUE(routes(d).route_plan_dest.has_value());
  // Origin and destination may not be the same airport, so the switch must replace the old
  // destination with the new base's default.
  EXPECT_NE(*routes(d).route_plan_dest, cpt);
  EXPECT_EQ(routes(d).route_plan_dest, plan::default_destination(d.game(), cpt));
  EXPECT_FALSE(d.has("CPT", {.kind = Kind::Row, .hidden_ok = true})) << "the origin is never listed";
}
