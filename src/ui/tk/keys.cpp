/*
 * Answers questions about the keyboard from ImGui's key arrays during a frame. A Key is turned
 * into an index of those arrays, and the time the key has been held tells a new press from a held
 * key. Consuming a press alters that time in ImGui itself, so readers that come later in the frame
 * miss the press, and the order of the calls decides who gets it. Claims on the keyboard are kept
 * apart from this, as a frame number in the context.
 */
#include "ui/tk/keys.hpp"

// The context first: it sets up ImGui's vector operators.
#include "ui/tk/context.hpp"

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <iterator>

namespace ui::tk {
namespace {

// A press is consumed by marking it as held a moment: ImGui then reports it
// as down but no longer as "went down this frame".
constexpr float CONSUMED = 1e-6f;

// Null outside a frame, so the readers built on it report no key and no modifiers then.
const ImGuiIO* frame_io(const Context& ctx) {
  if (ctx.imgui == nullptr || !ctx.in_frame) return nullptr;
  return &ctx.imgui->IO;
}

// The index under which the window reports a key: the platform layer's map
// for the keys ImGui names, else GLFW's code (headless contexts have no map).
int key_index(const ImGuiIO& io, Key key) {
  ImGuiKey named = -1;
  switch (key) {
    case Key::Escape: named = ImGuiKey_Escape; break;
    case Key::Enter: named = ImGuiKey_Enter; break;
    case Key::KeypadEnter: named = ImGuiKey_KeyPadEnter; break;
    case Key::Space: named = ImGuiKey_Space; break;
    case Key::Tab: named = ImGuiKey_Tab; break;
    case Key::Backspace: named = ImGuiKey_Backspace; break;
    case Key::Delete: named = ImGuiKey_Delete; break;
    case Key::Left: named = ImGuiKey_LeftArrow; break;
    case Key::Right: named = ImGuiKey_RightArrow; break;
    case Key::Up: named = ImGuiKey_UpArrow; break;
    case Key::Down: named = ImGuiKey_DownArrow; break;
    case Key::Home: named = ImGuiKey_Home; break;
    case Key::End: named = ImGuiKey_End; break;
    case Key::PageUp: named = ImGuiKey_PageUp; break;
    case Key::PageDown: named = ImGuiKey_PageDown; break;
    case Key::A: named = ImGuiKey_A; break;
    case Key::C: named = ImGuiKey_C; break;
    case Key::V: named = ImGuiKey_V; break;
    case Key::X: named = ImGuiKey_X; break;
    case Key::Y: named = ImGuiKey_Y; break;
    case Key::Z: named = ImGuiKey_Z; break;
    default: break;
  }
  // A negative map entry means the platform layer set none. Digits and letters such as B have no
  // name in the switch, so they go straight to GLFW's code.
  if (named >= 0 && named < ImGuiKey_COUNT && io.KeyMap[named] >= 0) return io.KeyMap[named];
  return key_code(key);
}

bool in_range(const ImGuiIO& io, int k) { return k >= 0 && k < int(std::size(io.KeysDown)); }

}  // namespace

// Digits and letters run consecutively in both enumerations, so an offset is enough: Key::D3 is 3
// past D0 and gives GLFW_KEY_0 + 3. Reordering those runs in Key would break this.
int key_code(Key key) {
  const auto k = static_cast<int>(key);
  if (key >= Key::D0 && key <= Key::D9) return GLFW_KEY_0 + (k - static_cast<int>(Key::D0));
  if (key >= Key::A && key <= Key::Z) return GLFW_KEY_A + (k - static_cast<int>(Key::A));
  switch (key) {
    case Key::Escape: return GLFW_KEY_ESCAPE;
    case Key::Enter: return GLFW_KEY_ENTER;
    case Key::KeypadEnter: return GLFW_KEY_KP_ENTER;
    case Key::Space: return GLFW_KEY_SPACE;
    case Key::Tab: return GLFW_KEY_TAB;
    case Key::Backspace: return GLFW_KEY_BACKSPACE;
    case Key::Delete: return GLFW_KEY_DELETE;
    case Key::Left: return GLFW_KEY_LEFT;
    case Key::Right: return GLFW_KEY_RIGHT;
    case Key::Up: return GLFW_KEY_UP;
    case Key::Down: return GLFW_KEY_DOWN;
    case Key::Home: return GLFW_KEY_HOME;
    case Key::End: return GLFW_KEY_END;
    case Key::PageUp: return GLFW_KEY_PAGE_UP;
    case Key::PageDown: return GLFW_KEY_PAGE_DOWN;
    default: return -1;
  }
}

Mods key_mods(const Context& ctx) {
  const ImGuiIO* io = frame_io(ctx);
  if (io == nullptr) return {};
  return {io->KeyCtrl, io->KeyShift, io->KeyAlt, io->KeySuper};
}

bool key_down(const Context& ctx, Key key) {
  const ImGuiIO* io = frame_io(ctx);
  if (io == nullptr) return false;
  const int k = key_index(*io, key);
  return in_range(*io, k) && io->KeysDown[k];
}

bool key_pressed(const Context& ctx, Key key) {
  const ImGuiIO* io = frame_io(ctx);
  if (io == nullptr) return false;
  const int k = key_index(*io, key);
  return in_range(*io, k) && io->KeysDown[k] && io->KeysDownDuration[k] == 0.0f;
}

// Ctrl+Shift+Z therefore does not count as Ctrl+Z.
bool key_pressed(const Context& ctx, Key key, Mods exact) { return key_pressed(ctx, key) && key_mods(ctx) == exact; }

void consume_key(Context& ctx, Key key) {
  if (ctx.imgui == nullptr || !ctx.in_frame) return;
  ImGuiIO& io = ctx.imgui->IO;
  const int k = key_index(io, key);
  // Only a new press is marked; a key held longer keeps its real time. key_down still reports the
  // consumed key as held.
  if (in_range(io, k) && io.KeysDown[k] && io.KeysDownDuration[k] == 0.0f) io.KeysDownDuration[k] = CONSUMED;
}

bool keyboard_taken(const Context& ctx) {
  if (ctx.imgui == nullptr) return false;
  // Frame 0 stands for no claim. A claim made in frame 10 holds in frames 10 and 11 and has lapsed
  // in 12.
  const bool claimed = ctx.keyboard_claim_frame != 0 && ctx.keyboard_claim_frame + 1 >= ctx.frame_nr;
  return claimed || ctx.imgui->IO.WantTextInput || ctx.imgui->ActiveId != 0;
}

void claim_keyboard(Context& ctx) { ctx.keyboard_claim_frame = std::max<uint64_t>(ctx.frame_nr, 1); }

}  // namespace ui::tk
