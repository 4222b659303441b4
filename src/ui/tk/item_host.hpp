// Where an ImGui widget of ours (a text editor, the colour button) lives. A
// region painting into an ImGui window's own list makes the widget one of
// that window's items; a region painting on a layer has no window, so the
// widget gets a borderless window of its own over its rectangle.
#pragma once

#include <string_view>

#include "ui/tk/geom.hpp"
#include "ui/tk/id.hpp"
#include "ui/tk/ui.hpp"

namespace ui::tk {

struct ItemHost {
  ImGuiWindow* window = nullptr;  // the window the widget is placed in
  bool inline_item = false;       // one of the current window's items
  ImVec2 saved_cursor{0, 0};      // that window's cursor, put back at the end
};

// Opens the host for a widget over `rect` (ImGui's context must be current).
// The own window is named "##<name><id>". With `follow_layer` it keeps to the
// painter's layer: behind real windows on the background layer and in front
// of them on the foreground one, and never raised by a click.
ItemHost begin_item_host(const Ui& ui, Id id, const Rect& rect, std::string_view name, bool follow_layer);
void end_item_host(const ItemHost& host);

}  // namespace ui::tk
