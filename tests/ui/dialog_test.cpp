/*
 * Drives the confirm dialog frame by frame with a made-up pointer and Escape key, and reads its
 * answer after each frame. DialogRig draws a clickable widget over the whole screen and then the
 * dialog, so a test can tell both what the dialog answered and whether a click got through to what
 * lies beneath. Both results describe the latest frame alone. The dialog has to have been drawn
 * before its rectangle can be asked for, which is why tests settle before aiming at a button.
 */
#include "ui/dialog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_harness.hpp"
#include "ui/kit_button.hpp"
#include "ui/theme.hpp"
#include "ui/tk/style.hpp"

namespace tk = ui::tk;
using kit_test::Harness;
using ui::dialogs::ConfirmResult;

namespace {

// A harness whose root region lies on the background layer, where the
// screens draw, with a widget over the whole screen beneath the dialog.
struct DialogRig {
  Harness h;
  bool open = true;
  bool danger = false;
  std::string body = "Close the route from Oslo to Bergen?";
  ConfirmResult result = ConfirmResult::Open;
  bool below_clicked = false;

  DialogRig() { h.layer = tk::Layer::Background; }

  tk::FrameOutput at(ImVec2 p, bool down) {
    return h.at(p, down, [&](tk::Ui& ui) {
      // This is written anew each frame, so it has to be read right after the frame in which the
      // button was released.
      below_clicked = ui.allocate_rect(h.screen, tk::Sense::clicks()).clicked;
      // The reset keeps an earlier answer from lingering, and leaves Open as the result when the
      // dialog isn't drawn.
      result = ConfirmResult::Open;
      if (open) result = ui::dialogs::confirm(*ui.ctx, "close_route", "Close route", body, "OK", danger);
    });
  }
  // A click takes three frames: the pointer arrives, the button goes down, the button comes up.
  // result and below_clicked then belong to the release frame.
  void click(ImVec2 p) {
    at(p, false);
    at(p, true);
    at(p, false);
  }
  // The pointer stays away from the buttons while the panel's size and place come to rest.
  void settle() {
    for (int i = 0; i < 3; ++i) at(kit_test::AWAY, false);
  }
  // The optional is read unchecked, so the dialog must already have been drawn.
  tk::Rect rect() { return *ui::dialogs::dialog_rect(*h.ctx, "close_route"); }
  // Button centres: both 40 high and flush with the panel's padding at the bottom.
  ImVec2 confirm_centre() { return {rect().min.x + 18.0f + 75.0f, rect().max.y - 18.0f - 20.0f}; }
  // The cancel button starts after the padding (18), the confirm button (150) and the gap. 55 is
  // half its own width, and 20 is half its height.
  ImVec2 cancel_centre() {
    const float gap = tk::style(*h.ctx).spacing.item_spacing.x;
    return {rect().min.x + 18.0f + 150.0f + gap + 55.0f, rect().max.y - 18.0f - 20.0f};
  }
  // This only sets the key's state: the dialog notices it in the next frame that runs.
  void press_escape(bool down) {
    ImGuiIO& io = h.ctx->imgui->IO;
    // A negative entry means Escape has no slot yet, and the line below would then index KeysDown
    // out of range.
    if (io.KeyMap[ImGuiKey_Escape] < 0) io.KeyMap[ImGuiKey_Escape] = 256;
    io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = down;
  }
};

}  // namespace

TEST(ConfirmDialog, StaysOpenWithoutAnAnswer) {
  DialogRig r;
  for (int i = 0; i < 5; ++i) {
    r.at(kit_test::AWAY, false);
    EXPECT_EQ(r.result, ConfirmResult::Open);
  }
}

TEST(ConfirmDialog, ButtonsAndEscapeAnswer) {
  struct Case {
    const char* name;
    bool on_confirm;
    bool escape_on_release;
    ConfirmResult want;
  };
  const std::vector<Case> cases = {
      {"confirm", true, false, ConfirmResult::Confirmed},
      {"cancel", false, false, ConfirmResult::Cancelled},
      {"confirm wins over escape", true, true, ConfirmResult::Confirmed},
  };
  for (const Case& c : cases) {
    DialogRig r;
    r.settle();
    const ImVec2 p = c.on_confirm ? r.confirm_centre() : r.cancel_centre();
    r.at(p, false);
    // Neither hovering nor pressing may answer: the answer belongs to the release.
    EXPECT_EQ(r.result, ConfirmResult::Open) << c.name;
    r.at(p, true);
    EXPECT_EQ(r.result, ConfirmResult::Open) << c.name;
    // Escape goes down before the release frame runs, so both answers arrive in the same frame and
    // the dialog has to choose one.
    if (c.escape_on_release) r.press_escape(true);
    r.at(p, false);
    EXPECT_EQ(r.result, c.want) << c.name;
    EXPECT_FALSE(r.below_clicked) << c.name;
  }
}

TEST(ConfirmDialog, EscapeCancelsOnceOnItsFrame) {
  DialogRig r;
  r.settle();
  r.press_escape(true);
  r.at(kit_test::AWAY, false);
  EXPECT_EQ(r.result, ConfirmResult::Cancelled);
  r.at(kit_test::AWAY, false);  // still held: not pressed again
  EXPECT_EQ(r.result, ConfirmResult::Open);
  r.press_escape(false);
  r.at(kit_test::AWAY, false);
  EXPECT_EQ(r.result, ConfirmResult::Open);
}

TEST(ConfirmDialog, BackdropSwallowsClicksOutsideThePanel) {
  DialogRig r;
  r.settle();
  const ImVec2 outside(40.0f, 40.0f);
  // The point is far from the centred panel. The click must neither close the dialog nor reach the
  // widget below.
  r.click(outside);
  EXPECT_EQ(r.result, ConfirmResult::Open);
  EXPECT_FALSE(r.below_clicked);
  // Without the dialog the same click reaches the widget below.
  r.open = false;
  r.settle();
  r.at(outside, false);
  r.at(outside, true);
  r.at(outside, false);
  // This shows that the widget does take clicks at that point, so the earlier EXPECT_FALSE really
  // tests the backdrop.
  EXPECT_TRUE(r.below_clicked);
}

TEST(ConfirmDialog, CentredThirtyAboveTheMiddleWhateverItsHeight) {
  DialogRig r;
  r.settle();
  // Both rectangles are copies, because rect() asks for the dialog's current place each time and
  // the body is about to change.
  const tk::Rect short_rect = r.rect();
  // The run of 60 letters has no space to break at, while the sentences added after it wrap as
  // usual.
  r.body = std::string(60, 'x');
  for (int i = 0; i < 12; ++i) r.body += " a much longer question that has to wrap inside the panel";
  r.settle();
  const tk::Rect long_rect = r.rect();
  // If the two panels were about equally tall, the centring check below would prove nothing about
  // height.
  EXPECT_GT(long_rect.height(), short_rect.height() + 40.0f);
  for (const tk::Rect& rect : {short_rect, long_rect}) {
    EXPECT_FLOAT_EQ(rect.width(), 430.0f);
    EXPECT_NEAR(rect.center().x, r.h.screen.center().x, 0.01);
    // It is the centre that sits 30 above the middle, so a taller panel grows equally upwards and
    // downwards.
    EXPECT_NEAR(rect.center().y, r.h.screen.center().y - 30.0f, 0.01);
  }
}

TEST(ConfirmDialog, DangerTurnsItRed) {
  struct Case {
    bool danger;
    tk::Color32 accent;
    ui::Icon icon;
    uint8_t style;
  };
  const std::vector<Case> cases = {
      {true, ui::theme::NEGATIVE_RED, ui::Icon::Warning, ui::hud::STYLE_DANGER},
      {false, ui::theme::ACCENT_ORANGE, ui::Icon::Info, ui::hud::STYLE_PRIMARY},
  };
  for (const Case& c : cases) {
    // The look comes from a function of the danger flag alone, so no frame has to be drawn.
    const ui::dialogs::ConfirmLook look = ui::dialogs::confirm_look(c.danger);
    EXPECT_EQ(look.accent, c.accent);
    EXPECT_EQ(look.icon, c.icon);
    EXPECT_EQ(look.button_style, c.style);
  }
}
