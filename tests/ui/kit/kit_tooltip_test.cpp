// The rich tooltip: placed beside the pointer and kept on screen, painted on
// the topmost layer, and never in the way of the pointer.
#include "ui/kit/kit_tooltip.hpp"

#include <gtest/gtest.h>

#include "../kit_harness.hpp"
#include "../tk/headless.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using kit_test::Harness;
using tk::Rect;

namespace {

// Each row checks one rule. The card's corner goes 14 right of and 18 below the pointer: 100 + 14
// = 114, 100 + 18 = 118. Where that would overrun, it flips to the other side with a gap of 8:
// from x 700 the right edge would be 914 on an 800 wide screen, so the left edge is 700 - 200 - 8
// = 492; from y 560 the top is 560 - 80 - 8 = 472.
TEST(RichTooltip, PlacedBesideThePointerAndKeptOnScreen) {
  const Rect screen = Rect::from_xyxy(0, 0, 800, 600);
  const ImVec2 size(200, 80);
  struct Case {
    const char* name;
    ImVec2 at;
    ImVec2 want_min;
  };
  const Case cases[] = {
      {"room everywhere", {100, 100}, {114, 118}},
      {"near the right edge: to the left", {700, 100}, {492, 118}},
      {"near the bottom: above", {100, 560}, {114, 472}},
      {"near the bottom-right corner: both", {700, 560}, {492, 472}},
      {"in a corner of a tiny screen", {10, 10}, {4, 4}},
  };
  for (const Case& c : cases) {
    // The last row's screen of 150 by 60 is smaller than the card itself, so neither side fits.
    // The top-left corner then wins at the edge margin of 4, and the card keeps its full size. The
    // screen is picked by the start of the case name, so renaming that row changes what it tests.
    const Rect s = std::string_view(c.name).starts_with("in a corner") ? Rect::from_xyxy(0, 0, 150, 60) : screen;
    const Rect r = hud::tooltip_placement(c.at, size, s);
    EXPECT_EQ(r.size(), size) << c.name;
    EXPECT_FLOAT_EQ(r.min.x, c.want_min.x) << c.name;
    EXPECT_FLOAT_EQ(r.min.y, c.want_min.y) << c.name;
  }
}

// Centred means the anchor's middle less half the card: 340 - 60 = 280, and the top is 540 - 30 -
// 8 = 502. The clamps keep 4 from the edges: on the right 780 - 60 = 720 is pulled back to 800 - 4
// - 120 = 676. At the top 10 - 30 - 8 = -28 becomes 4, so there the card lies over its anchor
// instead of moving below it.
TEST(RichTooltip, PlacedOverAWidgetAndKeptOnScreen) {
  const Rect screen = Rect::from_xyxy(0, 0, 800, 600);
  const ImVec2 size(120, 30);
  struct Case {
    const char* name;
    Rect anchor;
    ImVec2 want_min;
  };
  const Case cases[] = {
      {"centred over it, a gap above its top", Rect::from_xyxy(300, 540, 380, 590), {280, 502}},
      {"near the left edge: kept inside", Rect::from_xyxy(0, 540, 60, 590), {4, 502}},
      {"near the right edge: kept inside", Rect::from_xyxy(760, 540, 800, 590), {676, 502}},
      {"at the top: kept below the top edge", Rect::from_xyxy(300, 10, 380, 50), {280, 4}},
  };
  for (const Case& c : cases) {
    const Rect r = hud::tooltip_above_placement(c.anchor, size, screen);
    EXPECT_EQ(r.size(), size) << c.name;
    EXPECT_FLOAT_EQ(r.min.x, c.want_min.x) << c.name;
    EXPECT_FLOAT_EQ(r.min.y, c.want_min.y) << c.name;
  }
}

TEST(RichTooltip, SizeFollowsTheContent) {
  tk::Context& ctx = tk::headless::shared_context();
  const hud::Tooltip caption_only{.caption = "ZS-VNA"};
  hud::Tooltip with_rows = caption_only;
  with_rows.rows = {{"A320neo"}, {"In maintenance until Friday", theme::GOLD}};
  hud::Tooltip long_row = with_rows;
  // The 400 letters have no space to break at, so this row holds the width limit only if a single
  // long word can be broken too.
  long_row.rows.push_back({std::string(400, 'x') + " and a few more words to wrap"});
  const ImVec2 a = hud::tooltip_size(ctx, caption_only);
  const ImVec2 b = hud::tooltip_size(ctx, with_rows);
  const ImVec2 c = hud::tooltip_size(ctx, long_row);
  EXPECT_GT(b.y, a.y + 25);
  EXPECT_GT(b.x, a.x);
  // The one point of slack allows for rounding of the measured width.
  EXPECT_LE(c.x, long_row.max_width + 1) << "long rows wrap at the width";
  EXPECT_GT(c.y, b.y + 25);
}

TEST(RichTooltip, ACaptionCanBeLargerAndARowCanBeACaption) {
  tk::Context& ctx = tk::headless::shared_context();
  const hud::Tooltip plain{.caption = "JNB – CPT"};
  hud::Tooltip styled = plain;
  styled.caption_size = 15.0f;
  styled.caption_color = theme::ACCENT_BLUE;
  const ImVec2 a = hud::tooltip_size(ctx, plain);
  const ImVec2 b = hud::tooltip_size(ctx, styled);
  EXPECT_GT(b.x, a.x);
  EXPECT_GT(b.y, a.y);
  // A caption row is upper-cased and letter-spaced: wider than the plain row.
  hud::Tooltip caps_row{.rows = {{"Outbound flight", theme::TEXT_MUTED, true, 12.5f}}};
  // Both rows hold the same text and colour, so the extra width comes from the caption flag and
  // its size alone.
  const hud::Tooltip plain_row{.rows = {{"Outbound flight", theme::TEXT_MUTED}}};
  EXPECT_GT(hud::tooltip_size(ctx, caps_row).x, hud::tooltip_size(ctx, plain_row).x);
}

TEST(RichTooltip, PaintedOnTopAndTakesNoInput) {
  Harness h;
  h.layer = tk::Layer::Background;
  // The body sets all three afresh on each run, so after a step they tell about the last frame it
  // drew.
  bool clicked = false, hovered = false;
  Rect shown;
  auto body = [&](tk::Ui& ui) {
    const tk::Response r = ui.interact(Rect::from_xyxy(0, 0, 400, 400), tk::Id::make("under"), tk::Sense::clicks());
    clicked = r.clicked;
    hovered = r.hovered;
    if (r.hovered) shown = hud::show_tooltip(*ui.ctx, {.caption = "Oslo", .rows = {{"OSL · Norway"}}});
    else shown = Rect::nothing();
  };
  // The pointer rests where the card will lie once shown (beside itself).
  h.at({100, 100}, false, body);
  ASSERT_TRUE(hovered);
  EXPECT_FLOAT_EQ(shown.min.x, 114);
  // Painted into the foreground list, over every window.
  const ImDrawList& top = tk::headless::foreground(h.last);
  EXPECT_GT(top.VtxBuffer.Size, 20);
  // A click through the card's place still reaches the widget.
  const ImVec2 on_card = shown.center();
  h.at(on_card, false, body);
  EXPECT_TRUE(hovered);
  // A click needs a press and then a release over the same widget, hence two steps; the result is
  // read straight after the release.
  h.at(on_card, true, body);
  h.at(on_card, false, body);
  EXPECT_TRUE(clicked);
  // Without a pointer nothing is shown.
  h.frame([&](tk::Ui& ui) {
    // This is ImGui's own mark for no mouse. It is set inside the frame, just before the call that
    // reads it, and the answer is then a rectangle that is not finite.
    ui.ctx->imgui->IO.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    EXPECT_FALSE(hud::show_tooltip(*ui.ctx, {.caption = "x"}).is_finite());
  });
}

}  // namespace
