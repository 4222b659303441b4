/*
 * Drives the segmented selector through harness frames and checks its size, its selection, the
 * slide of its pill and its separators. The caller owns the selected value: a test passes it by
 * reference, and either a simulated click or the test itself changes it between frames. Results
 * are read from the response, from the animation state shared with the selector, or from the
 * vertices it left in the draw list. Click points and separator positions both rest on one layout:
 * equal segments that start 2 points inside the left edge.
 */
#include "ui/kit/kit_segmented.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "../kit_harness.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/tk/anim.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
using kit_test::Harness;
using tk::Rect;
using ui::Icon;

namespace {

enum class Filter : uint8_t { All, Unlocked, Locked, Hidden };

// The order here is the segment order, so first(3) leaves out Hidden and puts Locked at index 2.
const std::vector<std::pair<Filter, std::string_view>> FILTERS = {
    {Filter::All, "All"}, {Filter::Unlocked, "Unlocked"}, {Filter::Locked, "Locked"}, {Filter::Hidden, "Hidden"}};

// The pill's slide position as the selector last left it.
float pill(tk::Context& ctx, std::string_view source, float target) {
  // The result is measured in segments, so 1.0 means the pill sits on the second one. The id and
  // the duration must match the selector's, and target must be the segment it is heading for,
  // because this call reaches the same animation.
  return tk::animate_value(ctx, tk::Id::make("kit").with(source).with("seg_x"), target, 0.18f);
}

// The segments (of width g from x0) whose left edge has a separator drawn in
// the list (between the heights y0 and y1, when given).
std::set<int> separators(const ImDrawList& list, float x0, float g, int n, float y0 = -tk::INF, float y1 = tk::INF) {
  // Separators are recognised by this exact colour alone, so a change of their colour in the
  // selector must be made here too.
  const tk::Color32 sep = tk::Color32::from_rgba_premultiplied(27, 51, 88, 204);
  std::set<int> found;
  for (const ImDrawVert& v : list.VtxBuffer) {
    // The height limits tell apart two rows that were painted into the same list.
    if (!(tk::Color32::from_im(v.col) == sep) || v.pos.y < y0 || v.pos.y > y1) continue;
    for (int j = 0; j < n; ++j) {
      // A line has vertices on both sides of its centre, hence the tolerance; the set folds them
      // into one entry. Index 0 is tested as well, so a stray line at the far left would show up.
      if (std::abs(v.pos.x - (x0 + g * float(j))) < 1.5f) found.insert(j);
    }
  }
  return found;
}

}  // namespace

TEST(SegmentedGeometry, MetricsFollowTheHeight) {
  struct Case {
    float height;
    hud::SegMetrics want;
  };
  // The sizes are 0.45, 0.38 and 0.26 of the height, within limits. At 36 the cut would be 9.36
  // and is held to 9; at 26 the label would be 9.88 and is raised to 11; at 48 the icon would be
  // 21.6 and is held to 18.
  const std::vector<Case> cases = {
      {32, {14.4f, 12.16f, 8.32f}}, {34, {15.3f, 12.92f, 8.84f}}, {36, {16.2f, 13.68f, 9}},
      {38, {17.1f, 14, 9}},         {26, {11.7f, 11, 6.76f}},     {48, {18, 14, 9}},
  };
  for (const Case& k : cases) {
    const hud::SegMetrics m = hud::segmented_metrics(k.height);
    EXPECT_NEAR(m.icon_size, k.want.icon_size, 1e-4) << k.height;
    EXPECT_NEAR(m.label_size, k.want.label_size, 1e-4) << k.height;
    EXPECT_NEAR(m.cut, k.want.cut, 1e-4) << k.height;
  }
}

TEST(SegmentedGeometry, WidthIsEqualSegmentsPlusFour) {
  Harness h;
  h.frame([&](tk::Ui& ui) {
    // 12.16 and 13.68 are the label sizes for heights 32 and 36, so these widths match the cases
    // below only at those heights.
    const float unlocked = hud::caps_width(ui.painter, "Unlocked", 12.16f, ui::theme::bold());
    const float plus = hud::caps_width(ui.painter, "Add", 13.68f, ui::theme::bold());
    Filter f = Filter::All;
    int speed = 0;
    struct Case {
      const char* name;
      std::function<tk::Response()> show;
      float width, height;
    };
    // An automatic segment is 26 points plus its content, and the widest one sets the width for
    // all. With no items one empty segment remains: 26 + 4 = 30. A given width replaces the sum: 3
    // * 40 + 4 = 124.
    const std::vector<Case> cases = {
        {"automatic, widest label",
         [&] { return hud::segmented(ui, "medals", f, std::span(FILTERS).first(3)); }, 3 * (26 + unlocked) + 4, 32},
        {"no items", [&] { return hud::segmented(ui, "none", f, {}); }, 30, 32},
        {"given width",
         [&] {
           return hud::segmented_ex<int>(ui, "speed", speed, {{0, Icon::Pause, ""}, {1, {}, "1x"}, {2, {}, "2x"}}, 40, 38,
                                         ui::theme::ACCENT_ORANGE);
         },
         124, 38},
        {"icon beside a label",
         [&] { return hud::segmented_ex<int>(ui, "tabs", speed, {{0, Icon::Plus, "Add"}}, 0, 36, ui::theme::ACCENT_ORANGE); },
         26 + 16.2f + 6 + plus + 4, 36},
        {"icon alone", [&] { return hud::segmented_ex<int>(ui, "icons", speed, {{0, Icon::Plus, ""}}, 0, 32, ui::theme::ACCENT_BLUE); },
         26 + 14.4f + 4, 32},
    };
    for (const Case& k : cases) {
      const tk::Response r = k.show();
      EXPECT_NEAR(r.rect.width(), k.width, 1e-3) << k.name;
      EXPECT_FLOAT_EQ(r.rect.height(), k.height) << k.name;
      // The response for the whole selector senses no click itself; a selection is reported
      // through changed.
      EXPECT_FALSE(r.sense.click) << k.name;
    }
  });
}

TEST(SegmentedSelection, AClickChangesTheValueOnceAndMarksTheResult) {
  Harness h;
  Filter f = Filter::All;
  tk::Response r;
  Rect third;
  auto body = [&](tk::Ui& ui) {
    r = hud::segmented(ui, "filter", f, std::span(FILTERS).first(3));
    const float g = (r.rect.width() - 4) / 3;
    third = Rect::from_xyxy(r.rect.min.x + 2 + 2 * g, r.rect.min.y, r.rect.min.x + 2 + 3 * g, r.rect.max.y);
  };
  // The body works out third while drawing, so one frame must run before the pointer can aim at
  // it.
  h.frame(body);
  h.at(third.center(), true, body);
  // The press alone selects nothing; the value moves on release.
  EXPECT_EQ(f, Filter::All);
  h.at(third.center(), false, body);
  EXPECT_EQ(f, Filter::Locked);
  EXPECT_TRUE(r.changed);
  EXPECT_FALSE(r.clicked);
  h.frame(body);
  EXPECT_FALSE(r.changed);
  // A click on the segment already selected changes nothing.
  h.click(third.center(), body);
  EXPECT_EQ(f, Filter::Locked);
  EXPECT_FALSE(r.changed);
}

TEST(SegmentedSelection, EqualValuesAndUnknownValues) {
  Harness h;
  int v = 7;  // matches no item: the first segment shows as selected
  // Two items share the value 2, so the value alone cannot say which was clicked; the first match
  // is shown as selected.
  const std::vector<hud::SegItem<int>> items = {{1, {}, "One"}, {2, {}, "Two"}, {2, {}, "Deux"}};
  tk::Response r;
  auto body = [&](tk::Ui& ui) { r = hud::segmented_ex(ui, "dup", v, std::span(items), 60, 32, ui::theme::ACCENT_BLUE); };
  h.frame(body);
  EXPECT_EQ(pill(*h.ctx, "dup", 0), 0.0f);
  EXPECT_EQ(v, 7);
  // Click the third (value 2): the value becomes 2, the second segment counts as selected.
  h.click({r.rect.min.x + 2 + 2.5f * 60, r.rect.center().y}, body);
  EXPECT_EQ(v, 2);
  h.frame(body);
  EXPECT_EQ(pill(*h.ctx, "dup", 1), 0.0f);  // the slide toward segment 1 has just begun
  // Clicking the third again sets the same value: no change.
  h.click({r.rect.min.x + 2 + 2.5f * 60, r.rect.center().y}, body);
  EXPECT_FALSE(r.changed);
}

TEST(SegmentedPill, SlidesLinearlyToTheNewSegmentFromTheNextFrame) {
  Harness h;
  h.dt = 0.03f;
  Filter f = Filter::All;
  auto body = [&](tk::Ui& ui) { hud::segmented(ui, "slide", f, std::span(FILTERS).first(3)); };
  h.frame(body);
  EXPECT_EQ(pill(*h.ctx, "slide", 0), 0.0f);
  f = Filter::Locked;  // as a click would have set it
  // Frame by frame, 0.03 s apart: 0, then 2 x 0.03 / 0.18 more each frame.
  const std::vector<float> want = {0.0f, 1.0f / 3, 2.0f / 3, 1.0f, 4.0f / 3, 5.0f / 3, 2.0f, 2.0f};
  for (float w : want) {
    const tk::FrameOutput out = h.frame(body);
    const float a = pill(*h.ctx, "slide", 2);
    EXPECT_NEAR(a, w, 1e-4);
    // An immediate repaint is asked for just while the pill is moving. The comparison is exact, so
    // the slide has to end on precisely 2.
    EXPECT_EQ(out.repaint_after == 0.0, a != 2.0f);
  }
}

TEST(SegmentedPaint, SeparatorsSkipTheSelectedSegmentAndTheOneAfterIt) {
  struct Case {
    Filter selected;
    std::vector<int> separator_segments;  // segments whose left edge shows a separator
  };
  // A left edge gets its line only if neither the segment there nor the one before it is selected.
  // With Unlocked, index 1, the edges of 1 and 2 go and 3 stays.
  const std::vector<Case> cases = {
      {Filter::All, {2, 3}},
      {Filter::Unlocked, {3}},
      {Filter::Locked, {1}},
      {Filter::Hidden, {1, 2}},
  };
  for (const Case& k : cases) {
    // A new harness for each case starts without animation state, so no pill is still sliding from
    // the previous selection.
    Harness h;
    Filter f = k.selected;
    tk::Response r;
    h.frame([&](tk::Ui& ui) {
      r = hud::segmented_ex<Filter>(
          ui, "sep", f, {{Filter::All, {}, "A"}, {Filter::Unlocked, {}, "B"}, {Filter::Locked, {}, "C"}, {Filter::Hidden, {}, "D"}},
          50, 32, ui::theme::ACCENT_BLUE);
    });
    const std::set<int> want(k.separator_segments.begin(), k.separator_segments.end());
    EXPECT_EQ(separators(*h.list, r.rect.min.x + 2, 50, 4), want) << int(k.selected);
  }
}

TEST(SegmentedPaint, HoveredSegmentShowsTheHandCursor) {
  Harness h;
  Filter f = Filter::All;
  tk::Response r;
  auto body = [&](tk::Ui& ui) { r = hud::segmented(ui, "hover", f, std::span(FILTERS).first(2)); };
  h.frame(body);
  // Ten points in from the right edge is the second segment, which is not the selected one.
  h.at({r.rect.max.x - 10, r.rect.center().y}, false, body);
  EXPECT_TRUE(r.hovered);
  EXPECT_EQ(tk::cursor_icon(*h.ctx), tk::CursorIcon::PointingHand);
  h.at({r.rect.max.x + 50, r.rect.center().y}, false, body);
  EXPECT_EQ(tk::cursor_icon(*h.ctx), tk::CursorIcon::Default);
}

TEST(SegmentedPart, TwoRowsBoundToOneValueShowOnePill) {
  Harness h;
  int term = 365;
  const std::vector<hud::SegItem<int>> first = {{30, {}, "30"}, {90, {}, "90"}, {180, {}, "180"}};
  const std::vector<hud::SegItem<int>> second = {{365, {}, "365"}, {1095, {}, "1095"}, {1825, {}, "1825"}};
  tk::Response a, b;
  auto body = [&](tk::Ui& ui) {
    // Unlike segmented_ex, segmented_part selects nothing when the value is missing from its
    // items, which lets two rows share one value.
    a = hud::segmented_part(ui, "row_a", term, std::span(first), 50, 32, ui::theme::ACCENT_ORANGE);
    b = hud::segmented_part(ui, "row_b", term, std::span(second), 50, 32, ui::theme::ACCENT_ORANGE);
  };
  h.frame(body);
  // The first row holds none of the value: no segment is chosen, so every
  // inner edge has its separator.
  EXPECT_EQ(separators(*h.list, a.rect.min.x + 2, 50, 3, a.rect.min.y, a.rect.max.y), (std::set<int>{1, 2}));
  // 365 is the first item here, so the edge of segment 1 loses its line and only that of segment 2
  // remains.
  EXPECT_EQ(separators(*h.list, b.rect.min.x + 2, 50, 3, b.rect.min.y, b.rect.max.y), (std::set<int>{2}));
  // A click in the first row moves the value there; the second row lets go.
  h.click({a.rect.min.x + 2 + 1.5f * 50, a.rect.center().y}, body);
  EXPECT_EQ(term, 90);
  EXPECT_TRUE(a.changed);
  // One more frame draws both rows from the new value before the lines are counted.
  h.frame(body);
  EXPECT_EQ(separators(*h.list, b.rect.min.x + 2, 50, 3, b.rect.min.y, b.rect.max.y), (std::set<int>{1, 2}));
  // 90 is the middle of three, which removes the lines at both inner edges.
  EXPECT_EQ(separators(*h.list, a.rect.min.x + 2, 50, 3, a.rect.min.y, a.rect.max.y), (std::set<int>{}));
  // An unmatched value in segmented_ex still shows its first segment.
  int other = 5;
  h.frame([&](tk::Ui& ui) { a = hud::segmented_ex(ui, "row_c", other, std::span(first), 50, 32, ui::theme::ACCENT_ORANGE); });
  EXPECT_EQ(separators(*h.list, a.rect.min.x + 2, 50, 3, a.rect.min.y, a.rect.max.y), (std::set<int>{2}));
}
