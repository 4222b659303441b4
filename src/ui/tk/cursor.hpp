// The mouse cursor: widgets ask for one each frame (the last request of a
// frame wins), the window shows it after the frame, and tests read it.
//
//   if (resp.hovered) tk::set_cursor_icon(ctx, resp.dragged ? tk::CursorIcon::Grabbing : tk::CursorIcon::Grab);
//   ...
//   EXPECT_EQ(tk::cursor_icon(ctx), tk::CursorIcon::Grab);  // headless, after the frame
//
// ImGui's own widgets (text fields) ask through ImGui; a request of theirs
// made after ours wins the same way. ImGui's platform layer never sets the
// cursor itself: the window runner shows cursor_icon() after every frame,
// with the open and closed hands drawn by us (GLFW has none).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ui::tk {

struct Context;

enum class CursorIcon : uint8_t {
  Default,
  PointingHand,
  NotAllowed,
  Text,
  ResizeHorizontal,
  ResizeVertical,
  Move,
  Grab,       // open hand: something that can be dragged (the map)
  Grabbing,   // closed hand: being dragged
  Crosshair,  // picking a point (the route planner)
};

// Asks for a mouse cursor for this frame (the last request of a frame wins).
void set_cursor_icon(Context& ctx, CursorIcon icon);
// The cursor asked for in the current (or, between frames, the last) frame.
CursorIcon cursor_icon(const Context& ctx);

// A cursor picture of our own: straight (not premultiplied) RGBA rows from
// the top, as the window system takes it, with the point that clicks.
struct CursorImage {
  int width = 0;
  int height = 0;
  int hot_x = 0;
  int hot_y = 0;
  std::vector<uint8_t> rgba;  // width * height * 4
};

// The pictures of the cursors the window system lacks (the two hands) at a
// size for `scale` (1: a 24-pixel cursor); none for the others.
std::optional<CursorImage> cursor_image(CursorIcon icon, float scale = 1.0f);

}  // namespace ui::tk
