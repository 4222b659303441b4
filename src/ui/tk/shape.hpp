// Shapes as values: built by pure functions, handed to a Painter (now or later,
// into a reserved slot), tessellated by tessellate.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"

namespace ui::tk {

struct Galley;

struct Stroke {
  float width = 0.0f;
  Color32 color = TRANSPARENT;

  bool is_empty() const { return !(width > 0.0f) || color.is_transparent(); }
  bool operator==(const Stroke&) const = default;
};

inline constexpr Stroke NO_STROKE{};

// Radius of each corner of a rectangle.
struct CornerRadius {
  float nw = 0.0f, ne = 0.0f, sw = 0.0f, se = 0.0f;

  static constexpr CornerRadius same(float r) { return {r, r, r, r}; }
  bool is_zero() const { return nw <= 0.0f && ne <= 0.0f && sw <= 0.0f && se <= 0.0f; }
  bool operator==(const CornerRadius&) const = default;
};

// A polyline. A filled path must be closed and convex (either winding).
struct PathShape {
  std::vector<ImVec2> points;
  bool closed = false;
  Color32 fill = TRANSPARENT;
  Stroke stroke;
};

struct CircleShape {
  ImVec2 center{0, 0};
  float radius = 0.0f;
  Color32 fill = TRANSPARENT;
  Stroke stroke;
};

// A rectangle with rounded corners. With blur above 0 it is a soft rectangle:
// a solid core and a ring that fades to nothing over `blur` points centred on
// the rectangle's edge (shadows and glows); the blur is held to the smaller side.
struct RectShape {
  Rect rect;
  CornerRadius rounding;
  Color32 fill = TRANSPARENT;
  Stroke stroke;
  float blur = 0.0f;
};

struct Vertex {
  ImVec2 pos{0, 0};
  ImVec2 uv{0, 0};  // used only by textured meshes
  Color32 color = TRANSPARENT;
};

// A triangle mesh with a colour per vertex, interpolated across each triangle.
// Untextured unless `texture` is set. Indices are 32-bit; the tessellator
// splits big meshes into pieces ImGui's 16-bit indices can address.
struct MeshShape {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  ImTextureID texture = nullptr;

  bool is_empty() const { return indices.empty(); }
  void add_triangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
  }
  uint32_t add_vertex(ImVec2 pos, Color32 color) {
    vertices.push_back({pos, {0, 0}, color});
    return uint32_t(vertices.size() - 1);
  }
};

// Laid-out text placed with its top-left corner at pos. Each section keeps its
// own colour unless override_color is set.
struct TextShape {
  ImVec2 pos{0, 0};
  std::shared_ptr<const Galley> galley;
  std::optional<Color32> override_color;
};

struct EmptyShape {};

using Shape = std::variant<EmptyShape, PathShape, CircleShape, RectShape, MeshShape, TextShape>;

// Convenience constructors.
inline Shape convex_polygon(std::vector<ImVec2> pts, Color32 fill, Stroke stroke) {
  return PathShape{std::move(pts), true, fill, stroke};
}
inline Shape closed_line(std::vector<ImVec2> pts, Stroke stroke) {
  return PathShape{std::move(pts), true, TRANSPARENT, stroke};
}
inline Shape line(std::vector<ImVec2> pts, Stroke stroke) {
  return PathShape{std::move(pts), false, TRANSPARENT, stroke};
}
inline Shape line_segment(ImVec2 a, ImVec2 b, Stroke stroke) { return line({a, b}, stroke); }
inline Shape circle_filled(ImVec2 c, float r, Color32 fill) { return CircleShape{c, r, fill, {}}; }
inline Shape circle_stroke(ImVec2 c, float r, Stroke s) { return CircleShape{c, r, TRANSPARENT, s}; }
inline Shape rect_filled(Rect r, CornerRadius rounding, Color32 fill) { return RectShape{r, rounding, fill, {}, 0}; }
inline Shape rect_stroke(Rect r, CornerRadius rounding, Stroke s) { return RectShape{r, rounding, TRANSPARENT, s, 0}; }

// Bounding box of what the shape may cover (for culling), expanded by the
// anti-alias fringe.
Rect visual_bounds(const Shape& shape);

// Points of a rectangle with its four corners cut diagonally by `cut` (held
// to half the smaller side), clockwise from the top edge's left end.
std::vector<ImVec2> chamfered_rect_points(Rect r, float cut);
// Points of a rounded rectangle outline, clockwise from the top-left corner.
std::vector<ImVec2> rounded_rect_points(Rect r, CornerRadius rounding);

// A linear gradient across a rectangle: top to bottom, or left to right when
// horizontal. Stops are (position 0..1, colour), sorted.
MeshShape gradient_rect(Rect r, const std::vector<std::pair<float, Color32>>& stops, bool horizontal);

}  // namespace ui::tk
