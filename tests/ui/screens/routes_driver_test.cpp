// The Routes screen driven as a player drives it: opened from the dock, the
// launch text on the first visit, card clicks, the title band's button, a
// game without routes, a closed route and a game change.
#include "../driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "ui/screens/routes.hpp"

namespace {

using engine::state::GameState;
using ui::Screen;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using ui::test::Options;

engine::setup::NewGameConfig fresh_config() {
  engine::setup::NewGameConfig c;
  c.name = "Route Test Air";
  c.code = "RTA";
  c.home_airport = data::airports::airport_index("NBO").value();
  return c;
}

engine::state::Prices odd_prices() {
  engine::state::Prices p;
  p.pax = {111, 222, 333};
  return p;
}

// The demo's routes: the best first and the other one, by the list's rule.
struct Pair {
  uint32_t best;
  uint32_t other;
};
Pair demo_pair(const GameState& g) {
  const auto rows = ui::routes::sorted_routes(g);
  EXPECT_EQ(rows.size(), 2u);
  return {ui::routes::best_route(g)->id, rows.back().first->id};
}

const ui::RoutesUi& routes(Driver& d) { return d.ui().routes; }

// The text drawn right after the last one equal to `anchor` ("" when none).
std::string text_after(const Driver& d, std::string_view anchor) {
  const std::vector<std::string> texts = d.texts();
  for (std::size_t i = texts.size(); i-- > 1;) {
    if (texts[i - 1] == anchor) return texts[i];
  }
  return {};
}

// No unsaved prices: none at all, or the detail's fresh start from the
// selected route's stored prices.
bool no_unsaved_prices(Driver& d) {
  const auto& edit = routes(d).route_price_edit;
  if (!edit) return true;
  const engine::state::Route* r = d.game().route_by_id(edit->first);
  return routes(d).selected_route == edit->first && r != nullptr && edit->second == r->prices;
}

std::string signed_money_of(Driver& d, uint32_t route_id) {
  return ui::routes::signed_money(ui::routes::summarize(d.game(), *d.game().route_by_id(route_id)).profit_7d);
}

}  // namespace

TEST(RoutesScreen, OpensFromTheDockOnTheBestRoute) {
  Driver d = Driver::demo();
  const Pair p = demo_pair(d.game());
  d.click("Routes");
  ASSERT_EQ(d.open_screen(), Screen::Routes);
  EXPECT_EQ(routes(d).selected_route, p.best);
  EXPECT_FALSE(routes(d).route_planner_open);
  EXPECT_TRUE(d.has("Plan new route", {.kind = Kind::Button}));
  // The panel's count badge is painted after its cards.
  EXPECT_EQ(text_after(d, signed_money_of(d, p.other)), "2");
  // A card per route, best first, the selected one marked.
  const std::vector<ui::test::Widget> cards = d.find_all("", {.kind = Kind::Card});
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].label, ui::routes::card_title(*d.game().route_by_id(p.best)));
  EXPECT_TRUE(cards[0].selected);
  EXPECT_FALSE(cards[1].selected);
  EXPECT_LT(cards[0].rect.min.y, cards[1].rect.min.y);
}

TEST(RoutesScreen, LaunchTextPlannerOnTheFirstVisitOpensThePlannerOverTheBestRoute) {
  Driver d = Driver::demo();
  const Pair p = demo_pair(d.game());
  d.ui().tab_request = "planner";
  d.click("Routes");
  EXPECT_FALSE(d.ui().tab_request.has_value());
  EXPECT_TRUE(routes(d).route_planner_open);
  EXPECT_EQ(routes(d).selected_route, p.best);
  const ui::test::Widget back = d.find("Back to route", {.kind = Kind::Button});
  EXPECT_TRUE(back.enabled);
  EXPECT_EQ(d.find_all("", {.kind = Kind::Card, .hidden_ok = true}).size(), 2u);
  for (const auto& card : d.find_all("", {.kind = Kind::Card})) EXPECT_FALSE(card.selected) << card.label;
  d.click("Back to route");
  EXPECT_FALSE(routes(d).route_planner_open);
  EXPECT_TRUE(d.has("Plan new route", {.kind = Kind::Button}));
}

TEST(RoutesScreen, LaunchTextWithACapitalIsNotThePlannerButIsStillTaken) {
  Driver d = Driver::demo();
  d.ui().tab_request = "Planner";
  d.click("Routes");
  EXPECT_FALSE(d.ui().tab_request.has_value());
  EXPECT_FALSE(routes(d).route_planner_open);
}

TEST(RoutesScreen, ALaunchTextPendingAtTheSecondVisitIsLeftAlone) {
  Driver d = Driver::demo();
  d.click("Routes");
  d.click("Routes");  // the dock closes it again
  ASSERT_EQ(d.open_screen(), std::nullopt);
  d.ui().tab_request = "planner";
  d.click("Routes");
  ASSERT_EQ(d.open_screen(), Screen::Routes);
  EXPECT_EQ(d.ui().tab_request, std::optional<std::string>("planner"));
  EXPECT_FALSE(routes(d).route_planner_open);
}

TEST(RoutesScreen, ACardClickSelectsItsRouteAndDropsTheUnsavedPrices) {
  Driver d = Driver::demo();
  const Pair p = demo_pair(d.game());
  d.click("Routes");
  d.ui().routes.route_price_edit = {{p.best, odd_prices()}};
  d.click(ui::routes::card_title(*d.game().route_by_id(p.other)), {.kind = Kind::Card});
  EXPECT_EQ(routes(d).selected_route, p.other);
  EXPECT_TRUE(no_unsaved_prices(d));
  EXPECT_TRUE(d.find(ui::routes::card_title(*d.game().route_by_id(p.other)), {.kind = Kind::Card}).selected);

  // From the planner a card click brings the detail back on that card's route.
  d.click("Plan new route");
  EXPECT_TRUE(routes(d).route_planner_open);
  d.click(ui::routes::card_title(*d.game().route_by_id(p.best)), {.kind = Kind::Card});
  EXPECT_FALSE(routes(d).route_planner_open);
  EXPECT_EQ(routes(d).selected_route, p.best);
}

TEST(RoutesScreen, WithoutRoutesThePlannerIsOpenAndThereIsNoRouteToGoBackTo) {
  for (const Options o : {Options{}, Options{.width = 1099, .height = 900}}) {
    Driver d = Driver::new_game(fresh_config(), o);
    ASSERT_TRUE(d.game().routes.empty());
    d.click("Routes");
    ASSERT_EQ(d.open_screen(), Screen::Routes) << o.width;
    EXPECT_TRUE(routes(d).route_planner_open);
    EXPECT_FALSE(routes(d).selected_route.has_value());
    EXPECT_TRUE(d.sees_text("No routes yet"));
    EXPECT_TRUE(d.sees_text("Open your first route in the planner."));
    EXPECT_EQ(text_after(d, "Open your first route in the planner."), "0") << "the badge counts 0 routes";
    EXPECT_FALSE(d.find("Back to route", {.kind = Kind::Button}).enabled);
    EXPECT_FALSE(d.has("", {.kind = Kind::Card}));
    // Pressing the disabled button changes nothing.
    d.click("Back to route", {.disabled_ok = true});
    EXPECT_TRUE(routes(d).route_planner_open);
  }
}

TEST(RoutesScreen, ClosingTheSelectedRouteGivesWayToTheBestRemainingOne) {
  Driver d = Driver::demo();
  const Pair p = demo_pair(d.game());
  d.click("Routes");
  d.ui().routes.route_price_edit = {{p.best, odd_prices()}};
  const auto closed = d.game().close_route(p.best);
  ASSERT_TRUE(closed.has_value()) << closed.error();
  d.frame();
  EXPECT_EQ(routes(d).selected_route, p.other);
  EXPECT_TRUE(no_unsaved_prices(d));
  EXPECT_FALSE(routes(d).route_planner_open);
  EXPECT_EQ(d.find_all("", {.kind = Kind::Card}).size(), 1u);

  ASSERT_TRUE(d.game().close_route(p.other).has_value());
  d.frame();
  EXPECT_FALSE(routes(d).selected_route.has_value());
  EXPECT_TRUE(routes(d).route_planner_open);
  d.frame();
  EXPECT_TRUE(d.sees_text("No routes yet"));
}

// Route ids restart in every game. Loading another game must not carry the
// old game's unsaved fares or pending close over to the new game's route
// with the same id, nor leave the old selection on it.
TEST(RoutesScreen, LoadingAnotherGameForgetsTheOldGamesRoutes) {
  Driver d = Driver::demo();
  const Pair p = demo_pair(d.game());
  d.click("Routes");
  d.click(ui::routes::card_title(*d.game().route_by_id(p.other)), {.kind = Kind::Card});
  ASSERT_EQ(routes(d).selected_route, p.other);
  d.ui().routes.route_price_edit = {{p.other, odd_prices()}};
  d.ui().routes.route_to_close = p.other;

  GameState next = d.game();  // a game whose route ids are the same numbers
  d.app().install_game(std::move(next));
  d.click("Routes");
  ASSERT_EQ(d.open_screen(), Screen::Routes);
  EXPECT_TRUE(no_unsaved_prices(d));
  EXPECT_FALSE(routes(d).route_to_close.has_value());
  EXPECT_EQ(routes(d).selected_route, p.best);
  EXPECT_FALSE(routes(d).route_planner_open);
  EXPECT_NE(d.game().route_by_id(p.other), nullptr) << "nothing of the new game was closed";
}

TEST(RoutesScreen, ViewRouteOpensTheDetailEvenFromThePlanner) {
  Driver d = Driver::demo();
  const Pair p = demo_pair(d.game());
  d.click("Routes");
  d.click("Plan new route");
  ASSERT_TRUE(routes(d).route_planner_open);
  d.click("Routes");  // closed; the map's view-route action comes next
  ui::routes::view_route(d.ui(), p.other);
  d.frames(2);
  d.settle();
  EXPECT_EQ(d.open_screen(), Screen::Routes);
  EXPECT_EQ(routes(d).selected_route, p.other);
  EXPECT_FALSE(routes(d).route_planner_open);
  EXPECT_TRUE(d.find(ui::routes::card_title(*d.game().route_by_id(p.other)), {.kind = Kind::Card}).selected);
}

TEST(RoutesScreen, CompactWindowShowsTheSubtitleAndTheWideList) {
  Driver d = Driver::demo({.width = 1099, .height = 900});
  d.click("Routes");
  ASSERT_EQ(d.open_screen(), Screen::Routes);
  EXPECT_TRUE(d.sees_text("Mission planner · pricing · demand"));
  const std::vector<ui::test::Widget> cards = d.find_all("", {.kind = Kind::Card});
  ASSERT_EQ(cards.size(), 2u);
  // The 330-point list less the panel's padding.
  EXPECT_NEAR(cards[0].rect.width(), 330.0f - 28.0f, 0.5f);
  d.png("compact");

  Driver side = Driver::demo();
  side.click("Routes");
  EXPECT_FALSE(side.sees_text("Mission planner · pricing · demand"));
  const std::vector<ui::test::Widget> narrow = side.find_all("", {.kind = Kind::Card});
  ASSERT_EQ(narrow.size(), 2u);
  EXPECT_NEAR(narrow[0].rect.width(), 288.0f - 28.0f, 0.5f);
  side.png("side_panel");
}

namespace {

// The list kept between frames still follows the game: a route that earns
// the most today moves to the top on the next frame, and a closed one leaves.
TEST(RoutesScreen, TheKeptListFollowsTheGamesFigures) {
  Driver d = Driver::demo();
  d.click("Routes");
  const auto order = [&] {
    std::vector<std::string> out;
    for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Card, .hidden_ok = true})) out.push_back(w.label);
    return out;
  };
  const std::vector<std::string> first = order();
  ASSERT_EQ(first.size(), 2u);
  // The second card's route earns more than the first's today.
  engine::state::Route* second = nullptr;
  for (engine::state::Route& r : d.game().routes)
    if (ui::routes::card_title(r) == first[1]) second = &r;
  ASSERT_NE(second, nullptr);
  const uint32_t today = uint32_t(d.game().minute / 1440);
  second->daily_profit.push_back({today + 1, 500'000'000});
  d.frame();
  EXPECT_EQ(order(), (std::vector<std::string>{first[1], first[0]}));
  d.game().schedules.erase(std::remove_if(d.game().schedules.begin(), d.game().schedules.end(),
                                          [&](const auto& e) { return e.route_id == second->id; }),
                           d.game().schedules.end());
  d.game().routes.erase(d.game().routes.begin() + (second - d.game().routes.data()));
  d.frame();
  EXPECT_EQ(order(), (std::vector<std::string>{first[0]}));
}

}  // namespace
