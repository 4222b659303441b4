// The hangar's card list on a big fleet: it draws the cards in view, scrolls
// to the last aircraft and selects it, in the wide and the narrow layout.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "../driver.hpp"
#include "engine/state.hpp"
#include "fleet_fixtures.hpp"

namespace {

using engine::state::GameState;
using ui::test::Driver;
using ui::test::Kind;

constexpr int FLEET = 40;

GameState big_fleet() {
  GameState g = fleet_fixtures::demo_game(2027);
  while (g.aircraft.size() < std::size_t(FLEET)) fleet_fixtures::add_idle(g);
  return g;
}

std::vector<std::string> cards(Driver& d) {
  std::vector<std::string> out;
  for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Card, .hidden_ok = true})) out.push_back(w.label);
  return out;
}

// Wheels down over the list until the card shows; false when it never does.
bool wheel_to(Driver& d, const std::string& card) {
  for (int i = 0; i < 200; ++i) {
    if (d.has(card, {.kind = Kind::Card})) return true;
    const std::vector<ui::test::Widget> shown = d.find_all("", {.kind = Kind::Card, .hidden_ok = true});
    if (shown.empty()) return false;
    d.wheel(shown.front().visible.center(), -2.0f);
  }
  return false;
}

}  // namespace

TEST(FleetList, ABigHangarScrollsToItsLastAircraftAndSelectsIt) {
  struct Case {
    const char* name;
    ui::test::Options window;
  };
  const std::vector<Case> cases = {{"side_panel", {}}, {"compact", {.width = 1099, .height = 900}}};
  for (const Case& c : cases) {
    Driver d = Driver::with_game(big_fleet(), c.window);
    d.click("Fleet", {.kind = Kind::Button});
    const std::string toggle = fmt::format("All aircraft ({})", FLEET);
    if (d.has(toggle, {.kind = Kind::Button})) d.click(toggle);
    const std::vector<std::string> first = cards(d);
    ASSERT_FALSE(first.empty()) << c.name;
    EXPECT_EQ(first.front(), d.game().aircraft.front().registration) << c.name << ": the list starts at the top";
    const engine::state::Aircraft& last = d.game().aircraft.back();
    const std::string last_reg = last.registration;
    const uint32_t last_id = last.id;
    ASSERT_TRUE(wheel_to(d, last_reg)) << c.name << ": scrolling brings the last card into view";
    d.png(fmt::format("fleet_list_end_{}", c.name));
    d.click(last_reg, {.kind = Kind::Card});
    EXPECT_EQ(d.ui().fleet.selected_aircraft, last_id) << c.name;
  }
}
