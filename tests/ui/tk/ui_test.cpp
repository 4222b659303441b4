#include "ui/tk/ui.hpp"

#include <gtest/gtest.h>

#include "headless.hpp"

namespace tk = ui::tk;
using tk::Rect;

namespace {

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
    EXPECT_EQ(second, Rect::from_xyxy(100, 125, 220, 145));
  });
}

TEST(UiLayout, HorizontalRowTakesOnlyWhatItUsed) {
  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    tk::Ui u = region(c, tk::Layout::top_down(tk::Align::Min));
    u.spacing.interact_size.y = 28;
    Rect inner_a, inner_b;
    u.horizontal_top([&](tk::Ui& row) {
      row.spacing.item_spacing.x = 5;
      inner_a = row.allocate_exact_size({13, 13}, tk::Sense::hover()).first;
      inner_b = row.allocate_exact_size({30, 16}, tk::Sense::hover()).first;
    });
    EXPECT_EQ(inner_a, Rect::from_xyxy(100, 100, 113, 113));
    EXPECT_EQ(inner_b, Rect::from_xyxy(118, 100, 148, 116));
    EXPECT_EQ(u.spacing.item_spacing.x, 10);  // the row's spacing stayed inside it
    const Rect next = u.allocate_exact_size({10, 10}, tk::Sense::hover()).first;
    EXPECT_EQ(next.min.y, 121);  // below the row's 16 points, plus spacing
  });
}

TEST(UiInteraction, HoverIsGeometricAndClicksNeedPressAndRelease) {
  auto ctx = tk::headless::themed_context();
  const Rect target = Rect::from_xyxy(100, 100, 140, 120);
  auto frame = [&](ImVec2 pointer, bool down, tk::Sense sense) {
    tk::FrameInput in = tk::headless::screen();
    in.pointer = pointer;
    in.primary_down = down;
    tk::Response r;
    tk::run_frame(*ctx, in, [&](tk::Context& c) {
      tk::Ui u = region(c, tk::Layout::left_to_right(tk::Align::Min));
      r = u.allocate_exact_size({40, 20}, sense).second;
    });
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
  EXPECT_EQ(drag.drag_delta.x, 30);
  EXPECT_TRUE(frame({135, 115}, false, tk::Sense::drags()).drag_stopped);
}

TEST(UiInteraction, ClipHidesHover) {
  auto ctx = tk::headless::themed_context();
  tk::FrameInput in = tk::headless::screen();
  in.pointer = ImVec2(110, 110);
  tk::run_frame(*ctx, in, [&](tk::Context& c) {
    tk::Ui u = region(c, tk::Layout::left_to_right(tk::Align::Min));
    u.painter = u.painter.with_clip_rect(Rect::from_xyxy(0, 0, 105, 600));
    EXPECT_FALSE(u.allocate_exact_size({40, 20}, tk::Sense::hover()).second.hovered);
  });
}

TEST(UiIds, DeriveFromParentAndSource) {
  const tk::Id root = tk::Id::make("hud_hover");
  EXPECT_EQ(root.with("a"), root.with("a"));
  EXPECT_NE(root.with("a"), root.with("b"));
  EXPECT_NE(root.with(1), root.with(2));
  EXPECT_NE(tk::Id::make("x").with("a"), tk::Id::make("y").with("a"));
}

TEST(UiLabel, WrapsInVerticalRegions) {
  auto& ctx = tk::headless::shared_context();
  tk::run_frame(ctx, tk::headless::screen(), [&](tk::Context& c) {
    tk::Ui narrow = region(c, tk::Layout::top_down(tk::Align::Min), Rect::from_xyxy(0, 0, 60, 400));
    const tk::Response r = narrow.label("Open a route between two airports");
    EXPECT_LE(r.rect.width(), 60.0f);
    EXPECT_GT(r.rect.height(), 3 * 15.0f);
    tk::Ui row = region(c, tk::Layout::left_to_right(tk::Align::Min), Rect::from_xyxy(0, 0, 60, 400));
    EXPECT_GT(row.label("Open a route between two airports").rect.width(), 60.0f);
  });
}
