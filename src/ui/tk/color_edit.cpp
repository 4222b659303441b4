#include "ui/tk/color_edit.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "ui/tk/context.hpp"
#include "ui/tk/probe.hpp"

namespace ui::tk {

float channel_to_unit(uint8_t c) { return float(c) / 255.0f; }

uint8_t channel_from_unit(float f) {
  if (!(f > 0.0f)) return 0;  // NaN too
  if (f >= 1.0f) return 255;
  return uint8_t(std::floor(f * 255.0f + 0.5f));
}

Response colour_edit_button(Ui& ui, Id id, std::array<uint8_t, 3>& rgb) {
  Context& ctx = *ui.ctx;
  const float side = ui.spacing.interact_size.y;
  Response out;
  out.id = id;
  out.sense = Sense::clicks();
  out.enabled = ui.enabled;
  if (ctx.imgui == nullptr || !ctx.in_frame) {
    out.rect = ui.allocate_exact_size({side, side}, Sense::hover()).first;
    return out;
  }
  ImGuiContext& g = *ctx.imgui;
  ImGuiContext* const prev = make_current(ctx);
  const float frame_h = ImGui::GetFrameHeight();
  const Rect rect = ui.allocate_exact_size({frame_h, frame_h}, Sense::hover()).first;
  out.rect = rect;

  // Inside the ImGui window whose list we draw into, the button is one of its
  // items; otherwise it gets a borderless window of its own at the spot.
  ImGuiWindow* cur = g.CurrentWindow;
  const bool inline_item = cur != nullptr && ui.painter.list != nullptr && cur->DrawList == ui.painter.list;
  ImVec2 saved_cursor(0, 0);
  if (inline_item) {
    saved_cursor = cur->DC.CursorPos;
  } else {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::SetNextWindowPos(rect.min);
    ImGui::SetNextWindowSize(ImVec2(std::max(rect.width(), 1.0f), std::max(rect.height(), 1.0f)));
    const std::string name = fmt::format("##tk_colour_{:016x}", id.value);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                       ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::Begin(name.c_str(), nullptr, flags);
    ImGui::PopStyleVar(3);
  }
  const Rect clip = ui.painter.clip.intersect(rect);
  ImGui::PushClipRect(clip.min, clip.max, true);
  if (!ui.enabled) ImGui::BeginDisabled();
  ImGui::SetCursorScreenPos(rect.min);
  ImGui::PushOverrideID(id.imgui_id());
  float col[3] = {channel_to_unit(rgb[0]), channel_to_unit(rgb[1]), channel_to_unit(rgb[2])};
  const bool edited = ImGui::ColorEdit3("##colour", col, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel);
  out.hovered = ImGui::IsItemHovered();
  out.contains_pointer = out.hovered;
  out.clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  ImGui::PopID();
  if (!ui.enabled) ImGui::EndDisabled();
  ImGui::PopClipRect();
  if (inline_item) cur->DC.CursorPos = saved_cursor;
  else ImGui::End();
  ImGui::SetCurrentContext(prev);

  if (edited) {
    const std::array<uint8_t, 3> picked = {channel_from_unit(col[0]), channel_from_unit(col[1]),
                                           channel_from_unit(col[2])};
    if (picked != rgb) {
      rgb = picked;
      out.mark_changed();
    }
  }
  probe::widget(ui, probe::Kind::Button, "", out,
                {.value = fmt::format("{},{},{}", rgb[0], rgb[1], rgb[2])});
  return out;
}

}  // namespace ui::tk
