// Key, mouse-button and character events queued as they arrive and handed to
// the frames in order.
//
// ImGui 1.86 reads key and button *state* once per frame. A key tapped within
// one wait of the window loop (pressed and let go before the next frame)
// would leave no trace, and a click could vanish the same way. The window's
// callbacks append events here instead; before each frame feed_frame() moves
// into ImGui's input everything that can share that frame: all characters
// typed, presses of different keys, a key's press (its release comes in the
// next frame). A slow frame therefore never makes typing fall behind, and
// every tap and click is still seen exactly once. The headless application
// driver of the tests feeds its input the same way.
#pragma once

#include <imgui.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace ui::tk {

struct InputEvent {
  enum class Type : uint8_t { Key, Button, Char };
  Type type = Type::Key;
  bool down = false;  // keys and buttons: pressed (true) or let go
  // Key: the platform's key code (GLFW's, as the key table uses);
  // button: 0 primary, 1 secondary, 2 middle, 3 and 4 extra; char: a code point.
  uint32_t code = 0;
  std::optional<ImVec2> pointer;  // buttons: where the pointer was at the event
};

struct InputQueue {
  std::deque<InputEvent> events;              // oldest first
  std::array<bool, 5> buttons_down{};         // as the frames fed so far have seen them

  bool empty() const { return events.empty(); }
};

// Appends an event. Key codes outside ImGui's key table, unknown buttons and
// characters that are not code points are dropped.
void queue_key(InputQueue& q, int key, bool down);
void queue_button(InputQueue& q, int button, bool down, std::optional<ImVec2> pointer = std::nullopt);
void queue_char(InputQueue& q, uint32_t code_point);

// Moves the next frame's events into io and returns how many were taken.
// Events that cannot share the frame with those before them stay queued, in
// order, for the next one:
// - a second change of a key or button (its press and release need a frame each);
// - a modifier change after a key went down, a character came or a button
//   changed (what was pressed keeps the modifiers it was pressed with), and
//   every later key press after such a held-back change;
// - a character after an editing key press (arrows, Backspace, Enter, a
//   Ctrl shortcut), and an editing key press after a held-back character:
//   ImGui's editor reads a frame's characters before its keys;
// - keys and characters after a button event, and a button event after
//   typing (a click may move the keyboard's focus);
// - a button event after a held-back one or at another pointer position.
// Modifier flags follow the modifier keys held. The buttons held are written
// into io every call, so a platform layer that reads the live button state
// before this call is overruled; the pointer moves to the position of the
// last button event taken.
std::size_t feed_frame(InputQueue& q, ImGuiIO& io);

}  // namespace ui::tk
