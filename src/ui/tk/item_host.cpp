/*
 * Places an ImGui widget either among the items of the window being painted or in a bare window of
 * its own. The returned host remembers which way was taken, and the closing call reads it to put
 * the cursor back or end the window, so each opening needs one closing with the same host.
 */
#include "ui/tk/item_host.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

namespace ui::tk {

ItemHost begin_item_host(const Ui& ui, Id id, const Rect& rect, std::string_view name, bool follow_layer) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ItemHost h;
  ImGuiWindow* cur = g.CurrentWindow;
  h.inline_item = cur != nullptr && ui.painter.list != nullptr && cur->DrawList == ui.painter.list;
  if (h.inline_item) {
    h.saved_cursor = cur->DC.CursorPos;
    h.window = cur;
    return h;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::SetNextWindowPos(rect.min);
  // ImGui reads a size of 0 as fit to contents, so an empty rectangle becomes 1 by 1; the minimum
  // size pushed above lets that through.
  ImGui::SetNextWindowSize(ImVec2(std::max(rect.width(), 1.0f), std::max(rect.height(), 1.0f)));
  const std::string title = fmt::format("##{}{:016x}", name, id.value);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                           ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse;
  if (follow_layer) flags |= ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::Begin(title.c_str(), nullptr, flags);
  // Begin has already read the three styles, so the widget inside sees the caller's again.
  ImGui::PopStyleVar(3);
  h.window = g.CurrentWindow;
  if (follow_layer) {
    const ImDrawList* bg = ImGui::GetBackgroundDrawList();
    if (ui.painter.list == bg || ui.painter.list == nullptr) ImGui::BringWindowToDisplayBack(h.window);
    else ImGui::BringWindowToDisplayFront(h.window);
  }
  return h;
}

void end_item_host(const ItemHost& h) {
  if (h.inline_item) h.window->DC.CursorPos = h.saved_cursor;
  else ImGui::End();
}

}  // namespace ui::tk
