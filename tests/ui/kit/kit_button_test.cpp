/*
 * Runs the HUD button and icon cell through headless frames with a chosen pointer position and
 * press state, then checks the returned Response, the cursor, the vertices added and the hover
 * value kept in the context. Body lambdas redraw the same widget in successive frames, because a
 * click needs a press and a release seen in separate frames. Stored hover state is looked up by
 * the Response id, so a button must be shown before it can be inspected.
 */
#include "ui/kit/kit_button.hpp"

#include <gtest/gtest.h>

#include "../kit_harness.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/memory.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
using kit_test::Harness;
using tk::Rect;
using ui::Icon;

namespace {

// The hover value a button keeps between frames.
float hover_value(tk::Context& ctx, tk::Id button) {
  // A missing entry gives -1, which lies outside the 0 to 1 range of the fade, so a test can tell
  // a button whose animation never ran from one resting at 0.
  const auto& bools = tk::detail::state(ctx).bools;
  const auto it = bools.find(button.with("gb_hover").value);
  return it == bools.end() ? -1.0f : it->second.value;
}

}  // namespace

TEST(GameButtonMetrics, FollowTheHeight) {
  struct Case {
    std::optional<float> height;
    bool small;
    hud::ButtonMetrics want;
  };
  // Between the limits sizes scale with the height: at 40 the label is 0.37 * 40 = 14.8, the icon
  // 0.42 * 40 = 16.8 and the cut 0.24 * 40 = 9.6. At 60 those factors would give 22.2, 25.2 and
  // 14.4, so the caps 21, 22 and 10 apply.
  const std::vector<Case> cases = {
      {std::nullopt, false, {40, 14.8f, 16.8f, 40, 9.6f}},
      {std::nullopt, true, {30, 12.5f, 14, 24, 7.2f}},
      {46.0f, false, {46, 17.02f, 19.32f, 46, 10}},
      {60.0f, false, {60, 21, 22, 60, 10}},
      {20.0f, false, {20, 14, 16, 36, 4.8f}},          // every clamp at its low end
      {20.0f, true, {20, 12.5f, 14, 24, 4.8f}},        // small keeps its sizes, the cut follows the height
  };
  for (const Case& k : cases) {
    const hud::ButtonMetrics m = hud::game_button_metrics(k.height, k.small);
    EXPECT_FLOAT_EQ(m.height, k.want.height);
    EXPECT_NEAR(m.label_size, k.want.label_size, 1e-4);
    EXPECT_NEAR(m.icon_size, k.want.icon_size, 1e-4);
    EXPECT_NEAR(m.padding, k.want.padding, 1e-4);
    EXPECT_NEAR(m.cut, k.want.cut, 1e-4);
  }
}

TEST(GameButtonSize, FollowsLabelIconAndMinimumWidth) {
  Harness h;
  struct Case {
    const char* name;
    hud::GameButton button;
    // Width from the caption width of the label at the label size.
    std::function<float(float lw)> width;
    float height;
  };
  // Width is padding plus label and, with an icon, the icon size and a gap of 8. The locked row
  // sets no icon yet still expects the extra 16.8 + 8.
  const std::vector<Case> cases = {
      {"label", {.label = "Buy"}, [](float lw) { return 40 + lw; }, 40},
      {"label and icon", {.label = "Buy", .icon = Icon::Plus}, [](float lw) { return 40 + lw + 16.8f + 8; }, 40},
      {"icon alone is square", {.label = "", .icon = Icon::Plus}, [](float) { return 40.0f; }, 40},
      {"nothing is a plain body", {.label = ""}, [](float) { return 40.0f; }, 40},
      {"small", {.label = "Buy", .small = true}, [](float lw) { return 24 + lw; }, 30},
      {"dock height", {.height = 46.0f, .label = "", .icon = Icon::Fleet}, [](float) { return 46.0f; }, 46},
      {"minimum width", {.label = "Buy", .min_width = 300}, [](float) { return 300.0f; }, 40},
      {"locked keeps its size rules", {.locked = "Reach level 3", .label = "Buy"},
       [](float lw) { return 40 + lw + 16.8f + 8; }, 40},
  };
  h.frame([&](tk::Ui& ui) {
    for (const Case& k : cases) {
      const float f = hud::game_button_metrics(k.button.height, k.button.small).label_size;
      // Measured inside the frame because caps_width needs a painter; the expected width thus
      // follows the font instead of fixed pixels.
      const float lw = k.button.label.empty() ? 0.0f : hud::caps_width(ui.painter, k.button.label, f, ui::theme::bold());
      const tk::Response r = k.button.show(ui);
      EXPECT_NEAR(r.rect.width(), k.width(lw), 1e-3) << k.name;
      EXPECT_FLOAT_EQ(r.rect.height(), k.height) << k.name;
    }
  });
}

TEST(GameButtonClick, IsReportedOnceForOnePressAndRelease) {
  Harness h;
  int clicks = 0;
  tk::Response r;
  auto body = [&](tk::Ui& ui) {
    r = hud::game_button(ui, "Open route", Icon::Routes, hud::STYLE_PRIMARY);
    // Summed over all frames, so a click reported again in the idle frame after the release would
    // make the total 2.
    clicks += r.clicked;
  };
  h.at({20, 20}, false, body);
  EXPECT_EQ(tk::cursor_icon(*h.ctx), tk::CursorIcon::PointingHand);
  h.at({20, 20}, true, body);
  EXPECT_TRUE(r.is_pointer_button_down_on);
  h.at({20, 20}, false, body);
  h.at({20, 20}, false, body);
  EXPECT_EQ(clicks, 1);
}

TEST(GameButtonClick, DisabledButtonNeverClicksAndShowsNotAllowed) {
  Harness h;
  tk::Response r;
  auto body = [&](tk::Ui& ui) { r = hud::GameButton{.label = "Sell", .enabled = false}.show(ui); };
  h.at({20, 20}, false, body);
  EXPECT_TRUE(r.hovered);
  EXPECT_EQ(tk::cursor_icon(*h.ctx), tk::CursorIcon::NotAllowed);
  h.click({20, 20}, body);
  EXPECT_FALSE(r.clicked);
  // A disabled button never lifts.
  EXPECT_EQ(hover_value(*h.ctx, r.id), 0.0f);
}

TEST(GameButtonLocked, NeverClicksAndHandsItsReasonOverOnce) {
  Harness h;
  tk::Response r;
  int clicks = 0;
  const char* reason = "Reach level 3";
  auto body = [&](tk::Ui& ui) {
    r = hud::GameButton{.label = "Lease", .style = hud::STYLE_BLUE, .icon = Icon::Airports}.with_locked(reason).show(ui);
    clicks += r.clicked;
  };
  h.at({20, 20}, false, body);
  EXPECT_EQ(tk::cursor_icon(*h.ctx), tk::CursorIcon::NotAllowed);
  EXPECT_FALSE(hud::take_locked_tap(*h.ctx));
  h.click({20, 20}, body);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(r.enabled);
  // Taking the reason also clears it, which is why the same call right after yields nothing.
  EXPECT_EQ(hud::take_locked_tap(*h.ctx), std::optional<std::string>(reason));
  EXPECT_EQ(hud::take_locked_tap(*h.ctx), std::nullopt);
  // Two taps before anyone asks: the reason is stored once.
  h.click({20, 20}, body);
  h.click({20, 20}, body);
  EXPECT_TRUE(hud::take_locked_tap(*h.ctx));
  EXPECT_FALSE(hud::take_locked_tap(*h.ctx));
}

TEST(GameButtonState, SameLabelsKeepTheirOwnHoverAndPress) {
  Harness h;
  tk::Response a, b;
  auto body = [&](tk::Ui& ui) {
    ui.horizontal([&](tk::Ui& row) {
      a = hud::game_button(row, "Buy", {}, hud::STYLE_PRIMARY);
      b = hud::game_button(row, "Buy", {}, hud::STYLE_PRIMARY);
    });
  };
  h.frame(body);
  // Both calls pass identical arguments, so separate ids are what keeps their hover and press
  // states apart; the checks below mean nothing if they collide.
  ASSERT_NE(a.id, b.id);
  const ImVec2 over_a = a.rect.center();
  for (int i = 0; i < 12; ++i) h.at(over_a, false, body);  // 0.2 s of hovering
  EXPECT_TRUE(a.hovered);
  EXPECT_FALSE(b.hovered);
  EXPECT_EQ(hover_value(*h.ctx, a.id), 1.0f);
  EXPECT_EQ(hover_value(*h.ctx, b.id), 0.0f);
  h.at(over_a, true, body);
  EXPECT_TRUE(a.is_pointer_button_down_on);
  EXPECT_FALSE(b.is_pointer_button_down_on);
  h.at(b.rect.center(), false, body);  // released over b: neither clicks
  EXPECT_FALSE(a.clicked);
  EXPECT_FALSE(b.clicked);
  // a fades out at 1 / 0.12 s per second while b fades in.
  h.frame(body);
  // Two frames have run since the pointer left a, so at 1/60 s each it has lost 2/60 / 0.12 =
  // 0.278 and stands near 0.722.
  EXPECT_NEAR(hover_value(*h.ctx, a.id), 1.0f - 2.0f / 60.0f / 0.12f, 1e-4);
  EXPECT_GT(hover_value(*h.ctx, b.id), 0.0f);
}

TEST(GameButtonVisibility, ClippedButtonTakesItsSpaceButPaintsNothing) {
  Harness h;
  tk::Response r;
  // Starts at 1 so that the zero expected below can only come from the body having run.
  std::size_t vertices = 1;
  h.at({20, 20}, false, [&](tk::Ui& ui) {
    tk::Ui clipped = ui.child(ui.max_rect, ui.layout);
    // The clip lies far from the button at the top left, so nothing of it is visible while its
    // layout still happens.
    clipped.painter = clipped.painter.with_clip_rect(Rect::from_xyxy(500, 500, 600, 600));
    const int before = clipped.painter.list->VtxBuffer.Size;
    r = hud::game_button(clipped, "Save", Icon::Save, hud::STYLE_SECONDARY);
    vertices = std::size_t(clipped.painter.list->VtxBuffer.Size - before);
  });
  EXPECT_GT(r.rect.width(), 40.0f);
  EXPECT_EQ(vertices, 0u);
  EXPECT_EQ(hover_value(*h.ctx, r.id), -1.0f);  // the hover animation was never touched
}

TEST(IconCell, IsASquareThatSensesHoverOnly) {
  Harness h;
  tk::Response r;
  h.click({5, 5}, [&](tk::Ui& ui) { r = hud::icon(ui, Icon::Bell, 18, ui::theme::GOLD); });
  EXPECT_EQ(r.rect, Rect::from_xyxy(0, 0, 18, 18));
  // Hover is still reported after a full press and release, which shows that the pointer was over
  // the cell and only the click was ignored.
  EXPECT_TRUE(r.hovered);
  EXPECT_FALSE(r.clicked);
  EXPECT_FALSE(r.sense.click);
}
