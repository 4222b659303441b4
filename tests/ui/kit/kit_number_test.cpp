// The drag-number field: dragged, typed, clamped to its range every frame;
// typed text that is no finite number leaves the value as it was.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "../test_helpers.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/tk/keys.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
using kit_test::AWAY;
using kit_test::Harness;
using tk::Rect;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// Keeps the value and the options outside the field, so a test can change either between frames
// and read the outcome from resp.
struct NumberRig : ui::test::PointerMoves<NumberRig> {
  Harness h;
  double value = 100;
  hud::DragNumber opts{.speed = 4.0, .min = 30, .max = 300, .prefix = "R ", .decimals = 0, .width = 120};
  tk::Response resp;
  bool escape_after = false;

  NumberRig() { h.layer = tk::Layer::Background; }
  void frame() {
    h.frame([&](tk::Ui& ui) {
      tk::Ui at = ui.child(Rect::from_xyxy(100, 100, 600, 140), tk::Layout::left_to_right(tk::Align::Min));
      resp = hud::drag_number(at, "fare", value, opts);
      // Read after the field in the same frame, so it tells whether the key press was still there
      // for code that runs later.
      escape_after = tk::key_pressed(*ui.ctx, tk::Key::Escape);
    });
  }
  // Taken from the last response, so a frame must have run before this gives a usable point.
  ImVec2 centre() const { return resp.rect.center(); }
  void key(int code, bool down) { h.ctx->imgui->IO.KeysDown[code] = down; }
  void tap(int code) {
    key(code, true);
    frame();
    key(code, false);
    frame();
  }
  void type(const char* text) {
    // ImGui::GetIO() works on the current context, so the rig's own is made current for the call
    // and the former one is put back.
    ImGuiContext* prev = tk::make_current(*h.ctx);
    ImGui::GetIO().AddInputCharactersUTF8(text);
    ImGui::SetCurrentContext(prev);
    frame();
  }
  // Clicks the field and waits until its editor has the keyboard.
  void start_typing() {
    // This first frame gives the field its rectangle; hover, press and release at one point then
    // make a click and not a drag.
    frame();
    at(centre(), false);
    at(centre(), true);
    at(centre(), false);
    for (int i = 0; i < 3; ++i) at(AWAY, false);
  }
  // ImGui says it wants text input a frame after its editor has the keyboard.
  bool typing() {
    frame();
    return tk::keyboard_taken(*h.ctx);
  }
};

TEST(DragNumber, ClampedEveryFrameTheValuePassedInIncluded) {
  struct Case {
    const char* name;
    double value;
    double want;
    bool changed;
  };
  // NaN settles on the minimum and infinity on the maximum. A correction counts as a change even
  // though nobody touched the field.
  const Case cases[] = {
      {"inside", 120, 120, false},
      {"below", 5, 30, true},
      {"above", 1e9, 300, true},
      {"rounded to the decimals", 120.6, 121, true},
      {"not a number", std::nan(""), 30, true},
      {"infinite", INF, 300, true},
  };
  for (const Case& c : cases) {
    NumberRig r;
    r.value = c.value;
    r.frame();
    EXPECT_EQ(r.value, c.want) << c.name;
    EXPECT_EQ(r.resp.changed, c.changed) << c.name;
    r.frame();
    EXPECT_FALSE(r.resp.changed) << c.name << ": settled";
  }
  // The range may come in either order.
  NumberRig r;
  r.opts.min = 300;
  r.opts.max = 30;
  r.value = 1;
  r.frame();
  EXPECT_EQ(r.value, 30);
}

TEST(DragNumber, DraggingMovesBySpeedAndStaysInRange) {
  struct Case {
    const char* name;
    double speed;
    int decimals;
    double start;
    float dx;  // total pointer travel
    double want;
  };
  // The result is start + dx * speed, then clamped: 100 + 30 * 4 = 220, while 100 + 200 * 4 = 900
  // stops at 300.
  const Case cases[] = {
      {"fares: 4 a point", 4.0, 0, 100, 30, 220},
      {"leftwards", 2.0, 0, 100, -20, 60},
      {"past the top", 4.0, 0, 100, 200, 300},
      {"past the bottom", 4.0, 0, 100, -200, 30},
      {"cargo: 0.05 a point, two decimals", 0.05, 2, 100, 30, 101.5},
  };
  for (const Case& c : cases) {
    NumberRig r;
    r.opts.speed = c.speed;
    r.opts.decimals = c.decimals;
    r.value = c.start;
    r.frame();
    const ImVec2 p = r.centre();
    r.at(p, false);
    r.at(p, true);
    // Past the drag threshold in one step (half the way), then the rest in small ones.
    bool changed = false;
    // In "past the top" the first step alone is 100 points, worth 400, so the value is at its
    // limit at once and later steps have nothing to change. That is why changed is gathered over
    // the loop while dragged must hold at each step.
    for (int i = 5; i <= 10; ++i) {
      r.at({p.x + c.dx * float(i) / 10.0f, p.y}, true);
      changed = changed || r.resp.changed;
      EXPECT_TRUE(r.resp.dragged) << c.name;
    }
    EXPECT_TRUE(changed) << c.name;
    EXPECT_EQ(tk::cursor_icon(*r.h.ctx), tk::CursorIcon::ResizeHorizontal) << c.name;
    r.at({p.x + c.dx, p.y}, false);
    EXPECT_FALSE(r.typing()) << c.name << ": a drag opens no editor";
    EXPECT_NEAR(r.value, c.want, 1e-9) << c.name;
  }
}

TEST(DragNumber, TypedTextThatIsNoFiniteNumberLeavesTheValue) {
  struct Case {
    const char* typed;
    double want;
  };
  // Typing 150 gives 150, so the text replaces what the editor held. Finite results still pass
  // through the range and the rounding: 999 becomes 300, -5 becomes 30 and 150.6 becomes 151.
  const Case cases[] = {
      {"abc", 100}, {"1e999", 100}, {"nan", 100}, {"inf", 100}, {"-inf", 100}, {"", 100}, {"12abc", 100},
      {"1,500", 100}, {"150", 150}, {"R 150", 150}, {" 150 ", 150}, {"+150", 150}, {"999", 300},
      {"-5", 30}, {"1e2", 100}, {"150.6", 151},
  };
  for (const Case& c : cases) {
    NumberRig r;
    r.start_typing();
    ASSERT_TRUE(r.typing()) << c.typed;
    r.type(c.typed);
    r.tap(GLFW_KEY_ENTER);
    EXPECT_FALSE(r.typing()) << c.typed;
    EXPECT_EQ(r.value, c.want) << "typed \"" << c.typed << "\"";
  }
}

TEST(DragNumber, EscapeDropsTheTypedTextAndIsNotPassedOn) {
  NumberRig r;
  r.start_typing();
  r.type("250");
  // tap() would not do here: its second frame would overwrite escape_after before the check.
  r.key(GLFW_KEY_ESCAPE, true);
  r.frame();
  EXPECT_FALSE(r.escape_after) << "the side panel must not close too";
  r.key(GLFW_KEY_ESCAPE, false);
  r.frame();
  EXPECT_FALSE(r.typing());
  EXPECT_EQ(r.value, 100);
}

TEST(DragNumber, AClickElsewhereKeepsWhatWasTyped) {
  NumberRig r;
  r.start_typing();
  // 42 lies inside 30 to 300, so the clamp cannot hide a lost edit.
  r.type("42");
  r.at({700, 500}, true);
  r.at({700, 500}, false);
  r.frame();
  EXPECT_FALSE(r.typing());
  EXPECT_EQ(r.value, 42);
}

TEST(DragNumber, TextAndParsing) {
  hud::DragNumber two{.decimals = 2};
  // 1.005 has no exact binary form, so just the length is checked, not which way the last digit
  // rounds.
  EXPECT_EQ(hud::number_text(1.005, two).size(), 4u);
  // A negative that rounds to zero loses its minus sign.
  EXPECT_EQ(hud::number_text(-0.001, two), "0.00");
  EXPECT_EQ(hud::number_text(-0.4, {}), "0");
  EXPECT_EQ(hud::number_text(1234.5, {}), "1235");
  hud::DragNumber money{.prefix = "R ", .suffix = " /t"};
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  // Prefix and suffix are optional and the prefix may lack its space, but its case must match.
  // No-break and thin spaces around the number are trimmed; hexadecimal and overflow give no
  // value.
  const Case cases[] = {{"R 12", 12.0}, {"12 /t", 12.0}, {"R12", 12.0}, {"r 12", std::nullopt}, {"0x10", std::nullopt},
                        {"1e308", 1e308}, {"1e309", std::nullopt}, {"\u00a012\u2009", 12.0}, {"--1", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(hud::parse_number(c.text, money), c.want) << c.text;
}

}  // namespace
