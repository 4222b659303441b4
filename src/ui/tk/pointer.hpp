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

}  // namespace ui::tk
