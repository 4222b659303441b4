#include "ui/tk/ui.hpp"

#include <algorithm>
#include <cmath>

#include "ui/tk/context.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/tessellation.hpp"
#include "ui/tk/word_wrap.hpp"

namespace ui::tk {
namespace {

float cross_pos(Align a, float lo, float hi, float size) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return std::isfinite(lo) ? lo : (std::isfinite(hi) ? hi - size : 0.0f);
  switch (a) {
    case Align::Min: return lo;
    case Align::Center: return (lo + hi - size) * 0.5f;
    case Align::Max: return hi - size;
  }
  return lo;
}

// Where the first item of an empty region would sit: the seed of its used rectangle.
ImVec2 seed_point(const Layout& l, const Rect& cursor) {
  switch (l.main_dir) {
    case Direction::LeftToRight: return {cursor.min.x, cross_pos(l.cross_align, cursor.min.y, cursor.max.y, 0)};
    case Direction::RightToLeft: return {cursor.max.x, cross_pos(l.cross_align, cursor.min.y, cursor.max.y, 0)};
    case Direction::TopDown: return {cross_pos(l.cross_align, cursor.min.x, cursor.max.x, 0), cursor.min.y};
    case Direction::BottomUp: return {cross_pos(l.cross_align, cursor.min.x, cursor.max.x, 0), cursor.max.y};
  }
  return cursor.min;
}

// An ImGui window (or a modal popup) lies between the pointer and what this
// painter draws: the widget must not react.
bool covered_by_window(const Context& ctx, const Painter& painter) {
  const ImGuiContext& g = *ctx.imgui;
  if (painter.list == nullptr) return false;
  // The foreground layer is drawn over every window.
  const auto* vp = static_cast<const ImGuiViewportP*>(g.Viewports[0]);
  if (painter.list == vp->DrawLists[1]) return false;
  if (g.HoveredWindow != nullptr) return g.HoveredWindow->DrawList != painter.list;
  // A modal popup hides the hovered window from ImGui; whatever lies behind
  // it must not react either.
  for (int i = g.OpenPopupStack.Size - 1; i >= 0; --i) {
    const ImGuiWindow* w = g.OpenPopupStack.Data[i].Window;
    if (w != nullptr && (w->Flags & ImGuiWindowFlags_Modal) && w->Active) return w->DrawList != painter.list;
  }
  return false;
}

// Closes the innermost slot, `paint` drawing into it through a copy of
// `painter` on the slot's list (nothing when there is no painter).
template <class Paint>
void close_top_slot_with(detail::ContextState& st, const Painter* painter, Paint&& paint) {
  const detail::OpenSlot top = st.open_slots.back();
  ImDrawListSplitter& splitter = *st.splitters[st.open_slots.size() - 1];
  splitter.SetCurrentChannel(top.list, 0);
  if (painter != nullptr) {
    Painter p = *painter;
    p.list = top.list;
    paint(p);
  }
  splitter.Merge(top.list);
  st.open_slots.pop_back();
}

void close_top_slot(detail::ContextState& st, const Painter* painter, std::span<const Shape> shapes) {
  close_top_slot_with(st, painter, [&](const Painter& p) {
    for (const Shape& s : shapes) p.add(s);
  });
}

// The open slot of this serial, the slots opened inside it closed empty; false when it is gone.
bool close_inner_slots(detail::ContextState& st, ShapeSlot slot) {
  if (slot.serial == 0) return false;
  const auto it = std::find_if(st.open_slots.begin(), st.open_slots.end(),
                               [&](const detail::OpenSlot& s) { return s.serial == slot.serial; });
  if (it == st.open_slots.end()) return false;  // already closed (the frame it belonged to ended)
  const std::size_t index = std::size_t(it - st.open_slots.begin());
  // Slots opened inside this one and never filled close empty first.
  while (st.open_slots.size() > index + 1) close_top_slot(st, nullptr, {});
  return true;
}

}  // namespace

void detail::close_open_slots(ContextState& st) {
  while (!st.open_slots.empty()) close_top_slot(st, nullptr, {});
}

// ---- responses ----

Response& Response::on_hover_cursor_hand() {
  if (hovered && enabled) on_hover_cursor(CursorIcon::PointingHand);
  return *this;
}

Response& Response::on_hover_cursor(CursorIcon icon) {
  // The context hangs off ImGui's (see create_context).
  if (!hovered || GImGui == nullptr || GImGui->IO.UserData == nullptr) return *this;
  set_cursor_icon(*static_cast<Context*>(GImGui->IO.UserData), icon);
  return *this;
}

Response& Response::on_hover_text(std::string_view text) {
  // The hover text names an icon-only widget for the tests' probe.
  if (GImGui != nullptr && GImGui->IO.UserData != nullptr && !text.empty()) {
    if (probe::Widget* w = probe::reported(*static_cast<Context*>(GImGui->IO.UserData), id); w != nullptr)
      w->tooltip = std::string(text);
  }
  if (!hovered || text.empty() || GImGui == nullptr || !GImGui->WithinFrameScope) return *this;
  ImGui::BeginTooltip();
  // Broken at spaces only, so a figure such as "16.0%" stays on one row.
  const float width = ImGui::GetFontSize() * 24.0f - ImGui::GetCursorPosX();
  const std::string rows = wrap_at_spaces(text, width, [](std::string_view piece) {
    return ImGui::CalcTextSize(piece.data(), piece.data() + piece.size()).x;
  });
  ImGui::TextUnformatted(rows.data(), rows.data() + rows.size());
  ImGui::EndTooltip();
  return *this;
}

Response Response::union_with(const Response& o) const {
  Response r = *this;
  r.rect = rect.union_with(o.rect);
  r.sense = {sense.click || o.sense.click, sense.drag || o.sense.drag};
  r.enabled = enabled || o.enabled;
  r.hovered = hovered || o.hovered;
  r.contains_pointer = contains_pointer || o.contains_pointer;
  r.clicked = clicked || o.clicked;
  r.secondary_clicked = secondary_clicked || o.secondary_clicked;
  r.double_clicked = double_clicked || o.double_clicked;
  r.is_pointer_button_down_on = is_pointer_button_down_on || o.is_pointer_button_down_on;
  r.dragged = dragged || o.dragged;
  r.drag_started = drag_started || o.drag_started;
  r.drag_stopped = drag_stopped || o.drag_stopped;
  r.changed = changed || o.changed;
  if (!dragged && o.dragged) r.drag_delta = o.drag_delta;
  return r;
}

// ---- regions ----

Ui root_ui(Context& ctx, Id id, const Rect& rect, const Painter& painter, Layout layout) {
  Ui u;
  u.ctx = &ctx;
  u.id = id;
  u.painter = painter.with_clip_rect(rect);
  u.layout = layout;
  u.max_rect = rect;
  u.cursor = rect;
  u.spacing = style(ctx).spacing;
  const ImVec2 seed = seed_point(layout, rect);
  u.min_rect = Rect{seed, seed};
  u.row_extent = layout.is_horizontal() ? rect.min.y : rect.min.x;
  return u;
}

Ui Ui::child_with_id(const Rect& rect, Layout l, Id child_id) {
  Ui c = root_ui(*ctx, child_id, rect, painter, l);
  c.painter = painter;  // a child draws under its parent's clip, not its own rectangle
  c.spacing = spacing;
  c.enabled = enabled;
  c.visible = visible;
  return c;
}

Ui Ui::child(const Rect& rect, Layout l) { return child_with_id(rect, l, next_id()); }

void Ui::set_invisible() {
  visible = false;
  painter = painter.with_opacity(0.0f);
}

Rect Ui::available_rect_before_wrap() const {
  Rect r = cursor;
  // A wrapping row offers the row being filled, not the rest of the region:
  // as high as the row's tallest item so far, at least an interactive
  // widget's height (what a row made by horizontal() gets).
  if (layout.main_wrap && layout.is_horizontal())
    r.max.y = std::min(r.max.y, std::max(row_extent, r.min.y + spacing.interact_size.y));
  if (r.max.x < r.min.x) r.max.x = r.min.x;
  if (r.max.y < r.min.y) r.max.y = r.min.y;
  return r;
}

Rect Ui::next_space(ImVec2 size) const {
  const bool wrap_row = layout.main_wrap && layout.is_horizontal();
  switch (layout.main_dir) {
    case Direction::LeftToRight:
    case Direction::RightToLeft: {
      const float x = layout.main_dir == Direction::LeftToRight ? cursor.min.x : cursor.max.x - size.x;
      const float lo = cursor.min.y, hi = wrap_row ? cursor.min.y + size.y : cursor.max.y;
      const float h = layout.cross_justify && std::isfinite(hi - lo) ? std::max(hi - lo, size.y) : size.y;
      const float y = layout.cross_justify ? lo : cross_pos(layout.cross_align, lo, hi, h);
      return Rect::from_min_size({x, y}, {size.x, h});
    }
    case Direction::TopDown:
    case Direction::BottomUp: {
      const float y = layout.main_dir == Direction::TopDown ? cursor.min.y : cursor.max.y - size.y;
      const float lo = cursor.min.x, hi = cursor.max.x;
      const float w = layout.cross_justify && std::isfinite(hi - lo) ? std::max(hi - lo, size.x) : size.x;
      const float x = layout.cross_justify ? lo : cross_pos(layout.cross_align, lo, hi, w);
      return Rect::from_min_size({x, y}, {w, size.y});
    }
  }
  return Rect::from_min_size(cursor.min, size);
}

void Ui::set_min_width(float width) {
  if (!(width > 0.0f) || !std::isfinite(width)) return;
  float x0 = max_rect.min.x;
  if (layout.main_dir == Direction::RightToLeft) {
    x0 = max_rect.max.x - width;
  } else if (!layout.is_horizontal()) {
    x0 = cross_pos(layout.cross_align, max_rect.min.x, max_rect.max.x, width);
  }
  min_rect = min_rect.union_with(Rect::from_xyxy(x0, min_rect.min.y, x0 + width, min_rect.min.y));
}

void Ui::set_min_height(float height) {
  if (!(height > 0.0f) || !std::isfinite(height)) return;
  float y0 = max_rect.min.y;
  if (layout.main_dir == Direction::BottomUp) {
    y0 = max_rect.max.y - height;
  } else if (layout.is_horizontal()) {
    y0 = cross_pos(layout.cross_align, max_rect.min.y, max_rect.max.y, height);
  }
  min_rect = min_rect.union_with(Rect::from_xyxy(min_rect.min.x, y0, min_rect.min.x, y0 + height));
}

std::pair<Rect, Response> Ui::allocate_exact_size(ImVec2 size, Sense sense) {
  size.x = std::isfinite(size.x) ? std::max(size.x, 0.0f) : 0.0f;
  size.y = std::isfinite(size.y) ? std::max(size.y, 0.0f) : 0.0f;
  // Wrapping rows start again at the region's start when the item does not fit.
  if (layout.main_wrap) {
    if (layout.main_dir == Direction::LeftToRight && cursor.min.x > max_rect.min.x &&
        cursor.min.x + size.x > max_rect.max.x) {
      cursor.min.x = max_rect.min.x;
      cursor.min.y = row_extent + spacing.item_spacing.y;
    } else if (layout.main_dir == Direction::RightToLeft && cursor.max.x < max_rect.max.x &&
               cursor.max.x - size.x < max_rect.min.x) {
      cursor.max.x = max_rect.max.x;
      cursor.min.y = row_extent + spacing.item_spacing.y;
    }
  }
  const Rect r = next_space(size);
  allocate_rect_space(r);
  const Id wid = next_id();
  return {r, interact(r, wid, sense)};
}

Response Ui::allocate_rect(const Rect& rect, Sense sense) {
  allocate_rect_space(rect);
  return interact(rect, next_id(), sense);
}

void Ui::allocate_rect_space(const Rect& r) {
  min_rect = min_rect.union_with(r);
  switch (layout.main_dir) {
    case Direction::LeftToRight:
      cursor.min.x = std::max(cursor.min.x, r.max.x + spacing.item_spacing.x);
      row_extent = std::max(row_extent, r.max.y);
      break;
    case Direction::RightToLeft:
      cursor.max.x = std::min(cursor.max.x, r.min.x - spacing.item_spacing.x);
      row_extent = std::max(row_extent, r.max.y);
      break;
    case Direction::TopDown:
      cursor.min.y = std::max(cursor.min.y, r.max.y + spacing.item_spacing.y);
      break;
    case Direction::BottomUp:
      cursor.max.y = std::min(cursor.max.y, r.min.y - spacing.item_spacing.y);
      break;
  }
}

void Ui::add_space(float amount) {
  if (!std::isfinite(amount)) return;
  // Before the first item the used rectangle is empty: the space then starts
  // it at the cursor's cross edge, not at the empty rectangle's infinities.
  const float cross_x = std::isfinite(min_rect.min.x) ? min_rect.min.x : cursor.min.x;
  const float cross_y = std::isfinite(min_rect.min.y) ? min_rect.min.y : cursor.min.y;
  switch (layout.main_dir) {
    case Direction::LeftToRight:
      cursor.min.x += amount;
      min_rect = min_rect.union_with({{cursor.min.x, cross_y}, {cursor.min.x, cross_y}});
      break;
    case Direction::RightToLeft:
      cursor.max.x -= amount;
      min_rect = min_rect.union_with({{cursor.max.x, cross_y}, {cursor.max.x, cross_y}});
      break;
    case Direction::TopDown:
      cursor.min.y += amount;
      min_rect = min_rect.union_with({{cross_x, cursor.min.y}, {cross_x, cursor.min.y}});
      break;
    case Direction::BottomUp:
      cursor.max.y -= amount;
      min_rect = min_rect.union_with({{cross_x, cursor.max.y}, {cross_x, cursor.max.y}});
      break;
  }
}

// ---- interaction ----

bool Ui::rect_contains_pointer(const Rect& r) const {
  if (ctx == nullptr || ctx->imgui == nullptr || !ctx->in_frame) return false;
  const ImVec2 p = ctx->imgui->IO.MousePos;
  if (!(p.x > -256000.0f) || !r.contains(p) || !painter.clip.contains(p)) return false;
  return !covered_by_window(*ctx, painter);
}

Response Ui::interact(const Rect& rect, Id wid, Sense sense) const {
  Response r;
  r.rect = rect;
  r.id = wid;
  r.sense = sense;
  r.enabled = enabled;
  r.contains_pointer = rect_contains_pointer(rect);
  if (!enabled || !sense.interactive() || ctx == nullptr || !ctx->in_frame) {
    r.hovered = r.contains_pointer;
    return r;
  }
  ImGuiContext& g = *ctx->imgui;
  const ImGuiIO& io = g.IO;
  detail::ContextState& st = detail::state(*ctx);
  const uint32_t im = wid.imgui_id();
  bool active = g.ActiveId == im;
  if (active) ImGui::KeepAliveID(im);

  // A press that began before this frame belongs to whoever took it.
  const bool held_elsewhere = g.ActiveId != 0 && !active && io.MouseDown[0] && !io.MouseClicked[0];
  const bool free = g.HoveredId == 0 || g.HoveredId == im;
  r.hovered = r.contains_pointer && !held_elsewhere && free;
  if (r.hovered) ImGui::SetHoveredID(im);

  if (r.hovered && io.MouseClicked[0] && !active) {
    ImGui::SetActiveID(im, nullptr);
    g.ActiveIdMouseButton = 0;
    active = true;
    st.drag_id = 0;
  }

  const float thr2 = io.MouseDragThreshold * io.MouseDragThreshold;
  if (active) {
    const bool moved = io.MouseDragMaxDistanceSqr[0] >= thr2;
    if (io.MouseDown[0]) {
      r.is_pointer_button_down_on = true;
      if (sense.drag && moved) {
        r.dragged = true;
        if (st.drag_id != im) {
          st.drag_id = im;
          st.drag_started_frame = ctx->frame_nr;
        }
        r.drag_started = st.drag_started_frame == ctx->frame_nr;
        r.drag_delta = io.MouseDelta;
      }
    } else {
      // Let go this frame (or the release was missed): the press ends here.
      if (io.MouseReleased[0]) {
        st.released_frame = ctx->frame_nr;
        st.released_id = im;
        st.released_moved = moved;
      }
      ImGui::ClearActiveID();
      st.drag_id = 0;
    }
  }
  if (st.released_frame == ctx->frame_nr && st.released_id == im) {
    // With drag sensing too, a press that moved is a drag, not a click.
    r.clicked = sense.click && r.hovered && !(sense.drag && st.released_moved);
    r.drag_stopped = sense.drag && st.released_moved;
  }
  if (sense.click) {
    r.double_clicked = r.hovered && io.MouseDoubleClicked[0];
    const ImVec2 p1 = io.MouseClickedPos[1];
    r.secondary_clicked = r.hovered && io.MouseReleased[1] && rect.contains(p1) && painter.clip.contains(p1);
  }
  return r;
}

// ---- background slots ----

ShapeSlot reserve_shape_slot(Context& ctx, const Painter& painter) {
  if (painter.list == nullptr || !ctx.in_frame) return {};
  detail::ContextState& st = detail::state(ctx);
  const std::size_t depth = st.open_slots.size();
  if (st.splitters.size() <= depth) st.splitters.push_back(std::make_unique<ImDrawListSplitter>());
  ImDrawListSplitter& s = *st.splitters[depth];
  s.Split(painter.list, 2);
  s.SetCurrentChannel(painter.list, 1);
  st.open_slots.push_back({painter.list, ++st.slot_serial});
  return {painter.list, st.slot_serial};
}

void fill_shape_slot(Context& ctx, const Painter& painter, ShapeSlot slot, std::span<const Shape> shapes) {
  if (slot.serial == 0) return;
  detail::ContextState& st = detail::state(ctx);
  if (close_inner_slots(st, slot)) close_top_slot(st, &painter, shapes);
}

const KeptShapes* fill_shape_slot_kept(const Ui& ui, ShapeSlot slot, uint64_t key, ImVec2 origin,
                                       const std::function<std::vector<Shape>()>& make_at_origin) {
  if (slot.serial == 0) return nullptr;
  detail::ContextState& st = detail::state(*ui.ctx);
  if (!close_inner_slots(st, slot)) return nullptr;
  const KeptShapes* kept = nullptr;
  close_top_slot_with(st, &ui.painter, [&](const Painter& p) {
    if (!ui.visible) return;
    kept = &kept_shapes(*ui.ctx, p, key, make_at_origin);
    add_kept_shapes(p, *kept, origin);
  });
  return kept;
}

ShapeSlot Ui::reserve_shape_slot() const { return tk::reserve_shape_slot(*ctx, painter); }

void Ui::fill_shape_slot(ShapeSlot slot, std::span<const Shape> shapes) const {
  tk::fill_shape_slot(*ctx, painter, slot, visible ? shapes : std::span<const Shape>());
}

std::vector<Rect> Ui::column_rects(const Rect& area, std::size_t n, float gap) {
  std::vector<Rect> out;
  if (n == 0) return out;
  const float g = std::isfinite(gap) ? std::max(gap, 0.0f) : 0.0f;
  const float total = std::isfinite(area.width()) ? std::max(area.width(), 0.0f) : 0.0f;
  const float w = std::max((total - g * float(n - 1)) / float(n), 0.0f);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float x0 = area.min.x + float(i) * (w + g);
    out.push_back(Rect::from_xyxy(x0, area.min.y, x0 + w, area.max.y));
  }
  return out;
}

// ---- widgets ----

Response Ui::label(const RichText& text) {
  const Style& st = style(*ctx);
  // A wrapping row breaks the text at the row's full width: a text too wide
  // for what is left of the current row then starts a new one instead of
  // being squeezed into the sliver that is left.
  const bool wrap_row = layout.is_horizontal() && layout.main_wrap;
  const float wrap = wrap_row ? std::max(max_rect.width(), 0.0f)
                              : (layout.is_horizontal() ? INF : std::max(available_size().x, 0.0f));
  auto g = ui::tk::layout(*ctx, rich_text_job(text, st, st.visuals.text_color(), wrap > 0.0f ? wrap : INF));
  auto [rect, resp] = allocate_exact_size(g->size(), Sense::hover());
  if (is_rect_visible(rect)) painter.galley(rect.min, g);
  else probe::text(painter, rect, g->job.text);  // a row scrolled out of view still has its title
  return resp;
}

}  // namespace ui::tk
