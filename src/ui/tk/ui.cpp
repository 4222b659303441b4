#include "ui/tk/ui.hpp"

#include <cmath>

#include "engine/hash.hpp"
#include "ui/tk/context.hpp"

namespace ui::tk {
namespace {

uint64_t mix64(uint64_t h, uint64_t v) {
  // splitmix64 finaliser over the pair, so nearby sources spread out.
  uint64_t z = h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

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

}  // namespace

Id Id::make(std::string_view source) { return {engine::hash::fnv1a64(source)}; }
Id Id::with(std::string_view source) const { return {mix64(value, engine::hash::fnv1a64(source))}; }
Id Id::with(uint64_t source) const { return {mix64(value, source)}; }

Response& Response::on_hover_cursor_hand() {
  if (hovered && enabled && ImGui::GetCurrentContext() != nullptr) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return *this;
}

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

Ui Ui::child(const Rect& rect, Layout l) {
  Ui c = root_ui(*ctx, next_id(), rect, painter, l);
  c.painter = painter;  // a child draws under its parent's clip, not its own rectangle
  c.spacing = spacing;
  c.enabled = enabled;
  return c;
}

Rect Ui::available_rect_before_wrap() const {
  Rect r = cursor;
  if (r.max.x < r.min.x) r.max.x = r.min.x;
  if (r.max.y < r.min.y) r.max.y = r.min.y;
  return r;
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
  const bool wrap_row = layout.main_wrap && layout.is_horizontal();
  Rect r;
  switch (layout.main_dir) {
    case Direction::LeftToRight:
    case Direction::RightToLeft: {
      const float x = layout.main_dir == Direction::LeftToRight ? cursor.min.x : cursor.max.x - size.x;
      const float lo = cursor.min.y, hi = wrap_row ? cursor.min.y + size.y : cursor.max.y;
      const float h = layout.cross_justify && std::isfinite(hi - lo) ? std::max(hi - lo, size.y) : size.y;
      const float y = layout.cross_justify ? lo : cross_pos(layout.cross_align, lo, hi, h);
      r = Rect::from_min_size({x, y}, {size.x, h});
      break;
    }
    case Direction::TopDown:
    case Direction::BottomUp: {
      const float y = layout.main_dir == Direction::TopDown ? cursor.min.y : cursor.max.y - size.y;
      const float lo = cursor.min.x, hi = cursor.max.x;
      const float w = layout.cross_justify && std::isfinite(hi - lo) ? std::max(hi - lo, size.x) : size.x;
      const float x = layout.cross_justify ? lo : cross_pos(layout.cross_align, lo, hi, w);
      r = Rect::from_min_size({x, y}, {w, size.y});
      break;
    }
  }
  allocate_rect_space(r);
  const Id wid = next_id();
  return {r, interact(r, wid, sense)};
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
  switch (layout.main_dir) {
    case Direction::LeftToRight:
      cursor.min.x += amount;
      min_rect = min_rect.union_with({{cursor.min.x, min_rect.min.y}, {cursor.min.x, min_rect.min.y}});
      break;
    case Direction::RightToLeft:
      cursor.max.x -= amount;
      min_rect = min_rect.union_with({{cursor.max.x, min_rect.min.y}, {cursor.max.x, min_rect.min.y}});
      break;
    case Direction::TopDown:
      cursor.min.y += amount;
      min_rect = min_rect.union_with({{min_rect.min.x, cursor.min.y}, {min_rect.min.x, cursor.min.y}});
      break;
    case Direction::BottomUp:
      cursor.max.y -= amount;
      min_rect = min_rect.union_with({{min_rect.min.x, cursor.max.y}, {min_rect.min.x, cursor.max.y}});
      break;
  }
}

Response Ui::interact(const Rect& rect, Id wid, Sense sense) const {
  Response r;
  r.rect = rect;
  r.id = wid;
  r.sense = sense;
  r.enabled = enabled;
  const ImGuiIO& io = ctx->imgui->IO;
  auto inside = [&](ImVec2 p) { return p.x > -256000.0f && rect.contains(p) && painter.clip.contains(p); };
  r.hovered = inside(io.MousePos);
  if (!enabled || (!sense.click && !sense.drag)) return r;
  const float thr2 = io.MouseDragThreshold * io.MouseDragThreshold;
  const bool pressed_here = inside(io.MouseClickedPos[0]);
  const bool moved = io.MouseDragMaxDistanceSqr[0] >= thr2;
  r.is_pointer_button_down_on = pressed_here && io.MouseDown[0];
  if (sense.click) {
    // With drag sensing too, a press that moved is a drag, not a click.
    r.clicked = r.hovered && pressed_here && io.MouseReleased[0] && !(sense.drag && moved);
    r.double_clicked = r.hovered && io.MouseDoubleClicked[0];
    r.secondary_clicked = r.hovered && inside(io.MouseClickedPos[1]) && io.MouseReleased[1];
  }
  if (sense.drag) {
    r.dragged = pressed_here && io.MouseDown[0] && moved;
    r.drag_started = r.dragged && io.MouseDragMaxDistanceSqr[0] - length_sq(io.MouseDelta) < thr2;
    r.drag_stopped = pressed_here && io.MouseReleased[0] && moved;
    if (r.dragged) r.drag_delta = io.MouseDelta;
  }
  return r;
}

Response Ui::label(const RichText& text) {
  const Style& st = style(*ctx);
  const bool wraps = !layout.is_horizontal() || layout.main_wrap;
  const float wrap = wraps ? std::max(available_size().x, 0.0f) : INF;
  auto g = ui::tk::layout(*ctx, rich_text_job(text, st, st.visuals.text_color(), wrap > 0.0f ? wrap : INF));
  auto [rect, resp] = allocate_exact_size(g->size(), Sense::hover());
  if (is_rect_visible(rect)) painter.galley(rect.min, g);
  return resp;
}

}  // namespace ui::tk
