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

// Keys that type: the window sends their character as an event of its own,
// so the key itself edits nothing.
bool is_printable(uint32_t key) {
  return (key >= GLFW_KEY_SPACE && key <= GLFW_KEY_GRAVE_ACCENT) || key == GLFW_KEY_WORLD_1 ||
         key == GLFW_KEY_WORLD_2 || (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_EQUAL && key != GLFW_KEY_KP_ENTER);
}

bool key_held(const ImGuiIO& io, int a, int b) { return io.KeysDown[a] || io.KeysDown[b]; }

// The modifier keys as the queue has them at some point of its events.
struct ModifierKeys {
  std::array<bool, GLFW_KEY_RIGHT_SUPER - GLFW_KEY_LEFT_SHIFT + 1> down{};

  explicit ModifierKeys(const ImGuiIO& io) {
    for (std::size_t i = 0; i < down.size(); ++i) down[i] = io.KeysDown[GLFW_KEY_LEFT_SHIFT + i];
  }
  void set(uint32_t key, bool d) { down[key - GLFW_KEY_LEFT_SHIFT] = d; }
  bool held(int key) const { return down[std::size_t(key - GLFW_KEY_LEFT_SHIFT)]; }
  // Ctrl, Alt or Super: with one held, a letter is a shortcut, not typing.
  bool command() const {
    return held(GLFW_KEY_LEFT_CONTROL) || held(GLFW_KEY_RIGHT_CONTROL) || held(GLFW_KEY_LEFT_ALT) ||
           held(GLFW_KEY_RIGHT_ALT) || held(GLFW_KEY_LEFT_SUPER) || held(GLFW_KEY_RIGHT_SUPER);
  }
};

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
  // What this frame has taken, and what it has left for a later one. Events
  // left behind keep their order among themselves; what depends on them
  // stays behind with them.
  std::array<bool, KEY_COUNT> key_changed{};
  std::array<bool, KEY_COUNT> key_left{};
  std::array<bool, 5> button_changed{};
  bool buttons_left = false;
  bool pointer_seen = false;   // a button event, taken or left: the keyboard waits for the next frame
  bool button_taken = false;
  bool typed = false;          // a key other than a modifier went down, or a character came
  bool keyboard_left = false;  // a key or character event was left
  bool modifier_left = false;  // later presses would see the wrong modifiers
  bool edit_seen = false;      // an editing key went down: later characters come after it
  bool char_left = false;      // later editing keys come after a character left
  ModifierKeys mods(io);
  std::optional<ImVec2> pointer;

  std::size_t taken = 0;
  for (auto it = q.events.begin(); it != q.events.end();) {
    const InputEvent& e = *it;
    bool take = false;
    if (e.type == InputEvent::Type::Key) {
      const uint32_t k = e.code;
      const bool again = key_changed[k] || key_left[k];
      if (is_modifier(k)) {
        // A modifier changes for the whole frame: not under keys or buttons it did not hold.
        take = !again && !pointer_seen && !typed && !button_taken;
        mods.set(k, e.down);
        modifier_left = modifier_left || !take;
      } else {
        // ImGui's editor reads a frame's characters before its keys: an
        // editing key (or a shortcut) must not overtake characters typed before it.
        const bool editing = e.down && (!is_printable(k) || mods.command());
        take = !again && !pointer_seen && !(e.down && modifier_left) && !(editing && char_left);
        edit_seen = edit_seen || editing;
        typed = typed || (take && e.down);
      }
      if (take) {
        key_changed[k] = true;
        io.KeysDown[k] = e.down;
      } else {
        key_left[k] = true;
        keyboard_left = true;
      }
    } else if (e.type == InputEvent::Type::Button) {
      const uint32_t b = e.code;
      const bool moved = pointer && e.pointer && !same_point(*pointer, *e.pointer);
      // A click may move the keyboard's focus: typing before it stays before it.
      take = !button_changed[b] && !buttons_left && !moved && !typed && !keyboard_left;
      pointer_seen = true;
      if (take) {
        button_changed[b] = true;
        button_taken = true;
        q.buttons_down[b] = e.down;
        if (e.pointer) pointer = e.pointer;
      } else {
        buttons_left = true;
      }
    } else {
      take = !edit_seen && !pointer_seen;
      if (take) {
        io.AddInputCharacter(e.code);
        typed = true;
      } else {
        char_left = true;
        keyboard_left = true;
      }
    }
    if (take) {
      it = q.events.erase(it);
      ++taken;
    } else {
      ++it;
    }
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
