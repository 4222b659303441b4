// The shared toolkit pieces inside the real application, driven the way a
// player drives them: a combo box, a modal dialog over the dock and toasts, a
// rich tooltip over the side panel, a drag-number field, and dashes along a
// curve. No screen uses them yet, so each test puts them in the side panel in
// place of a screen's own content (set_screen_stand_in).
#include "../driver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_choice.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/kit_tooltip.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/dialog.hpp"
#include "ui/shell/screens.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/tk/popup.hpp"

namespace {

namespace tk = ui::tk;
namespace hud = ui::hud;
using ui::Screen;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;

// Puts content in the side panel in place of a screen for the test's length.
struct StandIn {
  Screen screen;
  StandIn(Screen s, ui::ScreenStandIn draw) : screen(s) { ui::set_screen_stand_in(s, std::move(draw)); }
  ~StandIn() { ui::set_screen_stand_in(screen, {}); }
};

// Opens the screen from the dock, as a player does (the compact dock's
// buttons are icons, found by their hover text: the screen's title).
void open_panel(Driver& d, Screen s) {
  d.click(d.ui().compact ? ui::screen_title(s) : std::string_view("Stats"), {.kind = Kind::Button});
  d.frames(2);
  d.settle();
  ASSERT_EQ(d.open_screen(), s);
}

const std::vector<std::string> MAKERS = {"All makers", "Airbus", "Boeing", "Embraer", "ATR", "De Havilland"};

TEST(ToolkitDriver, AComboBoxOpensPicksAndClosesWithoutClosingThePanel) {
 for (const bool compact : {false, true}) {
  SCOPED_TRACE(compact ? "compact window" : "side panel");
  std::size_t maker = 0;
  StandIn s(Screen::Stats, [&](tk::Ui& ui, auto&, auto&) {
    ui.label("Maker");
    hud::combo_box(ui, "mk_man", 150, MAKERS[maker], MAKERS, maker);
  });
  Driver d = compact ? Driver::demo({.width = 1099, .height = 900}) : Driver::demo();
  ASSERT_EQ(d.ui().compact, compact);
  open_panel(d, Screen::Stats);
  EXPECT_EQ(d.find("All makers", {.kind = Kind::ComboBox}).caption, "Maker");
  EXPECT_FALSE(d.has("Boeing", {.kind = Kind::Row}));

  // Opened, a row picked.
  d.click("All makers", {.kind = Kind::ComboBox});
  EXPECT_TRUE(d.find("All makers", {.kind = Kind::ComboBox}).selected) << "open";
  EXPECT_TRUE(d.find("All makers", {.kind = Kind::Row}).selected) << "the current choice is marked";
  d.png(compact ? "combo_open_compact" : "combo_open");
  d.click("Boeing", {.kind = Kind::Row});
  EXPECT_EQ(maker, 2u);
  EXPECT_FALSE(d.has("Airbus", {.kind = Kind::Row})) << "a pick closes the list";
  EXPECT_FALSE(tk::any_popup_open(d.ctx()));

  // Closed by a click outside it, on the map: that click does nothing else.
  d.click("Boeing", {.kind = Kind::ComboBox});
  ASSERT_TRUE(d.has("Airbus", {.kind = Kind::Row}));
  d.click_at(compact ? ImVec2(1000, 700) : ImVec2(1400, 600));
  EXPECT_FALSE(d.has("Airbus", {.kind = Kind::Row}));
  EXPECT_EQ(maker, 2u);
  EXPECT_EQ(d.open_screen(), Screen::Stats);

  // Closed by Escape, and that Escape does not also close the side panel.
  d.click("Boeing", {.kind = Kind::ComboBox});
  ASSERT_TRUE(d.has("Airbus", {.kind = Kind::Row}));
  d.press(tk::Key::Escape);
  EXPECT_FALSE(d.has("Airbus", {.kind = Kind::Row}));
  EXPECT_EQ(d.open_screen(), Screen::Stats);
  // The next Escape is the panel's.
  d.press(tk::Key::Escape);
  EXPECT_EQ(d.open_screen(), std::nullopt);
 }
}

TEST(ToolkitDriver, AModalDialogOverTheDockAndToastsLetsNoClickThrough) {
  bool asking = false;
  std::optional<ui::dialogs::ConfirmResult> answer;
  StandIn s(Screen::Stats, [&](tk::Ui& ui, auto&, auto&) {
    if (hud::game_button(ui, "Sell aircraft", ui::Icon::Trash, hud::STYLE_DANGER).clicked) asking = true;
    if (!asking) return;
    const auto r = ui::dialogs::confirm(*ui.ctx, "sell", "Sell aircraft", "Sell ZS-VNA for R 41.2M?", "Sell", true);
    if (r != ui::dialogs::ConfirmResult::Open) {
      answer = r;
      asking = false;
    }
  });
  Driver d = Driver::demo();
  open_panel(d, Screen::Stats);
  d.click("Sell aircraft");
  ASSERT_TRUE(asking);
  ui::toasts::push_toast(d.ui(), engine::state::NoteLevel::Success, "", "Route opened");
  d.frames(20);
  ASSERT_TRUE(d.has("", {.kind = Kind::Toast}));
  d.png("modal_over_dock_and_toasts");

  // The dock, the toast, the bell and the panel's own button are all under the backdrop.
  d.click("Fleet", {.kind = Kind::Button});
  EXPECT_EQ(d.open_screen(), Screen::Stats);
  d.click("", {.kind = Kind::Toast});
  EXPECT_EQ(d.toasts().size(), 1u) << "the toast was not dismissed";
  d.click("Notifications");
  EXPECT_FALSE(d.notifications_open());
  d.click("Sell aircraft");
  EXPECT_FALSE(answer.has_value());
  EXPECT_TRUE(asking);

  // Escape cancels the question and leaves the panel open.
  d.press(tk::Key::Escape);
  EXPECT_EQ(answer, ui::dialogs::ConfirmResult::Cancelled);
  EXPECT_EQ(d.open_screen(), Screen::Stats);
  // Asked again, the dialog's own button answers.
  d.click("Sell aircraft");
  d.click("Sell", {.kind = Kind::Button, .within = *ui::dialogs::dialog_rect(d.ctx(), "sell")});
  EXPECT_EQ(answer, ui::dialogs::ConfirmResult::Confirmed);
}

TEST(ToolkitDriver, ARichTooltipShowsOverTheSidePanel) {
  StandIn s(Screen::Stats, [&](tk::Ui& ui, auto&, auto&) {
    for (const char* row : {"ZS-VNA · A320neo", "ZS-VNB · ATR 72-600"}) {
      const tk::Response r = hud::selectable_row(ui, row, false);
      if (r.hovered && std::string_view(row).starts_with("ZS-VNB"))
        hud::show_tooltip(*ui.ctx, {.caption = "ZS-VNB · ATR 72-600",
                                    .rows = {{"Based at Cape Town"}, {"In maintenance until Fri 14:00", ui::theme::GOLD}},
                                    .accent = ui::theme::ACCENT_ORANGE});
    }
  });
  Driver d = Driver::demo();
  open_panel(d, Screen::Stats);
  EXPECT_FALSE(d.sees_text("In maintenance until Fri 14:00"));
  d.hover("ZS-VNB · ATR 72-600", {.kind = Kind::Row});
  EXPECT_TRUE(d.sees_text("In maintenance until Fri 14:00"));
  const tk::Rect row = d.find("ZS-VNB · ATR 72-600", {.kind = Kind::Row}).rect;
  for (const tk::probe::Text& t : d.probe().texts)
    if (t.text == "Based at Cape Town") {
      EXPECT_GT(t.rect.min.y, row.center().y) << "below the pointer";
      EXPECT_LT(t.rect.min.x, row.max.x) << "over the side panel";
    }
  d.png("tooltip_over_panel");
  // The card takes no input: the row under the pointer keeps its hover.
  EXPECT_TRUE(d.find("ZS-VNB · ATR 72-600", {.kind = Kind::Row}).rect.contains(d.pointer()));
}

TEST(ToolkitDriver, ANumberFieldIsDraggedTypedAndClamped) {
  double fare = 5000;  // past the range before it is ever drawn
  StandIn s(Screen::Stats, [&](tk::Ui& ui, auto&, auto&) {
    ui.label("Fare");
    hud::drag_number(ui, "fare", fare, {.speed = 4.0, .min = 300, .max = 3000, .prefix = "R ", .decimals = 0, .width = 130});
  });
  Driver d = Driver::demo();
  open_panel(d, Screen::Stats);
  EXPECT_EQ(fare, 3000) << "the current value is clamped as soon as the field is drawn";
  EXPECT_EQ(d.find("R 3000", {.kind = Kind::Number}).caption, "Fare");

  d.drag("R 3000", {-60, 0}, {.kind = Kind::Number});
  EXPECT_LT(fare, 3000);
  EXPECT_GT(fare, 2700);
  EXPECT_EQ(fare, std::round(fare)) << "no decimals";
  const double dragged = fare;

  struct Case {
    const char* typed;
    double want;
  };
  const Case cases[] = {{"abc", dragged}, {"1e999", dragged}, {"nan", dragged}, {"99999", 3000}, {"12", 300}, {"1234", 1234}};
  for (const Case& c : cases) {
    d.click("", {.kind = Kind::Number});
    ASSERT_TRUE(d.find("", {.kind = Kind::Number}).selected) << c.typed << ": typing";
    d.type(c.typed);
    d.press(tk::Key::Enter);
    EXPECT_FALSE(d.find("", {.kind = Kind::Number}).selected) << c.typed;
    EXPECT_EQ(fare, c.want) << "typed \"" << c.typed << "\"";
    if (c.want != dragged) fare = dragged;  // back for the next case
    d.frame();
  }
  // Escape drops what was typed and leaves the panel open.
  d.click("", {.kind = Kind::Number});
  d.type("777");
  d.press(tk::Key::Escape);
  EXPECT_EQ(fare, dragged);
  EXPECT_EQ(d.open_screen(), Screen::Stats);
}

TEST(ToolkitDriver, DashesRunAlongACurveAcrossItsSegments) {
  // Three 60-point legs; dashes of 40 and gaps of 10, so the second dash
  // (50..90 along the path) covers the first corner (at 60).
  std::vector<ImVec2> path;
  StandIn s(Screen::Stats, [&](tk::Ui& ui, auto&, auto&) {
    const ImVec2 o = ui.max_rect.min + ImVec2(40, 80);
    path = {o, o + ImVec2(60, 0), o + ImVec2(60, 60), o + ImVec2(120, 60)};
    ui.painter.dashed_line(path, {3.0f, tk::WHITE}, {.dash = 40, .gap = 10});
  });
  Driver d = Driver::demo();
  open_panel(d, Screen::Stats);
  d.png("dashes");
  const ui::ColorImage pic = d.picture();
  auto lit = [&](ImVec2 p) {
    const auto& px = pic.pixels[std::size_t(p.y) * pic.width + std::size_t(p.x)];
    return px[0] > 200 && px[1] > 200 && px[2] > 200;
  };
  ASSERT_EQ(path.size(), 4u);
  const ImVec2 a = path[0], corner1 = path[1], corner2 = path[2];
  EXPECT_TRUE(lit(a + ImVec2(20, 0))) << "first dash";
  EXPECT_FALSE(lit(a + ImVec2(45, 0))) << "first gap";
  EXPECT_TRUE(lit(corner1 + ImVec2(-2, 0))) << "the second dash before the corner";
  EXPECT_TRUE(lit(corner1 + ImVec2(0, 20))) << "… and after it, on the next leg";
  EXPECT_FALSE(lit(corner1 + ImVec2(0, 35))) << "the pattern goes on: a gap 95 along, not a fresh dash";
  EXPECT_TRUE(lit(corner2 + ImVec2(0, -10))) << "the third dash reaches the second corner";
}

}  // namespace
