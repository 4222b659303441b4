/*
 * Opens and closes screen layers, each backed by an ImGui window whose draw list the returned Ui
 * paints into. Opening switches to the toolkit's ImGui context, begins the window, settles its
 * stacking and puts the earlier context back; closing does the same switch around End. Every open
 * that began a window needs its matching close, in nested order, as ImGui requires of Begin and
 * End.
 */
#include "ui/tk/floating.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace ui::tk::floating {
namespace {

constexpr ImGuiWindowFlags LAYER_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                         ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoScrollbar;

// Tooltip-order windows of this frame go back on top of a foreground layer
// begun after them, so both drawing and hovering keep the order.
void raise_tooltip_windows(ImGuiContext& g) {
  std::vector<ImGuiWindow*> raise;
  for (ImGuiWindow* w : g.Windows)
    if ((w->Flags & ImGuiWindowFlags_Tooltip) && !(w->Flags & ImGuiWindowFlags_ChildWindow) &&
        w->LastFrameActive == g.FrameCount)
      raise.push_back(w);
  // Collected first because bringing a window to the front reorders g.Windows, which the loop
  // above walks. Raising them in their existing order keeps their order among themselves.
  for (ImGuiWindow* w : raise) ImGui::BringWindowToDisplayFront(w);
}

}  // namespace

LayerOpen layer_begin(tk::Context& ctx, const LayerSpec& spec) {
  LayerOpen open;
  const tk::Rect rect = spec.rect.is_finite() ? spec.rect : tk::Rect::from_min_size({0, 0}, {0, 0});
  const tk::Painter base = tk::layer_painter(ctx, tk::Layer::Foreground);
  // No window is begun here, so open.window stays false and layer_end returns at once.
  if (ctx.imgui == nullptr || !ctx.in_frame) {
    // Between frames: measure only, like a layer painter.
    open.ui = tk::root_ui(ctx, spec.id, rect, base.with_opacity(spec.opacity));
    return open;
  }
  ImGuiContext* const prev = tk::make_current(ctx);
  ImGuiContext& g = *ctx.imgui;

  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::SetNextWindowPos(rect.min);
  ImGui::SetNextWindowSize(ImVec2(std::max(rect.width(), 1.0f), std::max(rect.height(), 1.0f)));
  // ImGui knows a window by its name, so the same id finds the same window again next frame.
  const std::string name = fmt::format("##tw_layer_{:016x}", spec.id.value);
  ImGuiWindowFlags flags = LAYER_FLAGS;
  if (spec.order == Order::Tooltip) flags |= ImGuiWindowFlags_Tooltip;
  ImGui::Begin(name.c_str(), nullptr, flags);
  // Begin has read these by now; popping them here keeps them from windows begun inside the layer.
  ImGui::PopStyleVar(3);
  ImGuiWindow* const win = g.CurrentWindow;
  ImGui::BringWindowToDisplayFront(win);
  if (spec.order == Order::Foreground) raise_tooltip_windows(g);
  open.window = true;

  tk::Painter p = base;
  p.list = win->DrawList;
  p.clip = tk::Rect::everything();
  open.ui = tk::root_ui(ctx, spec.id, rect, p.with_opacity(spec.opacity));
  // Only the painter's clip grows; the window keeps the size of rect.
  if (spec.paint_margin > 0.0f) open.ui.painter.clip = rect.expand(spec.paint_margin);
  if (prev != nullptr && prev != ctx.imgui) ImGui::SetCurrentContext(prev);
  return open;
}

void layer_end(tk::Context& ctx, LayerOpen& open) {
  if (!open.window) return;
  ImGuiContext* const prev = tk::make_current(ctx);
  ImGui::End();
  open.window = false;
  if (prev != nullptr && prev != ctx.imgui) ImGui::SetCurrentContext(prev);
}

}  // namespace ui::tk::floating
