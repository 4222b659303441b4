// The keyboard as the interface reads it: whether a key went down this frame
// (with which modifiers), and consuming a press so that nothing drawn later
// in the frame acts on it too. Every screen, dialog and the shell read keys
// here, never from ImGui's key arrays.
#pragma once

#include <cstdint>

namespace ui::tk {

struct Context;

enum class Key : uint8_t {
  Escape,
  Enter,
  KeypadEnter,
  Space,
  Tab,
  Backspace,
  Delete,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
  D0, D1, D2, D3, D4, D5, D6, D7, D8, D9,  // the digit row
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
};

// The modifier keys held this frame.
struct Mods {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;

  constexpr bool none() const { return !ctrl && !shift && !alt && !super; }
  constexpr bool operator==(const Mods&) const = default;
};

// The key's index in the platform layer's key table (GLFW key codes).
int key_code(Key key);

Mods key_mods(const Context& ctx);
// Held down this frame.
bool key_down(const Context& ctx, Key key);
// Went down this frame and nobody consumed it; a held key's repeats do not
// count. Outside a frame nothing is pressed.
bool key_pressed(const Context& ctx, Key key);
// The same, with exactly these modifiers held.
bool key_pressed(const Context& ctx, Key key, Mods exact);
// Hides this frame's press of the key from everything that reads it later.
void consume_key(Context& ctx, Key key);
// A text field or a widget being pressed or dragged has the keyboard, or a
// field claimed it this frame or the one before: the shell's shortcuts leave
// keys alone.
bool keyboard_taken(const Context& ctx);
// A field that asked for the keyboard holds it until ImGui hands it over (a
// frame or two later): keys typed meanwhile are the field's, not shortcuts.
void claim_keyboard(Context& ctx);

}  // namespace ui::tk
