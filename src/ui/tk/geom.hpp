// Points and rectangles in points (y grows downward), on top of ImGui's ImVec2.
#pragma once

// Every toolkit file wants ImVec2 arithmetic; ImGui only declares it when asked.
#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>

// ImGui 1.86 gives ImVec2 no equality; our records compare their points.
inline bool operator==(const ImVec2& a, const ImVec2& b) { return a.x == b.x && a.y == b.y; }

namespace ui::tk {

inline constexpr float INF = std::numeric_limits<float>::infinity();

inline float length(ImVec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline float length_sq(ImVec2 v) { return v.x * v.x + v.y * v.y; }
inline ImVec2 lerp(ImVec2 a, ImVec2 b, float t) { return ImVec2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t); }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

// An axis-aligned rectangle from its minimum to its maximum corner. A rectangle
// whose max lies below its min in some axis is empty ("negative").
struct Rect {
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};

  static Rect from_min_max(ImVec2 a, ImVec2 b) { return {a, b}; }
  static Rect from_min_size(ImVec2 a, ImVec2 size) { return {a, a + size}; }
  static Rect from_center_size(ImVec2 c, ImVec2 size) { return {c - size * 0.5f, c + size * 0.5f}; }
  static Rect from_xyxy(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y1}}; }
  static Rect everything() { return {{-INF, -INF}, {INF, INF}}; }
  // The identity for union_with: contains nothing, grows to whatever is added.
  static Rect nothing() { return {{INF, INF}, {-INF, -INF}}; }

  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  ImVec2 size() const { return max - min; }
  ImVec2 center() const { return (min + max) * 0.5f; }
  ImVec2 left_top() const { return min; }
  ImVec2 right_top() const { return {max.x, min.y}; }
  ImVec2 left_bottom() const { return {min.x, max.y}; }
  ImVec2 right_bottom() const { return max; }
  bool is_positive() const { return max.x > min.x && max.y > min.y; }
  bool is_finite() const {
    return std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(max.x) && std::isfinite(max.y);
  }

  bool contains(ImVec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool contains_rect(const Rect& r) const { return contains(r.min) && contains(r.max); }
  // Touching edges do not count: two rectangles side by side do not intersect.
  bool intersects(const Rect& r) const {
    return min.x < r.max.x && r.min.x < max.x && min.y < r.max.y && r.min.y < max.y;
  }
  Rect intersect(const Rect& r) const {
    return {{std::max(min.x, r.min.x), std::max(min.y, r.min.y)}, {std::min(max.x, r.max.x), std::min(max.y, r.max.y)}};
  }
  Rect union_with(const Rect& r) const {
    return {{std::min(min.x, r.min.x), std::min(min.y, r.min.y)}, {std::max(max.x, r.max.x), std::max(max.y, r.max.y)}};
  }
  Rect shrink(float d) const { return shrink2({d, d}); }
  Rect shrink2(ImVec2 d) const { return {min + d, max - d}; }
  Rect expand(float d) const { return shrink(-d); }
  Rect expand2(ImVec2 d) const { return shrink2(ImVec2(-d.x, -d.y)); }
  Rect translate(ImVec2 d) const { return {min + d, max + d}; }

  bool operator==(const Rect& r) const {
    return min.x == r.min.x && min.y == r.min.y && max.x == r.max.x && max.y == r.max.y;
  }
};

inline bool same_point(ImVec2 a, ImVec2 b) { return a.x == b.x && a.y == b.y; }

// Whether the triangle lies wholly beyond one edge of `box`: then it covers
// none of it. A coordinate not a number counts as within.
inline bool beyond_an_edge(ImVec2 p, ImVec2 q, ImVec2 r, const Rect& box) {
  return (p.x < box.min.x && q.x < box.min.x && r.x < box.min.x) ||
         (p.x > box.max.x && q.x > box.max.x && r.x > box.max.x) ||
         (p.y < box.min.y && q.y < box.min.y && r.y < box.min.y) ||
         (p.y > box.max.y && q.y > box.max.y && r.y > box.max.y);
}

}  // namespace ui::tk
