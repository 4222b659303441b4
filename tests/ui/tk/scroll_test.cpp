#include "ui/tk/scroll.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "ui/tk/floating.hpp"
#include "ui/tk/panels.hpp"

namespace tk = ui::tk;
namespace panels = ui::tk::panels;
using kit_test::AWAY;
using kit_test::Harness;
using tk::Id;
using tk::Rect;

namespace {

// Where the region holding the scroll area comes from.
enum class Host : uint8_t { Panel, FloatingLayer, ScreenLayer };

std::string host_name(Host h) {
  switch (h) {
    case Host::Panel: return "docked panel";
    case Host::FloatingLayer: return "floating layer";
    case Host::ScreenLayer: return "screen layer";
  }
  return "?";
}

const std::vector<Host> HOSTS = {Host::Panel, Host::FloatingLayer, Host::ScreenLayer};
const Id AREA = Id::make("list");
constexpr float ROW = 30.0f;
const Rect REGION = Rect::from_xyxy(0, 0, 400, 720);

// A list of rows in a scroll area at the top of a 400 x 720 region, with a
// widget right below the area.
struct Rig {
  Harness h;
  Host host = Host::Panel;
  tk::ScrollOptions opts{.max_height = 200};
  int rows = 20;
  float row_width = 0.0f;  // 0: the width available
  bool fixed_above = false;  // a fixed part over the area, aligned with it
  Rect fixed;

  std::vector<Rect> row_rects;
  std::vector<bool> row_visible;
  std::optional<int> clicked_row;
  Rect below, inner_clip;
  ImVec2 content_space{0, 0};  // what the content was offered
  ImVec2 offset{0, 0};
  bool below_clicked = false;

  void content(tk::Ui& ui) {
    ui.spacing.item_spacing = ImVec2(0, 0);
    if (fixed_above) {
      tk::aligned_with_scroll_area(ui, AREA, [&](tk::Ui& part) {
        fixed = part.allocate_exact_size(ImVec2(part.available_width(), ROW), tk::Sense::hover()).first;
      });
    }
    tk::scroll_area(ui, AREA, opts, [&](tk::Ui& inner) {
      inner_clip = inner.painter.clip;
      content_space = inner.available_size();
      for (int i = 0; i < rows; ++i) {
        const float w = row_width > 0.0f ? row_width : inner.available_width();
        const auto [r, resp] = inner.allocate_exact_size(ImVec2(w, ROW), tk::Sense::clicks());
        row_rects.push_back(r);
        row_visible.push_back(inner.is_rect_visible(r));
        if (resp.clicked) clicked_row = i;
      }
    });
    offset = tk::scroll_offset(*ui.ctx, AREA);
    const auto [b, resp] = ui.allocate_exact_size(ImVec2(100, ROW), tk::Sense::clicks());
    below = b;
    below_clicked = resp.clicked;
  }

  tk::FrameOutput frame(ImVec2 p, bool down) {
    row_rects.clear();
    row_visible.clear();
    clicked_row.reset();
    h.layer = tk::Layer::Foreground;
    return h.at(p, down, [&](tk::Ui& root) {
      tk::Context& ctx = *root.ctx;
      switch (host) {
        case Host::Panel:
          panels::docked(ctx, {.id = Id::make("side"), .side = panels::Side::Left, .size = REGION.width()},
                         [&](tk::Ui& ui) { content(ui); });
          break;
        case Host::FloatingLayer:
          ui::tk::floating::layer(ctx, {.id = Id::make("layer"), .rect = REGION}, [&](tk::Ui& ui) { content(ui); });
          break;
        case Host::ScreenLayer: {
          tk::Ui ui = root.child(REGION, tk::Layout::top_down(tk::Align::Min));
          content(ui);
          break;
        }
      }
    });
  }
  void settle(ImVec2 p = AWAY) {
    for (int i = 0; i < 3; ++i) frame(p, false);
  }
  void click(ImVec2 p) {
    frame(p, false);
    frame(p, true);
    frame(p, false);
  }
  void wheel(ImVec2 p, float amount) {
    frame(p, false);
    h.ctx->imgui->IO.MouseWheel = amount;
    frame(p, false);
  }
};

}  // namespace

TEST(ScrollArea, SizedByContentAndCapAndAllocatedInTheParent) {
  for (const Host host : HOSTS) {
    Rig rig;
    rig.host = host;
    rig.settle();
    const std::string n = host_name(host);
    ASSERT_EQ(rig.row_rects.size(), 20u) << n;
    // The rows start at the area's corner; the area is capped at 200 points.
    EXPECT_FLOAT_EQ(rig.row_rects[0].min.y, 0.0f) << n;
    EXPECT_FLOAT_EQ(rig.below.min.y, 200.0f) << n;
    // A scroll bar takes its width from the rows.
    const float bar = tk::style(*rig.h.ctx).spacing.scroll_bar_width;
    EXPECT_NEAR(rig.row_rects[0].width(), 400.0f - bar, 1.0f) << n;
    EXPECT_NEAR(rig.content_space.y, 200.0f, 1.0f) << n << ": the content is offered what shows";
    // Only what lies in the area shows.
    EXPECT_NEAR(rig.inner_clip.max.y, 200.0f, 1.0f) << n;
    EXPECT_TRUE(rig.row_visible[6]) << n;
    EXPECT_FALSE(rig.row_visible[7]) << n;
  }
}

TEST(ScrollArea, AutoShrinkFitsShortContent) {
  struct Case {
    bool shrink;
    int rows;
    float want_height;
  };
  const std::vector<Case> cases = {{true, 2, 60}, {false, 2, 200}, {true, 0, 0}, {true, 50, 200}};
  for (const Host host : HOSTS) {
    for (const Case& c : cases) {
      Rig rig;
      rig.host = host;
      rig.rows = c.rows;
      rig.opts.auto_shrink_height = c.shrink;
      const std::string n = host_name(host) + " rows " + std::to_string(c.rows) + " shrink " + std::to_string(c.shrink);
      // The parent gets the right size from the first frame on.
      rig.frame(AWAY, false);
      EXPECT_FLOAT_EQ(rig.below.min.y, c.want_height) << n << ", first frame";
      rig.settle();
      EXPECT_FLOAT_EQ(rig.below.min.y, c.want_height) << n;
      // Content that fits has no bar: rows get the whole width.
      if (c.rows > 0 && c.rows * ROW <= 200) {
        EXPECT_FLOAT_EQ(rig.row_rects[0].width(), 400.0f) << host_name(host);
      }
    }
  }
}

TEST(ScrollArea, ParentFollowsContentThatChangesSize) {
  for (const Host host : HOSTS) {
    Rig rig;
    rig.host = host;
    rig.rows = 2;
    rig.settle();
    const std::string n = host_name(host);
    EXPECT_FLOAT_EQ(rig.below.min.y, 60.0f) << n;
    // Growing and shrinking content moves what follows in the same frame.
    for (const auto& [rows, want] : std::vector<std::pair<int, float>>{{5, 150}, {20, 200}, {3, 90}, {0, 0}, {4, 120}}) {
      rig.rows = rows;
      rig.frame(AWAY, false);
      EXPECT_FLOAT_EQ(rig.below.min.y, want) << n << " rows " << rows;
      rig.settle();
      EXPECT_FLOAT_EQ(rig.below.min.y, want) << n << " rows " << rows << ", settled";
    }
  }
}

// A fixed part over a scrolled list keeps the list's right edge, with and
// without the list's bar, and follows the bar coming and going.
TEST(ScrollArea, AFixedPartOverTheAreaSharesItsRightEdge) {
  for (const Host host : HOSTS) {
    for (const bool shrink : {false, true}) {
      Rig rig;
      rig.host = host;
      rig.fixed_above = true;
      rig.opts.auto_shrink_width = shrink;
      const float bar = tk::style(*rig.h.ctx).spacing.scroll_bar_width;
      for (const int rows : {20, 2, 30, 5, 0}) {
        rig.rows = rows;
        rig.settle();
        const std::string n = host_name(host) + (shrink ? " shrinking" : "") + " rows " + std::to_string(rows);
        if (rows > 0) {
          EXPECT_NEAR(rig.fixed.max.x, rig.row_rects[0].max.x, 0.5f) << n;
        }
        // With the bar the part gives up the bar's width; an area that
        // fills the width and has no bar gives up nothing.
        if (rows * ROW > 200) {
          EXPECT_NEAR(rig.fixed.width(), 400.0f - bar, 0.5f) << n;
        } else if (!shrink) {
          EXPECT_NEAR(rig.fixed.width(), 400.0f, 0.5f) << n;
        }
        EXPECT_FLOAT_EQ(rig.fixed.min.x, 0.0f) << n;
      }
    }
  }
  // An area never shown takes nothing from the width.
  Harness h;
  EXPECT_FLOAT_EQ(tk::scroll_right_gap(*h.ctx, Id::make("never shown")), 0.0f);
}

TEST(ScrollArea, SetOffsetMovesTheContentAndClampsToItsExtent) {
  struct Case {
    ImVec2 asked;
    float want;
  };
  // 20 rows of 30 in 200 points: at most 400.
  const std::vector<Case> cases = {{{0, 100}, 100}, {{0, 10000}, 400}, {{0, -50}, 0}, {{0, 400}, 400}};
  for (const Host host : HOSTS) {
    for (const Case& c : cases) {
      Rig rig;
      rig.host = host;
      rig.settle();
      tk::set_scroll_offset(*rig.h.ctx, AREA, c.asked);
      rig.frame(AWAY, false);
      const std::string n = host_name(host) + " asked " + std::to_string(c.asked.y);
      EXPECT_FLOAT_EQ(rig.offset.y, c.want) << n;
      EXPECT_FLOAT_EQ(tk::scroll_offset(*rig.h.ctx, AREA).y, c.want) << n;
      EXPECT_FLOAT_EQ(rig.row_rects[0].min.y, -c.want) << n;
      // The rows in view are those overlapping 0..200 after the move.
      for (int i = 0; i < 20; ++i) {
        const float top = float(i) * ROW - c.want;
        EXPECT_EQ(rig.row_visible[std::size_t(i)], top < 200.0f && top + ROW > 0.0f) << n << " row " << i;
      }
      // The area stays where it was in the parent.
      EXPECT_FLOAT_EQ(rig.below.min.y, 200.0f) << n;
    }
  }
}

TEST(ScrollArea, OffsetOfAnAreaNeverShownIsZero) {
  Harness h;
  EXPECT_EQ(tk::scroll_offset(*h.ctx, Id::make("never")).y, 0.0f);
  tk::set_scroll_offset(*h.ctx, Id::make("asked"), ImVec2(3, 4));
  EXPECT_EQ(tk::scroll_offset(*h.ctx, Id::make("asked")).y, 4.0f);
}

TEST(ScrollArea, WheelScrollsTheAreaUnderThePointer) {
  for (const Host host : HOSTS) {
    Rig rig;
    rig.host = host;
    rig.settle({200, 100});
    const std::string n = host_name(host);
    rig.wheel({200, 100}, -1.0f);
    const float step = rig.offset.y;
    EXPECT_GT(step, 0.0f) << n;
    EXPECT_FLOAT_EQ(rig.row_rects[0].min.y, -step) << n;
    rig.wheel({200, 100}, -1.0f);
    EXPECT_FLOAT_EQ(rig.offset.y, std::min(2 * step, 400.0f)) << n;
    rig.wheel({200, 100}, 5.0f);
    EXPECT_FLOAT_EQ(rig.offset.y, 0.0f) << n;
    // Outside the area the wheel leaves it alone.
    rig.wheel({200, 400}, -1.0f);
    EXPECT_FLOAT_EQ(rig.offset.y, 0.0f) << n;
  }
}

TEST(ScrollArea, ClicksHitTheScrolledRow) {
  struct Case {
    const char* name;
    ImVec2 at;
    std::optional<int> row;
    bool below;
  };
  // Scrolled by 100: the point at y in the area lies on row (y + 100) / 30.
  const std::vector<Case> cases = {
      {"first visible row", {50, 5}, 3, false},
      {"middle", {50, 55}, 5, false},
      {"last visible row", {50, 195}, 9, false},
      // Row 10 lies at 200..230 once scrolled, clipped away, over the widget below the area.
      {"below the area", {50, 215}, std::nullopt, true},
  };
  for (const Host host : HOSTS) {
    for (const Case& c : cases) {
      Rig rig;
      rig.host = host;
      rig.settle();
      tk::set_scroll_offset(*rig.h.ctx, AREA, ImVec2(0, 100));
      rig.click(c.at);
      const std::string n = host_name(host) + ": " + c.name;
      EXPECT_EQ(rig.offset.y, 100.0f) << n;
      EXPECT_EQ(rig.clicked_row, c.row) << n;
      EXPECT_EQ(rig.below_clicked, c.below) << n;
    }
  }
}

TEST(ScrollArea, ScrollsSideways) {
  for (const Host host : HOSTS) {
    Rig rig;
    rig.host = host;
    rig.opts = {.horizontal = true, .vertical = false, .max_height = 200};
    rig.rows = 1;
    rig.row_width = 2000;
    rig.settle();
    const std::string n = host_name(host);
    // One row high, plus the bar below it.
    const float bar = tk::style(*rig.h.ctx).spacing.scroll_bar_width;
    EXPECT_NEAR(rig.below.min.y, ROW + bar, 1.0f) << n;
    // The content is offered what shows; it scrolls because a row is wider.
    EXPECT_FLOAT_EQ(rig.content_space.x, 400.0f) << n;
    EXPECT_NEAR(rig.content_space.y, ROW, 1.0f) << n;
    tk::set_scroll_offset(*rig.h.ctx, AREA, ImVec2(500, 50));
    rig.frame(AWAY, false);
    EXPECT_FLOAT_EQ(rig.offset.x, 500.0f) << n;
    EXPECT_FLOAT_EQ(rig.offset.y, 0.0f) << n << ": no vertical scrolling";
    EXPECT_FLOAT_EQ(rig.row_rects[0].min.x, -500.0f) << n;
    EXPECT_FLOAT_EQ(rig.row_rects[0].min.y, 0.0f) << n;
    // The wheel moves an area that only scrolls sideways sideways.
    rig.wheel({200, 10}, -1.0f);
    EXPECT_GT(rig.offset.x, 500.0f) << n;
    // Far right: 2000 wide in 400.
    tk::set_scroll_offset(*rig.h.ctx, AREA, ImVec2(1e6f, 0));
    rig.frame(AWAY, false);
    EXPECT_FLOAT_EQ(rig.offset.x, 1600.0f) << n;
  }
}

TEST(ScrollArea, ScrollsBothWays) {
  Rig rig;
  rig.opts = {.horizontal = true, .vertical = true, .max_height = 200};
  rig.row_width = 1000;
  rig.settle();
  tk::set_scroll_offset(*rig.h.ctx, AREA, ImVec2(100, 60));
  rig.frame(AWAY, false);
  EXPECT_FLOAT_EQ(rig.row_rects[0].min.x, -100.0f);
  EXPECT_FLOAT_EQ(rig.row_rects[0].min.y, -60.0f);
  EXPECT_FLOAT_EQ(rig.below.min.y, 200.0f);
}

TEST(ScrollArea, NestedInAScrolledAreaScrollsOnItsOwn) {
  Harness h;
  std::vector<Rect> inner_rows;
  std::optional<int> clicked;
  auto body = [&](tk::Ui&) {
    inner_rows.clear();
    clicked.reset();
    panels::docked(*h.ctx, {.id = Id::make("side"), .side = panels::Side::Left, .size = 400}, [&](tk::Ui& ui) {
      ui.spacing.item_spacing = ImVec2(0, 0);
      tk::scroll_area(ui, Id::make("outer"), {.max_height = 300}, [&](tk::Ui& outer) {
        outer.allocate_exact_size(ImVec2(100, 100), tk::Sense::hover());
        tk::scroll_area(outer, Id::make("inner"), {.max_height = 100}, [&](tk::Ui& inner) {
          for (int i = 0; i < 10; ++i) {
            const auto [r, resp] = inner.allocate_exact_size(ImVec2(300, ROW), tk::Sense::clicks());
            inner_rows.push_back(r);
            if (resp.clicked) clicked = i;
          }
        });
        outer.allocate_exact_size(ImVec2(100, 600), tk::Sense::hover());
      });
    });
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  tk::set_scroll_offset(*h.ctx, Id::make("outer"), ImVec2(0, 50));
  tk::set_scroll_offset(*h.ctx, Id::make("inner"), ImVec2(0, 60));
  h.frame(body);
  // Inner area at 100 in the outer content, moved up 50; its rows moved up 60 more.
  EXPECT_FLOAT_EQ(inner_rows[0].min.y, 100.0f - 50.0f - 60.0f);
  // Row 3 lies at 50 - 60 + 90 = 80..110.
  h.at({50, 90}, false, body);
  h.click({50, 90}, body);
  EXPECT_EQ(clicked, 3);
}

TEST(ScrollArea, MeasuresBetweenFrames) {
  Rig rig;
  rig.settle();
  tk::set_scroll_offset(*rig.h.ctx, AREA, ImVec2(0, 90));
  // No frame running: the rows are laid out at the remembered offset and nothing is drawn.
  tk::Ui ui = tk::root_ui(*rig.h.ctx, Id::make("measure"), REGION, tk::Painter{.ctx = rig.h.ctx.get()});
  rig.row_rects.clear();
  rig.row_visible.clear();
  rig.content(ui);
  ASSERT_EQ(rig.row_rects.size(), 20u);
  EXPECT_FLOAT_EQ(rig.row_rects[0].min.y, -90.0f);
  EXPECT_FLOAT_EQ(rig.below.min.y, 200.0f);
  EXPECT_FLOAT_EQ(rig.offset.y, 90.0f);
  EXPECT_TRUE(rig.row_visible[3]);
  EXPECT_FALSE(rig.row_visible[2]);
}

// An area near the bottom of what a scrolled area shows: its parent has no
// bottom edge there, so the area is sized by its own cap and content, never
// squeezed to where the first screenful ends (which would cut what does not
// scroll vertically and lay its bar over it).
TEST(ScrollArea, InsideAScrolledAreaAnAreaKeepsToItsOwnCap) {
  constexpr float PAGE = 300.0f;    // what the outer area shows
  constexpr float ABOVE = 250.0f;   // content above the inner area: 50 points of the page left
  constexpr float CONTENT_H = 120.0f;
  struct Case {
    std::string name;
    tk::ScrollOptions opts;
    float content_w;
    bool outer_scrolls;   // false: the same in a 300-point region that does not scroll
    float expect;         // the inner area's height (a negative value: content + the bar)
  };
  const std::vector<Case> cases = {
      {"sideways, shrinking", {.horizontal = true, .vertical = false}, 1000.0f, true, -1.0f},
      {"sideways, filling what shows", {.horizontal = true, .vertical = false, .auto_shrink_height = false}, 1000.0f,
       true, PAGE - ABOVE},
      {"no scrolling", {.horizontal = false, .vertical = false}, 200.0f, true, CONTENT_H},
      {"vertical, capped at 90", {.vertical = true, .max_height = 90.0f}, 200.0f, true, 90.0f},
      {"vertical, filling, capped at 100", {.vertical = true, .auto_shrink_height = false, .max_height = 100.0f}, 200.0f,
       true, 100.0f},
      {"vertical without a cap ends with the page", {.vertical = true}, 200.0f, true, PAGE - ABOVE},
      {"sideways in a region that does not scroll", {.horizontal = true, .vertical = false}, 1000.0f, false,
       PAGE - ABOVE},
      {"capped in a region that does not scroll", {.vertical = true, .max_height = 90.0f}, 200.0f, false, PAGE - ABOVE},
  };
  for (const Case& c : cases) {
    Harness h;
    float top = 0.0f, next = 0.0f;
    Rect clip;
    auto inner_area = [&](tk::Ui& ui) {
      ui.spacing.item_spacing = ImVec2(0, 0);
      ui.allocate_exact_size(ImVec2(100, ABOVE), tk::Sense::hover());
      top = ui.available_rect_before_wrap().min.y;
      tk::scroll_area(ui, Id::make("inner"), c.opts, [&](tk::Ui& inner) {
        clip = inner.painter.clip;
        inner.allocate_exact_size(ImVec2(c.content_w, CONTENT_H), tk::Sense::hover());
      });
      next = ui.available_rect_before_wrap().min.y;
      ui.allocate_exact_size(ImVec2(100, 600), tk::Sense::hover());
    };
    auto body = [&](tk::Ui&) {
      panels::docked(*h.ctx, {.id = Id::make("side"), .side = panels::Side::Left, .size = 400}, [&](tk::Ui& ui) {
        ui.spacing.item_spacing = ImVec2(0, 0);
        if (c.outer_scrolls) {
          tk::scroll_area(ui, Id::make("outer"), {.max_height = PAGE}, inner_area);
        } else {
          ui.allocate_ui_with_layout(ImVec2(400, PAGE), tk::Layout::top_down(tk::Align::Min), inner_area);
        }
      });
    };
    for (int i = 0; i < 4; ++i) h.frame(body);
    // Scrolled to it, the whole area shows in the outer one.
    if (c.outer_scrolls) tk::set_scroll_offset(*h.ctx, Id::make("outer"), ImVec2(0, ABOVE - 50.0f));
    for (int i = 0; i < 2; ++i) h.frame(body);
    const float bar = tk::style(*h.ctx).spacing.scroll_bar_width;
    const float want = c.expect < 0.0f ? CONTENT_H + bar : c.expect;
    EXPECT_NEAR(next - top, want, 1.0f) << c.name;
    if (c.outer_scrolls && !c.opts.vertical && c.opts.auto_shrink_height) {
      EXPECT_GE(clip.height(), CONTENT_H - 0.5f) << c.name << ": all of the content shows, above the bar";
    }
  }
}
