/*
 * Runs whole frames without a screen and checks what regions, labels, ids, pointer responses,
 * background slots, tweens and temporary memory give back. Layout tests compare exact rectangles
 * inside one frame. Interaction and animation tests feed a sequence of frames to one context or
 * harness, since a click, a drag or a tween depends on what earlier frames left behind; the order
 * of those calls is part of the test. Bodies store their responses in captured variables, which
 * are read after the frame or inside it.
 */
#include "ui/tk/ui.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <span>
#include <string>

#include "../kit_harness.hpp"
#include "headless.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/memory.hpp"

namespace tk = ui::tk;
using tk::Rect;

namespace {

// Opens a root region under a fixed id, so a region opened the same way in the next frame has the
// same id. Expected rectangles below rely on the default 200 x 100 area and on the spacing of 10
// across and 5 down.
tk::Ui region(tk::Context& c, tk::Layout layout, Rect r = Rect::from_xyxy(100, 100, 300, 200)) {
  tk::Ui u = tk::root_ui(c, tk::Id::make("test"), r, tk::layer_painter(c, tk::Layer::Foreground), layout);
  u.spacing.item_spacing = {10, 5};
  return u;
}

}  // namespace

TEST(UiLayout, PlacesItemsAlongEachDirection) {
  struct Case {
    const char* name;
    tk::Layout layout;
    Rect first, second;
  };
  // Expected places follow from a 40 x 20 item, then a 20 x 10 one. Left to right, the second
  // starts at 140 + 10 = 150; right to left, it ends at 260 - 10 = 250. Top down it starts at 120
  // + 5 = 125. Centred rows use the region's middle, y = 150, so the items span 140 to 160 and 145
  // to 155. Justified items are stretched to the full 200 across, whatever width they asked for.
  const std::vector<Case> cases = {
      {"left to right, top", tk::Layout::left_to_right(tk::Align::Min), Rect::from_xyxy(100, 100, 140, 120),
       Rect::from_xyxy(150, 100, 170, 110)},
      {"left to right, centred", tk::Layout::left_to_right(tk::Align::Center), Rect::from_xyxy(100, 140, 140, 160),
       Rect::from_xyxy(150, 145, 170, 155)},
      {"right to left, bottom", tk::Layout::right_to_left(tk::Align::Max), Rect::from_xyxy(260, 180, 300, 200),
       Rect::from_xyxy(230, 190, 250, 200)},
      {"top down, left", tk::Layout::top_down(tk::Align::Min), Rect::from_xyxy(100, 100, 140, 120),
       Rect::from_xyxy(100, 125, 120, 135)},
      {"top down, centred", tk::Layout::top_down(tk::Align::Center), Rect::from_xyxy(180, 100, 220, 120),
       Rect::from_xyxy(190, 125, 210, 135)},
      {"bottom up, right", tk::Layout::bottom_up(tk::Align::Max), Rect::from_xyxy(260, 180, 300, 200),
       Rect::from_xyxy(280, 165, 300, 175)},
      {"top down, justified", tk::Layout::top_down(tk::Align::Min).with_cross_justify(true),
       Rect::from_xyxy(100, 100, 300, 120), Rect::from_xyxy(100, 125, 300, 135)},
  };
  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    for (const Case& k : cases) {
      tk::Ui u = region(c, k.layout);
      const Rect a = u.allocate_exact_size({40, 20}, tk::Sense::hover()).first;
      const Rect b = u.allocate_exact_size({20, 10}, tk::Sense::hover()).first;
      EXPECT_EQ(a, k.first) << k.name;
      EXPECT_EQ(b, k.second) << k.name;
      // The used area ends at the last item; the spacing after it is not counted.
      EXPECT_EQ(u.min_rect, a.union_with(b)) << k.name;
    }
  });
}

TEST(UiLayout, WrappingRowsStartOver) {
  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    tk::Ui u = region(c, tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true));
    u.allocate_exact_size({120, 20}, tk::Sense::hover());
    const Rect second = u.allocate_exact_size({120, 20}, tk::Sense::hover()).first;
    // Both items would need 120 + 10 + 120 = 250 points, but the region has 200. The second goes
    // back to x = 100, one row height plus spacing down: 100 + 20 + 5 = 125.
    EXPECT_EQ(second, Rect::from_xyxy(100, 125, 220, 145));
  });
}

TEST(UiLayout, WrappingRowOffersOnlyTheRowBeingFilled) {
  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    tk::Ui u = region(c, tk::Layout::top_down(tk::Align::Min), Rect::from_xyxy(0, 0, 300, 500));
    // Sets the height a new row offers before anything is placed in it, which the nested centred
    // cell depends on.
    u.spacing.interact_size.y = 24;
    Rect centred;
    const tk::Response row = u.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& line) {
      line.allocate_exact_size({50, 20}, tk::Sense::hover());
      EXPECT_EQ(line.available_size().y, 24);
      line.with_layout(tk::Layout::left_to_right(tk::Align::Center),
                       [&](tk::Ui& cell) { centred = cell.allocate_exact_size({10, 10}, tk::Sense::hover()).first; });
    });
    // Centred in the row's height, not in the 500 points the region has left.
    EXPECT_EQ(centred, Rect::from_xyxy(60, 7, 70, 17));
    // The row reports what its items used, 20 points, not the 24 it offered.
    EXPECT_EQ(row.rect, Rect::from_xyxy(0, 0, 70, 20));
  });
}

TEST(UiLabel, TextTooWideForTheRestOfAWrappingRowStartsANewRow) {
  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    tk::Ui line = region(c, tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), Rect::from_xyxy(0, 0, 300, 500));
    // Leaves 300 - 250 - 10 = 40 points on the first row, too few for the label that follows.
    line.allocate_exact_size({250, 20}, tk::Sense::hover());
    const Rect one_line = line.label("Aircraft").rect;
    EXPECT_EQ(one_line.min.x, 0.0f);  // on a new row, whole
    EXPECT_GE(one_line.min.y, 20.0f);
    // Low enough for a single row of text, so the label moved down whole instead of being broken.
    EXPECT_LT(one_line.height(), 25.0f);
    // A text longer than the row wraps at the row's width.
    const Rect long_text = line.label("No aircraft flies this route yet. Schedule one in Flight Ops.").rect;
    EXPECT_EQ(long_text.min.x, 0.0f);
    EXPECT_LE(long_text.width(), 300.0f);
    // The lower bound shows that the wrapped text fills the row's width and was not squeezed into
    // a narrow leftover.
    EXPECT_GT(long_text.width(), 200.0f);
  });
}

TEST(UiLayout, SpaceBeforeTheFirstItemStaysFinite) {
  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    for (const tk::Layout l : {tk::Layout::left_to_right(tk::Align::Min), tk::Layout::right_to_left(tk::Align::Min),
                               tk::Layout::top_down(tk::Align::Min), tk::Layout::bottom_up(tk::Align::Min)}) {
      tk::Ui u = region(c, l);
      // Nothing has been placed yet, so the space alone has to turn the used area into a real
      // rectangle that starts inside the region, whichever way the region grows.
      u.add_space(12);
      EXPECT_TRUE(u.min_rect.is_finite()) << int(l.main_dir);
      EXPECT_TRUE(u.max_rect.contains(u.min_rect.min)) << int(l.main_dir);
    }
  });
}

TEST(UiLayout, HorizontalRowTakesOnlyWhatItUsed) {
  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    tk::Ui u = region(c, tk::Layout::top_down(tk::Align::Min));
    // Taller than both items of the row on purpose: a row that kept this height would push the
    // next item to 133 instead of 121.
    u.spacing.interact_size.y = 28;
    Rect inner_a, inner_b;
    u.horizontal_top([&](tk::Ui& row) {
      row.spacing.item_spacing.x = 5;
      inner_a = row.allocate_exact_size({13, 13}, tk::Sense::hover()).first;
      inner_b = row.allocate_exact_size({30, 16}, tk::Sense::hover()).first;
    });
    EXPECT_EQ(inner_a, Rect::from_xyxy(100, 100, 113, 113));
    // Starts at 113 + 5 = 118, using the spacing set inside the row and not the region's 10.
    EXPECT_EQ(inner_b, Rect::from_xyxy(118, 100, 148, 116));
    EXPECT_EQ(u.spacing.item_spacing.x, 10);  // the row's spacing stayed inside it
    const Rect next = u.allocate_exact_size({10, 10}, tk::Sense::hover()).first;
    EXPECT_EQ(next.min.y, 121);  // below the row's 16 points, plus spacing
  });
}

TEST(UiInteraction, HoverIsGeometricAndClicksNeedPressAndRelease) {
  auto ctx = tk::headless::themed_context();
  const Rect target = Rect::from_xyxy(100, 100, 140, 120);
  // Runs one frame with the given pointer state and returns the item's response. The context
  // outlives the frames, so a press in one call and a release in the next form a click; reordering
  // or dropping calls changes the results that follow.
  auto frame = [&](ImVec2 pointer, bool down, tk::Sense sense) {
    tk::FrameInput in = tk::headless::screen();
    in.pointer = pointer;
    in.primary_down = down;
    tk::Response r;
    tk::run_frame(*ctx, in, [&](tk::Context& c) {
      tk::Ui u = region(c, tk::Layout::left_to_right(tk::Align::Min));
      r = u.allocate_exact_size({40, 20}, sense).second;
    });
    // The sense affects only the response, not the place the item gets.
    EXPECT_EQ(r.rect, target);
    return r;
  };
  EXPECT_FALSE(frame({50, 50}, false, tk::Sense::clicks()).hovered);
  EXPECT_TRUE(frame({110, 110}, false, tk::Sense::hover()).hovered);
  // Hover-only sensing never reports clicks.
  frame({110, 110}, true, tk::Sense::hover());
  EXPECT_FALSE(frame({110, 110}, false, tk::Sense::hover()).clicked);
  // Press and release inside: a click.
  const tk::Response down = frame({110, 110}, true, tk::Sense::clicks());
  EXPECT_TRUE(down.is_pointer_button_down_on);
  EXPECT_TRUE(frame({110, 110}, false, tk::Sense::clicks()).clicked);
  // Pressed outside, released inside: no click.
  frame({50, 50}, true, tk::Sense::clicks());
  EXPECT_FALSE(frame({110, 110}, false, tk::Sense::clicks()).clicked);
  // A drag starts after the pointer moves past the threshold.
  frame({105, 105}, true, tk::Sense::drags());
  const tk::Response drag = frame({135, 115}, true, tk::Sense::drags());
  EXPECT_TRUE(drag.dragged);
  // Measured from the press: 135 - 105 = 30. The part spent crossing the threshold is not lost.
  EXPECT_EQ(drag.drag_delta.x, 30);
  EXPECT_TRUE(frame({135, 115}, false, tk::Sense::drags()).drag_stopped);
}

TEST(UiInteraction, ClipHidesHover) {
  auto ctx = tk::headless::themed_context();
  tk::FrameInput in = tk::headless::screen();
  in.pointer = ImVec2(110, 110);
  tk::run_frame(*ctx, in, [&](tk::Context& c) {
    tk::Ui u = region(c, tk::Layout::left_to_right(tk::Align::Min));
    // The pointer at x = 110 is inside the item, which spans 100 to 140, but beyond the clip edge
    // at 105. The clip has to be set before the item is allocated, as sensing happens in that
    // call.
    u.painter = u.painter.with_clip_rect(Rect::from_xyxy(0, 0, 105, 600));
    EXPECT_FALSE(u.allocate_exact_size({40, 20}, tk::Sense::hover()).second.hovered);
  });
}

TEST(UiIds, DeriveFromParentAndSource) {
  const tk::Id root = tk::Id::make("hud_hover");
  EXPECT_EQ(root.with("a"), root.with("a"));
  EXPECT_NE(root.with("a"), root.with("b"));
  EXPECT_NE(root.with(1), root.with(2));
  // The parent takes part in the id, so equal sources in different regions do not collide.
  EXPECT_NE(tk::Id::make("x").with("a"), tk::Id::make("y").with("a"));
}

TEST(UiIds, AnyHashableSourceGivesTheSameIdForTheSameValue) {
  const tk::Id root = tk::Id::make("root");
  // Text is identified by its characters, not by the type that holds them.
  EXPECT_EQ(root.with(std::string("seg")), root.with(std::string_view("seg")));
  // Integers of different widths agree too, so a loop counter's type does not change the id.
  EXPECT_EQ(root.with(7), root.with(uint64_t{7}));
  EXPECT_EQ(tk::Id::from("board_row"), tk::Id::make("board_row"));
  EXPECT_EQ(root.with(std::pair<std::string_view, int>("seg", 1)), root.with(std::pair<std::string, uint64_t>("seg", 1)));
  EXPECT_NE(root.with(std::pair<std::string_view, int>("seg", 1)), root.with(std::pair<std::string_view, int>("seg", 2)));
  // A pair is not the same as its parts one after the other.
  EXPECT_NE(root.with(std::pair<std::string_view, int>("seg", 1)), root.with("seg").with(1));
  // ImGui uses 0 for "no id", so no value here may shorten to it. The last one has 1 in both its
  // upper and lower 32 bits; combining the halves with a plain xor would give 0.
  for (uint64_t v : {0ull, 1ull, 0x100000001ull}) EXPECT_NE(tk::Id{v}.imgui_id(), 0u);
}

TEST(UiIds, AutomaticIdsFollowTheAllocationOrder) {
  auto& ctx = tk::headless::shared_context();
  tk::Id first_a, first_b, second_a;
  // The same region is built twice. The items have equal size and no source of their own, so only
  // their place in the sequence tells them apart, and it has to give the same ids in the next
  // frame.
  for (int frame = 0; frame < 2; ++frame) {
    tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
      tk::Ui u = region(c, tk::Layout::top_down(tk::Align::Min));
      const tk::Id a = u.allocate_exact_size({10, 10}, tk::Sense::clicks()).second.id;
      const tk::Id b = u.allocate_exact_size({10, 10}, tk::Sense::clicks()).second.id;
      if (frame == 0) {
        first_a = a;
        first_b = b;
      } else {
        second_a = a;
      }
    });
  }
  EXPECT_NE(first_a, first_b);
  EXPECT_EQ(first_a, second_a);
}

TEST(UiLabel, WrapsInVerticalRegions) {
  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    tk::Ui narrow = region(c, tk::Layout::top_down(tk::Align::Min), Rect::from_xyxy(0, 0, 60, 400));
    const tk::Response r = narrow.label("Open a route between two airports");
    EXPECT_LE(r.rect.width(), 60.0f);
    // More than 45 points high, so the text really took several rows.
    EXPECT_GT(r.rect.height(), 3 * 15.0f);
    tk::Ui row = region(c, tk::Layout::left_to_right(tk::Align::Min), Rect::from_xyxy(0, 0, 60, 400));
    // A horizontal region without wrapping lets the label run past its 60 points instead of
    // breaking it.
    EXPECT_GT(row.label("Open a route between two airports").rect.width(), 60.0f);
  });
}

TEST(UiLayout, MinimumSizeGrowsFromTheStartOfTheRegion) {
  struct Case {
    const char* name;
    tk::Layout layout;
    Rect used;
  };
  // Region (100, 100) - (300, 200); minimum size 50 x 30.
  const std::vector<Case> cases = {
      {"top down, left", tk::Layout::top_down(tk::Align::Min), Rect::from_xyxy(100, 100, 150, 130)},
      {"top down, centred", tk::Layout::top_down(tk::Align::Center), Rect::from_xyxy(175, 100, 225, 130)},
      {"left to right, centred", tk::Layout::left_to_right(tk::Align::Center), Rect::from_xyxy(100, 135, 150, 165)},
      {"right to left, top", tk::Layout::right_to_left(tk::Align::Min), Rect::from_xyxy(250, 100, 300, 130)},
      {"bottom up, left", tk::Layout::bottom_up(tk::Align::Min), Rect::from_xyxy(100, 170, 150, 200)},
  };
  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    for (const Case& k : cases) {
      tk::Ui u = region(c, k.layout);
      u.set_min_size({50, 30});
      EXPECT_EQ(u.used_rect(), k.used) << k.name;
      // A smaller minimum changes nothing; content beyond it still counts.
      u.set_min_width(10);
      EXPECT_EQ(u.used_rect(), k.used) << k.name;
    }
  });
}

TEST(UiLayout, FrameWrapsItsContentInTheMargin) {
  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    tk::Ui u = region(c, tk::Layout::top_down(tk::Align::Min));
    Rect inner;
    // The frame passes the body's return value on as inner, next to the response for the outer
    // rectangle.
    const auto framed = u.frame(tk::Margin{12, 12, 6, 6}, [&](tk::Ui& in) {
      inner = in.allocate_exact_size({40, 20}, tk::Sense::hover()).first;
      return 7;
    });
    EXPECT_EQ(framed.inner, 7);
    EXPECT_EQ(inner, Rect::from_xyxy(112, 106, 152, 126));
    // The content plus both margins: 12 + 40 + 12 = 64 wide and 6 + 20 + 6 = 32 high.
    EXPECT_EQ(framed.response.rect, Rect::from_xyxy(100, 100, 164, 132));
    // The next item follows the frame.
    EXPECT_EQ(u.allocate_exact_size({10, 10}, tk::Sense::hover()).first.min.y, 137);
  });
}

TEST(UiLayout, RightToLeftChildStartsAtTheRightEnd) {
  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    tk::Ui row = region(c, tk::Layout::left_to_right(tk::Align::Center));
    row.allocate_exact_size({50, 20}, tk::Sense::hover());
    Rect a, b;
    // The child gets the width left over after the 50-point item and fills it from the far end, so
    // the row's right edge is the anchor, not the place where the row had got to.
    row.with_layout(tk::Layout::right_to_left(tk::Align::Center), [&](tk::Ui& slot) {
      a = slot.allocate_exact_size({30, 20}, tk::Sense::hover()).first;
      b = slot.allocate_exact_size({20, 10}, tk::Sense::hover()).first;
    });
    EXPECT_EQ(a, Rect::from_xyxy(270, 140, 300, 160));
    // Ends one spacing before the first slot item, 270 - 10 = 260, and is centred on y = 150 like
    // the row around it.
    EXPECT_EQ(b, Rect::from_xyxy(240, 145, 260, 155));
  });
}

TEST(UiLayout, RightToLeftCellsInAColumnMakeARowOfTheirOwn) {
  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    tk::Ui col = region(c, tk::Layout::top_down(tk::Align::Min));
    col.spacing.interact_size.y = 28;
    Rect a, b;
    col.right_to_left([&](tk::Ui& cells) {
      a = cells.allocate_exact_size({30, 20}, tk::Sense::hover()).first;
      b = cells.allocate_exact_size({20, 10}, tk::Sense::hover()).first;
    });
    // One 28-high row at the top, filled from the right, items centred in it.
    EXPECT_EQ(a, Rect::from_xyxy(270, 104, 300, 124));
    EXPECT_EQ(b, Rect::from_xyxy(240, 109, 260, 119));
    const Rect next = col.allocate_exact_size({10, 10}, tk::Sense::hover()).first;
    // Counted from the bottom of the tallest cell, 124, and not from the end of the 28-high row at
    // 128.
    EXPECT_FLOAT_EQ(next.min.y, 124 + 5) << "the next item goes below the cells";
  });
}

TEST(UiLayout, ColumnsShareTheWidthEqually) {
  struct Case {
    std::size_t n;
    float gap;
    float width;  // of each column
  };
  // Each width is (200 - (n - 1) * gap) / n: three columns with a gap of 10 give 180 / 3 = 60.
  // Five columns with a gap of 60 need 240 for the gaps alone, so the width stops at zero instead
  // of going negative.
  const Case cases[] = {{1, 10, 200}, {2, 10, 95}, {3, 10, 60}, {4, 0, 50}, {5, 60, 0}};
  for (const Case& k : cases) {
    const std::vector<Rect> r = tk::Ui::column_rects(Rect::from_xyxy(100, 0, 300, 50), k.n, k.gap);
    ASSERT_EQ(r.size(), k.n);
    for (std::size_t i = 0; i < k.n; ++i) {
      EXPECT_FLOAT_EQ(r[i].width(), k.width) << k.n << " columns";
      if (i > 0) {
        EXPECT_FLOAT_EQ(r[i].min.x - r[i - 1].max.x, k.gap) << k.n << " columns";
      }
    }
    // Zero-width columns keep their gaps and run past the right edge, so the edge is compared only
    // when there was room.
    if (k.width > 0) {
      EXPECT_FLOAT_EQ(r.back().max.x, 300) << k.n << " columns end at the right edge";
    }
  }
  // Asking for no columns gives an empty list, although the width formula divides by the count.
  EXPECT_TRUE(tk::Ui::column_rects(Rect::from_xyxy(0, 0, 100, 10), 0, 8).empty());

  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    tk::Ui u = region(c, tk::Layout::top_down(tk::Align::Min));
    std::vector<Rect> items;
    const int got = u.columns(3, [&](std::span<tk::Ui> cols) {
      // Column i gets i + 1 items, so the list holds one item of the first column, then two of the
      // second, then three of the third: indices 0, 1 and 3 are the column tops and 5 is the
      // lowest item.
      for (std::size_t i = 0; i < cols.size(); ++i)
        for (std::size_t k = 0; k <= i; ++k) items.push_back(cols[i].allocate_exact_size({20, 10}, tk::Sense::hover()).first);
      return 7;
    });
    EXPECT_EQ(got, 7);
    // Widths (200 - 2 * 10) / 3 = 60; the third column holds three items.
    EXPECT_EQ(items[0], Rect::from_xyxy(100, 100, 120, 110));
    EXPECT_EQ(items[1], Rect::from_xyxy(170, 100, 190, 110));
    EXPECT_EQ(items[3], Rect::from_xyxy(240, 100, 260, 110));
    // Two steps of 10 + 5 below the top: 100 + 30 = 130.
    EXPECT_EQ(items[5], Rect::from_xyxy(240, 130, 260, 140));
    // The row is as high as the tallest column: the next item goes below it.
    EXPECT_FLOAT_EQ(u.allocate_exact_size({10, 10}, tk::Sense::hover()).first.min.y, 145);
    // The columns claim the whole width of the region, though their items are only 20 wide.
    EXPECT_FLOAT_EQ(u.min_rect.max.x, 300);
  });
}

// --- Interaction through ImGui's hovered and active ids ---------------------

namespace {

using kit_test::Harness;

// Responses of two widgets from the same frame. The body overwrites them each time, so they show
// the state of the latest frame only.
struct Probe {
  tk::Response a, b;
};

}  // namespace

TEST(UiInteraction, AClickIsReportedOnceEvenWhenAskedTwice) {
  Harness h;
  int clicks = 0, second_query = 0;
  auto body = [&](tk::Ui& ui) {
    const auto r = ui.allocate_exact_size({40, 20}, tk::Sense::clicks()).second;
    clicks += r.clicked;
    // Asks again with the same rectangle and id in the same frame. The first query must not use
    // the click up, so both counters rise together.
    second_query += ui.interact(r.rect, r.id, tk::Sense::clicks()).clicked;
  };
  h.at({10, 10}, false, body);
  h.at({10, 10}, true, body);
  // The press alone counts for nothing; the click comes with the frame of the release.
  EXPECT_EQ(clicks, 0);
  h.at({10, 10}, false, body);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(second_query, 1);
  // Idle frames after the release must not report the click again.
  for (int i = 0; i < 3; ++i) h.at({10, 10}, false, body);
  EXPECT_EQ(clicks, 1);
}

TEST(UiInteraction, HoverOnlyNeverClaimsAndNeverStealsAClick) {
  // A hover-only area over the button, drawn before and after it.
  for (bool hover_first : {true, false}) {
    Harness h;
    tk::Response button, area;
    uint32_t hovered_id = 0;
    auto body = [&](tk::Ui& ui) {
      const Rect r = Rect::from_xyxy(0, 0, 60, 30);
      // The area reaches 10 points past the button on each side, so (65, 35) is over the area but
      // off the button, while (20, 10) is over both.
      if (hover_first) area = ui.interact(r.expand(10), tk::Id::make("area"), tk::Sense::hover());
      button = ui.interact(r, tk::Id::make("button"), tk::Sense::clicks());
      if (!hover_first) area = ui.interact(r.expand(10), tk::Id::make("area"), tk::Sense::hover());
      // Read once both widgets have been sensed, so it shows which of them ended up with ImGui's
      // hovered id in this frame.
      hovered_id = ui.ctx->imgui->HoveredId;
    };
    h.at({20, 10}, false, body);
    EXPECT_TRUE(area.hovered);
    EXPECT_TRUE(button.hovered);
    // Both responses say hovered, yet only the clickable one claims the id, whichever was sensed
    // first.
    EXPECT_EQ(hovered_id, tk::Id::make("button").imgui_id());
    h.click({20, 10}, body);
    EXPECT_TRUE(button.clicked) << hover_first;
    EXPECT_FALSE(area.clicked);
    // Over the area alone nothing claims ImGui's hovered id.
    h.at({65, 35}, false, body);
    EXPECT_TRUE(area.hovered);
    EXPECT_FALSE(button.hovered);
    EXPECT_EQ(hovered_id, 0u);
  }
}

TEST(UiInteraction, ContentSensedBeforeItsContainerKeepsThePointer) {
  Harness h;
  tk::Response inner, scope;
  auto body = [&](tk::Ui& ui) {
    scope = ui.scope_sensed(tk::Id::make("row"), tk::Sense::clicks(), [&](tk::Ui& s) {
                inner = s.allocate_exact_size({40, 20}, tk::Sense::clicks()).second;
                // Widens the container beyond the inner button without taking clicks, which leaves
                // it some background to be clicked on.
                s.allocate_exact_size({200, 20}, tk::Sense::hover());
              })
                .response;
  };
  h.click({10, 10}, body);
  EXPECT_TRUE(inner.clicked);
  EXPECT_FALSE(scope.clicked);
  // Losing the click does not hide the pointer: the container still knows that it is over its
  // area.
  EXPECT_TRUE(scope.contains_pointer);
  // The container's own background.
  h.click({100, 30}, body);
  EXPECT_FALSE(inner.clicked);
  EXPECT_TRUE(scope.clicked);
}

TEST(UiInteraction, AHeldPressBelongsToTheWidgetItStartedOn) {
  Harness h;
  Probe p;
  auto body = [&](tk::Ui& ui) {
    p.a = ui.interact(Rect::from_xyxy(0, 0, 50, 50), tk::Id::make("a"), tk::Sense::clicks());
    p.b = ui.interact(Rect::from_xyxy(100, 0, 150, 50), tk::Id::make("b"), tk::Sense::clicks());
  };
  h.at({10, 10}, true, body);
  EXPECT_TRUE(p.a.is_pointer_button_down_on);
  // Moves onto the second widget with the button still down.
  h.at({120, 10}, true, body);
  EXPECT_TRUE(p.a.is_pointer_button_down_on);  // still pressed, though the pointer left
  EXPECT_FALSE(p.a.hovered);
  EXPECT_FALSE(p.b.hovered);  // b cannot take a press that is not its own
  // A click needs press and release on the same widget. This press began on the first and ends
  // over the second, so neither reports one.
  h.at({120, 10}, false, body);
  EXPECT_FALSE(p.a.clicked);
  EXPECT_FALSE(p.b.clicked);
  // Once let go, b reacts again.
  h.at({120, 10}, false, body);
  EXPECT_TRUE(p.b.hovered);
}

TEST(UiInteraction, DisabledRegionsSenseHoverOnly) {
  Harness h;
  tk::Response r;
  auto body = [&](tk::Ui& ui) {
    // Has to come before the item is allocated, because the response is made in that call.
    ui.set_enabled(false);
    r = ui.allocate_exact_size({40, 20}, tk::Sense::clicks()).second;
  };
  h.click({10, 10}, body);
  EXPECT_TRUE(r.hovered);
  EXPECT_FALSE(r.clicked);
  EXPECT_FALSE(r.enabled);
}

TEST(UiInteraction, AnImGuiWindowCoversWhatIsDrawnBeneathIt) {
  struct Case {
    tk::Layer layer;
    bool hovered;
  };
  // The same item under the same window, on two layers: the window hides the background one from
  // the pointer, while the foreground one lies above it.
  for (const Case k : {Case{tk::Layer::Background, false}, Case{tk::Layer::Foreground, true}}) {
    Harness h;
    h.layer = k.layer;
    tk::Response r;
    auto body = [&](tk::Ui& ui) {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({200, 200});
      ImGui::Begin("cover", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::End();
      r = ui.allocate_exact_size({40, 20}, tk::Sense::clicks()).second;
    };
    // ImGui finds the hovered window from the previous frame's windows.
    h.at({10, 10}, false, body);
    h.at({10, 10}, false, body);
    // The pointer is inside the rectangle in both cases, so a missing hover can come only from the
    // window on top.
    EXPECT_TRUE(r.rect.contains({10, 10}));
    EXPECT_EQ(r.hovered, k.hovered);
    // Being covered clears contains_pointer as well, not just hovered.
    EXPECT_EQ(r.contains_pointer, k.hovered);
  }
}

TEST(UiInteraction, DragsReportStartDeltaAndStop) {
  Harness h;
  tk::Response r;
  auto body = [&](tk::Ui& ui) { r = ui.allocate_exact_size({100, 100}, tk::Sense::click_and_drag()).second; };
  h.at({10, 10}, true, body);
  // A press without movement is not a drag yet, although the item senses drags.
  EXPECT_FALSE(r.dragged);
  h.at({30, 10}, true, body);
  EXPECT_TRUE(r.dragged);
  EXPECT_TRUE(r.drag_started);
  // The first delta covers the whole way from the press, 30 - 10 = 20.
  EXPECT_EQ(r.drag_delta.x, 20);
  h.at({40, 12}, true, body);
  EXPECT_TRUE(r.dragged);
  // The start is reported for a single frame; dragged stays set while the button is held.
  EXPECT_FALSE(r.drag_started);
  h.at({40, 12}, false, body);
  EXPECT_TRUE(r.drag_stopped);
  EXPECT_FALSE(r.clicked);  // a press that travelled is a drag
}

// --- Background slots ---------------------------------------------------------

namespace {

// Colours of the triangles of a list in drawing order, one entry per run.
std::vector<tk::Color32> colour_runs(const ImDrawList& list) {
  std::vector<tk::Color32> runs;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    for (unsigned i = 0; i < cmd.ElemCount; ++i) {
      // Follows the index list, which gives the order triangles are drawn in, and not the vertex
      // list, which need not match it. Both offsets belong to the command and have to be added, or
      // later commands would read the wrong vertices.
      const ImDrawVert& v = list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + i)])];
      const tk::Color32 c = tk::Color32::from_im(v.col);
      // Keeps fully opaque vertices only, which drops the transparent edge ImGui adds for
      // smoothing. Equal neighbours merge, so one square gives one entry, and so do two squares of
      // the same colour drawn in succession.
      if (c.a == 255 && (runs.empty() || !(runs.back() == c))) runs.push_back(c);
    }
  }
  return runs;
}

// Opaque and all different, as colour_runs skips anything with less than full alpha and merges
// equal neighbours.
constexpr tk::Color32 RED = tk::Color32::from_rgb(255, 0, 0);
constexpr tk::Color32 GREEN = tk::Color32::from_rgb(0, 255, 0);
constexpr tk::Color32 BLUE = tk::Color32::from_rgb(0, 0, 255);
constexpr tk::Color32 GRAY = tk::Color32::from_rgb(90, 90, 90);

void square(const tk::Ui& ui, float x, tk::Color32 c) { ui.painter.rect_filled(Rect::from_xyxy(x, 0, x + 20, 20), {}, c); }

}  // namespace

TEST(UiSlots, ShapesFilledLaterLieBeneathTheContent) {
  struct Case {
    const char* name;
    std::function<void(tk::Ui&)> body;
    std::vector<tk::Color32> order;
  };
  const std::vector<Case> cases = {
      {"one slot",
       [](tk::Ui& ui) {
         // Drawn before the slot is reserved, so it must stay beneath the shape that fills the
         // slot later.
         square(ui, 0, GRAY);
         const tk::ShapeSlot s = ui.reserve_shape_slot();
         square(ui, 40, RED);
         const tk::Shape bg = tk::rect_filled(Rect::from_xyxy(80, 0, 100, 20), {}, BLUE);
         ui.fill_shape_slot(s, {&bg, 1});
       },
       {GRAY, BLUE, RED}},
      {"nested slots",
       [](tk::Ui& ui) {
         // The outer slot is reserved first and filled last. Its shape still goes to the bottom,
         // since the place of reservation decides the order and not the time of filling.
         const tk::ShapeSlot outer = ui.reserve_shape_slot();
         const tk::ShapeSlot inner = ui.reserve_shape_slot();
         square(ui, 0, RED);
         const tk::Shape g = tk::rect_filled(Rect::from_xyxy(40, 0, 60, 20), {}, GREEN);
         ui.fill_shape_slot(inner, {&g, 1});
         const tk::Shape b = tk::rect_filled(Rect::from_xyxy(80, 0, 100, 20), {}, BLUE);
         ui.fill_shape_slot(outer, {&b, 1});
       },
       {BLUE, GREEN, RED}},
      {"inner slot never filled",
       [](tk::Ui& ui) {
         const tk::ShapeSlot outer = ui.reserve_shape_slot();
         // Left open on purpose: an empty slot inside must not keep the outer one from being
         // filled, nor leave anything in the list.
         ui.reserve_shape_slot();
         square(ui, 0, RED);
         const tk::Shape b = tk::rect_filled(Rect::from_xyxy(80, 0, 100, 20), {}, BLUE);
         ui.fill_shape_slot(outer, {&b, 1});
       },
       {BLUE, RED}},
      {"slot never filled",
       [](tk::Ui& ui) {
         ui.reserve_shape_slot();
         square(ui, 0, RED);
       },
       {RED}},
      {"invisible region",
       [](tk::Ui& ui) {
         // The hidden child reserves and fills a slot, but nothing of it may be drawn. The red
         // square goes through the visible region in between and has to survive.
         tk::Ui hidden = ui.child(ui.max_rect, ui.layout);
         hidden.set_invisible();
         const tk::ShapeSlot s = hidden.reserve_shape_slot();
         square(ui, 0, RED);
         const tk::Shape b = tk::rect_filled(Rect::from_xyxy(80, 0, 100, 20), {}, BLUE);
         hidden.fill_shape_slot(s, {&b, 1});
       },
       {RED}},
  };
  // Shared by all cases, so a slot that left the draw list in a bad state would also show up in
  // the frames after it.
  Harness h;
  for (const Case& k : cases) {
    h.frame(k.body);
    EXPECT_EQ(colour_runs(*h.list), k.order) << k.name;
    // The list is whole again: the next frame draws normally.
    h.frame([](tk::Ui& ui) { square(ui, 0, GREEN); });
    EXPECT_EQ(colour_runs(*h.list), std::vector<tk::Color32>{GREEN}) << k.name;
  }
}

// --- Animation ----------------------------------------------------------------

TEST(UiAnimation, TweensAreLinearAndStartAtTheirFirstTarget) {
  // One frame: the absolute time it runs at, the target passed in and the value expected back.
  struct Step {
    double time;
    float target;  // bools: 0 or 1
    float want;
  };
  struct Case {
    const char* name;
    bool boolean;
    float duration;
    std::vector<Step> steps;
  };
  // A bool moves by the time since the previous frame: after 0.1 s of a 0.2 s fade it has gone
  // from 1 to 0.5 in the very frame its target changes. A value starts in the frame that first
  // sees the new target, so that frame still returns the old value: target 4 set at 0.1 gives 0,
  // and 0.05 s later 4 * 0.25 = 1. Turning back at that point starts from 1, and half the duration
  // later it is at 0.5.
  const std::vector<Case> cases = {
      {"bool: first sight, then a fade over 0.2 s", true, 0.2f,
       {{0.0, 1, 1}, {0.1, 0, 0.5f}, {0.15, 0, 0.25f}, {0.2, 0, 0}, {1.0, 0, 0}}},
      {"bool: reversal turns back from where it is", true, 0.2f,
       {{0.0, 0, 0}, {0.05, 1, 0.25f}, {0.1, 0, 0.0f}, {0.2, 1, 0.5f}, {0.3, 1, 1}}},
      {"bool: no duration jumps", true, 0.0f, {{0.0, 0, 0}, {0.01, 1, 1}}},
      {"value: first sight, then a slide over 0.18 s", false, 0.18f,
       {{0.0, 0, 0}, {0.0, 2, 0}, {0.09, 2, 1}, {0.18, 2, 2}, {0.5, 2, 2}}},
      {"value: a new target mid-way starts from the value shown", false, 0.2f,
       {{0.0, 0, 0}, {0.1, 4, 0}, {0.15, 4, 1}, {0.15, 0, 1}, {0.25, 0, 0.5f}, {0.35, 0, 0}}},
  };
  for (const Case& k : cases) {
    // A new context for each case: the id is the same throughout and the time starts again at
    // zero, so a tween left from the case before would spoil the first step.
    auto ctx = tk::headless::themed_context();
    const tk::Id id = tk::Id::make("tween");
    for (const Step& s : k.steps) {
      tk::FrameInput in = tk::headless::screen();
      in.time = s.time;
      float got = -1;
      const tk::FrameOutput out = tk::run_frame(*ctx, in, [&](tk::Context& c) {
        got = k.boolean ? tk::animate_bool(c, id, s.target > 0.5f, k.duration) : tk::animate_value(c, id, s.target, k.duration);
      });
      EXPECT_NEAR(got, s.want, 1e-5) << k.name << " at " << s.time;
      // Moving values keep the frames coming; settled ones ask for nothing.
      EXPECT_EQ(out.repaint_after == 0.0, got != s.target) << k.name << " at " << s.time;
    }
  }
}

// --- Temporary memory -----------------------------------------------------------

TEST(UiMemory, ValuesAreTypedPerId) {
  auto ctx = tk::headless::themed_context();
  const tk::Id id = tk::Id::make("slot");
  EXPECT_FALSE(tk::temp_get<float>(*ctx, id));
  tk::temp_insert<float>(*ctx, id, 1.5f);
  // Same id, other type: the text is stored beside the float and does not replace it.
  tk::temp_insert<std::string>(*ctx, id, "reason");
  EXPECT_EQ(tk::temp_get<float>(*ctx, id), 1.5f);
  EXPECT_EQ(tk::temp_get<std::string>(*ctx, id), "reason");
  EXPECT_FALSE(tk::temp_get<float>(*ctx, tk::Id::make("other")));
  tk::temp_insert<std::string>(*ctx, id, "replaced");
  EXPECT_EQ(tk::temp_remove<std::string>(*ctx, id), "replaced");
  // The first removal handed the value out, so a second one finds nothing.
  EXPECT_EQ(tk::temp_remove<std::string>(*ctx, id), std::nullopt);
  EXPECT_EQ(tk::temp_get<float>(*ctx, id), 1.5f);  // the float under the same id stays
  // Returns a reference into the store, so the increment changes the stored value from 41 to 42.
  // The second call finds it there and does not use its own 0.
  int& n = tk::temp_get_or_insert_with<int>(*ctx, id, [] { return 41; });
  ++n;
  EXPECT_EQ(tk::temp_get_or_insert_with<int>(*ctx, id, [] { return 0; }), 42);
}

TEST(UiMemory, StateLivesAsLongAsItsContext) {
  // Compared with a starting count and not with zero, since contexts from other tests, such as the
  // shared one, may still be alive.
  const std::size_t before = tk::detail::live_states();
  {
    auto ctx = tk::create_context();
    tk::temp_insert<int>(*ctx, tk::Id::make("x"), 1);
    EXPECT_EQ(tk::detail::live_states(), before + 1);
  }
  // The context went out of scope with the block, and its state has to go with it.
  EXPECT_EQ(tk::detail::live_states(), before);
}
