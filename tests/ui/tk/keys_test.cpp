// Keys as the interface reads them: a press counts in the frame the key went
// down only, exact modifiers, and a consumed press stays consumed.
#include "ui/tk/keys.hpp"

#include <gtest/gtest.h>

#include "headless.hpp"

namespace ui::tk {
namespace {

struct KeyFrames {
  std::unique_ptr<Context> ctx = create_context();

  // Runs one frame with the key held (or not) and the modifiers given.
  template <typename F>
  void frame(Key key, bool down, Mods mods, F&& body) {
    ImGuiIO& io = ctx->imgui->IO;
    io.KeysDown[key_code(key)] = down;
    io.KeyCtrl = mods.ctrl;
    io.KeyShift = mods.shift;
    io.KeyAlt = mods.alt;
    io.KeySuper = mods.super;
    run_frame(*ctx, headless::screen(), [&](Context& c) { body(c); });
  }
};

TEST(Keys, APressCountsInTheFrameTheKeyWentDownOnly) {
  KeyFrames k;
  std::vector<bool> seen;
  for (bool down : {true, true, true, false, true}) {
    k.frame(Key::Escape, down, {}, [&](Context& c) { seen.push_back(key_pressed(c, Key::Escape)); });
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false, false, true}));
}

TEST(Keys, ModifiersMustMatchExactly) {
  struct Case {
    Mods held;
    Mods asked;
    bool pressed;
  };
  const Case cases[] = {
      {{}, {}, true},
      {{.ctrl = true}, {}, false},
      {{.ctrl = true}, {.ctrl = true}, true},
      {{.ctrl = true, .shift = true}, {.ctrl = true}, false},
      {{.super = true}, {.super = true}, true},
  };
  for (const Case& c : cases) {
    KeyFrames k;
    bool any = false;
    bool exact = false;
    k.frame(Key::D1, true, c.held, [&](Context& ctx) {
      any = key_pressed(ctx, Key::D1);
      exact = key_pressed(ctx, Key::D1, c.asked);
    });
    EXPECT_TRUE(any);
    EXPECT_EQ(exact, c.pressed);
  }
}

TEST(Keys, AConsumedPressIsHiddenFromLaterReadersButStaysDown) {
  KeyFrames k;
  bool first = false, after = false, down = false;
  k.frame(Key::Enter, true, {}, [&](Context& c) {
    first = key_pressed(c, Key::Enter);
    consume_key(c, Key::Enter);
    consume_key(c, Key::Enter);  // twice is harmless
    after = key_pressed(c, Key::Enter);
    down = key_down(c, Key::Enter);
  });
  EXPECT_TRUE(first);
  EXPECT_FALSE(after);
  EXPECT_TRUE(down);
}

TEST(Keys, NothingIsPressedOutsideAFrame) {
  KeyFrames k;
  k.ctx->imgui->IO.KeysDown[key_code(Key::Space)] = true;
  EXPECT_FALSE(key_pressed(*k.ctx, Key::Space));
  EXPECT_FALSE(key_down(*k.ctx, Key::Space));
  consume_key(*k.ctx, Key::Space);  // no frame: nothing to do, no crash
}

TEST(Keys, CodesAreThePlatformLayersOnes) {
  EXPECT_EQ(key_code(Key::Space), 32);
  EXPECT_EQ(key_code(Key::D0), 48);
  EXPECT_EQ(key_code(Key::D9), 57);
  EXPECT_EQ(key_code(Key::A), 65);
  EXPECT_EQ(key_code(Key::Z), 90);
  EXPECT_EQ(key_code(Key::Escape), 256);
}

}  // namespace
}  // namespace ui::tk
