// The input queue hands queued events to the frames in order: everything
// typed reaches the next frame, and a tap or click faster than a frame is
// seen exactly once.
#include "ui/tk/input_queue.hpp"

#include <gtest/gtest.h>
#include <imgui_stdlib.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "headless.hpp"
#include "ui/tk/keys.hpp"
#include "ui/tk/ui.hpp"

namespace ui::tk {
namespace {

constexpr int LEFT_SHIFT = 340;
constexpr int LEFT_CTRL = 341;

// A headless context fed from a queue before every frame.
struct Fed {
  std::unique_ptr<Context> ctx = create_context();
  InputQueue q;

  template <typename F>
  std::size_t frame(F&& body) {
    const std::size_t taken = feed_frame(q, ctx->imgui->IO);
    run_frame(*ctx, headless::screen(), [&](Context& c) { body(c); });
    return taken;
  }

  // Which of the keys went down in each frame until the queue is empty.
  std::vector<std::string> pressed_per_frame(std::initializer_list<Key> keys) {
    std::vector<std::string> out;
    for (int guard = 0; guard < 50 && !q.empty(); ++guard) {
      std::string seen;
      frame([&](Context& c) {
        for (Key k : keys)
          if (key_pressed(c, k)) seen += char('A' + (static_cast<int>(k) - static_cast<int>(Key::A)));
      });
      out.push_back(seen);
    }
    return out;
  }
};

void tap(InputQueue& q, Key k) {
  queue_key(q, key_code(k), true);
  queue_key(q, key_code(k), false);
}

TEST(InputQueue, APressAndReleaseQueuedTogetherGiveOnePressedFrame) {
  Fed f;
  tap(f.q, Key::Space);
  std::vector<bool> pressed, down;
  for (int i = 0; i < 4; ++i) {
    f.frame([&](Context& c) {
      pressed.push_back(key_pressed(c, Key::Space));
      down.push_back(key_down(c, Key::Space));
    });
  }
  EXPECT_EQ(pressed, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(down, (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(f.q.empty());
}

TEST(InputQueue, KeysKeepTheirOrderAndEveryTapCounts) {
  struct Case {
    const char* name;
    std::vector<Key> taps;
    std::vector<std::string> frames;  // keys seen going down, frame by frame
  };
  const Case cases[] = {
      {"one key", {Key::A}, {"A", ""}},
      {"two keys: both go down in the next frame", {Key::A, Key::B}, {"AB", ""}},
      {"the same key twice: two presses", {Key::A, Key::A}, {"A", "", "A", ""}},
      {"three keys", {Key::C, Key::A, Key::B}, {"ABC", ""}},
      {"a key again after another: its second press waits for its release",
       {Key::A, Key::B, Key::A},
       {"AB", "", "A", ""}},
  };
  for (const Case& c : cases) {
    Fed f;
    for (Key k : c.taps) tap(f.q, k);
    EXPECT_EQ(f.pressed_per_frame({Key::A, Key::B, Key::C}), c.frames) << c.name;
  }
}

TEST(InputQueue, ModifiersShareTheFrameOfTheKeyTheyHold) {
  Fed f;
  queue_key(f.q, LEFT_CTRL, true);
  tap(f.q, Key::S);
  queue_key(f.q, LEFT_CTRL, false);
  bool with_ctrl = false, plain = false;
  Mods after{};
  f.frame([&](Context& c) {
    with_ctrl = key_pressed(c, Key::S, {.ctrl = true});
    plain = key_pressed(c, Key::S, {});
  });
  f.frame([&](Context& c) { after = key_mods(c); });
  EXPECT_TRUE(with_ctrl);
  EXPECT_FALSE(plain);
  EXPECT_EQ(after, Mods{});
  EXPECT_TRUE(f.q.empty());
}

TEST(InputQueue, ClicksQueuedTogetherAreSeenOnceAtTheirPoint) {
  Fed f;
  const Rect button = Rect::from_xyxy(100, 100, 200, 140);
  // Two quick clicks on the button, one on empty space.
  for (int i = 0; i < 2; ++i) {
    queue_button(f.q, 0, true, ImVec2(150, 120));
    queue_button(f.q, 0, false, ImVec2(150, 120));
  }
  queue_button(f.q, 0, true, ImVec2(500, 500));
  queue_button(f.q, 0, false, ImVec2(500, 500));
  int clicks = 0, frames = 0;
  while (!f.q.empty() && frames < 20) {
    f.frame([&](Context& c) {
      Ui ui = root_ui(c, Id::make("root"), c.screen_rect, layer_painter(c, Layer::Foreground));
      clicks += ui.interact(button, Id::make("button"), Sense::clicks()).clicked;
    });
    ++frames;
  }
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(frames, 6);  // a press frame and a release frame each
  EXPECT_EQ(f.ctx->imgui->IO.MousePos.x, 500.0f);
}

TEST(InputQueue, HeldButtonsOverruleWhatThePlatformLayerRead) {
  Fed f;
  ImGuiIO& io = f.ctx->imgui->IO;
  io.MouseDown[0] = true;  // a stale live reading
  EXPECT_EQ(feed_frame(f.q, io), 0u);
  EXPECT_FALSE(io.MouseDown[0]);
  queue_button(f.q, 1, true);
  EXPECT_EQ(feed_frame(f.q, io), 1u);
  io.MouseDown[1] = false;
  feed_frame(f.q, io);
  EXPECT_TRUE(io.MouseDown[1]);  // still held until its release comes
}

TEST(InputQueue, CharactersAndEditingKeysReachATextFieldInTheirOrder) {
  // "a", Backspace, "b" typed within one wait: the field must end with "b"
  // (ImGui's editor reads the frame's characters before its keys).
  Fed f;
  f.ctx->imgui->IO.KeyMap[ImGuiKey_Backspace] = key_code(Key::Backspace);
  std::string text;
  auto field = [&](Context&) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("w");
    if (f.ctx->frame_nr == 1) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##t", &text);
    ImGui::End();
  };
  f.frame(field);  // focus the field
  f.frame(field);
  queue_char(f.q, 'a');
  tap(f.q, Key::Backspace);
  for (char32_t c : std::u32string(U"bé")) queue_char(f.q, uint32_t(c));
  for (int i = 0; i < 10; ++i) f.frame(field);
  EXPECT_EQ(text, "bé");
}

// Typing as the window reports it: each character's key goes down, the
// character comes, the key comes up; Shift is held for capitals.
void type_keys(InputQueue& q, std::string_view text) {
  for (const char c : text) {
    const bool upper = c >= 'A' && c <= 'Z';
    int key = -1;
    if (upper || (c >= '0' && c <= '9') || c == ' ') key = c;
    else if (c >= 'a' && c <= 'z') key = c - 'a' + 'A';
    if (upper) queue_key(q, LEFT_SHIFT, true);
    if (key >= 0) queue_key(q, key, true);
    queue_char(q, uint32_t(static_cast<unsigned char>(c)));
    if (key >= 0) queue_key(q, key, false);
    if (upper) queue_key(q, LEFT_SHIFT, false);
  }
}

// A focused ImGui text field fed from the queue, frame by frame.
struct FedField {
  Fed f;
  std::string text;

  FedField() {
    ImGuiIO& io = f.ctx->imgui->IO;
    io.KeyMap[ImGuiKey_Backspace] = key_code(Key::Backspace);
    io.KeyMap[ImGuiKey_LeftArrow] = key_code(Key::Left);
    io.KeyMap[ImGuiKey_V] = key_code(Key::V);
    frame();  // focus the field
    frame();
  }
  void frame() {
    f.frame([&](Context& c) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::Begin("w");
      if (c.frame_nr == 1) ImGui::SetKeyboardFocusHere();
      ImGui::InputText("##t", &text);
      ImGui::End();
    });
  }
};

TEST(InputQueue, EverythingTypedBetweenTwoFramesReachesTheNextFrameInOrder) {
  // 40 characters at any speed: a slow frame must not make typing fall behind.
  const std::string typed = "Hello World, the quick brown fox 1234567";
  ASSERT_EQ(typed.size(), 40u);
  FedField field;
  type_keys(field.f.q, typed);
  field.frame();
  EXPECT_EQ(field.text, typed);
  // What stayed queued is only key releases and the presses of keys typed twice.
  for (int i = 0; i < 20 && !field.f.q.empty(); ++i) field.frame();
  EXPECT_TRUE(field.f.q.empty());
  EXPECT_EQ(field.text, typed);
  EXPECT_EQ(field.f.ctx->imgui->IO.KeyShift, false);
}

TEST(InputQueue, EditingKeysAndShortcutsKeepTheirPlaceAmongTheCharacters) {
  struct Case {
    const char* name;
    std::function<void(InputQueue&)> input;
    std::string expect;
  };
  const Case cases[] = {
      {"a typo taken back", [](InputQueue& q) {
         type_keys(q, "abx");
         tap(q, Key::Backspace);
         type_keys(q, "c");
       }, "abc"},
      {"the cursor moved, then typing", [](InputQueue& q) {
         type_keys(q, "ac");
         tap(q, Key::Left);
         type_keys(q, "b");
       }, "abc"},
      {"two backspaces in a row", [](InputQueue& q) {
         type_keys(q, "abcd");
         tap(q, Key::Backspace);
         tap(q, Key::Backspace);
         type_keys(q, "xy");
       }, "abxy"},
  };
  for (const Case& c : cases) {
    FedField field;
    c.input(field.f.q);
    for (int i = 0; i < 30 && !field.f.q.empty(); ++i) field.frame();
    field.frame();
    EXPECT_EQ(field.text, c.expect) << c.name;
  }
}

TEST(InputQueue, AShortcutPressedBetweenCharactersWaitsForTheCharactersBeforeIt) {
  Fed f;
  queue_char(f.q, 'a');
  queue_key(f.q, LEFT_CTRL, true);
  tap(f.q, Key::S);
  queue_key(f.q, LEFT_CTRL, false);
  queue_char(f.q, 'b');
  std::vector<std::string> frames;
  for (int i = 0; i < 10 && !f.q.empty(); ++i) {
    std::string seen;
    f.frame([&](Context& c) {
      for (ImWchar ch : c.imgui->IO.InputQueueCharacters) seen += char(ch);
      if (key_pressed(c, Key::S, {.ctrl = true})) seen += "^S";
      if (key_pressed(c, Key::S, {})) seen += "S";
    });
    frames.push_back(seen);
  }
  // "a" alone (Ctrl must not be held while it is typed), then Ctrl+S, then "b".
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames[0], "a");
  EXPECT_EQ(frames[1], "^S");
  std::string rest;
  for (std::size_t i = 2; i < frames.size(); ++i) rest += frames[i];
  EXPECT_EQ(rest, "b");
}

TEST(InputQueue, ATapShorterThanAFrameStillRegistersOnce) {
  // Pressed and let go 10 ms apart, both before the next frame: a press
  // frame, then a release frame; the same for two taps of one key.
  Fed f;
  tap(f.q, Key::Space);
  tap(f.q, Key::Space);
  std::vector<bool> pressed;
  for (int i = 0; i < 5; ++i) f.frame([&](Context& c) { pressed.push_back(key_pressed(c, Key::Space)); });
  EXPECT_EQ(pressed, (std::vector<bool>{true, false, true, false, false}));
}

TEST(InputQueue, TypingAfterAClickWaitsForTheClickAndAClickAfterTypingWaitsForTheTyping) {
  Fed f;
  queue_button(f.q, 0, true, ImVec2(10, 10));
  queue_button(f.q, 0, false, ImVec2(10, 10));
  queue_char(f.q, 'a');
  queue_char(f.q, 'b');
  queue_button(f.q, 0, true, ImVec2(20, 20));
  std::vector<std::string> frames;
  for (int i = 0; i < 10 && !f.q.empty(); ++i) {
    std::string seen;
    const ImGuiIO& io = f.ctx->imgui->IO;
    f.frame([&](Context&) {
      if (io.MouseDown[0]) seen += "v";
      for (ImWchar ch : io.InputQueueCharacters) seen += char(ch);
    });
    frames.push_back(seen);
  }
  // Press; release (the click); "ab"; the next press.
  EXPECT_EQ(frames, (std::vector<std::string>{"v", "", "ab", "v"}));
}

TEST(InputQueue, WhatIsNoKeyButtonOrCharacterIsDropped) {
  InputQueue q;
  queue_key(q, -1, true);   // the platform's "unknown key"
  queue_key(q, 512, true);  // past ImGui's key table
  queue_button(q, -1, true);
  queue_button(q, 5, true);
  queue_char(q, 0);
  queue_char(q, 0xD800);  // half of a surrogate pair
  queue_char(q, 0x110000);
  EXPECT_TRUE(q.empty());
  queue_char(q, 0x1F600);
  queue_key(q, 511, true);
  queue_button(q, 4, true);
  EXPECT_EQ(q.events.size(), 3u);
}

}  // namespace
}  // namespace ui::tk
