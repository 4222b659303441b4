// Pop-ups: open and close by id below a button, one at a time; a press
// outside, Escape or a picked row closes them; while open they take the
// pointer from everything under them.
#include "ui/tk/popup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "../test_helpers.hpp"
#include "ui/tk/keys.hpp"

namespace ui::tk {
namespace {

using kit_test::AWAY;
using kit_test::Harness;

// All three rectangles are kept apart: the buttons end at y 132 and the widget starts at 140. A
// click at a button's centre can therefore never count as a click on the widget, while the list,
// which opens downwards from y 132, lies over it.
const Rect BUTTON = Rect::from_xyxy(100, 100, 260, 132);
const Rect OTHER_BUTTON = Rect::from_xyxy(400, 100, 560, 132);
const Rect BELOW_WIDGET = Rect::from_xyxy(0, 140, 1000, 600);  // something under the list

// Draws one screen per frame: a large widget, two buttons and a pop-up for each. The results of
// interest are kept in fields that frame() resets, so a test reads what the last frame saw, not
// what happened earlier in a click.
struct PopupRig : ui::test::PointerMoves<PopupRig> {
  Harness h;
  Id pop = Id::make("list");
  Id other = Id::make("other_list");
  // When false, a frame leaves out both buttons and both pop-ups and draws just the widget under
  // them.
  bool draw_owner = true;
  std::vector<std::string> rows = {"Alpha", "Bravo", "Charlie"};
  // Filled by the list's body, so it is empty after a frame that did not draw the pop-up; index it
  // only when the list was shown in the last frame.
  std::vector<Rect> row_rects;
  std::optional<int> picked;
  bool below_clicked = false;
  bool below_hovered = false;
  bool shown = false;
  bool escape_after = false;  // Escape still pressed for what is drawn after the pop-up
  Rect button = BUTTON;

  PopupRig() { h.layer = Layer::Background; }

  void frame() {
    h.frame([&](Ui& ui) {
      Context& ctx = *ui.ctx;
      // The widget asks for the pointer before the pop-up is drawn in this frame, so the pop-up
      // has to hold the pointer back from widgets that come earlier in the code too.
      const Response under = ui.interact(BELOW_WIDGET, Id::make("under"), Sense::clicks());
      below_clicked = under.clicked;
      below_hovered = under.hovered;
      picked.reset();
      shown = false;
      row_rects.clear();
      if (draw_owner) {
        if (ui.interact(button, Id::make("button"), Sense::clicks()).clicked) toggle_popup(ctx, pop);
        if (ui.interact(OTHER_BUTTON, Id::make("other"), Sense::clicks()).clicked) toggle_popup(ctx, other);
        shown = popup_below(ctx, pop, button, {.min_width = 210}, [&](Ui& list) {
          for (std::size_t i = 0; i < rows.size(); ++i) {
            auto [r, resp] = list.allocate_exact_size({list.available_width(), 24}, Sense::clicks());
            row_rects.push_back(r);
            if (resp.clicked) {
              picked = int(i);
              close_popup(ctx);
            }
          }
        });
        popup_below(ctx, other, OTHER_BUTTON, {}, [&](Ui& list) { list.allocate_exact_size({100, 40}, Sense::hover()); });
      }
      // Read after both pop-ups, since the order is what is tested: an open pop-up must have used
      // up the key by now.
      escape_after = key_pressed(ctx, Key::Escape);
    });
  }
  void settle() {
    for (int i = 0; i < 2; ++i) at(AWAY, false);
  }
  // Sets the key's state for the frames that follow. It stays down until set back, so a second
  // press needs a frame with the key up in between.
  void escape(bool down) {
    ImGuiIO& io = h.ctx->imgui->IO;
    io.KeysDown[key_code(Key::Escape)] = down;
  }
  bool open() { return is_popup_open(*h.ctx, pop); }
};

TEST(Popup, OpensBelowItsButtonAndARowPickCloses) {
  PopupRig r;
  r.settle();
  EXPECT_FALSE(r.shown);
  r.click(BUTTON.center());
  EXPECT_TRUE(r.open());
  EXPECT_TRUE(r.shown);
  ASSERT_EQ(r.row_rects.size(), 3u);
  // Left edges aligned, just below the button, at least 210 wide with the frame.
  const Rect outer = *popup_rect(*r.h.ctx, r.pop);
  EXPECT_FLOAT_EQ(outer.min.x, BUTTON.min.x);
  EXPECT_FLOAT_EQ(outer.min.y, BUTTON.max.y + POPUP_GAP);
  EXPECT_GE(outer.width(), 210.0f);
  EXPECT_TRUE(outer.contains(r.row_rects[2].center()));
  EXPECT_TRUE(any_popup_open(*r.h.ctx));

  r.click(r.row_rects[1].center());
  EXPECT_EQ(r.picked, 1);
  EXPECT_FALSE(r.open());
  EXPECT_FALSE(r.below_clicked) << "the row's click does not reach what lies under it";
  r.settle();
  EXPECT_FALSE(any_popup_open(*r.h.ctx));
}

TEST(Popup, APressOutsideOnlyCloses) {
  struct Case {
    const char* name;
    ImVec2 where;
  };
  const Case cases[] = {
      {"on the widget under it", {700, 500}},
      {"on its own button", BUTTON.center()},
      {"beside it", {20, 20}},
  };
  // Each case follows one click step by step: hover, press, release. The press alone must close
  // the list, and the release must not count as a click on whatever lies there; on the list's own
  // button it would toggle the list open again.
  for (const Case& c : cases) {
    PopupRig r;
    r.settle();
    r.click(BUTTON.center());
    ASSERT_TRUE(r.open()) << c.name;
    r.at(c.where, false);
    EXPECT_FALSE(r.below_hovered) << c.name << ": covered while open";
    r.at(c.where, true);
    EXPECT_FALSE(r.open()) << c.name << ": closed on the press";
    r.at(c.where, false);
    EXPECT_FALSE(r.below_clicked) << c.name;
    EXPECT_FALSE(r.open()) << c.name << ": the button's release does not reopen it";
    EXPECT_FALSE(r.picked) << c.name;
    r.settle();
    r.click(c.where);  // closed: the same click reaches what lies there
    // Just {700, 500} lies in the widget. The button's centre {180, 116} and {20, 20} are above
    // its top edge at 140, so false is expected for them.
    EXPECT_EQ(r.below_clicked, BELOW_WIDGET.contains(c.where)) << c.name;
  }
}

TEST(Popup, AClickInsideOffTheRowsKeepsItOpen) {
  PopupRig r;
  r.settle();
  r.click(BUTTON.center());
  const Rect outer = *popup_rect(*r.h.ctx, r.pop);
  // Two points in from the outer corner is still inside the pop-up but on no row, so it counts
  // neither as a pick nor as a press outside.
  r.click({outer.max.x - 2, outer.max.y - 2});  // the frame's margin
  EXPECT_TRUE(r.open());
}

TEST(Popup, EscapeClosesItAndIsConsumed) {
  PopupRig r;
  r.settle();
  r.click(BUTTON.center());
  // Frames with the pointer elsewhere and no button down leave the list open, so the closing below
  // is due to Escape alone.
  r.settle();
  ASSERT_TRUE(r.open());
  r.escape(true);
  r.at(AWAY, false);
  EXPECT_FALSE(r.open());
  EXPECT_FALSE(r.shown);
  EXPECT_FALSE(r.escape_after) << "nothing drawn later sees the press";
  r.escape(false);
  r.at(AWAY, false);
  // Without a pop-up the press reaches the rest.
  r.escape(true);
  r.at(AWAY, false);
  EXPECT_TRUE(r.escape_after);
}

TEST(Popup, OneOpenAtATime) {
  PopupRig r;
  r.settle();
  r.click(BUTTON.center());
  ASSERT_TRUE(r.open());
  // The other button lies under the open list's window: the first click
  // closes the list, the second opens the other.
  r.click(OTHER_BUTTON.center());
  EXPECT_FALSE(r.open());
  EXPECT_FALSE(is_popup_open(*r.h.ctx, r.other));
  r.click(OTHER_BUTTON.center());
  EXPECT_TRUE(is_popup_open(*r.h.ctx, r.other));
  // Opened in code, the first one takes over.
  open_popup(*r.h.ctx, r.pop);
  EXPECT_TRUE(r.open());
  EXPECT_FALSE(is_popup_open(*r.h.ctx, r.other));
}

TEST(Popup, ClosesWhenItsOwnerStopsDrawingIt) {
  PopupRig r;
  r.settle();
  r.click(BUTTON.center());
  ASSERT_TRUE(r.open());
  // The pop-up is still open here, but popup_below is no longer called for it; being left undrawn
  // is what must close it.
  r.draw_owner = false;
  r.settle();
  EXPECT_FALSE(any_popup_open(*r.h.ctx));
  r.draw_owner = true;
  r.settle();
  EXPECT_FALSE(r.open()) << "coming back to the screen finds it closed";
  EXPECT_FALSE(r.shown);
}

TEST(Popup, StaysOnScreen) {
  struct Case {
    const char* name;
    Rect button;
    bool above;
  };
  const Case cases[] = {
      {"room below", Rect::from_xyxy(100, 100, 260, 132), false},
      {"near the bottom", Rect::from_xyxy(100, 660, 260, 692), true},
      {"near the right edge", Rect::from_xyxy(1200, 100, 1270, 132), false},
  };
  for (const Case& c : cases) {
    PopupRig r;
    // Six rows of 24 take at least 144 points. Below the button that ends at 692 the list would
    // reach past 836, so it is expected above.
    r.rows.assign(6, "Row");
    r.button = c.button;
    r.settle();
    r.click(c.button.center());
    r.settle();
    ASSERT_TRUE(r.open()) << c.name;
    const Rect outer = *popup_rect(*r.h.ctx, r.pop);
    EXPECT_GE(outer.min.x, 0.0f) << c.name;
    EXPECT_LE(outer.max.x, r.h.screen.max.x) << c.name;
    EXPECT_LE(outer.max.y, r.h.screen.max.y) << c.name;
    // The edge that faces the button is compared: the list's bottom when it opens above, its top
    // otherwise. For the button at 660 to 692 the bottom must be at 660 less the gap.
    const float edge = c.above ? outer.max.y : outer.min.y;
    EXPECT_FLOAT_EQ(edge, c.above ? c.button.min.y - POPUP_GAP : c.button.max.y + POPUP_GAP) << c.name;
  }
}

}  // namespace
}  // namespace ui::tk
