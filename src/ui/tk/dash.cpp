/*
 * Cuts a polyline into dashes by arc length and turns each into an open stroke. The entry points
 * clean the input first: fewer than two points, a non-finite pattern or an empty stroke gives an
 * empty result. The offset then becomes a phase within one period, and a single walk, or one per
 * segment, carries the distance left to the next switch from segment to segment.
 */
#include "ui/tk/dash.hpp"

#include <cmath>

namespace ui::tk {
namespace {

// Appends the dashes of one run of points (a whole path, or one segment)
// starting the pattern at `phase` (distance into the pattern at the start).
void walk(std::span<const ImVec2> pts, float phase, float dash, float period, std::vector<std::vector<ImVec2>>& out) {
  std::vector<ImVec2> current;
  bool in_dash = phase < dash;
  float left = in_dash ? dash - phase : period - phase;  // distance to the next switch
  if (in_dash) current.push_back(pts[0]);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const ImVec2 a = pts[i], b = pts[i + 1];
    const float seg = length(b - a);
    // Zero and NaN lengths both fail this test, so at / seg below never divides by them.
    if (!(seg > 0.0f)) continue;
    float at = 0.0f;
    while (seg - at >= left) {
      at += left;
      const ImVec2 p = lerp(a, b, at / seg);
      if (in_dash) {
        current.push_back(p);
        out.push_back(std::move(current));
        current.clear();
        if (out.size() >= MAX_DASHES) return;
        left = period - dash;
      } else {
        current.push_back(p);
        left = dash;
      }
      in_dash = !in_dash;
    }
    // What the segment did not use up carries over; an open dash also takes the corner point, so
    // it bends there.
    left -= seg - at;
    if (in_dash) current.push_back(b);
  }
  if (in_dash && current.size() >= 2) out.push_back(std::move(current));
}

}  // namespace

std::vector<std::vector<ImVec2>> dash_polyline(std::span<const ImVec2> points, bool closed, const DashPattern& pattern) {
  std::vector<std::vector<ImVec2>> out;
  if (points.size() < 2) return out;
  const float dash = pattern.dash, gap = pattern.gap;
  if (!std::isfinite(dash) || !std::isfinite(gap) || !std::isfinite(pattern.offset) || !(dash > 0.0f)) return out;
  std::vector<ImVec2> path(points.begin(), points.end());
  if (closed) path.push_back(points.front());
  if (!(gap > 0.0f)) {
    if (!pattern.per_segment) {
      out.push_back(std::move(path));
    } else {
      for (std::size_t i = 0; i + 1 < path.size(); ++i) out.push_back({path[i], path[i + 1]});
    }
    return out;
  }
  const float period = dash + gap;
  // Distance into the pattern at the path's start: a dash starts at `offset`.
  float phase = std::fmod(-pattern.offset, period);
  // fmod keeps the sign of its first argument. With dash 6, gap 4 and offset 3 it gives -3, raised
  // to 7: inside the gap, 3 short of the next dash.
  if (phase < 0.0f) phase += period;
  if (pattern.per_segment) {
    for (std::size_t i = 0; i + 1 < path.size() && out.size() < MAX_DASHES; ++i)
      walk(std::span<const ImVec2>(&path[i], 2), phase, dash, period, out);
  } else {
    walk(path, phase, dash, period, out);
  }
  return out;
}

std::vector<Shape> dashed_shapes(std::span<const ImVec2> points, bool closed, Stroke stroke, const DashPattern& pattern) {
  std::vector<Shape> shapes;
  if (stroke.is_empty()) return shapes;
  for (std::vector<ImVec2>& d : dash_polyline(points, closed, pattern)) shapes.push_back(line(std::move(d), stroke));
  return shapes;
}

}  // namespace ui::tk
