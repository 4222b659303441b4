// The side panel's close button over a scrolled screen: it goes with the
// screen's header, so nothing the body scrolls up ever lies under it.
#include "../driver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text.hpp"
#include "ui/shell/panel.hpp"
#include "ui/tk/scroll.hpp"

namespace {

using ui::PanelKind;
using ui::Screen;
using ui::test::Driver;
using ui::test::Options;

const std::vector<Options> SIZES = {Options{}, Options{.width = 1099, .height = 900}};

// Screens whose bodies run past the panel in the demo game.
const std::vector<Screen> SCREENS = {Screen::Staff, Screen::Settings, Screen::Routes, Screen::Fleet,
                                     Screen::Airports, Screen::Hq, Screen::Stats, Screen::Achievements,
                                     Screen::Research, Screen::Finance, Screen::Ops};

}  // namespace

TEST(SidePanelDriver, NoTextScrollsUnderTheCloseButton) {
  for (const Options& o : SIZES) {
    Driver d = Driver::demo(o);
    const std::string size = o.width < 1100.0f ? "compact window" : "normal window";
    int scrolled = 0;
    for (const Screen s : SCREENS) {
      const PanelKind kind = PanelKind::screen(s);
      d.ui().panel.current = kind;
      d.settle();
      for (const float y : {0.0f, 20.0f, 60.0f, 150.0f, 400.0f}) {
        ui::tk::set_scroll_offset(d.ctx(), ui::panel::body_scroll_id(kind), {0.0f, y});
        d.settle();
        if (ui::tk::scroll_offset(d.ctx(), ui::panel::body_scroll_id(kind)).y > 10.0f) ++scrolled;
        const std::string where = size + ", " + std::string(ui::screen_title(s)) + ", scrolled " + std::to_string(y);
        // The panel's own close button, at the window's right edge (the map
        // under the compact window has close buttons of its own).
        std::vector<ui::test::Widget> closes = d.find_all("Close (Esc)");
        std::erase_if(closes, [&](const ui::test::Widget& w) { return w.rect.max.x < o.width - 60.0f; });
        ASSERT_FALSE(y == 0.0f && closes.empty()) << where << ": a close button at the top";
        // In the compact window the map lies under the panel's window: only
        // what the window draws (from its title on) counts.
        const std::vector<ui::tk::probe::Text>& texts = d.probe().texts;
        std::size_t first = 0;
        if (o.width < 1100.0f) {
          const std::string title = engine::text::to_upper(ui::screen_title(s));
          for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i].text == title) {
              first = i;
              break;
            }
        }
        for (const ui::test::Widget& c : closes) {
          for (std::size_t i = first; i < texts.size(); ++i) {
            const ui::tk::probe::Text& t = texts[i];
            if (!t.visible.is_positive()) continue;
            EXPECT_FALSE(t.visible.intersects(c.visible)) << where << ": \"" << t.text << "\" under the close button";
          }
        }
      }
      ui::tk::set_scroll_offset(d.ctx(), ui::panel::body_scroll_id(kind), {0.0f, 0.0f});
    }
    EXPECT_GE(scrolled, 3) << size << ": the bodies scrolled";
    // At the top the button closes the screen.
    d.ui().panel.current = PanelKind::screen(Screen::Staff);
    d.settle();
    d.click("Close (Esc)");
    EXPECT_EQ(d.open_screen(), std::nullopt) << size;
  }
}

TEST(SidePanel, TheCloseButtonGoesWithTheScrolledHeader) {
  const ui::tk::Rect content = ui::tk::Rect::from_xyxy(652, 60, 1268, 900);
  struct Case {
    ImVec2 scrolled;
    float dx, dy;
  };
  const std::vector<Case> cases = {{{0, 0}, 0, 0}, {{0, 25}, 0, -25}, {{40, 300}, -40, -300}, {{-5, -8}, 0, 0}};
  const ui::tk::Rect top = ui::panel::close_button_rect(content, {0, 0});
  EXPECT_FLOAT_EQ(top.max.x, content.max.x);
  EXPECT_FLOAT_EQ(top.min.y, content.min.y + ui::panel::CLOSE_TOP);
  EXPECT_FLOAT_EQ(top.width(), ui::panel::CLOSE_SIZE);
  EXPECT_FLOAT_EQ(top.height(), ui::panel::CLOSE_SIZE);
  for (const Case& c : cases) {
    const ui::tk::Rect r = ui::panel::close_button_rect(content, c.scrolled);
    EXPECT_FLOAT_EQ(r.min.x, top.min.x + c.dx) << c.scrolled.x << "," << c.scrolled.y;
    EXPECT_FLOAT_EQ(r.min.y, top.min.y + c.dy) << c.scrolled.x << "," << c.scrolled.y;
  }
}
