/*
 * Works out the box a shape may paint into, and builds the geometry of chamfered outlines and
 * gradient fills. visual_bounds tries the alternatives of the Shape variant in turn and grows the
 * plain geometry by what stroke, blur and fringe add. The two builders return points or triangles
 * by value, and nothing here keeps state between calls.
 */
#include "ui/tk/shape.hpp"

#include <algorithm>

#include "ui/tk/text.hpp"

namespace ui::tk {

namespace {
Rect points_bounds(const std::vector<ImVec2>& pts) {
  Rect r = Rect::nothing();
  for (const ImVec2& p : pts) r = r.union_with({p, p});
  return r;
}
}  // namespace

Rect visual_bounds(const Shape& shape) {
  constexpr float FRINGE = 1.0f;
  if (const auto* p = std::get_if<PathShape>(&shape)) {
    // A sharp miter can reach a few stroke widths beyond its point.
    const float w = p->stroke.is_empty() ? 0.0f : p->stroke.width * 2.0f;
    return points_bounds(p->points).expand(w + FRINGE);
  }
  if (const auto* c = std::get_if<CircleShape>(&shape)) {
    // Only half the stroke counts here: a width of 4 adds 2, and the fringe makes it 3.
    const float w = c->stroke.is_empty() ? 0.0f : c->stroke.width * 0.5f;
    return Rect::from_center_size(c->center, ImVec2(2, 2) * c->radius).expand(w + FRINGE);
  }
  if (const auto* r = std::get_if<RectShape>(&shape)) {
    const float w = r->stroke.is_empty() ? 0.0f : r->stroke.width;
    // Half the blur ring lies outside the edge; a NaN or infinite blur counts as none.
    const float b = std::isfinite(r->blur) && r->blur > 0.0f ? r->blur * 0.5f : 0.0f;
    return r->rect.expand(std::max(w, b) + FRINGE);
  }
  if (const auto* m = std::get_if<MeshShape>(&shape)) {
    Rect b = Rect::nothing();
    for (const Vertex& v : m->vertices) b = b.union_with({v.pos, v.pos});
    return b;
  }
  if (const auto* t = std::get_if<TextShape>(&shape)) {
    if (!t->galley) return Rect::nothing();
    // Glyph ink may overhang the advance box by a little.
    return t->galley->rect.translate(t->pos).expand(2.0f);
  }
  return Rect::nothing();
}

std::vector<ImVec2> chamfered_rect_points(Rect r, float cut) {
  // A 100 x 20 rectangle with a cut of 15 gets 10, so the cuts meet without crossing; a negative
  // cut gives 0.
  const float c = std::max(0.0f, std::min({cut, r.width() * 0.5f, r.height() * 0.5f}));
  return {{r.min.x + c, r.min.y}, {r.max.x - c, r.min.y}, {r.max.x, r.min.y + c}, {r.max.x, r.max.y - c},
          {r.max.x - c, r.max.y}, {r.min.x + c, r.max.y}, {r.min.x, r.max.y - c}, {r.min.x, r.min.y + c}};
}

MeshShape gradient_rect(Rect r, const std::vector<std::pair<float, Color32>>& stops, bool horizontal) {
  MeshShape m;
  if (stops.empty()) return m;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const float t = std::clamp(stops[i].first, 0.0f, 1.0f);
    if (horizontal) {
      const float x = r.min.x + r.width() * t;
      m.add_vertex({x, r.min.y}, stops[i].second);
      m.add_vertex({x, r.max.y}, stops[i].second);
    } else {
      const float y = r.min.y + r.height() * t;
      m.add_vertex({r.min.x, y}, stops[i].second);
      m.add_vertex({r.max.x, y}, stops[i].second);
    }
    if (i > 0) {
      // Stop i owns vertices 2i and 2i + 1, so the band ending at stop 1 starts at k = 0 and is
      // split into 0, 1, 2 and 1, 3, 2.
      const uint32_t k = uint32_t(2 * (i - 1));
      m.add_triangle(k, k + 1, k + 2);
      m.add_triangle(k + 1, k + 3, k + 2);
    }
  }
  return m;
}

}  // namespace ui::tk
