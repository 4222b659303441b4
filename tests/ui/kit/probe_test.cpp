// The tests' probe: every interactive kit widget reports its label, kind,
// rectangle and id; texts are caught where they are drawn; rows and cards
// take their first text as label; nothing is kept while the probe is off.
#include "ui/tk/probe.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/theme.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
using kit_test::Harness;
using tk::probe::Kind;
using tk::probe::Widget;

namespace {

// A harness with the probe on; the widgets and texts of its last frame.
struct Probed : Harness {
  // The base harness is built first, so its context exists by the time the probe is switched on.
  Probed() { tk::probe::enable(*ctx, true); }
  // The log pointer is null while the probe is off, so these accessors may be used only with it
  // on. The list is refilled by the next frame: copy a widget that has to outlive one.
  const std::vector<Widget>& widgets() const { return tk::probe::log(*ctx)->widgets; }
  const std::vector<tk::probe::Text>& texts() const { return tk::probe::log(*ctx)->texts; }
  // One line a widget, its kind and label with a space between. A widget without a label keeps the
  // trailing space, as in "button ".
  std::vector<std::string> summary() const {
    std::vector<std::string> out;
    for (const Widget& w : widgets()) out.push_back(std::string(tk::probe::kind_name(w.kind)) + " " + w.label);
    return out;
  }
};

// Off means there is no log at all, not an empty one, and the mark stays at 0 even after a frame
// that drew a button.
TEST(Probe, OffItKeepsNothing) {
  Harness h;
  EXPECT_FALSE(tk::probe::enabled(*h.ctx));
  h.frame([](tk::Ui& ui) { hud::game_button(ui, "Buy", {}, hud::STYLE_PRIMARY); });
  EXPECT_EQ(tk::probe::log(*h.ctx), nullptr);
  EXPECT_EQ(tk::probe::mark(*h.ctx), 0u);
}

TEST(Probe, EveryInteractiveKitWidgetReportsItsLabelAndKind) {
  Probed h;
  int selected = 1;
  bool on = true;
  int64_t count = 3;
  double level = 0.25;
  std::string name = "Skyward";
  // The order of the calls fixes the indices used below. Some calls report several widgets: the
  // stepper gives minus, plus and its number (6 to 8), the carousel its two arrows and its face (9
  // to 11).
  h.frame([&](tk::Ui& ui) {
    hud::game_button(ui, "Buy aircraft", {}, hud::STYLE_PRIMARY);
    hud::GameButton bell;
    bell.icon = ui::Icon::Bell;
    bell.show(ui).on_hover_text("Notifications");
    hud::segmented(ui, "range", selected, {{0, "Day"}, {1, "Week"}});
    hud::chip(ui, "Delayed", ui::theme::GOLD, false);
    ui.label(tk::RichText("Autosave"));
    hud::hud_toggle(ui, on);
    ui.label(tk::RichText("Flights a week"));
    hud::stepper(ui, count, {0, 10}, 1, 120.0f);
    hud::carousel(ui, "types", "A320", 220.0f);
    hud::hud_slider(ui, level, 0.0, 1.0, 200.0f);
    hud::text_field(ui, name, "Airline name", 240.0f, 14.0f, 30);
  });
  EXPECT_EQ(h.summary(), (std::vector<std::string>{"button Buy aircraft", "button ", "segment Day", "segment Week",
                                                   "chip Delayed", "toggle ", "stepper -", "stepper +", "number field 3",
                                                   "carousel <", "carousel >", "carousel A320", "slider ",
                                                   "text field Airline name"}));
  const std::vector<Widget>& w = h.widgets();
  // An icon button has no text to report, so it is known by its icon and its hover text.
  EXPECT_EQ(w[1].icon, "Bell");
  EXPECT_EQ(w[1].tooltip, "Notifications");
  // The selected value is 1, which is Week, the second segment.
  EXPECT_FALSE(w[2].selected);
  EXPECT_TRUE(w[3].selected);
  EXPECT_FALSE(w[4].enabled) << "a chip takes no clicks";
  // A toggle draws no text of its own; the label shown just before it is reported as its caption.
  // The stepper's parts get theirs the same way.
  EXPECT_EQ(w[5].caption, "Autosave");
  EXPECT_EQ(w[5].value, "on");
  EXPECT_EQ(w[6].caption, "Flights a week");
  EXPECT_EQ(w[7].value, "3");
  EXPECT_EQ(w[8].caption, "Flights a week") << "the stepper's number takes typing";
  EXPECT_EQ(w[8].value, "3");
  EXPECT_EQ(w[13].value, "Skyward");
  for (const Widget& x : w) {
    EXPECT_TRUE(x.rect.is_positive()) << x.label;
    // The whole rectangle and its visible part are checked apart, since a widget that is clipped
    // away would still have the first.
    EXPECT_TRUE(x.visible.is_positive()) << x.label;
    EXPECT_NE(x.id.value, 0u) << x.label;
  }
}

TEST(Probe, ReportedRectanglesAndIdsAreTheOnesThatTakeTheClick) {
  Probed h;
  int clicks = 0;
  // The space moves the button off the top, so a rectangle reported in the wrong place would miss
  // it. Clicks are added up, not overwritten, so the count holds whichever frame of the click step
  // reports it, and a double report would show as 2.
  auto body = [&](tk::Ui& ui) {
    ui.add_space(40.0f);
    clicks += hud::game_button(ui, "Sell", {}, hud::STYLE_DANGER).clicked;
  };
  h.frame(body);
  ASSERT_EQ(h.widgets().size(), 1u);
  // A copy, because the click runs further frames and each starts the list anew.
  const Widget sell = h.widgets().front();
  h.click(sell.visible.center(), body);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(h.widgets().front().id, sell.id) << "ids stay from frame to frame";
}

// Locked is not the same as disabled: the button stays enabled so that it can take the tap, and
// its lock reason doubles as the tooltip. The tap then hands that same reason to take_locked_tap.
TEST(Probe, ALockedButtonIsThereToTapAndSaysWhy) {
  Probed h;
  auto body = [&](tk::Ui& ui) {
    hud::GameButton b;
    b.label = "+1d";
    b.locked = "Reach level 6 to skip time";
    b.show(ui);
  };
  h.frame(body);
  ASSERT_EQ(h.widgets().size(), 1u);
  const Widget w = h.widgets().front();
  EXPECT_TRUE(w.locked);
  EXPECT_TRUE(w.enabled);
  EXPECT_EQ(w.tooltip, "Reach level 6 to skip time");
  h.click(w.visible.center(), body);
  EXPECT_EQ(hud::take_locked_tap(*h.ctx), "Reach level 6 to skip time");
}

// The row holds two texts and only the first, ZS-ABC, names it. The card that is not clickable is
// left out of the list, although it is drawn and has a text.
TEST(Probe, RowsAndClickableCardsTakeTheirFirstTextAsLabel) {
  Probed h;
  h.frame([&](tk::Ui& ui) {
    hud::board_row(ui, 7u, true, [](tk::Ui& row) {
      row.label(tk::RichText("ZS-ABC"));
      row.label(tk::RichText("A320"));
    });
    hud::HudCard card = hud::HudCard::make("note");
    card.show(ui, [](tk::Ui& inner) { inner.label(tk::RichText("Fuel price up")); });
    hud::HudCard still = hud::HudCard::make("plain");
    still.clickable = false;
    still.show(ui, [](tk::Ui& inner) { inner.label(tk::RichText("Just a box")); });
  });
  EXPECT_EQ(h.summary(), (std::vector<std::string>{"row ZS-ABC", "card Fuel price up"}));
  EXPECT_TRUE(h.widgets()[0].selected);
  // The row's own id is derived from the board row id with "row" added, so the id can be worked
  // out from the key 7 without drawing.
  EXPECT_EQ(h.widgets()[0].id, hud::board_row_id(7u).with("row"));
}

// All three texts are logged, whether or not they can be seen; the visible rectangle tells them
// apart. The second lies at y 300 under a clip that ends at 100, the third is painted at opacity
// 0, and both come out with nothing visible.
TEST(Probe, TextsAreCaughtWithWhereTheyShow) {
  Probed h;
  h.frame([&](tk::Ui& ui) {
    ui.painter.text({10, 10}, tk::Align2::left_top(), "In view", {14.0f, ui::theme::semibold()}, tk::WHITE);
    const tk::Painter clipped = ui.painter.with_clip_rect(tk::Rect::from_xyxy(0, 0, 100, 100));
    clipped.text({10, 300}, tk::Align2::left_top(), "Scrolled away", {14.0f, ui::theme::semibold()}, tk::WHITE);
    ui.painter.with_opacity(0.0f).text({10, 40}, tk::Align2::left_top(), "Faded out", {14.0f, ui::theme::semibold()},
                                       tk::WHITE);
  });
  ASSERT_EQ(h.texts().size(), 3u);
  EXPECT_EQ(h.texts()[0].text, "In view");
  EXPECT_NEAR(h.texts()[0].rect.min.x, 10.0f, 0.01f);
  EXPECT_TRUE(h.texts()[0].visible.is_positive());
  EXPECT_FALSE(h.texts()[1].visible.is_positive());
  EXPECT_FALSE(h.texts()[2].visible.is_positive());
}

TEST(Probe, EachFrameStartsAFreshList) {
  Probed h;
  h.frame([](tk::Ui& ui) { hud::game_button(ui, "One", {}, hud::STYLE_PRIMARY); });
  h.frame([](tk::Ui& ui) { hud::game_button(ui, "Two", {}, hud::STYLE_PRIMARY); });
  EXPECT_EQ(h.summary(), (std::vector<std::string>{"button Two"}));
  // Switching off drops the log at once, without waiting for another frame.
  tk::probe::enable(*h.ctx, false);
  EXPECT_EQ(tk::probe::log(*h.ctx), nullptr);
}

}  // namespace
