/*
 * Draws the screen header and the board row in headless frames and checks the rectangles, clicks
 * and vertices they produce. The drawing callbacks store their results in variables outside the
 * frame, and these are compared once it has ended. The header tests need a single frame, since
 * they only look at layout. The row tests keep one harness over several frames, because a click
 * needs the button's position from an earlier frame and the hover wash builds up over time.
 */
#include "ui/kit/kit_header.hpp"

#include <gtest/gtest.h>

#include "../kit_harness.hpp"
#include "../test_helpers.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/memory.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using kit_test::Harness;
using tk::Rect;
using ui::Icon;

namespace {

using ui::test::anim;

}  // namespace

TEST(ScreenHeader, SubtitleOnlyOnWideScreensAndTheTitleBlockFitsTheWiderText) {
  // The subtitle appears from a width of 980 on; 979 and 980 test both sides of that limit.
  struct Case {
    float width;
    bool subtitle;
  };
  const std::string_view title = "Fleet", sub = "Aircraft, maintenance and leases";
  for (const Case k : {Case{979, false}, Case{980, true}, Case{1400, true}}) {
    Harness h;
    Rect band, slot_area, next;
    float tw = 0, sw = 0;
    h.frame([&](tk::Ui& root) {
      // Both texts are measured with the sizes and fonts the expected title block is built from,
      // so the check holds for whatever widths the font gives.
      tw = hud::caps_width(root.painter, title, 26, theme::bold());
      sw = hud::caps_width(root.painter, sub, 11.5f, theme::semibold());
      tk::Ui ui = root.child(Rect::from_xyxy(20, 10, 20 + k.width, 700), tk::Layout::top_down(tk::Align::Min));
      band = hud::screen_header(ui, Icon::Fleet, title, sub, [&](tk::Ui& slot) { slot_area = slot.max_rect; }).rect;
      // A small item placed after the header shows where the next content would start.
      next = ui.allocate_exact_size({10, 10}, tk::Sense::hover()).first;
    });
    // If the title were the wider text, the block would be equally wide with and without the
    // subtitle and the cases would prove nothing.
    ASSERT_GT(sw, tw);
    EXPECT_EQ(band, Rect::from_xyxy(20, 10, 20 + k.width, 66)) << k.width;
    // Badge 46, spacing 8, 6 more, the title block, spacing 8.
    const float block = (k.subtitle ? sw : tw) + 8;
    EXPECT_NEAR(slot_area.min.x, 20 + 46 + 8 + 6 + block + 8, 1e-3) << k.width;
    EXPECT_EQ(slot_area.max.x, 20 + k.width);
    // 12 points below the band, after the usual item spacing.
    EXPECT_EQ(next.min.y, 66 + 6 + 12) << k.width;
  }
}

TEST(ScreenHeader, TheRightSlotFillsFromTheRightEdge) {
  Harness h;
  Rect band, first, second;
  h.frame([&](tk::Ui& ui) {
    band = hud::screen_header(ui, Icon::Routes, "Routes", "", [&](tk::Ui& slot) {
             // The first button added takes the right edge and each later one goes to its left, so
             // callers add the outermost action first.
             first = hud::game_button(slot, "New route", Icon::Plus, hud::STYLE_PRIMARY).rect;
             second = hud::game_button(slot, "", Icon::Refresh, hud::STYLE_SECONDARY).rect;
           }).rect;
  });
  EXPECT_EQ(first.max.x, band.max.x);
  EXPECT_EQ(second.max.x, first.min.x - 8);
  EXPECT_EQ(first.center().y, band.center().y);
}

TEST(ScreenHeader, InTheSidePanelTheRightEndStaysFreeForTheCloseButton) {
  for (const bool in_panel : {false, true}) {
    Harness h;
    Rect band, first;
    h.frame([&](tk::Ui& ui) {
      // The header learns that it is in the side panel from a flag in the context's temporary
      // memory. It must be set before the header is drawn, and it is taken out again in the same
      // frame.
      if (in_panel) tk::temp_insert(*ui.ctx, tk::Id::make(hud::header_detail::IN_SIDE_PANEL_KEY), true);
      band = hud::screen_header(ui, Icon::Routes, "Routes", "", [&](tk::Ui& slot) {
               first = hud::game_button(slot, "New route", Icon::Plus, hud::STYLE_PRIMARY).rect;
             }).rect;
      if (in_panel) tk::temp_remove<bool>(*ui.ctx, tk::Id::make(hud::header_detail::IN_SIDE_PANEL_KEY));
    });
    const float room = in_panel ? hud::header_detail::SIDE_PANEL_CLOSE_ROOM : 0;
    EXPECT_NEAR(first.max.x, band.max.x - room, 1e-3) << in_panel;
  }
}

TEST(BoardRow, ClicksOnTheBackgroundBelongToTheRowAndCellsKeepTheirOwn) {
  Harness h;
  // Holds two responses: the row's own, and the button's, which the cell callback returns.
  tk::InnerResponse<tk::Response> row;
  auto body = [&](tk::Ui& ui) {
    row = hud::board_row(ui, std::pair<std::string_view, int>("departures", 4), false, [&](tk::Ui& cells) {
      cells.horizontal([&](tk::Ui& line) { line.label("HV 204"); });
      return hud::game_button(cells, "Delay", {}, hud::STYLE_SECONDARY);
    });
  };
  h.frame(body);
  EXPECT_EQ(row.response.rect.min, ImVec2(0, 0));
  EXPECT_EQ(row.response.rect.width(), 1280.0f);
  // Clicks at the position the button had in the frame before, which is why a frame is drawn
  // first.
  h.click(row.inner.rect.center(), body);
  EXPECT_TRUE(row.inner.clicked);
  EXPECT_FALSE(row.response.clicked);
  // Same height as the button but at x 600, where only the row's background lies.
  h.click({600, row.inner.rect.center().y}, body);
  EXPECT_FALSE(row.inner.clicked);
  EXPECT_TRUE(row.response.clicked);
}

TEST(BoardRow, HoverWashFadesAndHighlightStaysFull) {
  Harness h;
  // Each step of 0.03 s moves the fade by a quarter, so it takes 0.12 s in all and the values can
  // be listed exactly.
  h.dt = 0.03f;
  bool highlighted = false;
  tk::Response r;
  auto body = [&](tk::Ui& ui) {
    r = hud::board_row(ui, "log", highlighted, [](tk::Ui& cells) { cells.allocate_exact_size({100, 20}, tk::Sense::hover()); })
            .response;
  };
  // Rebuilds the id of the row's hover animation from the row's key, so its value can be read from
  // outside.
  const tk::Id hover_id = hud::board_row_id("log").with("h");
  // Neither hovered nor highlighted: no shape at all.
  h.frame(body);
  EXPECT_EQ(h.list->VtxBuffer.Size, 0);
  EXPECT_EQ(r.rect, Rect::from_xyxy(0, 0, 1280, 32));
  const std::vector<float> fade_in = {0.25f, 0.5f, 0.75f, 1.0f};
  for (float w : fade_in) {
    h.at({300, 10}, false, body);
    EXPECT_NEAR(anim(*h.ctx, hover_id), w, 1e-5);
  }
  EXPECT_GT(h.list->VtxBuffer.Size, 0);
  // Highlighted looks the same hovered or not.
  highlighted = true;
  h.at({300, 10}, false, body);
  // Copied, because the next frames draw into the list again.
  const std::vector<ImDrawVert> hovered(h.list->VtxBuffer.begin(), h.list->VtxBuffer.end());
  // Five steps make 0.15 s, enough for the 0.12 s fade to run out. The check after it proves the
  // hover is really gone before the two pictures are compared.
  for (int i = 0; i < 5; ++i) h.at(kit_test::AWAY, false, body);
  EXPECT_EQ(anim(*h.ctx, hover_id), 0.0f);
  ASSERT_EQ(h.list->VtxBuffer.Size, int(hovered.size()));
  for (std::size_t i = 0; i < hovered.size(); ++i) {
    EXPECT_EQ(h.list->VtxBuffer[int(i)].col, hovered[i].col);
    EXPECT_EQ(h.list->VtxBuffer[int(i)].pos, hovered[i].pos);
  }
}
