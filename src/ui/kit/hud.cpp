/*
 * Computes outlines, colour meshes and blurred rectangles, and leaves all painting to the caller.
 * Outlines such as those from chamfer and hexagon can go straight into gradient_poly, which
 * colours each vertex and lets the blend across the triangles form the gradient. The line and
 * radial gradients build their meshes from colour stops instead, and smooth_rings can supply such
 * stops. The functions share no state, so they can be called in any order.
 */
#include "ui/kit/hud.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/num.hpp"

namespace ui::hud {
namespace {

constexpr int RING = 64;  // vertices per ring of a radial gradient

using engine::num::clamp01;

// Alpha is blended along with the stored colour channels, so a ramp to full transparency fades
// both together.
Color32 lerp4(Color32 a, Color32 b, double s) {
  return {tk::channel(a.r + (b.r - a.r) * s), tk::channel(a.g + (b.g - a.g) * s), tk::channel(a.b + (b.b - a.b) * s),
          tk::channel(a.a + (b.a - a.a) * s)};
}

}  // namespace

std::vector<ImVec2> arc_points(float cx, float cy, float radius, float start_deg, float end_deg, uint32_t segments) {
  const uint32_t n = segments >= 3 ? segments : 2;
  std::vector<ImVec2> pts;
  pts.reserve(n + 1);
  for (uint32_t i = 0; i <= n; ++i) {
    // Each angle is computed from i rather than summed up, so rounding does not build up and the
    // last point lands on end_deg. From 0 to 90 in 3 segments gives 0, 30, 60 and 90.
    const double deg = double(start_deg) + (double(end_deg) - double(start_deg)) * double(i) / double(n);
    const double a = deg * std::numbers::pi / 180.0;
    pts.emplace_back(float(cx + radius * std::cos(a)), float(cy + radius * std::sin(a)));
  }
  return pts;
}

std::vector<ImVec2> chamfer(const Rect& r, float cut) {
  // Half the shorter side is the limit that keeps the two cuts from crossing: a 30 x 20 rectangle
  // with cut 15 is cut by 10.
  float c = std::min({cut, r.width() * 0.5f, r.height() * 0.5f});
  // Written as a negated test so that a NaN cut becomes 0 as well as a negative one. The result
  // still has six points, with two corners doubled.
  if (!(c > 0.0f)) c = 0.0f;
  return {{r.min.x + c, r.min.y}, {r.max.x, r.min.y}, {r.max.x, r.max.y - c},
          {r.max.x - c, r.max.y}, {r.min.x, r.max.y}, {r.min.x, r.min.y + c}};
}

std::vector<ImVec2> hexagon(float cx, float cy, float radius) {
  std::vector<ImVec2> pts;
  pts.reserve(6);
  for (int k = 0; k < 6; ++k) {
    // y grows downward, so -90 degrees is the top; the other points follow clockwise in steps of
    // 60.
    const double a = (60.0 * k - 90.0) * std::numbers::pi / 180.0;
    pts.emplace_back(float(cx + radius * std::cos(a)), float(cy + radius * std::sin(a)));
  }
  return pts;
}

tk::Shape gradient_poly(const std::vector<ImVec2>& points, Color32 low, Color32 high, bool horizontal) {
  if (points.size() < 3) return tk::EmptyShape{};
  auto axis = [&](ImVec2 p) { return horizontal ? p.x : p.y; };
  float lo = axis(points.front()), hi = lo;
  ImVec2 sum(0, 0);
  for (const ImVec2& p : points) {
    lo = std::min(lo, axis(p));
    hi = std::max(hi, axis(p));
    sum = sum + p;
  }
  // The lower bound avoids a division by zero when the points all share one axis value; they then
  // get `low`.
  const float span = std::max(hi - lo, 0.001f);
  auto colour_at = [&](float v) { return lerp4(low, high, clamp01((v - lo) / span)); };
  tk::MeshShape m;
  m.vertices.reserve(points.size() + 1);
  m.indices.reserve(points.size() * 3);
  // The mean of the corners lies inside a convex polygon, so a fan from it covers the area without
  // overlap. A concave outline would break this.
  const ImVec2 centroid = sum / float(points.size());
  m.add_vertex(centroid, colour_at(axis(centroid)));
  for (const ImVec2& p : points) m.add_vertex(p, colour_at(axis(p)));
  const uint32_t n = uint32_t(points.size());
  for (uint32_t k = 1; k < n; ++k) m.add_triangle(0, k, k + 1);
  // The outline occupies vertices 1 to n, so the last triangle has to wrap from n back to 1.
  m.add_triangle(0, n, 1);
  return m;
}

tk::MeshShape gradient_hline(float x0, float x1, float y, float width, const std::vector<ColorStop>& stops) {
  tk::MeshShape m;
  m.vertices.reserve(stops.size() * 2);
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const float x = x0 + (x1 - x0) * stops[i].pos;
    m.add_vertex({x, y - width * 0.5f}, stops[i].color);
    m.add_vertex({x, y + width * 0.5f}, stops[i].color);
    if (i > 0) {
      // Each stop adds a top and a bottom vertex, and k is the top one of the previous stop. For i
      // = 1 the quad 0..3 is split into (0, 1, 2) and (1, 3, 2). A single stop makes no triangle.
      const uint32_t k = uint32_t(2 * (i - 1));
      m.add_triangle(k, k + 1, k + 2);
      m.add_triangle(k + 1, k + 3, k + 2);
    }
  }
  return m;
}

tk::Shape radial_gradient(float cx, float cy, float rx, float ry, const std::vector<ColorStop>& stops) {
  // Must come before the ring count: with fewer than two stops the unsigned subtractions below
  // would wrap around.
  if (stops.size() < 2) return tk::EmptyShape{};
  tk::MeshShape m;
  const std::size_t rings = stops.size() - 1;
  m.vertices.reserve(1 + RING * rings);
  m.indices.reserve(3 * (RING + 2 * RING * (rings - 1)));
  m.add_vertex({cx, cy}, stops.front().color);
  for (std::size_t s = 1; s < stops.size(); ++s) {
    for (int j = 0; j < RING; ++j) {
      const double a = 2.0 * std::numbers::pi * j / RING;
      m.add_vertex({float(cx + std::cos(a) * rx * stops[s].pos), float(cy + std::sin(a) * ry * stops[s].pos)},
                   stops[s].color);
    }
  }
  // The first ring is a fan around the centre vertex. The modulo closes it: j = 63 joins vertex 64
  // to vertex 1.
  for (uint32_t j = 0; j < RING; ++j) m.add_triangle(0, 1 + j, 1 + (j + 1) % RING);
  for (std::size_t s = 2; s < stops.size(); ++s) {
    // p and q are the first vertices of the inner and outer ring of this band; for s = 2 they are
    // 1 and 65.
    const uint32_t p = uint32_t(1 + RING * (s - 2));
    const uint32_t q = uint32_t(1 + RING * (s - 1));
    for (uint32_t j = 0; j < RING; ++j) {
      const uint32_t j1 = (j + 1) % RING;
      m.add_triangle(p + j, p + j1, q + j);
      m.add_triangle(p + j1, q + j1, q + j);
    }
  }
  return m;
}

std::vector<ColorStop> smooth_rings(Color32 inner, Color32 outer, float from, float to, uint32_t count) {
  std::vector<ColorStop> stops;
  stops.reserve(count + 2);
  // Fills the disc inside `from` with flat `inner`; without it the ramp's first stop would be
  // taken as the centre.
  if (from > 0.0f) stops.push_back({0.0f, inner});
  for (uint32_t i = 0; i <= count; ++i) {
    // With no segments the one stop sits at `from` (0 / 0 has no meaning).
    const double t = count == 0 ? 0.0 : double(i) / double(count);
    // Smoothstep: the ramp is level at both ends, so no edge shows where it starts or stops. t =
    // 0.25 gives about 0.156, t = 0.5 gives 0.5.
    const double s = std::clamp((3.0 - 2.0 * t) * t * t, 0.0, 1.0);
    stops.push_back({float(from + (to - from) * t), lerp4(inner, outer, s)});
  }
  return stops;
}

tk::RectShape drop_shadow(const Rect& r, float offset, float blur, float opacity) {
  const double a = clamp01(opacity);
  tk::RectShape s;
  s.rect = r.translate({0.0f, offset});
  s.rounding = tk::CornerRadius::same(4.0f);
  s.fill = Color32::from_black_alpha(tk::channel(255.0 * a));
  s.blur = blur;
  return s;
}

tk::RectShape glow(const Rect& r, Color32 color, float strength, float blur) {
  const double a = clamp01(strength);
  tk::RectShape s;
  s.rect = r;
  s.rounding = tk::CornerRadius::same(0.35f * blur);
  // Strength scales the colour channels because alpha stays 0, which in premultiplied blending
  // keeps what lies behind and adds this light to it.
  s.fill = {tk::channel(color.r * a), tk::channel(color.g * a), tk::channel(color.b * a), 0};
  s.blur = blur;
  return s;
}

float ease_out_cubic(float t) {
  // Clamping holds the result at 0 before the start and at 1 after the end; halfway it is already
  // 0.875.
  const float u = 1.0f - clamp01(t);
  return 1.0f - u * u * u;
}

// The tk:: qualifier is needed in these four, since a bare name would also find the function being
// defined.
Color32 tint(Color32 c, float t) { return tk::tint(c, t); }
Color32 additive(Color32 c, float t) { return tk::additive(c, t); }
Color32 lighten(Color32 c, float t) { return tk::lighten(c, t); }
Color32 darken(Color32 c, float t) { return tk::darken(c, t); }

}  // namespace ui::hud
