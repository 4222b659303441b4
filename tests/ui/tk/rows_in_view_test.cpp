#include "ui/tk/rows_in_view.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/scroll.hpp"

namespace tk = ui::tk;
using kit_test::Harness;
using tk::Id;
using tk::Rect;

namespace {

const Id AREA = Id::make("rows");
constexpr float GAP = 6.0f;

// Rows of uneven heights in a 200-point scroll area, drawn whole or only
// those in view; records where each drawn row went and where the widget
// after the area went.
struct Rig {
  Harness h;
  bool in_view_only = true;
  std::vector<float> heights;
  std::map<int, Rect> drawn;  // row index -> its rect, for the rows drawn this frame
  Rect below;

  Rig() {
    for (int i = 0; i < 40; ++i) heights.push_back(20.0f + float(i % 4) * 9.0f);
  }

  void frame() {
    drawn.clear();
    h.frame([&](tk::Ui& root) {
      tk::Ui ui = root.child(Rect::from_xyxy(0, 0, 300, 600), tk::Layout::top_down(tk::Align::Min));
      ui.spacing.item_spacing = ImVec2(0, 0);
      tk::scroll_area(ui, AREA, {.vertical = true, .max_height = 200}, [&](tk::Ui& list) {
        list.spacing.item_spacing.y = GAP;
        tk::RowsInView rows(list, "test_rows");
        for (int i = 0; i < int(heights.size()); ++i) {
          if (in_view_only && !rows.begin(uint64_t(i))) continue;
          drawn[i] = list.allocate_exact_size(ImVec2(list.available_width(), heights[std::size_t(i)]),
                                              tk::Sense::hover()).first;
          if (in_view_only) rows.end(uint64_t(i));
        }
        if (in_view_only) rows.finish();
        list.add_space(4.0f);
      });
      below = ui.allocate_exact_size(ImVec2(100, 10), tk::Sense::hover()).first;
    });
  }
  void settle() {
    for (int i = 0; i < 3; ++i) frame();
  }
  void scroll_to(float y) {
    tk::set_scroll_offset(*h.ctx, AREA, ImVec2(0, y));
    settle();
  }
  float offset() { return tk::scroll_offset(*h.ctx, AREA).y; }
};

}  // namespace

TEST(RowsInView, RowsGoWhereTheWholeListPutsThemAndOnlyThoseInViewAreDrawn) {
  for (const float scroll : {0.0f, 90.0f, 400.0f, 735.0f, 5000.0f}) {
    Rig whole;
    whole.in_view_only = false;
    whole.settle();
    whole.scroll_to(scroll);
    Rig part;
    part.settle();
    part.scroll_to(scroll);
    const std::string at = "scrolled to " + std::to_string(scroll);
    // The same extent: a scroll past the end stops at the same place.
    EXPECT_FLOAT_EQ(part.offset(), whole.offset()) << at;
    EXPECT_EQ(part.below.min.y, whole.below.min.y) << at;
    ASSERT_FALSE(part.drawn.empty()) << at;
    ASSERT_LT(part.drawn.size(), whole.drawn.size()) << at;
    const float top = 0.0f, bottom = 200.0f;
    for (const auto& [i, r] : whole.drawn) {
      // Every row that shows is drawn; a row is drawn at most when its gap reaches the view.
      const bool shows = r.max.y > top && r.min.y < bottom;
      const bool near = r.max.y + GAP >= top && r.min.y <= bottom;
      const auto it = part.drawn.find(i);
      if (shows) {
        EXPECT_NE(it, part.drawn.end()) << at << ", row " << i;
      }
      if (!near) {
        EXPECT_EQ(it, part.drawn.end()) << at << ", row " << i;
      }
      if (it != part.drawn.end()) {
        EXPECT_EQ(it->second.min.y, r.min.y) << at << ", row " << i;
      }
    }
  }
}

TEST(RowsInView, ARowThatGrowsInViewMovesTheRowsAfterIt) {
  Rig whole;
  whole.in_view_only = false;
  Rig part;
  for (Rig* rig : {&whole, &part}) {
    rig->settle();
    rig->heights[1] += 50.0f;
    rig->settle();
  }
  ASSERT_TRUE(part.drawn.contains(2));
  EXPECT_EQ(part.drawn[2].min.y, whole.drawn[2].min.y);
  for (Rig* rig : {&whole, &part}) rig->scroll_to(5000.0f);
  EXPECT_FLOAT_EQ(part.offset(), whole.offset());
}

TEST(RowsInView, AnotherWidthLaysEveryRowOutAnew) {
  // Heights are kept per width: at a new width nothing is known, so the
  // first frame draws every row.
  Rig part;
  part.settle();
  const std::size_t in_view = part.drawn.size();
  part.h.frame([&](tk::Ui& root) {
    tk::Ui ui = root.child(Rect::from_xyxy(0, 0, 250, 600), tk::Layout::top_down(tk::Align::Min));
    tk::scroll_area(ui, AREA, {.vertical = true, .max_height = 200}, [&](tk::Ui& list) {
      list.spacing.item_spacing.y = GAP;
      tk::RowsInView rows(list, "test_rows");
      int n = 0;
      for (int i = 0; i < int(part.heights.size()); ++i) {
        if (!rows.begin(uint64_t(i))) continue;
        ++n;
        list.allocate_exact_size(ImVec2(list.available_width(), part.heights[std::size_t(i)]), tk::Sense::hover());
        rows.end(uint64_t(i));
      }
      rows.finish();
      EXPECT_EQ(n, int(part.heights.size()));
    });
  });
  EXPECT_LT(in_view, part.heights.size());
}

TEST(RowsInView, WhileTheProbeReportsEveryRowIsLaidOut) {
  Rig part;
  tk::probe::enable(*part.h.ctx, true);
  part.settle();
  EXPECT_EQ(part.drawn.size(), part.heights.size());
  tk::probe::enable(*part.h.ctx, false);
  part.settle();
  EXPECT_LT(part.drawn.size(), part.heights.size());
}
