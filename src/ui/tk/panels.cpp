#include "ui/tk/panels.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "ui/tk/scroll.hpp"

namespace ui::tk::panels {
namespace {

constexpr ImGuiWindowFlags PANEL_FLAGS =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
    ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoScrollbar |
    // A click must not lift a panel (or the central area) over the others:
    // the order is set every frame by the calls below.
    ImGuiWindowFlags_NoBringToFrontOnFocus;

float clamp_size(float size, float room) {
  if (!(size > 0.0f)) return 0.0f;
  return std::min(size, std::max(room, 0.0f));
}

Rect inset(const Rect& r, const Margin& m) {
  Rect in = Rect::from_xyxy(r.min.x + m.left, r.min.y + m.top, r.max.x - m.right, r.max.y - m.bottom);
  if (in.max.x < in.min.x) in.max.x = in.min.x;
  if (in.max.y < in.min.y) in.max.y = in.min.y;
  return in;
}

void paint_frame(const Painter& p, const Rect& r, const PanelFrame& frame) {
  if (!frame.fill.is_transparent()) p.rect_filled(r, frame.rounding, frame.fill);
  if (!frame.stroke.is_empty()) {
    // Inside the rectangle: the stroke's centre line lies half a width in.
    const float h = frame.stroke.width * 0.5f;
    const Rect sr = r.shrink(h);
    if (sr.width() >= 0.0f && sr.height() >= 0.0f) {
      CornerRadius cr = frame.rounding;
      cr.nw = std::max(cr.nw - h, 0.0f);
      cr.ne = std::max(cr.ne - h, 0.0f);
      cr.sw = std::max(cr.sw - h, 0.0f);
      cr.se = std::max(cr.se - h, 0.0f);
      p.rect_stroke(sr, cr, frame.stroke);
    }
  }
}

// Windows that stack above every panel: ImGui's tooltips and popups and the
// floating layers (and screen-layer scroll areas drawn in front). Those begun
// earlier in the frame go back over a panel brought to the front, in their order.
bool stays_above_panels(const ImGuiWindow& w) {
  if (w.Flags & ImGuiWindowFlags_ChildWindow) return false;
  if (w.Flags & (ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_Popup)) return true;
  const std::string_view name = w.Name != nullptr ? std::string_view(w.Name) : std::string_view();
  return name.starts_with("##tw_layer_") || name.starts_with(scroll_detail::FRONT_PREFIX);
}

void raise_over(ImGuiContext& g, const ImGuiWindow* panel) {
  std::vector<ImGuiWindow*> raise;
  for (ImGuiWindow* w : g.Windows)
    if (w != panel && w->LastFrameActive == g.FrameCount && w->Active && stays_above_panels(*w)) raise.push_back(w);
  for (ImGuiWindow* w : raise) ImGui::BringWindowToDisplayFront(w);
}

}  // namespace

Rect available(const Context& ctx) {
  Rect r = ctx.panel_free;
  if (r.max.x < r.min.x) r.max.x = r.min.x;
  if (r.max.y < r.min.y) r.max.y = r.min.y;
  return r;
}

Rect take(Context& ctx, Side side, float size) {
  Rect& free = ctx.panel_free;
  const Rect room = available(ctx);
  Rect r = room;
  switch (side) {
    case Side::Top: {
      const float s = clamp_size(size, room.height());
      r.max.y = room.min.y + s;
      free.min.y = r.max.y;
      break;
    }
    case Side::Bottom: {
      const float s = clamp_size(size, room.height());
      r.min.y = room.max.y - s;
      free.max.y = r.min.y;
      break;
    }
    case Side::Left: {
      const float s = clamp_size(size, room.width());
      r.max.x = room.min.x + s;
      free.min.x = r.max.x;
      break;
    }
    case Side::Right: {
      const float s = clamp_size(size, room.width());
      r.min.x = room.max.x - s;
      free.max.x = r.min.x;
      break;
    }
  }
  return r;
}

Rect content_rect(Side side, const Rect& strip, float full) {
  if (!(full > 0.0f)) return strip;
  switch (side) {
    case Side::Left: return Rect::from_xyxy(strip.max.x - full, strip.min.y, strip.max.x, strip.max.y);
    case Side::Right: return Rect::from_xyxy(strip.min.x, strip.min.y, strip.min.x + full, strip.max.y);
    case Side::Top: return Rect::from_xyxy(strip.min.x, strip.max.y - full, strip.max.x, strip.max.y);
    case Side::Bottom: return Rect::from_xyxy(strip.min.x, strip.min.y, strip.max.x, strip.min.y + full);
  }
  return strip;
}

PanelOpen panel_begin_clipped(Context& ctx, Id id, const Rect& rect, const Rect& layout_rect, const PanelFrame& frame,
                              bool behind) {
  PanelOpen open;
  open.rect = rect;
  const Rect safe = rect.is_finite() ? rect : Rect{};
  const Rect lay = layout_rect.is_finite() ? layout_rect : safe;
  Painter p = layer_painter(ctx, Layer::Background);
  // A panel squeezed to nothing has no window: it would catch the pointer
  // along an edge of its neighbours.
  if (ctx.imgui != nullptr && ctx.in_frame && safe.is_positive()) {
    ImGuiContext* const prev = make_current(ctx);
    ImGuiContext& g = *ctx.imgui;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::SetNextWindowPos(safe.min);
    ImGui::SetNextWindowSize(safe.size());
    const std::string name = fmt::format("##tw_panel_{:016x}", id.value);
    ImGui::Begin(name.c_str(), nullptr, PANEL_FLAGS);
    ImGui::PopStyleVar(4);
    ImGuiWindow* const win = g.CurrentWindow;
    if (behind) ImGui::BringWindowToDisplayBack(win);
    else {
      ImGui::BringWindowToDisplayFront(win);
      raise_over(g, win);
    }
    open.window = true;
    p.list = win->DrawList;
    p.clip = Rect::everything();
    if (prev != nullptr && prev != ctx.imgui) ImGui::SetCurrentContext(prev);
  } else {
    p.list = nullptr;  // measure only
  }
  p = p.with_clip_rect(safe);
  // The frame goes down first so the content lies on top of it.
  paint_frame(p, lay, frame);
  open.ui = root_ui(ctx, id, inset(lay, frame.inner_margin), p);
  // The content clips to the panel (the sliding panel shows part of it).
  open.ui.painter = p;
  return open;
}

PanelOpen panel_begin(Context& ctx, Id id, const Rect& rect, const PanelFrame& frame, bool behind) {
  return panel_begin_clipped(ctx, id, rect, rect, frame, behind);
}

void panel_end(Context& ctx, PanelOpen& open) {
  if (!open.window) return;
  ImGuiContext* const prev = make_current(ctx);
  ImGui::End();
  open.window = false;
  if (prev != nullptr && prev != ctx.imgui) ImGui::SetCurrentContext(prev);
}

}  // namespace ui::tk::panels
