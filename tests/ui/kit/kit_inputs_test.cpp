// Input controls driven by headless frames with an injected pointer (and
// typed characters for the text field).
#include "ui/kit/kit_inputs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/text.hpp"
#include "../kit_harness.hpp"
#include "ui/kit/theme.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using kit_test::AWAY;
using kit_test::Harness;
using tk::Color32;
using tk::Rect;

namespace {

// Every vertex of every list of a frame (the text editor draws into a window
// of its own).
std::vector<ImDrawVert> all_vertices(const tk::FrameOutput& out) {
  // The vertices are copied out list by list, so the result doesn't depend on which list a control
  // draws into.
  std::vector<ImDrawVert> v;
  for (int i = 0; i < out.draw_data->CmdListsCount; ++i) {
    const ImDrawList& l = *out.draw_data->CmdLists[i];
    v.insert(v.end(), l.VtxBuffer.begin(), l.VtxBuffer.end());
  }
  return v;
}

// Glyph quads are the textured vertices (the white pixel is the only
// untextured uv); returns their horizontal extent.
Rect glyph_bounds(const tk::FrameOutput& out, const tk::Context& ctx) {
  const ImVec2 white = ctx.imgui->IO.Fonts->TexUvWhitePixel;
  // Stays Rect::nothing() when a frame draws no text at all.
  Rect r = Rect::nothing();
  for (const ImDrawVert& v : all_vertices(out))
    if (!(v.uv.x == white.x && v.uv.y == white.y)) r = r.union_with({v.pos, v.pos});
  return r;
}

// Queues typed characters for the next frame. ImGui takes input for whichever context is current,
// so the given one is made current for the call and the earlier one is put back afterwards.
void type(tk::Context& ctx, const char* utf8) {
  ImGuiContext* prev = tk::make_current(ctx);
  ImGui::GetIO().AddInputCharactersUTF8(utf8);
  ImGui::SetCurrentContext(prev);
}

}  // namespace

// ---------------------------------------------------------------------------
// Stepper
// ---------------------------------------------------------------------------

TEST(Stepper, ButtonsStepAndClampToTheRange) {
  // The two ends of the 64-bit range, where adding or subtracting the step first and clamping
  // afterwards would overflow.
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* name;
    int64_t value, lo, hi, step;
    bool plus;
    int64_t expect;
    bool changed;
  };
  // The result is clamped to the range: 9 + 3 stops at 10 and 2 - 5 stops at 0. A value already
  // outside is pulled in, so -50 + 1 gives 0 and not -49. At a limit the button is disabled, so
  // nothing is reported as changed.
  const std::vector<Case> cases = {
      {"plus steps", 5, 0, 10, 3, true, 8, true},
      {"plus lands on the maximum", 9, 0, 10, 3, true, 10, true},
      {"plus at the maximum is disabled", 10, 0, 10, 3, true, 10, false},
      {"minus steps", 5, 0, 10, 3, false, 2, true},
      {"minus past the minimum lands on it", 2, 0, 10, 5, false, 0, true},
      {"minus at the minimum is disabled", 0, 0, 10, 5, false, 0, false},
      {"negative range", -5, -20, -1, 10, true, -1, true},
      {"no overflow near the top", MAX - 1, 0, MAX, 100, true, MAX, true},
      {"no overflow near the bottom", MIN + 1, MIN, 0, 100, false, MIN, true},
      {"outside the range below: plus clamps up to lo", -50, 0, 10, 1, true, 0, true},
  };
  Harness h;
  for (const Case& k : cases) {
    int64_t v = k.value;
    tk::Response r;
    auto body = [&](tk::Ui& ui) { r = hud::stepper(ui, v, {k.lo, k.hi}, k.step, 120); };
    // All cases share one harness, so each begins with a frame where the pointer is away and the
    // button is up. This also lays out the buttons before the press.
    h.at(AWAY, false, body);
    // Minus spans x 2..30, plus 90..118, both y 2..30.
    const ImVec2 p = k.plus ? ImVec2(104, 16) : ImVec2(16, 16);
    // The step comes with the release. Pressing alone must leave the value unreported, and the
    // response checked at the end is the one from the release frame.
    h.at(p, true, body);
    EXPECT_FALSE(r.changed) << k.name << ": nothing happens on the press";
    h.at(p, false, body);
    EXPECT_EQ(v, k.expect) << k.name;
    EXPECT_EQ(r.changed, k.changed) << k.name;
  }
}

TEST(Stepper, DisabledButtonShowsNoPointingHand) {
  Harness h;
  int64_t v = 10;
  auto body = [&](tk::Ui& ui) { hud::stepper(ui, v, {0, 10}, 1, 120); };
  // With the value at 10 in a range of 0 to 10 only plus is disabled, so one stepper shows both
  // cursors.
  h.at({104, 16}, false, body);
  EXPECT_NE(tk::cursor_icon(*h.ctx), tk::CursorIcon::PointingHand) << "plus at the maximum";
  h.at({16, 16}, false, body);
  EXPECT_EQ(tk::cursor_icon(*h.ctx), tk::CursorIcon::PointingHand) << "minus is enabled";
}

TEST(Stepper, IsAtLeast96Wide) {
  Harness h;
  int64_t v = 1;
  // A width below 96 is raised to 96, while 96 itself and wider requests are kept as they are.
  for (const auto& [asked, got] : std::vector<std::pair<float, float>>{{40, 96}, {96, 96}, {150, 150}}) {
    tk::Response r;
    h.frame([&](tk::Ui& ui) { r = hud::stepper(ui, v, {0, 5}, 1, asked); });
    EXPECT_EQ(r.rect.width(), got);
    EXPECT_EQ(r.rect.height(), 32);
  }
}

// ---------------------------------------------------------------------------
// Slider
// ---------------------------------------------------------------------------

TEST(Slider, ClickSetsTheValueAlongTheRail) {
  // The value is lo + (x - 10) / 200 x (hi - lo), with the share held between 0 and 1. At x 60 in
  // the range -10 to -2 that is -10 + 0.25 x 8 = -8. When lo equals hi, lo is the only possible
  // result wherever the click lands.
  struct Case {
    const char* name;
    double lo, hi, start;
    float x;
    double expect;
    bool changed;
  };
  // Width 220: the rail runs from x 10 to 210.
  const std::vector<Case> cases = {
      {"left end of the rail", 0, 100, 50, 10, 0, true},
      {"right end of the rail", 0, 100, 50, 210, 100, true},
      {"middle", 0, 100, 0, 110, 50, true},
      {"left of the rail clamps", 0, 100, 50, 3, 0, true},
      {"right of the rail clamps", 0, 100, 50, 217, 100, true},
      {"empty range sets lo", 5, 5, 9, 150, 5, true},
      {"within epsilon is no change", 0, 1, 0.5, 110, 0.5, false},
      {"negative bounds", -10, -2, -2, 60, -8, true},
  };
  Harness h;
  for (const Case& k : cases) {
    double v = k.start;
    tk::Response r;
    auto body = [&](tk::Ui& ui) { r = hud::hud_slider(ui, v, k.lo, k.hi, 220); };
    h.at(AWAY, false, body);
    // A press and a release at one spot make a click. The response is overwritten in each frame,
    // so the change has to be reported in the release frame.
    h.at({k.x, 13}, true, body);
    h.at({k.x, 13}, false, body);
    EXPECT_DOUBLE_EQ(v, k.expect) << k.name;
    EXPECT_EQ(r.changed, k.changed) << k.name;
  }
}

TEST(Slider, DragFollowsThePointer) {
  Harness h;
  double v = 0;
  tk::Response r;
  auto body = [&](tk::Ui& ui) { r = hud::hud_slider(ui, v, 0, 200, 220); };
  h.at(AWAY, false, body);
  h.at({60, 13}, true, body);
  // The button is still down, so this is a drag: (160 - 10) / 200 x 200 = 150.
  h.at({160, 13}, true, body);
  EXPECT_TRUE(r.dragged);
  EXPECT_DOUBLE_EQ(v, 150);
  EXPECT_TRUE(r.changed);
  // Dragged beyond the widget, the value holds at the end.
  h.at({400, 40}, true, body);
  EXPECT_DOUBLE_EQ(v, 200);
  EXPECT_EQ(tk::cursor_icon(*h.ctx), tk::CursorIcon::PointingHand) << "while dragged";
  h.at({400, 40}, false, body);
}

TEST(Slider, EmptyRangeShowsAnEmptyRail) {
  // With hi = lo the fill is absent: no vertex of the fill's top colour.
  Harness h;
  double v = 5;
  // An empty range has no share to show, although the value equals both of its ends.
  const tk::FrameOutput out = h.frame([&](tk::Ui& ui) { hud::hud_slider(ui, v, 5, 5, 220); });
  for (const ImDrawVert& vx : all_vertices(out))
    EXPECT_NE(Color32::from_im(vx.col), Color32::from_rgb(255, 167, 87));
}

// ---------------------------------------------------------------------------
// Toggle
// ---------------------------------------------------------------------------

TEST(Toggle, ClickFlipsAndTheCaptionFollowsAtOnce) {
  Harness h;
  bool on = true;
  tk::Response r;
  auto body = [&](tk::Ui& ui) { r = hud::hud_toggle(ui, on); };
  // Twenty idle frames let the toggle come to rest in its starting state before anything is
  // measured.
  for (int i = 0; i < 20; ++i) h.at(AWAY, false, body);
  // "ON" is centred at x0 + 15, "OFF" at x1 - 17 (the toggle is 58 wide).
  EXPECT_NEAR(glyph_bounds(h.last, *h.ctx).center().x, 15, 2);
  // The press alone flips nothing; the flag, the value and the caption all change in the release
  // frame.
  h.at({29, 13}, true, body);
  EXPECT_FALSE(r.changed);
  const tk::FrameOutput out = h.at({29, 13}, false, body);
  EXPECT_FALSE(on);
  EXPECT_TRUE(r.changed);
  EXPECT_TRUE(r.clicked);
  // 58 - 17 = 41. The caption has to switch at once, even though the knob is still on its way.
  EXPECT_NEAR(glyph_bounds(out, *h.ctx).center().x, 41, 2) << "OFF from the frame of the click";
  // The knob still slides: repaints are asked for until it settles.
  EXPECT_EQ(out.repaint_after, 0.0);
  // Once the knob has settled no further repaint is asked for, which shows as an infinite delay.
  // Otherwise an idle screen would redraw without end.
  for (int i = 0; i < 15; ++i) h.at(AWAY, false, body);
  EXPECT_EQ(h.last.repaint_after, tk::INF);
  EXPECT_EQ(r.rect.size(), ImVec2(58, 26));
}

// ---------------------------------------------------------------------------
// Carousel
// ---------------------------------------------------------------------------

TEST(Carousel, ReportsOneStepPerArrowClick) {
  struct Case {
    const char* name;
    ImVec2 at;
    int32_t step;
    bool caption_clicked;
  };
  // 300 x 40: arrows over x 0..38 and 262..300, the caption between.
  const std::vector<Case> cases = {
      {"left arrow", {19, 20}, -1, false},
      {"right arrow", {281, 20}, 1, false},
      {"caption", {150, 20}, 0, true},
      {"outside", {150, 80}, 0, false},
  };
  Harness h;
  for (const Case& k : cases) {
    hud::CarouselResult res;
    // One entry per frame, so a step that is repeated or comes a frame late shows up in the list.
    std::vector<int32_t> steps;
    auto body = [&](tk::Ui& ui) {
      res = hud::carousel(ui, "country", "Germany", 300);
      steps.push_back(res.step);
    };
    h.at(AWAY, false, body);
    h.at(k.at, true, body);
    h.at(k.at, false, body);
    h.at(k.at, false, body);
    // The four frames are pointer away, press, release and resting on the same spot. The step
    // appears in the release frame only, so a caller can add it to its index each frame without
    // moving twice.
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 0, k.step, 0})) << k.name;
    // Clicks a second time because the result above comes from the resting frame, where no click
    // is reported. The arrows must not count as a click on the caption.
    h.at(k.at, true, body);
    h.at(k.at, false, body);
    EXPECT_EQ(res.response.clicked, k.caption_clicked) << k.name;
  }
}

// ---------------------------------------------------------------------------
// Text field
// ---------------------------------------------------------------------------

TEST(TextField, TrimToLimitCountsCodePoints) {
  // The limit counts code points, but the cursor and the returned amount are in bytes.
  struct Case {
    const char* name;
    std::string text;
    std::size_t cursor;
    uint32_t limit;
    std::string expect;
    std::size_t cursor_after;
  };
  // Surplus characters are taken from just before the cursor, where they were typed or pasted. In
  // "a€€bc" with the cursor at byte 7, two of the five letters are too many, so both 3-byte signs
  // go and the cursor ends at 7 - 6 = 1. With nothing before the cursor, the end of the text is
  // cut instead.
  const std::vector<Case> cases = {
      {"within the limit", "abc", 3, 3, "abc", 3},
      {"typed at the end", "abcd", 4, 3, "abc", 3},
      {"typed in the middle", "aXbc", 2, 3, "abc", 1},
      {"multi-byte letters count once", "äöüß", 8, 3, "äöü", 6},
      {"pasted run at the end", "ab€€€", 11, 3, "ab€", 5},
      {"pasted run in the middle", "a€€bc", 7, 3, "abc", 1},
      {"cursor at the start: the tail goes", "abcd", 0, 2, "ab", 0},
      {"limit zero", "ä", 2, 0, "", 0},
  };
  for (const Case& k : cases) {
    std::string t = k.text;
    std::size_t c = k.cursor;
    // The text and the cursor are both changed in place.
    const std::size_t removed = hud::trim_to_limit(t, c, k.limit);
    EXPECT_EQ(t, k.expect) << k.name;
    EXPECT_EQ(c, k.cursor_after) << k.name;
    EXPECT_EQ(removed, k.text.size() - k.expect.size()) << k.name;
  }
}

TEST(TextField, AcceptsNoCharacterBeyondTheLimit) {
  struct Case {
    const char* name;
    // Batches tell a paste from single keystrokes: several characters arriving in one frame are
    // cut to the limit just as those arriving one by one.
    std::vector<const char*> typed;  // one batch per frame
    uint32_t limit;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {"one batch", {"abcd"}, 3, "abc"},
      {"frame by frame", {"a", "b", "c", "d"}, 3, "abc"},
      {"code points, not bytes", {"äöüß"}, 3, "äöü"},
      {"a fourth letter later", {"ab€", "x"}, 3, "ab€"},
  };
  for (const Case& k : cases) {
    Harness h;
    std::string text;
    tk::Response r;
    bool changed = false;
    auto body = [&](tk::Ui& ui) {
      r = hud::text_field(ui, text, "Airline name", 240, 15, k.limit);
      // The flag is gathered over all frames, because the last character typed may be refused and
      // then that frame changes nothing.
      changed = changed || r.changed;
    };
    h.at(AWAY, false, body);
    h.at({120, 18}, true, body);  // focus
    h.at({120, 18}, false, body);
    for (const char* batch : k.typed) {
      // Characters are queued first and reach the field in the frame that follows.
      type(*h.ctx, batch);
      h.frame(body);
    }
    EXPECT_EQ(text, k.expect) << k.name;
    // Each case types more than fits, so the field must end up exactly full and not merely within
    // the limit.
    EXPECT_EQ(engine::text::char_count(text), k.limit) << k.name;
    EXPECT_TRUE(changed) << k.name;
    EXPECT_EQ(r.rect.height(), 37) << k.name << ": 22 + the font size";
  }
}

TEST(TextField, EmptyTextShowsTheDimmedHint) {
  Harness h;
  std::string text;
  auto body = [&](tk::Ui& ui) { hud::text_field(ui, text, "Search airports", 240, 15, 20); };
  h.frame(body);
  const tk::FrameOutput out = h.frame(body);
  // The hint is recognised by its exact blended colour, which the typed text doesn't use.
  const Color32 hint = Color32::from_rgba_premultiplied(86, 98, 118, 153);
  int hint_vertices = 0;
  for (const ImDrawVert& v : all_vertices(out)) hint_vertices += Color32::from_im(v.col) == hint;
  EXPECT_GT(hint_vertices, 0);
  // The text is changed from outside, and the hint has to be gone in the very next frame.
  text = "Oslo";
  const tk::FrameOutput typed = h.frame(body);
  hint_vertices = 0;
  for (const ImDrawVert& v : all_vertices(typed)) hint_vertices += Color32::from_im(v.col) == hint;
  EXPECT_EQ(hint_vertices, 0);
}

TEST(TextField, FocusGlowFadesInOver015Seconds) {
  Harness h;
  std::string text;
  const Rect field = Rect::from_xyxy(0, 0, 240, 37);
  auto body = [&](tk::Ui& ui) { hud::text_field(ui, text, "", 240, 15, 20); };
  // The underline's left end is orange at opacity fo: find its alpha.
  auto underline_alpha = [&](const tk::FrameOutput& out) {
    // Stays at -1 when no vertex matches, which tells a missing underline from one that is fully
    // faded.
    int best = -1;
    for (const ImDrawVert& v : all_vertices(out)) {
      const Color32 c = Color32::from_im(v.col);
      // Orange at opacity a: red (255 x a) equals the alpha, green and blue below it.
      if (v.pos.x == field.min.x + 8 && v.pos.y == field.max.y - 2 && c.a > 0 && c.r == c.a && c.g < c.r &&
          c.b < c.g)
        best = std::max(best, int(c.a));
    }
    return best;
  };
  h.at(AWAY, false, body);
  EXPECT_EQ(underline_alpha(h.frame(body)), -1) << "no underline without focus";
  h.at({120, 18}, true, body);
  std::vector<int> alphas;
  // The first entry is the release frame, already partly faded in. Twelve frames are more than the
  // nine the fade takes, so the last one must be fully opaque.
  for (int i = 0; i < 12; ++i) alphas.push_back(underline_alpha(h.at({120, 18}, false, body)));
  // Rising frame by frame, full after 0.15 s (9 frames at 60 Hz).
  for (std::size_t i = 1; i < alphas.size(); ++i) EXPECT_GE(alphas[i], alphas[i - 1]);
  EXPECT_GT(alphas.front(), 0);
  EXPECT_LT(alphas.front(), 255);
  EXPECT_EQ(alphas.back(), 255);
}

TEST(TextField, CaretIsTwoPointsOfOrangeAndFollowsTheText) {
  Harness h;
  std::string text = "ab";
  const Rect field = Rect::from_xyxy(0, 0, 240, 37);
  auto body = [&](tk::Ui& ui) { hud::text_field(ui, text, "", 240, 15, 20); };
  // The caret's opaque orange vertices (the focus underline lies lower down).
  auto caret = [&](const tk::FrameOutput& out) {
    Rect r = Rect::nothing();
    // The underline at y 35 has the same orange once it is opaque, so only vertices above y 33 are
    // counted.
    for (const ImDrawVert& v : all_vertices(out))
      if (Color32::from_im(v.col) == theme::ACCENT_ORANGE && v.pos.y < field.max.y - 4) r = r.union_with({v.pos, v.pos});
    return r;
  };
  // Nothing was added to the empty rectangle, so it isn't finite; this is how a missing caret
  // shows.
  EXPECT_FALSE(caret(h.at(AWAY, false, body)).is_finite()) << "no caret without focus";
  h.at({120, 18}, true, body);
  const Rect before = caret(h.at({120, 18}, false, body));
  ASSERT_TRUE(before.is_finite());
  // A 2-point line: its quad spans 2 points, or 4 with the line texture's soft edges.
  EXPECT_GE(before.width(), 2.0f - 0.01f);
  EXPECT_LE(before.width(), 4.0f + 0.01f);
  EXPECT_GT(before.height(), 10.0f);
  type(*h.ctx, "c");
  // The click at x 120 lies to the right of the short text, so the caret stands behind the "b" and
  // the new letter is added at the end.
  const Rect after = caret(h.at({120, 18}, false, body));
  ASSERT_TRUE(after.is_finite());
  EXPECT_EQ(text, "abc");
  EXPECT_GT(after.min.x, before.min.x + 3.0f) << "the caret moved past the new character";
}

TEST(TextField, WorksInsideAnImGuiWindow) {
  // A screen drawn into an ImGui window of its own: the editor becomes one of
  // that window's items instead of opening a window of its own.
  auto ctx = tk::headless::themed_context();
  std::string text = "ab";
  tk::Response r;
  int windows_before = -1, windows_after = -1;
  auto frame = [&](ImVec2 pointer, bool down) {
    tk::FrameInput in = tk::headless::screen();
    in.pointer = pointer;
    in.primary_down = down;
    // The frame is run directly and not through the harness, because the field has to be drawn
    // between Begin and End of an ImGui window.
    tk::run_frame(*ctx, in, [&](tk::Context& c) {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({800, 600});
      ImGui::Begin("screen", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      // The painter is built by hand so that it draws into this window's own list and is clipped
      // to the window's area.
      tk::Painter p;
      p.ctx = &c;
      p.list = ImGui::GetWindowDrawList();
      p.clip = Rect::from_xyxy(0, 0, 800, 600);
      tk::Ui ui = tk::root_ui(c, tk::Id::make("screen"), Rect::from_xyxy(100, 100, 700, 500), p);
      // The window count is taken right before and right after the field, so a window opened by
      // the field itself would show as a difference.
      windows_before = c.imgui->Windows.Size;
      r = hud::text_field(ui, text, "Name", 240, 15, 4);
      windows_after = c.imgui->Windows.Size;
      ImGui::End();
    });
  };
  frame(AWAY, false);
  // The field lies 100 points in from the window's corner, so the click that gives it focus goes
  // to (220, 118).
  frame({220, 118}, true);
  frame({220, 118}, false);
  // Four letters are typed after "ab" with a limit of 4, so only "cd" fits. The limit has to hold
  // in this kind of window too.
  type(*ctx, "cdef");
  frame({220, 118}, false);
  EXPECT_EQ(text, "abcd");
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(windows_before, windows_after) << "no window of its own";
  EXPECT_EQ(r.rect.min, ImVec2(113, 100));
}
