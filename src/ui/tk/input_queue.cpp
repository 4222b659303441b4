#include "ui/tk/input_queue.hpp"

#include "ui/tk/geom.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <iterator>

namespace ui::tk {
namespace {

// ImGui's key table: io.KeysDown[512].
constexpr std::size_t KEY_COUNT = sizeof(ImGuiIO::KeysDown) / sizeof(bool);

bool is_modifier(uint32_t key) { return key >= GLFW_KEY_LEFT_SHIFT && key <= GLFW_KEY_RIGHT_SUPER; }

bool key_held(const ImGuiIO& io, int a, int b) { return io.KeysDown[a] || io.KeysDown[b]; }

}  // namespace

void queue_key(InputQueue& q, int key, bool down) {
  if (key < 0 || key >= int(KEY_COUNT)) return;
  q.events.push_back({InputEvent::Type::Key, down, uint32_t(key), std::nullopt});
}

void queue_button(InputQueue& q, int button, bool down, std::optional<ImVec2> pointer) {
  if (button < 0 || button >= int(q.buttons_down.size())) return;
  q.events.push_back({InputEvent::Type::Button, down, uint32_t(button), pointer});
}

void queue_char(InputQueue& q, uint32_t code_point) {
  if (code_point == 0 || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return;
  q.events.push_back({InputEvent::Type::Char, false, code_point, std::nullopt});
}

std::size_t feed_frame(InputQueue& q, ImGuiIO& io) {
  // What this frame has taken so far.
  std::array<bool, KEY_COUNT> key_changed{};
  std::array<bool, 5> button_changed{};
  bool had_char = false;
  bool had_key = false;  // a key other than a modifier
  std::optional<ImVec2> pointer;

  std::size_t taken = 0;
  while (!q.events.empty()) {
    const InputEvent& e = q.events.front();
    if (e.type == InputEvent::Type::Key) {
      const bool modifier = is_modifier(e.code);
      if (key_changed[e.code] || (had_char && !modifier)) break;
      key_changed[e.code] = true;
      had_key = had_key || !modifier;
      io.KeysDown[e.code] = e.down;
    } else if (e.type == InputEvent::Type::Button) {
      if (button_changed[e.code]) break;
      if (pointer && e.pointer && !same_point(*pointer, *e.pointer)) break;
      button_changed[e.code] = true;
      q.buttons_down[e.code] = e.down;
      if (e.pointer) pointer = e.pointer;
    } else {
      if (had_key) break;
      had_char = true;
      io.AddInputCharacter(e.code);
    }
    q.events.pop_front();
    ++taken;
  }

  for (std::size_t b = 0; b < q.buttons_down.size(); ++b) io.MouseDown[b] = q.buttons_down[b];
  if (pointer) io.MousePos = *pointer;
  io.KeyCtrl = key_held(io, GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL);
  io.KeyShift = key_held(io, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT);
  io.KeyAlt = key_held(io, GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT);
#ifdef _WIN32
  io.KeySuper = false;  // the system keeps the Windows key for itself
#else
  io.KeySuper = key_held(io, GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER);
#endif
  return taken;
}

}  // namespace ui::tk
