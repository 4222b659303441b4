// Panel and card frames keep their triangles between frames and move them
// with the frame: what they draw must stay what their shapes draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "../tk/drawn.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/tk/tessellation.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using kit_test::Harness;
using tk::Rect;

namespace {

using tk_test::Drawn;
using tk_test::drawn;

using tk_test::expect_same_but_rounding;

struct Step {
  const char* name;
  ImVec2 at;       // where the card's region starts; the panel's is below it
  float width;
  tk::Color32 accent;
  bool selected;
  bool hovered;    // the pointer rests on the card
  const char* title;
  bool chamfered;
  float opacity;
  Rect clip;
};

struct Placed {
  Rect card, panel;
};

// Draws the card and the panel of a step as screens do.
Placed show(tk::Ui& root, const Step& s) {
  root.painter = root.painter.with_opacity(s.opacity).with_clip_rect(s.clip);
  Placed out;
  tk::Ui col = root.child(Rect::from_min_size(s.at, {s.width, 600.0f}), tk::Layout::top_down(tk::Align::Min));
  hud::HudCard card = hud::HudCard::make("kept card");
  card.accent = s.accent;
  card.selected = s.selected;
  out.card = card.show(col, [](tk::Ui& in) { in.allocate_exact_size({40, 30}, tk::Sense::hover()); }).rect;
  hud::HudPanel panel = hud::panel(s.title, s.accent);
  panel.chamfered = s.chamfered;
  out.panel = panel.show(col, [](tk::Ui& in) { in.allocate_exact_size({40, 60}, tk::Sense::hover()); }).rect;
  return out;
}

// The same frames painted straight from their shapes.
void paint_fresh(const tk::Painter& p, const Step& s, const Placed& at) {
  for (const tk::Shape& sh : hud::card_shapes(at.card, s.accent, s.hovered ? 1.0f : 0.0f, s.selected ? 1.0f : 0.0f))
    p.add(sh);
  const std::string_view title = s.title;
  std::vector<tk::Shape> shapes =
      hud::panel_shapes(p, at.panel, s.accent, 0.0f, {title, title.empty() ? hud::TITLE_NO_HEADER : hud::TITLE_NO_ICON});
  if (s.chamfered) {
    const float cut = std::max(std::min({at.panel.height() / 2.0f, at.panel.width() / 2.0f, 14.0f}), 0.0f);
    shapes.insert(shapes.begin() + 1, tk::convex_polygon(hud::chamfer(at.panel, cut), theme::PANEL_INK, tk::NO_STROKE));
  }
  for (const tk::Shape& sh : shapes) p.add(sh);
}

}  // namespace

// One context goes through the steps in turn, so a step finds the frames of
// the ones before it kept (a panel scrolled is the same frame moved).
TEST(HudFramesKept, DrawWhatTheirShapesDrawThroughChanges) {
  const Rect all = Rect::everything();
  const std::vector<Step> steps = {
      {"first", {40, 30}, 420, theme::ACCENT_BLUE, false, false, "Fleet", false, 1.0f, all},
      {"moved", {40.5f, 130.25f}, 420, theme::ACCENT_BLUE, false, false, "Fleet", false, 1.0f, all},
      {"scrolled above the top", {40, -95.5f}, 420, theme::ACCENT_BLUE, false, false, "Fleet", false, 1.0f,
       Rect::from_xyxy(0, 0, 1280, 720)},
      {"wider", {40, 30}, 610, theme::ACCENT_BLUE, false, false, "Fleet", false, 1.0f, all},
      {"another colour", {40, 30}, 610, theme::ACCENT_ORANGE, false, false, "Fleet", false, 1.0f, all},
      {"selected", {40, 30}, 610, theme::ACCENT_ORANGE, true, false, "Fleet", false, 1.0f, all},
      {"hovered", {40, 30}, 610, theme::ACCENT_ORANGE, false, true, "Fleet", false, 1.0f, all},
      {"another title", {40, 30}, 610, theme::ACCENT_ORANGE, false, false, "Market", false, 1.0f, all},
      {"no title, chamfered", {40, 30}, 610, theme::ACCENT_ORANGE, false, false, "", true, 1.0f, all},
      {"clipped across", {40, 30}, 610, theme::ACCENT_BLUE, false, false, "Fleet", false, 1.0f,
       Rect::from_xyxy(0, 60, 300, 160)},
      {"faded", {40, 30}, 610, theme::ACCENT_BLUE, false, false, "Fleet", false, 0.5f, all},
      {"back where it started", {40, 30}, 420, theme::ACCENT_BLUE, false, false, "Fleet", false, 1.0f, all},
  };
  Harness kept;
  kept.dt = 0.05f;  // hover fades settle within a few frames
  for (const Step& s : steps) {
    Placed at;
    auto body = [&](tk::Ui& root) { at = show(root, s); };
    kept.pointer = kit_test::AWAY;
    kept.frame(body);
    if (s.hovered) kept.pointer = at.card.center();
    // Settled, then once more: made, then drawn from what was kept.
    for (int n = 0; n < 8; ++n) kept.frame(body);
    const Drawn first = drawn(*kept.list);
    kept.frame(body);
    const Drawn again = drawn(*kept.list);

    Harness fresh;
    fresh.frame([&](tk::Ui& root) {
      paint_fresh(root.painter.with_opacity(s.opacity).with_clip_rect(s.clip), s, at);
    });
    const Drawn want = drawn(*fresh.list);
    ASSERT_FALSE(want.vertices.empty()) << s.name;
    expect_same_but_rounding(want, first, s.name);
    expect_same_but_rounding(want, again, std::string(s.name) + ", drawn again");
  }
}

// A frame kept is dropped once a whole frame passes without it, so the kept
// triangles never outgrow two frames' worth; frames in a fade are not kept.
TEST(HudFramesKept, OldFramesAreDroppedAndFadesAreNotKept) {
  Harness h;
  auto cards = [&](int n, float width) {
    return [n, width](tk::Ui& root) {
      tk::Ui col = root.child(Rect::from_min_size({10, 10}, {width, 700}), tk::Layout::top_down(tk::Align::Min));
      for (int i = 0; i < n; ++i) {
        hud::HudCard c = hud::HudCard::make(i);
        c.min_size = {0.0f, 20.0f + float(i)};  // every card its own size
        c.show(col, [](tk::Ui&) {});
      }
    };
  };
  h.frame(cards(30, 400));
  EXPECT_EQ(tk::kept_shapes_count(*h.ctx), 30u);
  for (int f = 0; f < 40; ++f) {
    h.frame(cards(30, 300.0f + float(f)));  // a window being resized
    EXPECT_LE(tk::kept_shapes_count(*h.ctx), 60u) << f;
  }
  h.frame(cards(0, 400));
  EXPECT_LE(tk::kept_shapes_count(*h.ctx), 30u);
  h.frame(cards(0, 400));
  EXPECT_EQ(tk::kept_shapes_count(*h.ctx), 0u);

  // A selection fading in changes the frame every frame: none of those is kept.
  h.dt = 0.01f;
  bool selected = false;
  auto one = [&](tk::Ui& root) {
    hud::HudCard c = hud::HudCard::make("fading");
    c.selected = selected;
    c.show(root, [](tk::Ui&) {});
  };
  h.frame(one);
  EXPECT_EQ(tk::kept_shapes_count(*h.ctx), 1u);
  selected = true;
  for (int f = 0; f < 10; ++f) {
    h.frame(one);
    EXPECT_LE(tk::kept_shapes_count(*h.ctx), 1u) << f;
  }
}

// Bars at rest keep their triangles too; easing toward a new value they are
// made afresh. Either way they draw what their shapes draw.
TEST(HudBarsKept, DrawWhatTheirShapesDrawThroughChanges) {
  struct Step {
    const char* name;
    ImVec2 at;
    float width;
    float value;
    tk::Color32 colour;
  };
  const std::vector<Step> steps = {
      {"first", {30, 40}, 300, 0.4f, theme::ACCENT_BLUE},
      {"moved", {31.5f, 240.25f}, 300, 0.4f, theme::ACCENT_BLUE},
      {"wider", {30, 40}, 420, 0.4f, theme::ACCENT_BLUE},
      {"another value", {30, 40}, 420, 0.85f, theme::ACCENT_BLUE},
      {"empty", {30, 40}, 420, 0.0f, theme::ACCENT_BLUE},
      {"another colour", {30, 40}, 420, 1.0f, theme::ACCENT_ORANGE},
  };
  Harness kept;
  kept.dt = 0.1f;  // the bars finish easing within a few frames
  for (const Step& s : steps) {
    Rect progress, segments;
    auto body = [&](tk::Ui& root) {
      tk::Ui col = root.child(Rect::from_min_size(s.at, {s.width, 400.0f}), tk::Layout::top_down(tk::Align::Min));
      progress = hud::progress_bar(col, s.value, s.colour, s.width, 12.0f).rect;
      segments = hud::segmented_bar(col, s.value, 10, s.colour).rect;
    };
    for (int n = 0; n < 12; ++n) kept.frame(body);
    const Drawn first = drawn(*kept.list);
    kept.frame(body);
    const Drawn again = drawn(*kept.list);
    Harness fresh;
    fresh.frame([&](tk::Ui& root) {
      for (const tk::Shape& sh : hud::progress_bar_shapes(progress, s.value, s.colour)) root.painter.add(sh);
      for (const tk::Shape& sh : hud::segmented_bar_shapes(segments, s.value, 10, s.colour)) root.painter.add(sh);
    });
    const Drawn want = drawn(*fresh.list);
    ASSERT_FALSE(want.vertices.empty()) << s.name;
    expect_same_but_rounding(want, first, s.name);
    expect_same_but_rounding(want, again, std::string(s.name) + ", drawn again");
  }
}
