// The keyboard as a player meets it: shortcuts never act while a field takes
// text (Escape leaves the field), and Escape closes one layer per press.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../driver.hpp"
#include "engine/demo.hpp"
#include "ui/screens/ops.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/keys.hpp"
#include "ui/tk/popup.hpp"

namespace {

using ui::Screen;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using ui::test::Options;
using ui::test::Widget;

// A field the player can type into, opened and clicked into.
struct Field {
  const char* name;
  Options window;
  std::function<void(Driver&)> focus;
  // What the field holds as the player sees it.
  std::function<std::string(Driver&)> text;
};

// The rotation builder's hour field: a stepper whose number takes typing.
Widget hour_field(Driver& d) { return d.find("", {.kind = Kind::Number, .caption = "Departure time (out leg)"}); }

const std::vector<Field>& fields() {
  static const std::vector<Field> all = {
      {"the market's search field", {},
       [](Driver& d) {
         d.click("Fleet", {.kind = Kind::Button});
         d.click("Aircraft Market", {.kind = Kind::Segment});
         d.click("Search model or maker");
       },
       [](Driver& d) { return d.ui().fleet.market_search; }},
      {"the rotation builder's hour field", {},
       [](Driver& d) {
         d.click("Operations");
         d.click("Planner", {.kind = Kind::Segment});
         d.click_at(hour_field(d).visible.center());
       },
       [](Driver& d) { return hour_field(d).value; }},
      {"a route's fare field", {.width = 1600, .height = 2600},
       [](Driver& d) {
         d.click("Routes");
         d.click_at(d.find_all("", {.kind = Kind::Number}).at(0).visible.center());
       },
       [](Driver& d) { return d.find_all("", {.kind = Kind::Number}).at(0).value; }},
      {"the hour field in the compact window", {.width = 1099, .height = 900},
       [](Driver& d) {
         d.click("Flight Operations");
         d.click("Planner", {.kind = Kind::Segment});
         d.click_at(hour_field(d).visible.center());
       },
       [](Driver& d) { return hour_field(d).value; }},
  };
  return all;
}

TEST(TypingInAField, NoShortcutActsWhileAFieldTakesText) {
  // Space pauses and resumes, 1 to 4 set the speed (3 and 4 are locked in
  // the demo and would raise a toast): typed into a field, each is text.
  for (const Field& f : fields()) {
    for (const std::string_view key : {" ", "1", "2", "3", "4"}) {
      SCOPED_TRACE(std::string(f.name) + ", key '" + std::string(key) + "'");
      Driver d = Driver::demo(f.window);
      d.game().speed = 2;
      f.focus(d);
      ASSERT_TRUE(ui::tk::keyboard_taken(d.ctx())) << "the field has the keyboard";
      const std::size_t toasts = d.toasts().size();
      d.type(key);
      EXPECT_TRUE(d.game().paused) << "the game was resumed";
      EXPECT_EQ(d.game().speed, 2) << "the speed changed";
      EXPECT_EQ(d.toasts().size(), toasts) << "a shortcut raised a toast";
      if (key != " ") {
        EXPECT_NE(f.text(d).find(key), std::string::npos) << "the field got the key: " << f.text(d);
      }
    }
  }
}

TEST(TypingInAField, EscapeLeavesTheFieldAndNothingElse) {
  for (const Field& f : fields()) {
    SCOPED_TRACE(f.name);
    Driver d = Driver::demo(f.window);
    f.focus(d);
    d.type("12");
    const std::optional<ui::PanelKind> open = d.ui().panel.current;
    ASSERT_TRUE(open.has_value());
    d.press(ui::tk::Key::Escape);
    EXPECT_FALSE(ui::tk::keyboard_taken(d.ctx())) << "Escape leaves the field";
    EXPECT_EQ(d.ui().panel.current, open) << "and does nothing else";
    d.press(ui::tk::Key::Escape);
    EXPECT_FALSE(d.ui().panel.current.has_value()) << "the next Escape is the shell's";
  }
}

TEST(TypingInAField, TheHourFieldTakesATypedHour) {
  Driver d = Driver::demo();
  d.click("Operations");
  d.click("Planner", {.kind = Kind::Segment});
  d.click_at(hour_field(d).visible.center());
  d.type("10");
  d.press(ui::tk::Key::Enter);
  EXPECT_EQ(d.ui().ops.planner.hour, 10u);
  EXPECT_EQ(hour_field(d).label, "10");
  // Out of range: held to the range; not a number: the hour stays.
  for (const auto& [typed, hour] : std::vector<std::pair<std::string, uint64_t>>{{"31", 23}, {"x", 23}, {"7", 7}}) {
    d.click_at(hour_field(d).visible.center());
    d.type(typed);
    d.press(ui::tk::Key::Enter);
    EXPECT_EQ(d.ui().ops.planner.hour, hour) << typed;
  }
}

TEST(EscapeKey, ClosesTheTopmostLayerOnePerPress) {
  Driver d = Driver::demo();
  d.click("Fleet", {.kind = Kind::Button});
  d.click("Notifications");
  ASSERT_TRUE(d.notifications_open());
  ASSERT_EQ(d.open_screen(), Screen::Fleet);

  d.press(ui::tk::Key::Escape);
  EXPECT_FALSE(d.notifications_open()) << "the drawer first";
  EXPECT_EQ(d.open_screen(), Screen::Fleet);
  d.press(ui::tk::Key::Escape);
  EXPECT_EQ(d.open_screen(), std::nullopt) << "then the side panel";

  // The drawer alone, over the map.
  d.click("Notifications");
  ASSERT_TRUE(d.notifications_open());
  d.press(ui::tk::Key::Escape);
  EXPECT_FALSE(d.notifications_open());
}

TEST(EscapeKey, APopUpOverTheDrawerClosesFirst) {
  Driver d = Driver::demo();
  d.click("Notifications");
  ASSERT_TRUE(d.notifications_open());
  // A pop-up of the map's filter bar over the map.
  d.click("Continent");
  ASSERT_TRUE(ui::tk::any_popup_open(d.ctx()));
  d.press(ui::tk::Key::Escape);
  EXPECT_FALSE(ui::tk::any_popup_open(d.ctx()));
  EXPECT_TRUE(d.notifications_open()) << "one layer per press";
  d.press(ui::tk::Key::Escape);
  EXPECT_FALSE(d.notifications_open());
}

}  // namespace
