// Toasts as a player meets them: they never lie over the dock or the top
// bar, so those controls take the first click while toasts show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver.hpp"
#include "ui/shell/dock.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/topbar.hpp"

namespace {

using engine::state::NoteLevel;
using ui::Screen;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using ui::test::Options;

// Five toasts, long enough to wrap, all at once.
void raise_toasts(Driver& d) {
  for (int i = 0; i < 5; ++i)
    ui::toast(d.ui(), NoteLevel::Warning,
              "Toast number " + std::to_string(i) + " carries a message long enough to wrap onto a second line");
  d.frames(30);  // in from the right
}

TEST(ToastsOverTheDock, DockButtonsTakeTheFirstClickWhileToastsShow) {
  struct Case {
    const char* name;
    Options window;
    std::vector<std::pair<std::string, Screen>> buttons;  // the label or tooltip the player reads
  };
  const Case cases[] = {
      {"the dock bar", {}, {{"Settings", Screen::Settings}, {"Achievements", Screen::Achievements},
                            {"Daily tasks", Screen::DailyTasks}}},
      {"the floating dock", {.width = 1099, .height = 900},
       {{"Settings", Screen::Settings}, {"Achievements", Screen::Achievements}, {"Daily Tasks", Screen::DailyTasks}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Driver d = Driver::demo(c.window);
    for (const auto& [label, screen] : c.buttons) {
      SCOPED_TRACE(label);
      raise_toasts(d);
      const std::size_t shown = d.toasts().size();
      d.click(label, {.kind = Kind::Button});
      EXPECT_EQ(d.open_screen(), screen) << "one click opens the screen";
      EXPECT_EQ(d.toasts().size(), shown) << "no toast took the click";
      d.click(label, {.kind = Kind::Button});  // closes it again
    }
  }
}

TEST(ToastsOverTheDock, TheColumnStaysBetweenTheTopBarAndTheDock) {
  for (const Options o : {Options{}, Options{.width = 1099, .height = 900}, Options{.width = 1100, .height = 700}}) {
    Driver d = Driver::demo(o);
    raise_toasts(d);
    const std::vector<ui::test::Widget> toasts = d.find_all("", {.kind = Kind::Toast});
    ASSERT_FALSE(toasts.empty());
    const float top = ui::topbar::BAR_HEIGHT;
    const float bottom = o.height - (d.ui().compact ? ui::dock::FLOAT_RISE : ui::dock::BAR_HEIGHT);
    for (const ui::test::Widget& t : toasts) {
      EXPECT_GE(t.rect.min.y, top) << o.width << "x" << o.height << ": over the top bar";
      EXPECT_LE(t.rect.max.y, bottom) << o.width << "x" << o.height << ": over the dock";
    }
  }
}

}  // namespace
