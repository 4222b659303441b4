// The illustration's records, its fuselage profile and its painting.
#include "ui/pictures/aircraft_art.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/world.hpp"
#include "engine/num.hpp"

namespace ui::aircraft_art {

namespace {

using engine::num::clamp01;

}  // namespace

// ---- commands ---------------------------------------------------------------

void Scene::flat(std::vector<Pt> points, Color32 colour) {
  // A single stop makes gradient_at return this colour at every height, and lets fill_into skip
  // the cutting into bands.
  cmds.emplace_back(Fill{std::move(points), {Stop{0.0f, colour}}, {}});
}

void Scene::solid(std::vector<Pt> points, std::vector<Stop> stops, Color32 line, float width) {
  // The fill takes over the points by move, so the outline needs its own copy made first.
  std::vector<Pt> copy = points;
  cmds.emplace_back(Fill{std::move(points), std::move(stops), {}});
  cmds.emplace_back(Stroke{std::move(copy), line, width, true});
}

// The first point is not repeated at the end: n = 4 gives the angles 0, 90, 180 and 270 degrees.
// With y downward they run clockwise on screen.
std::vector<Pt> ellipse(float cx, float cy, float rx, float ry, std::size_t n) {
  std::vector<Pt> pts;
  pts.reserve(n);
  const float full = 2.0f * std::numbers::pi_v<float>;
  for (std::size_t i = 0; i < n; ++i) {
    const float a = full * float(i) / float(n);
    pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return pts;
}

// ---- fuselage profile -------------------------------------------------------

namespace {

// The top line without the hump.
float base_top(const Geo& g, float x) {
  const float R = g.radius_top;
  const float L = g.length;
  const float N = g.nose_length;
  const float Tc = g.tail_length;
  if (x < Tc) {
    // u falls from 1 at the tail tip to 0 where the cylinder begins, so the line runs from
    // (tail_tip_height - tail_tip_depth / 2) * R to -R and joins the cylinder without a step.
    const float u = clamp01(1.0f - x / Tc);
    return (R + (g.tail_tip_height - 0.5f * g.tail_tip_depth) * R) * std::pow(u, g.tail_top_power) - R;
  }
  if (x > L - N) {
    // v grows from 0 at the cylinder to 1 at the nose tip. With power 2 the curve is a quarter
    // ellipse: v = 0.6 leaves 0.64, whose root is 0.8, so the line is at -0.8 R plus 0.36 of the
    // droop. The floor at 0 keeps a rounding error from giving pow a negative base.
    const float v = clamp01((x - (L - N)) / N);
    const float inner = std::max(1.0f - std::pow(v, g.nose_power), 0.0f);
    return g.nose_droop * R * v * v - R * std::pow(inner, 1.0f / g.nose_power);
  }
  return -R;
}

// The hump's top at x, or NaN where there is none.
float hump_top(const Geo& g, float x) {
  const float R = g.radius_top;
  const float L = g.length;
  // The hump's stations are measured back from the nose tip, so d grows toward the tail while x
  // shrinks.
  const float d = L - x;
  const float H = -R * (1.0f + g.hump_rise);
  if (d < g.hump_start || d > g.hump_end) return std::numeric_limits<float>::quiet_NaN();
  if (d <= g.hump_full) {
    // The front rises from the nose line at hump_start to the full height H, fast at first and
    // flat at the end: halfway along, t = 0.5, it has made 0.75 of the climb.
    const float t = clamp01((d - g.hump_start) / (g.hump_full - g.hump_start));
    const float b = base_top(g, L - g.hump_start);
    return b + (H - b) * (1.0f - (1.0f - t) * (1.0f - t));
  }
  // Since y points down, the added term lowers the roof slightly toward the tail, by 3% of the
  // hump's rise in all. The 0.1 floor keeps the divisor above zero when this stretch has no
  // length.
  if (d <= g.hump_level)
    return H + 0.03f * g.hump_rise * R * (d - g.hump_full) / std::max(g.hump_level - g.hump_full, 0.1f);
  // The rear fairing starts at the height where the level part ended and eases down to the
  // cylinder top at -R, with no slope at either end.
  const float t = clamp01((L - g.hump_level - x) / (g.hump_end - g.hump_level));
  const float s = t * t * (3.0f - 2.0f * t);
  const float h = H + 0.03f * g.hump_rise * R;
  return h + (-R - h) * s;
}

}  // namespace

float Geo::top(float x) const {
  const float base = base_top(*this, x);
  if (hump != 1) return base;
  const float h = hump_top(*this, x);
  if (std::isnan(h)) return base;
  // The smaller y is the higher line, so the hump shows only where it stands above the plain
  // fuselage.
  return std::min(base, h);
}

float Geo::bottom(float x) const {
  const float R = radius_top;
  const float R2 = radius_bottom;
  const float L = length;
  const float N = nose_length;
  const float Tc = tail_length;
  if (x < Tc) {
    // The counterpart of base_top's tail: at x = 0 it gives (tail_tip_height + tail_tip_depth / 2)
    // * R, which leaves the tail end tail_tip_depth * R tall.
    const float u = clamp01(1.0f - x / Tc);
    return std::pow(u, tail_bottom_power) * ((tail_tip_height + 0.5f * tail_tip_depth) * R - R2) + R2;
  }
  if (x > L - N) {
    const float v = clamp01((x - (L - N)) / N);
    const float inner = std::max(1.0f - std::pow(v, nose_power), 0.0f);
    // The droop is scaled by the top radius here too, so that the top and bottom lines meet in one
    // point at the nose tip.
    return R2 * std::pow(inner, 1.0f / nose_power) + nose_droop * R * v * v;
  }
  return R2;
}

std::vector<Pt> Geo::outline() const {
  const float L = length;
  const float N = nose_length;
  const float Tc = tail_length;

  std::vector<float> raw;
  raw.reserve(46);
  for (int i = 0; i <= 18; ++i) raw.push_back(float(i) * Tc / 18.0f);
  raw.push_back(L - N);
  for (int k = 1; k <= 26; ++k) {
    // Squaring f packs the stations toward the tip, where the profile curves hardest: the first
    // step covers about 7.5% of the nose length, the last about 0.15%.
    const float f = 1.0f - float(k) / 26.0f;
    raw.push_back(L - N * f * f);
  }
  // Drops a station that repeats the one before it, as happens when the tail ends exactly where
  // the nose begins.
  std::vector<float> base;
  base.reserve(raw.size());
  for (const float x : raw)
    if (base.empty() || !(std::abs(x - base.back()) < 0.0001f)) base.push_back(x);

  // Only the top line gets the 41 extra hump stations; the bottom line has no hump and keeps the
  // base ones.
  std::vector<float> merged = base;
  if (hump == 1) {
    for (int j = 0; j <= 40; ++j)
      merged.push_back((L - hump_end) + float(j) / 40.0f * (hump_end - hump_start));
  }
  // A non-finite station would break the ordering; drop it.
  std::erase_if(merged, [](float x) { return !std::isfinite(x); });
  // The hump stations were appended after the nose, so they must be sorted in among the others
  // before close neighbours can be dropped and the line drawn from tail to nose.
  std::ranges::sort(merged);
  std::vector<float> top_x;
  top_x.reserve(merged.size());
  for (const float x : merged)
    if (top_x.empty() || !(std::abs(x - top_x.back()) < 0.001f)) top_x.push_back(x);

  std::vector<Pt> pts;
  pts.reserve(top_x.size() + base.size());
  for (const float x : top_x) pts.push_back({x, top(x)});
  // Walking the bottom backwards makes the two lines one loop that does not cross itself.
  for (auto it = base.rbegin(); it != base.rend(); ++it) pts.push_back({*it, bottom(*it)});
  return pts;
}

// ---- painting ---------------------------------------------------------------

Color32 gradient_at(std::span<const Stop> stops, float y) {
  if (stops.empty()) return tk::TRANSPARENT;
  if (y <= stops[0].y || stops.size() == 1) return stops[0].colour;
  for (std::size_t k = 1; k < stops.size(); ++k) {
    if (y <= stops[k].y) {
      // Between stops at 0 and 2, y = 0.5 gives t = 0.25. The floor avoids a division by zero for
      // two stops at the same height.
      const float t = (y - stops[k - 1].y) / std::max(stops[k].y - stops[k - 1].y, 0.000001f);
      return tk::lerp(stops[k - 1].colour, stops[k].colour, t);
    }
  }
  return stops.back().colour;
}

std::vector<uint32_t> triangulate(std::span<const Pt> pts) {
  const std::size_t n = pts.size();
  if (n < 3) return {};
  if (n == 3) return {0, 1, 2};

  bool convex = true;
  int sign = 0;
  for (std::size_t i = 0; i < n && convex; ++i) {
    const Pt a = pts[(i + n - 1) % n];
    const Pt b = pts[i];
    const Pt c = pts[(i + 1) % n];
    // The cross product of the two edges that meet at b; its sign tells which way the outline
    // turns. Turns near zero, from points in line or repeated, say nothing about convexity and are
    // passed over.
    const float turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (std::isnan(turn)) {
      convex = false;
    } else if (std::abs(turn) >= 1e-6f) {
      const int s = turn > 0.0f ? 1 : -1;
      if (sign == 0) sign = s;
      else if (s != sign) convex = false;
    }
  }
  std::vector<uint32_t> idx;
  if (convex) {
    idx.reserve((n - 2) * 3);
    // Five points give the triangles 0 1 2, 0 2 3 and 0 3 4.
    for (std::size_t i = 1; i + 1 < n; ++i) {
      idx.push_back(0);
      idx.push_back(uint32_t(i));
      idx.push_back(uint32_t(i + 1));
    }
    return idx;
  }
  std::vector<double> xy;
  xy.reserve(n * 2);
  for (const Pt& p : pts) {
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  idx = data::world::ear_clip(xy);
  // Only complete triples that name real vertices count.
  idx.resize(idx.size() - idx.size() % 3);
  // A single index out of range discards the whole result, so the fill is left out rather than
  // drawn in part.
  for (const uint32_t i : idx)
    if (i >= n) return {};
  return idx;
}

std::vector<Pt> clip_polygon(std::span<const Pt> poly, const Clip& clip) {
  std::vector<Pt> out;
  if (poly.empty()) return out;
  out.reserve(poly.size() + 2);
  auto dist = [&](Pt p) { return (p.x - clip.point.x) * clip.normal.x + (p.y - clip.point.y) * clip.normal.y; };
  // Starting from the last point brings the closing edge into the loop like the others.
  Pt prev = poly.back();
  float d1 = dist(prev);
  for (const Pt& cur : poly) {
    const float d2 = dist(cur);
    const bool in_prev = d1 >= 0.0f;
    const bool in_cur = d2 >= 0.0f;
    if (in_prev != in_cur) {
      // The ends lie on different sides, so d1 - d2 cannot be zero: distances 3 and -1 put the
      // crossing at t = 0.75.
      const float t = d1 / (d1 - d2);
      out.push_back({prev.x + (cur.x - prev.x) * t, prev.y + (cur.y - prev.y) * t});
    }
    if (in_cur) out.push_back(cur);
    prev = cur;
    d1 = d2;
  }
  return out;
}

namespace {

// Twice the signed area; a cut that leaves only a line or a point has none.
float area2(std::span<const Pt> poly) {
  float a = 0.0f;
  // j trails i by one and starts at the last point, which closes the loop. The sign follows the
  // winding, so callers compare the absolute value.
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    a += poly[j].x * poly[i].y - poly[i].x * poly[j].y;
  return a;
}

// Smaller than anything visible at any picture size (square metres).
constexpr float MIN_AREA2 = 1e-8f;

void emit_poly(tk::MeshShape& mesh, std::span<const Pt> poly, std::span<const Stop> stops, const Fit& fit) {
  // Several polygons share the mesh, so the indices must be offset by the vertices already in it.
  // The fan relies on the polygon being convex, which holds for a triangle cut by half-planes.
  const uint32_t first = uint32_t(mesh.vertices.size());
  for (const Pt& p : poly) mesh.add_vertex(fit.apply(p), gradient_at(stops, p.y));
  for (uint32_t i = 1; i + 1 < poly.size(); ++i) mesh.add_triangle(first, first + i, first + i + 1);
}

void fill_into(tk::MeshShape& mesh, const Fill& f, const Fit& fit) {
  if (f.points.size() < 3) return;
  // Triangles are made before clipping because a convex piece stays in one convex piece under each
  // cut, while a concave outline could fall apart.
  const std::vector<uint32_t> idx = triangulate(f.points);
  for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
    std::vector<Pt> poly{f.points[idx[t]], f.points[idx[t + 1]], f.points[idx[t + 2]]};
    for (const Clip& c : f.clips) {
      poly = clip_polygon(poly, c);
      if (poly.size() < 3) break;
    }
    // A zero-width band keeps the points on its edge lines: nothing to draw.
    if (poly.size() < 3 || !(std::abs(area2(poly)) > MIN_AREA2)) continue;
    if (f.stops.size() < 2) {
      emit_poly(mesh, poly, f.stops, fit);
      continue;
    }
    float lo = poly[0].y, hi = poly[0].y;
    for (const Pt& p : poly) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
    // Colours are set only at vertices and blended linearly between them, so a stop inside the
    // piece would be lost without a cut there. A piece from y = 0 to 3 with stops at -1, 1 and 2
    // is cut into 0..1, 1..2 and 2..3.
    std::vector<float> cuts{lo};
    for (const Stop& s : f.stops)
      if (s.y > lo + 0.0001f && s.y < hi - 0.0001f) cuts.push_back(s.y);
    cuts.push_back(hi);
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      // The first cut keeps what lies at or below this edge on screen, the second what lies at or
      // above the next one.
      std::vector<Pt> band = clip_polygon(poly, Clip{{0.0f, cuts[i]}, {0.0f, 1.0f}});
      band = clip_polygon(band, Clip{{0.0f, cuts[i + 1]}, {0.0f, -1.0f}});
      if (band.size() >= 3 && std::abs(area2(band)) > MIN_AREA2) emit_poly(mesh, band, f.stops, fit);
    }
  }
}

}  // namespace

std::vector<tk::Shape> Scene::shapes(const Fit& fit) const {
  std::vector<tk::Shape> out;
  tk::MeshShape mesh;
  auto flush = [&] {
    if (mesh.vertices.empty() && mesh.indices.empty()) return;
    out.emplace_back(std::move(mesh));
    mesh = tk::MeshShape{};
  };
  for (const Cmd& cmd : cmds) {
    if (const Stroke* s = std::get_if<Stroke>(&cmd)) {
      // The fills gathered so far must go out before the stroke, or they would be painted over it.
      flush();
      std::vector<ImVec2> pts;
      pts.reserve(s->points.size());
      for (const Pt& p : s->points) pts.push_back(fit.apply(p));
      out.emplace_back(tk::PathShape{std::move(pts), s->closed, tk::TRANSPARENT, tk::Stroke{s->width, s->colour}});
    } else {
      fill_into(mesh, std::get<Fill>(cmd), fit);
    }
  }
  // Fills after the last stroke are still waiting in the mesh.
  flush();
  return out;
}

void Scene::paint(const tk::Painter& painter, const Fit& fit) const {
  for (const tk::Shape& s : shapes(fit)) painter.add(s);
}

float size_factor(float length) {
  // Lengths up to 17 m give 0.78 and from 76 m on give 1. The power lifts the middle: 46.5 m gives
  // t = 0.5 and a factor of about 0.92.
  const float t = std::clamp((length - 17.0f) / 59.0f, 0.0f, 1.0f);
  return 0.78f + 0.22f * std::pow(t, 0.7f);
}

std::optional<Fit> fit_scene(const Scene& scene, const tk::Rect& rect, float length) {
  // The box starts inside out, so the first point sets all four sides, and a scene without points
  // fails the size test below. Fills count with their unclipped points, and stroke widths are not
  // included.
  float x0 = tk::INF, y0 = tk::INF, x1 = -tk::INF, y1 = -tk::INF;
  auto take = [&](const std::vector<Pt>& pts) {
    for (const Pt& p : pts) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  };
  for (const Cmd& cmd : scene.cmds) std::visit([&](const auto& c) { take(c.points); }, cmd);
  const float bw = x1 - x0;
  const float bh = y1 - y0;
  // Written as negations so that a NaN size is refused as well.
  if (!(bw > 0.0f) || !(bh > 0.0f)) return std::nullopt;

  const float k = size_factor(length);
  const float mx = 0.03f * rect.width();
  const float my = 0.04f * rect.height();
  // The size factor narrows only the width limit; the smaller scale wins. A 500 x 200 rectangle, a
  // 47 x 23 box and k = 1 give 470 / 47 = 10 and 184 / 23 = 8, so s = 8.
  const float sw = (rect.width() - 2.0f * mx) * k / bw;
  const float sh = (rect.height() - 2.0f * my) / bh;
  const float s = std::isnan(sh) ? sw : std::min(sw, sh);
  const ImVec2 c = rect.center();
  // The offsets put the centre of the box on the centre of the rectangle.
  return Fit{s, c.x - 0.5f * (x0 + x1) * s, c.y - 0.5f * (y0 + y1) * s};
}

void paint_aircraft(const tk::Painter& painter, const tk::Rect& rect, const data::aircraft::AircraftType& type,
                    Color32 brand) {
  // Rectangles under 4 points either way, or with a NaN size, are turned away before any geometry
  // is built.
  if (!(rect.width() >= 4.0f) || !(rect.height() >= 4.0f)) return;
  const Geo geo = geo_of(type);
  const Scene scene = build_scene(geo, brand);
  const std::optional<Fit> fit = fit_scene(scene, rect, geo.length);
  if (!fit) return;
  scene.paint(painter, *fit);
}

void paint_aircraft(const tk::Painter& painter, const tk::Rect& rect, const data::aircraft::AircraftType& type,
                    const air3d::Brand& brand) {
  paint_aircraft(painter, rect, type, Color32::from_rgb(brand.colour[0], brand.colour[1], brand.colour[2]));
}

}  // namespace ui::aircraft_art
