// The toolkit's window behind a scroll area of a driven frame: where a
// layout test reads the area's visible box, its content's height and its
// scroll bars.
#pragma once

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>

#include "../driver.hpp"
#include "ui/tk/id.hpp"

namespace ui::test {

// The window of a scroll area (its id's source) as the toolkit made it this
// frame; null when the frame drew none.
inline const ImGuiWindow* area_window(Driver& d, std::string_view key) {
  const tk::Id id = tk::Id::make(key);
  const std::string hex = fmt::format("{:016x}", id.value);
  for (ImGuiWindow* w : d.ctx().imgui->Windows) {
    if (!w->WasActive) continue;
    if (w->ChildId == ImGuiID(id.imgui_id()) || std::string_view(w->Name).ends_with(hex)) return w;
  }
  return nullptr;
}

}  // namespace ui::test
