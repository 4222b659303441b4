// The Staff screen driven as a player drives it: each button's operation and
// toast, the buttons' disabled states, a refusal of the game shown unchanged,
// shortages, crews on duty, and both layouts.
#include "../driver.hpp"
#include "text_overlap.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/staff.hpp"
#include "engine/state.hpp"
#include "ui/screens/staff.hpp"

namespace {

using engine::state::CrewDuty;
using engine::state::GameState;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;

constexpr ui::test::Options COMPACT{.width = 1099, .height = 900};
constexpr uint8_t PILOTS = 0, CABIN = 1, ENGINEERS = 2, GROUND = 3, MANAGEMENT = 4;

GameState demo() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(11);
  return engine::setup::demo_game_with(rng);
}

void open_staff(Driver& d) {
  d.click("Staff", {.kind = Kind::Button});
  ASSERT_EQ(d.open_screen(), ui::Screen::Staff);
}

// The button of a group's card (cards stand in group order), scrolled into view.
ui::test::Widget button(Driver& d, std::string_view label, uint8_t group) {
  const Find f{.kind = Kind::Button, .index = group, .hidden_ok = true};
  d.scroll_to(label, f);
  return d.find(label, f);
}

void click(Driver& d, std::string_view label, uint8_t group) {
  const ui::test::Widget w = button(d, label, group);
  d.click_at(w.visible.center());
}

TEST(StaffScreen, EachButtonCallsItsOperationAndToasts) {
  struct Case {
    std::string_view label;
    uint8_t group;
    std::string toast;
    int count_change;
    bool trains;
  };
  const Case cases[] = {
      {"Hire x1", ENGINEERS, "Hired 1 engineer.", 1, false},
      {"Hire x5", PILOTS, "Hired 5 pilots.", 5, false},
      {"Hire x10", CABIN, "Hired 10 cabin crew.", 10, false},
      {"Fire x1", GROUND, "Let one of the ground staff go.", -1, false},
      {"Train", MANAGEMENT, "Management are in training for 7 days.", 0, true},
  };
  for (const Case& c : cases) {
    Driver d = Driver::with_game(demo(), COMPACT);
    open_staff(d);
    const uint32_t before = d.game().staff.groups[c.group].count;
    const int64_t cash = d.game().cash;
    click(d, c.label, c.group);
    ASSERT_FALSE(d.toasts().empty()) << c.label;
    EXPECT_EQ(d.toasts().back(), c.toast);
    EXPECT_EQ(int64_t{d.game().staff.groups[c.group].count} - before, c.count_change) << c.label;
    EXPECT_EQ(d.game().staff.groups[c.group].training_until.has_value(), c.trains) << c.label;
    EXPECT_LT(d.game().cash, cash) << c.label << " is paid for";
    for (uint8_t other = 0; other < 5; ++other)
      if (other != c.group) {
        EXPECT_FALSE(d.game().staff.groups[other].training_until.has_value());
      }
  }
}

TEST(StaffScreen, ButtonsAreDisabledWhereTheyCannotAct) {
  Driver d = Driver::with_game(demo(), COMPACT);
  open_staff(d);
  GameState& g = d.game();
  const int64_t fee = 33'000;
  g.cash = fee - 1;
  g.staff.groups[ENGINEERS].count = 0;
  g.staff.groups[GROUND].training_until = g.minute + 100;
  g.staff.groups[MANAGEMENT].experience = 100.0;
  g.staff.groups[CABIN].experience = 99.6;
  d.frames(2);
  EXPECT_FALSE(button(d, "Hire x1", PILOTS).enabled) << "one unit below the fee";
  EXPECT_FALSE(button(d, "Fire x1", ENGINEERS).enabled) << "nobody employed";
  EXPECT_FALSE(button(d, "Train", ENGINEERS).enabled) << "nobody employed";
  EXPECT_FALSE(button(d, "Train", GROUND).enabled) << "while training";
  EXPECT_FALSE(button(d, "Train", MANAGEMENT).enabled) << "at full experience";
  EXPECT_TRUE(button(d, "Train", CABIN).enabled) << "99.6 is below 100; a short purse is told on the click";
  EXPECT_TRUE(d.sees_text("In training"));

  g.cash = fee;
  d.frames(2);
  EXPECT_TRUE(button(d, "Hire x1", PILOTS).enabled) << "cash equal to the fee";
  EXPECT_FALSE(button(d, "Hire x5", PILOTS).enabled);

  g.cash = engine::staff::course_cost(CABIN, g.staff.groups[CABIN].count);
  d.frames(2);
  EXPECT_TRUE(button(d, "Train", CABIN).enabled) << "99.6 is below 100, and the course is paid for";

  // A disabled button never acts.
  const uint32_t engineers = g.staff.groups[ENGINEERS].count;
  d.click("Fire x1", {.kind = Kind::Button, .index = ENGINEERS, .disabled_ok = true});
  EXPECT_EQ(g.staff.groups[ENGINEERS].count, engineers);
  EXPECT_TRUE(d.toasts().empty());
}

TEST(StaffScreen, LettingGoAPilotOnDutyShowsTheGamesRefusal) {
  GameState g = demo();
  g.staff.groups[PILOTS].count = 2;
  g.staff.duties = {CrewDuty{g.minute + 600, 2, 1}};
  Driver d = Driver::with_game(std::move(g), COMPACT);
  open_staff(d);
  const int64_t cash = d.game().cash;
  click(d, "Fire x1", PILOTS);
  ASSERT_FALSE(d.toasts().empty());
  EXPECT_EQ(d.toasts().back(), "2 pilots are on duty right now and cannot be let go.");
  EXPECT_EQ(d.game().staff.groups[PILOTS].count, 2u);
  EXPECT_EQ(d.game().cash, cash);
  EXPECT_TRUE(d.sees_text("2 on duty · 0 free"));
}

TEST(StaffScreen, ShortagesShowInTheHeaderTheCardsAndTheEffects) {
  GameState g = demo();
  g.staff.groups[PILOTS].count = 1;
  g.staff.groups[GROUND].count = 0;
  Driver d = Driver::with_game(std::move(g), COMPACT);
  open_staff(d);
  EXPECT_TRUE(d.sees_text("2 understaffed"));
  EXPECT_TRUE(d.sees_text("Pilots: Short crews cannot board flights"));
  EXPECT_TRUE(d.sees_text("Ground staff: Turnarounds delayed"));
  EXPECT_TRUE(d.sees_text("Turnarounds delayed"));
  EXPECT_FALSE(d.sees_text("No penalties"));
  d.png("short");

  click(d, "Hire x10", GROUND);
  click(d, "Hire x10", PILOTS);
  d.frames(2);
  EXPECT_TRUE(d.sees_text("Fully staffed"));
  EXPECT_TRUE(d.sees_text("No penalties"));
}

TEST(StaffScreen, ALargeCrewOnDutyLightsItsShareOfDots) {
  GameState g = demo();
  g.staff.groups[PILOTS].count = 30;
  g.staff.groups[CABIN].count = 60;
  g.staff.groups[CABIN].training_until = g.minute + 3 * 1'440 + 120;
  g.staff.duties = {CrewDuty{g.minute + 300, 10, 24}};
  for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::with_game(g, o);
    open_staff(d);
    EXPECT_TRUE(d.sees_text("10 on duty · 20 free"));
    EXPECT_TRUE(d.sees_text("24 on duty · 36 free"));
    EXPECT_TRUE(d.sees_text("3d 2h left"));
    // Under a day the course counts hours and minutes, as research does.
    d.game().staff.groups[CABIN].training_until = d.game().minute + 300;
    d.frames(2);
    EXPECT_TRUE(d.sees_text("5h 00m left"));
    EXPECT_FALSE(d.sees_text("0d 5h left"));
    d.png(o.width < 1100 ? "on_duty_compact" : "on_duty");
  }
}

// Nothing in the screen overlaps in either layout; where the side panel is
// too narrow for a card's buttons beside its cells they take a line under
// them, inside the panel, rather than standing past its edge.
TEST(StaffScreen, TextsNeverOverlapInEitherLayout) {
  for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::demo(o);
    open_staff(d);
    EXPECT_GT(ui::test::visible_text_count(d), 20u);
    EXPECT_EQ(ui::test::overlapping_texts(d, "Staff", 1.0f), std::vector<std::string>{}) << o.width;
    // The first card's buttons lie right of its training cell or under it,
    // never over it, and wholly inside the panel's width.
    const ui::test::Widget hire = d.find("Hire x1", {.kind = Kind::Button, .index = 0, .hidden_ok = true});
    const ui::test::Widget train = d.find("Train", {.kind = Kind::Button, .index = 0, .hidden_ok = true});
    bool found = false;
    for (const ui::tk::probe::Text& t : d.probe().texts) {
      if (t.text != "Idle") continue;
      EXPECT_TRUE(hire.rect.min.x > t.rect.max.x || hire.rect.min.y > t.rect.max.y) << o.width;
      found = true;
      break;
    }
    EXPECT_TRUE(found);
    for (const ui::test::Widget& b : {hire, train}) {
      EXPECT_GE(b.rect.min.x, b.clip.min.x) << b.label << " at " << o.width;
      EXPECT_LE(b.rect.max.x, b.clip.max.x) << b.label << " at " << o.width << ": past the panel's edge";
    }
    d.png(o.width < 1100 ? "compact" : "side_panel");
  }
}

TEST(StaffScreen, TheLaunchTabRequestIsTaken) {
  Driver d = Driver::demo();
  d.ui().tab_request = "pilots";
  open_staff(d);
  EXPECT_FALSE(d.ui().tab_request.has_value());
}

}  // namespace

namespace {

// Every shortage's effect chip lies whole inside the payroll panel, at both
// window sizes and however many groups are short: where the panel is too
// narrow beside the figures the effects take a line of their own.
TEST(StaffScreen, EffectChipsStayInsideThePayrollPanel) {
  const struct {
    const char* name;
    std::vector<uint8_t> short_groups;
  } cases[] = {
      {"pilots", {PILOTS}},
      {"engineers", {ENGINEERS}},
      {"three", {PILOTS, ENGINEERS, MANAGEMENT}},
      {"all", {PILOTS, CABIN, ENGINEERS, GROUND, MANAGEMENT}},
  };
  for (const auto& c : cases) {
    for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
      GameState g = demo();
      for (const uint8_t group : c.short_groups) g.staff.groups[group].count = 0;
      Driver d = Driver::with_game(std::move(g), o);
      open_staff(d);
      const std::string where = std::string(c.name) + " at " + std::to_string(int(o.width));
      // The cards' buttons end where a card's inside ends; the payroll
      // panel above is as wide as the cards (or wider, beside their scroll bar).
      const ui::test::Widget edge = d.find("Hire x10", {.kind = Kind::Button, .index = 0, .hidden_ok = true});
      EXPECT_TRUE(d.sees_text(ui::staff::header_chip_text(c.short_groups.size()))) << where;
      std::size_t chips = 0;
      for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Chip})) {
        if (w.label.find(':') == std::string::npos) continue;  // the effects: "Pilots: …"
        ++chips;
        EXPECT_LE(w.rect.max.x, edge.rect.max.x + 0.5f) << w.label << ", " << where << ": past the panel's edge";
        EXPECT_EQ(w.visible.width(), w.rect.width()) << w.label << ", " << where;
      }
      EXPECT_EQ(chips, c.short_groups.size()) << where;
      EXPECT_EQ(ui::test::overlapping_texts(d, "Staff", 1.0f), std::vector<std::string>{}) << where;
      d.png(fmt::format("effects_{}_{}", c.name, int(o.width)));
    }
  }
}

}  // namespace
