/*
 * Drives the confirm dialog through headless frames and checks its answers, its hold on the
 * pointer, its place and its look. A rig draws a full-screen click target, then the dialog, then
 * optionally a late full-screen layer, and notes who got the click in that frame. Tests move the
 * pointer or set a key, run a frame and read the notes before the next frame overwrites them.
 * Button positions come from the dialog's last known rectangle, so tests settle a few frames
 * before aiming. The last test rasterizes a sample screen to a PNG and probes one pixel of it.
 */
#include "ui/shell/dialog.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "../test_helpers.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/tk/floating.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/style.hpp"

namespace tk = ui::tk;
using kit_test::Harness;
using ui::dialogs::ConfirmResult;

namespace {

// A harness whose root region lies on the background layer, where the
// screens draw, with a widget over the whole screen beneath the dialog.
struct DialogRig : ui::test::PointerMoves<DialogRig> {
  Harness h;
  bool open = true;
  bool danger = false;
  std::string body = "Close the route from Oslo to Bergen?";
  // The answer of the latest frame alone, since an answer lasts for one frame; read it before
  // calling at() again.
  ConfirmResult result = ConfirmResult::Open;
  bool below_clicked = false;
  // A floating layer over the whole screen begun after the dialog in the
  // frame (toasts, the floating dock, overlay cards are drawn that late).
  bool layer_after = false;
  bool after_clicked = false;

  DialogRig() { h.layer = tk::Layer::Background; }

  // Runs one frame with the pointer at p. The order of drawing matters: the target below comes
  // first and the late layer last, so the dialog has to win against widgets begun both before and
  // after it.
  tk::FrameOutput at(ImVec2 p, bool down) {
    return h.at(p, down, [&](tk::Ui& ui) {
      below_clicked = ui.allocate_rect(h.screen, tk::Sense::clicks()).clicked;
      // Cleared on every frame, because confirm() is skipped while open is false and the last
      // answer would otherwise linger.
      result = ConfirmResult::Open;
      if (open) result = ui::dialogs::confirm(*ui.ctx, "close_route", "Close route", body, "OK", danger);
      after_clicked = false;
      if (layer_after) {
        after_clicked = ui::tk::floating::layer(*ui.ctx, {.id = tk::Id::make("later_layer"), .rect = h.screen},
                                            [&](tk::Ui& l) { return l.allocate_rect(h.screen, tk::Sense::clicks()).clicked; });
      }
    });
  }
  // Three idle frames, run after open, body or layer_after changes, so that layout and hit areas
  // are those of the new setup before a test aims at them.
  void settle() {
    for (int i = 0; i < 3; ++i) at(kit_test::AWAY, false);
  }
  // Dereferenced without a check, so the dialog must have been drawn at least once before this or
  // either button centre is used.
  tk::Rect rect() { return *ui::dialogs::dialog_rect(*h.ctx, "close_route"); }
  // Button centres: both 40 high and flush with the panel's padding at the bottom.
  ImVec2 confirm_centre() { return {rect().min.x + 18.0f + 75.0f, rect().max.y - 18.0f - 20.0f}; }
  // Counts from the left: 18 of padding, the 150 wide confirm button, the style's gap, then 55,
  // half of the cancel button.
  ImVec2 cancel_centre() {
    const float gap = tk::style(*h.ctx).spacing.item_spacing.x;
    return {rect().min.x + 18.0f + 150.0f + gap + 55.0f, rect().max.y - 18.0f - 20.0f};
  }
  void press_escape(bool down) {
    ImGuiIO& io = h.ctx->imgui->IO;
    // A negative entry in ImGui's key map means the key is unmapped. Escape then gets slot 256, as
    // KeysDown is indexed through this map.
    if (io.KeyMap[ImGuiKey_Escape] < 0) io.KeyMap[ImGuiKey_Escape] = 256;
    // The key stays in this state until the next call, so one press_escape(true) followed by
    // several frames is a held key.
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
    EXPECT_EQ(r.result, ConfirmResult::Open) << c.name;
    r.at(p, true);
    EXPECT_EQ(r.result, ConfirmResult::Open) << c.name;
    // Set just before the release frame, so the button's click and the Escape press arrive in the
    // same frame and the dialog has to choose between them.
    if (c.escape_on_release) r.press_escape(true);
    r.at(p, false);
    EXPECT_EQ(r.result, c.want) << c.name;
    // Checked on the release frame, the one in which the widget below would have reported the
    // click.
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
  r.click(outside);
  EXPECT_EQ(r.result, ConfirmResult::Open);
  EXPECT_FALSE(r.below_clicked);
  // Without the dialog the same click reaches the widget below.
  r.open = false;
  // Gives the closed dialog time to drop out of hit testing before the same point is tried again.
  r.settle();
  r.at(outside, false);
  r.at(outside, true);
  r.at(outside, false);
  EXPECT_TRUE(r.below_clicked);
}

TEST(ConfirmDialog, LayersDrawnLaterInTheFrameStayUnderTheBackdrop) {
  DialogRig r;
  r.layer_after = true;
  r.settle();
  r.click({40.0f, 40.0f});
  EXPECT_FALSE(r.after_clicked);
  EXPECT_FALSE(r.below_clicked);
  EXPECT_EQ(r.result, ConfirmResult::Open);
  // The dialog's own buttons still answer.
  r.click(r.cancel_centre());
  EXPECT_EQ(r.result, ConfirmResult::Cancelled);
  EXPECT_FALSE(r.after_clicked);
  // Without the dialog the later layer takes the click.
  r.open = false;
  r.settle();
  r.click({40.0f, 40.0f});
  EXPECT_TRUE(r.after_clicked);
}

TEST(ConfirmDialog, CentredThirtyAboveTheMiddleWhateverItsHeight) {
  DialogRig r;
  r.settle();
  const tk::Rect short_rect = r.rect();
  r.body = std::string(60, 'x');
  for (int i = 0; i < 12; ++i) r.body += " a much longer question that has to wrap inside the panel";
  r.settle();
  const tk::Rect long_rect = r.rect();
  // Proves that the long text really wrapped. Without a clear difference in height the loop below
  // would check the same centring twice.
  EXPECT_GT(long_rect.height(), short_rect.height() + 40.0f);
  for (const tk::Rect& rect : {short_rect, long_rect}) {
    EXPECT_FLOAT_EQ(rect.width(), 430.0f);
    EXPECT_NEAR(rect.center().x, r.h.screen.center().x, 0.01);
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
    const ui::dialogs::ConfirmLook look = ui::dialogs::confirm_look(c.danger);
    EXPECT_EQ(look.accent, c.accent);
    EXPECT_EQ(look.icon, c.icon);
    EXPECT_EQ(look.button_style, c.style);
  }
}

// A picture for people to look at: the dialog over a screen with a button and
// a layer drawn after it in the frame, both darkened by the backdrop.
TEST(ConfirmDialogGallery, WritesPng) {
  constexpr uint32_t W = 900, H = 520;
  Harness h;
  h.screen = tk::Rect::from_xyxy(0, 0, float(W), float(H));
  h.layer = tk::Layer::Background;
  ui::app_icon::TextureMap textures;
  tk::FrameOutput out;
  // Each frame's texture updates are applied as they come, so that by the last frame the copy
  // holds the glyphs and icons which the rasterizer samples.
  for (int f = 0; f < 4; ++f) {
    out = h.frame([&](tk::Ui& ui) {
      ui.painter.rect_filled(ui.max_rect, {}, ui::theme::APP_BACKGROUND);
      ui::hud::game_button(ui, "Sell aircraft", ui::Icon::Trash, ui::hud::STYLE_DANGER);
      ui::dialogs::confirm(*ui.ctx, "sell", "Sell aircraft", "Sell ZS-VNA for R 41.2M? Its rotations are cancelled.",
                           "Sell", true);
      ui::tk::floating::layer(*ui.ctx, {.id = tk::Id::make("late"), .rect = tk::Rect::from_xyxy(600, 420, 880, 500)},
                          [&](tk::Ui& l) { l.painter.rect_filled(l.max_rect, tk::CornerRadius::same(6.0f), ui::theme::GOLD); });
    });
    ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
  }
  const auto rgba = ui::app_icon::rasterize_frame(W, H, *out.draw_data, textures);
  std::filesystem::create_directories("gallery");
  const auto saved = ui::png::save_png("gallery/confirm_dialog.png", ui::ColorImage::from_rgba(W, H, rgba));
  ASSERT_TRUE(saved.has_value()) << saved.error();
  // The late layer lies under the backdrop: its gold comes through darkened.
  const std::size_t i = (std::size_t(460) * W + 740) * 4;
  // The probe at 740, 460 is the middle of the late layer, and index i is its red byte. In whole
  // numbers the bound is 24500 / 255 = 96, so a layer painted on top in full colour would fail.
  EXPECT_LT(rgba[i], 245 * 100 / 255);
}
