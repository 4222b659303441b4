// The pointer as the interface reads it: where it is and how far the wheel
// turned this frame. Everything outside tk reads the pointer and the wheel
// here, never from ImGui's input.
#pragma once

#include <optional>

#include "ui/tk/geom.hpp"

namespace ui::tk {

struct Context;

// Where the pointer is this frame; none outside a frame, and when the
// window has no pointer (it left the window, or a test put it nowhere).
std::optional<ImVec2> pointer_pos(const Context& ctx);

// The wheel's turn this frame in notches: y up (away from the player) is
// positive, x to the right positive. Zero outside a frame.
ImVec2 wheel(const Context& ctx);

// A pointer resting where it lay when the window opened, taken for no pointer
// at all (a screenshot run shows no hover the run did not ask for). Once it
// moves, or a button goes down, it is the pointer again for good.
struct RestingPointer {
  std::optional<ImVec2> first;  // the first real position seen
  bool live = false;
};
// The position to give the frame for the platform's `platform` position
// (positions off the window pass through unchanged).
ImVec2 unless_resting(RestingPointer& r, ImVec2 platform, bool button_down);

}  // namespace ui::tk
