#include "ui/tk/painter.hpp"

#include <algorithm>
#include <cmath>

#include "ui/tk/context.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/tessellate.hpp"

namespace ui::tk {

Rect Align2::anchor_size(ImVec2 at, ImVec2 size) const {
  auto place = [](Align a, float v, float s) {
    switch (a) {
      case Align::Min: return v;
      case Align::Center: return v - s * 0.5f;
      case Align::Max: return v - s;
    }
    return v;
  };
  const ImVec2 min(place(x, at.x, size.x), place(y, at.y, size.y));
  return Rect::from_min_size(min, size);
}

Painter Painter::with_clip_rect(const Rect& r) const {
  Painter p = *this;
  p.clip = clip.intersect(r);
  return p;
}

Painter Painter::with_opacity(float f) const {
  Painter p = *this;
  p.opacity = opacity * (std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f);
  return p;
}

void Painter::add(const Shape& shape) const {
  if (list == nullptr || !(opacity > 0.0f) || std::holds_alternative<EmptyShape>(shape)) return;
  if (!clip.intersects(visual_bounds(shape))) return;
  // Only switch the list's clip rectangle when it differs, so consecutive
  // shapes of one painter share a draw command.
  const ImVec4 cur = list->_CmdHeader.ClipRect;
  const Rect want = clip.intersect(Rect::from_xyxy(cur.x, cur.y, cur.z, cur.w));
  const bool push = clip.is_finite() && !(want.min.x == cur.x && want.min.y == cur.y && want.max.x == cur.z &&
                                           want.max.y == cur.w);
  if (push) {
    if (!want.is_positive()) return;
    list->PushClipRect(want.min, want.max, false);
  }
  tessellate(*list, shape, opacity);
  if (push) list->PopClipRect();
}

void Painter::rect_filled(const Rect& r, CornerRadius rounding, Color32 fill) const {
  add(RectShape{r, rounding, fill, {}, 0.0f});
}

void Painter::rect_stroke(const Rect& r, CornerRadius rounding, Stroke stroke) const {
  add(RectShape{r, rounding, TRANSPARENT, stroke, 0.0f});
}

void Painter::circle_filled(ImVec2 c, float radius, Color32 fill) const { add(CircleShape{c, radius, fill, {}}); }

void Painter::circle_stroke(ImVec2 c, float radius, Stroke stroke) const {
  add(CircleShape{c, radius, TRANSPARENT, stroke});
}

void Painter::line_segment(ImVec2 a, ImVec2 b, Stroke stroke) const { add(PathShape{{a, b}, false, TRANSPARENT, stroke}); }

void Painter::dashed_line(std::span<const ImVec2> points, Stroke stroke, const DashPattern& pattern) const {
  if (list == nullptr) return;
  for (const Shape& s : dashed_shapes(points, false, stroke, pattern)) add(s);
}

void Painter::dashed_closed(std::span<const ImVec2> points, Stroke stroke, const DashPattern& pattern) const {
  if (list == nullptr) return;
  for (const Shape& s : dashed_shapes(points, true, stroke, pattern)) add(s);
}

void Painter::dashed_rect(const Rect& r, Stroke stroke, const DashPattern& pattern) const {
  const ImVec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
  dashed_closed(corners, stroke, pattern);
}

std::shared_ptr<const Galley> Painter::layout_job(LayoutJob job) const { return layout(*ctx, std::move(job)); }

std::shared_ptr<const Galley> Painter::layout_no_wrap(std::string text, const FontId& font, Color32 color) const {
  return layout(*ctx, LayoutJob::simple(std::move(text), font, color, INF));
}

void Painter::galley(ImVec2 pos, const std::shared_ptr<const Galley>& g, std::optional<Color32> override_color) const {
  if (!g) return;
  probe::text(*this, g->rect.translate(pos), g->job.text);
  add(TextShape{pos, g, override_color});
}

Rect Painter::text(ImVec2 at, Align2 anchor, std::string_view text, const FontId& font, Color32 color) const {
  auto g = layout_no_wrap(std::string(text), font, color);
  const Rect r = anchor.anchor_size(at, g->size());
  galley(r.min, g);
  return r;
}

}  // namespace ui::tk
