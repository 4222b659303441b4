/*
 * Shows a colour as a square ImGui button and writes what its picker chooses back into the
 * caller's bytes. The bytes become floats for ImGui and are rounded back afterwards. Outside a
 * frame the button only takes up its space.
 */
#include "ui/tk/color_edit.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "ui/tk/context.hpp"
#include "ui/tk/item_host.hpp"
#include "ui/tk/probe.hpp"

namespace ui::tk {

float channel_to_unit(uint8_t c) { return float(c) / 255.0f; }

uint8_t channel_from_unit(float f) {
  if (!(f > 0.0f)) return 0;  // NaN too
  if (f >= 1.0f) return 255;
  // The added half rounds to nearest, so float error can't lose a step: 128 becomes about 0.50196,
  // then 128.5, then 128 again.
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
  // Must precede GetFrameHeight, which reads the current context; prev is put back once the item
  // is done.
  ImGuiContext* const prev = make_current(ctx);
  const float frame_h = ImGui::GetFrameHeight();
  const Rect rect = ui.allocate_exact_size({frame_h, frame_h}, Sense::hover()).first;
  out.rect = rect;

  const ItemHost host = begin_item_host(ui, id, rect, "tk_colour_", false);
  const Rect clip = ui.painter.clip.intersect(rect);
  ImGui::PushClipRect(clip.min, clip.max, true);
  if (!ui.enabled) ImGui::BeginDisabled();
  ImGui::SetCursorScreenPos(rect.min);
  // Replaces the ID stack's seed, so "##colour" hashes from id alone, whatever the host window.
  ImGui::PushOverrideID(id.imgui_id());
  float col[3] = {channel_to_unit(rgb[0]), channel_to_unit(rgb[1]), channel_to_unit(rgb[2])};
  const bool edited = ImGui::ColorEdit3("##colour", col, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel);
  out.hovered = ImGui::IsItemHovered();
  out.contains_pointer = out.hovered;
  out.clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  ImGui::PopID();
  if (!ui.enabled) ImGui::EndDisabled();
  ImGui::PopClipRect();
  end_item_host(host);
  ImGui::SetCurrentContext(prev);

  if (edited) {
    const std::array<uint8_t, 3> picked = {channel_from_unit(col[0]), channel_from_unit(col[1]),
                                           channel_from_unit(col[2])};
    // A small edit can round to the same bytes (0.502 still gives 128) and is then no change.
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
