// The modal frame: any content over a backdrop that takes every click,
// placed by its last height, Escape reported once; a pop-up inside it takes
// Escape and clicks first.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../gallery.hpp"
#include "../kit_harness.hpp"
#include "../test_helpers.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_choice.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/theme.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/shell/dialog.hpp"
#include "ui/tk/floating.hpp"
#include "ui/tk/keys.hpp"
#include "ui/tk/popup.hpp"

namespace tk = ui::tk;
namespace hud = ui::hud;
namespace dialogs = ui::dialogs;
using kit_test::AWAY;
using kit_test::Harness;
using tk::Rect;

namespace {

const std::vector<std::string> BASES = {"JNB · Johannesburg", "CPT · Cape Town", "DUR · Durban", "NBO · Nairobi"};

// Each frame draws a page, a dialog with a combo box and a toast, and keeps what they reported for
// the tests to read. Once open is false, shown and combo hold their last values, as only drawing
// the dialog writes them.
struct ModalRig : ui::test::PointerMoves<ModalRig> {
  Harness h;
  bool open = true;
  std::size_t base = 0;
  float extra_height = 0;
  dialogs::ModalShown<Rect> shown{};
  tk::Response combo;
  bool below_clicked = false;
  bool toast_clicked = false;

  ModalRig() { h.layer = tk::Layer::Background; }
  void frame() {
    h.frame([&](tk::Ui& ui) {
      tk::Context& ctx = *ui.ctx;
      // One click target covers the whole screen, so a click that got through the backdrop would
      // show here.
      below_clicked = ui.allocate_rect(h.screen, tk::Sense::clicks()).clicked;
      if (open) {
        shown = dialogs::modal(ctx, {.id = "transfer", .width = 380}, [&](tk::Ui& m) {
          return hud::HudPanel{.title = "Transfer aircraft", .padding = 18}
              .show(m, [&](tk::Ui& in) {
                in.label("Move ZS-VNA to another base.");
                if (extra_height > 0) in.add_space(extra_height);
                combo = hud::combo_box(in, "base", 260, BASES[base], BASES, base);
              })
              .rect;
        });
      }
      // A toast drawn later in the frame: under the backdrop all the same.
      toast_clicked = ui::tk::floating::layer(ctx, {.id = tk::Id::make("toast"), .rect = Rect::from_xyxy(1000, 600, 1260, 700)},
                                          [](tk::Ui& l) { return l.allocate_rect(l.max_rect, tk::Sense::clicks()).clicked; });
    });
  }
  // The dialog is placed by a height measured in an earlier frame, so a new or resized one needs
  // more than one frame to come to rest. The pointer stays away and up meanwhile.
  void settle() {
    for (int i = 0; i < 3; ++i) at(AWAY, false);
  }
  // Escape is down for this one frame. The release is set afterwards and seen only by the next
  // frame, so a frame must run between two calls; otherwise the key would look held and the second
  // call would be no new press.
  void escape() {
    ImGuiIO& io = h.ctx->imgui->IO;
    io.KeysDown[tk::key_code(tk::Key::Escape)] = true;
    frame();
    io.KeysDown[tk::key_code(tk::Key::Escape)] = false;
  }
  // Built from the combo's response, so a frame with the dialog open must have run first.
  tk::Id list() { return hud::combo_popup_id(combo.id); }
};

TEST(ModalFrame, PlacedByItsLastHeightAndUnseenBeforeIt) {
  ModalRig r;
  r.frame();
  EXPECT_FALSE(dialogs::dialog_rect(*r.h.ctx, "transfer") == std::nullopt);
  r.settle();
  const Rect a = *dialogs::dialog_rect(*r.h.ctx, "transfer");
  EXPECT_FLOAT_EQ(a.width(), 380);
  EXPECT_NEAR(a.center().x, 640, 0.01);
  EXPECT_NEAR(a.center().y, 360 - dialogs::DIALOG_RISE, 0.01);
  EXPECT_NEAR(r.shown.inner.height(), a.height(), 0.01) << "the content's panel fills the measured height";
  // The centre must stay put while the height grows by 120, so the top edge rises by 60 and the
  // bottom edge sinks by 60.
  r.extra_height = 120;
  r.settle();
  const Rect b = *dialogs::dialog_rect(*r.h.ctx, "transfer");
  EXPECT_NEAR(b.height(), a.height() + 120, 0.5);
  EXPECT_NEAR(b.center().y, 360 - dialogs::DIALOG_RISE, 0.01);
}

TEST(ModalFrame, NoClickPassesTheBackdrop) {
  ModalRig r;
  r.settle();
  // Both points miss the dialog, which is 380 wide about x = 640 and so spans 450 to 830. The
  // first has only the page beneath it; the second lies in the toast, 1000..1260 by 600..700.
  for (const ImVec2 p : {ImVec2(40, 40), ImVec2(1100, 650)}) {
    r.click(p);
    EXPECT_FALSE(r.below_clicked);
    EXPECT_FALSE(r.toast_clicked) << "a layer begun after the dialog stays under its backdrop";
  }
  // The same click with the dialog gone reaches the toast, which shows that the misses above came
  // from the backdrop and not from a wrong position.
  r.open = false;
  r.settle();
  r.click({1100, 650});
  EXPECT_TRUE(r.toast_clicked);
}

// The dialog counts as an open pop-up even while its combo list is closed, so code that asks
// any_popup_open also sees dialogs.
TEST(ModalFrame, MarksItselfForTheShellWhileDrawn) {
  ModalRig r;
  r.frame();
  EXPECT_TRUE(tk::any_popup_open(*r.h.ctx));
  EXPECT_TRUE(dialogs::any_open(*r.h.ctx));
  r.open = false;
  r.frame();
  EXPECT_TRUE(tk::any_popup_open(*r.h.ctx)) << "the frame after the last one drawn still counts";
  r.frame();
  EXPECT_FALSE(tk::any_popup_open(*r.h.ctx));
  EXPECT_FALSE(dialogs::any_open(*r.h.ctx));
}

TEST(ModalFrame, APopUpInsideItTakesClicksAndEscapeFirst) {
  ModalRig r;
  r.settle();
  r.click(r.combo.rect.center());
  r.at(AWAY, false);
  ASSERT_TRUE(tk::is_popup_open(*r.h.ctx, r.list()));
  // A row of the list over the dialog picks.
  const Rect list = *tk::popup_rect(*r.h.ctx, r.list());
  // The rows start below the menu's top margin, so margin + 2.5 rows is the middle of the third
  // row, which is index 2 in BASES.
  const float m = tk::style(*r.h.ctx).spacing.menu_margin.top;
  r.click({list.center().x, list.min.y + m + 2.5f * hud::ROW_HEIGHT});
  EXPECT_EQ(r.base, 2u);
  EXPECT_FALSE(tk::is_popup_open(*r.h.ctx, r.list()));
  // Escape with the list open closes the list only; the next one is the dialog's.
  r.click(r.combo.rect.center());
  r.at(AWAY, false);
  ASSERT_TRUE(tk::is_popup_open(*r.h.ctx, r.list()));
  r.escape();
  EXPECT_FALSE(tk::is_popup_open(*r.h.ctx, r.list()));
  EXPECT_FALSE(r.shown.escape);
  // Lets the key's release be seen, so that the next escape() is a fresh press.
  r.frame();
  r.escape();
  EXPECT_TRUE(r.shown.escape);
  // The rig keeps the dialog open after Escape, so this frame draws it again and overwrites shown.
  r.frame();
  EXPECT_FALSE(r.shown.escape) << "reported once";
}

// For people to look at: a modal dialog over a screen with a dock and a
// toast, its combo box open over it.
TEST(ModalFrameGallery, WritesPng) {
  constexpr uint32_t W = 1000, H = 620;
  Harness h;
  h.screen = Rect::from_xyxy(0, 0, float(W), float(H));
  h.layer = tk::Layer::Background;
  ui::app_icon::TextureMap textures;
  std::size_t base = 1;
  tk::Response combo;
  auto body = [&](tk::Ui& ui) {
    tk::Context& ctx = *ui.ctx;
    ui.painter.rect_filled(ui.max_rect, {}, ui::theme::APP_BACKGROUND);
    ui::tk::floating::layer(ctx, {.id = tk::Id::make("dock"), .rect = Rect::from_xyxy(0, 0, 80, float(H))}, [](tk::Ui& d) {
      d.painter.rect_filled(d.max_rect, {}, ui::theme::PANEL_INK);
      for (int i = 0; i < 6; ++i)
        hud::GameButton{.label = "", .style = hud::STYLE_SECONDARY, .icon = ui::Icon(i)}.show(d);
    });
    dialogs::modal(ctx, {.id = "transfer"}, [&](tk::Ui& m) {
      hud::HudPanel{.title = "Transfer aircraft", .accent = ui::theme::ACCENT_ORANGE, .padding = 18, .chamfered = true, .icon = ui::Icon::Fleet}
          .show(m, [&](tk::Ui& in) {
            in.label(tk::RichText("Move ZS-VNA to another base. It flies there empty.").with_color(ui::theme::TEXT_MUTED));
            in.add_space(10);
            combo = hud::combo_box(in, "base", 260, BASES[base], BASES, base);
            in.add_space(18);
            in.horizontal_top([](tk::Ui& row) {
              hud::GameButton{.label = "Transfer", .min_width = 150, .style = hud::STYLE_PRIMARY}.show(row);
              hud::GameButton{.label = "Cancel", .min_width = 110, .style = hud::STYLE_SECONDARY}.show(row);
            });
          });
    });
    ui::tk::floating::layer(ctx, {.id = tk::Id::make("toast"), .rect = Rect::from_xyxy(720, 530, 980, 600)}, [](tk::Ui& l) {
      l.painter.rect_filled(l.max_rect, tk::CornerRadius::same(4), ui::theme::POSITIVE_GREEN);
      l.painter.text(l.max_rect.center(), tk::Align2::center_center(), "Route opened", {14, ui::theme::bold()}, tk::WHITE);
    });
  };
  tk::FrameOutput out;
  // Texture updates are applied after every frame, not just the last: the picture is drawn from
  // the final output, but its textures may have been sent with an earlier frame.
  auto step = [&](ImVec2 p, bool down) {
    out = h.at(p, down, body);
    ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
  };
  // The click below aims at combo.rect, which is set by drawing and moves until the dialog has
  // been placed by its measured height.
  for (int f = 0; f < 3; ++f) step(AWAY, false);
  step(combo.rect.center(), true);
  step(combo.rect.center(), false);
  // The pointer rests on the third entry.
  for (int f = 0; f < 8; ++f) step({combo.rect.center().x, combo.rect.max.y + 12 + 2.5f * hud::ROW_HEIGHT}, false);
  ASSERT_TRUE(tk::any_popup_open(*h.ctx));
  const std::optional<Rect> dialog = dialogs::dialog_rect(*h.ctx, "transfer");
  const std::optional<Rect> list = tk::popup_rect(*h.ctx, hud::combo_popup_id(combo.id));
  ASSERT_TRUE(dialog && list);
  const std::vector<uint8_t> rgba = gallery::rasterize(W, H, out, textures);
  // The top right corner has the backdrop alone, which darkens the screen.
  const uint8_t* corner = &rgba[(std::size_t(4) * W + (W - 4)) * 4];
  // The sample is the pixel at x = 996, y = 4. With four bytes to a pixel it starts at (4 * 1000 +
  // 996) * 4 = 19984, and the first three bytes are red, green and blue.
  const tk::Color32 backdrop = tk::Color32::from_rgb(corner[0], corner[1], corner[2]);
  const tk::Color32 ground = ui::theme::APP_BACKGROUND;
  EXPECT_LT(backdrop.r + backdrop.g + backdrop.b, ground.r + ground.g + ground.b);
  // Over it the dialog and its list, and the dock and the toast beneath it; between them the backdrop alone.
  const gallery::Shows shows{.painted = {*dialog, *list, Rect::from_xyxy(0, 0, 80, float(H)), Rect::from_xyxy(720, 530, 980, 600)},
                             .bare = {Rect::from_xyxy(100, 20, dialog->min.x - 20, float(H) - 20)},
                             .ground = backdrop};
  // The bare strip runs from 20 points right of the dock to 20 points left of the dialog, and is
  // compared with the sampled backdrop colour, not with APP_BACKGROUND, because the backdrop has
  // darkened it.
  gallery::expect_shows(rgba, W, H, shows, "gallery/modal.png");
  gallery::save("gallery/modal.png", W, H, rgba);
}

}  // namespace
