/*
 * Paints an animated night map behind the interface: a glowing base, two side by side copies of a
 * drifting Mercator map, and a darkening vignette on top. scene_background runs the layers in
 * painting order, and map_frame gives them one shared position and scale, so grid, dots, airports
 * and arcs move together. The land dots are sampled once from the world's triangles and reused,
 * while their brightness and all other motion are computed afresh from the time passed in. Glow
 * and vignette depend on the window's size alone, so their triangles are kept between frames.
 */
#include "ui/kit/backdrop.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/airports.hpp"
#include "engine/num.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/tessellation.hpp"

namespace ui::hud {
namespace {

using data::world::PointF;
using tk::Color32;
using tk::Rect;

// Also the outer colour of the glow's rings, so the glow melts into the filled window without an
// edge.
constexpr Color32 BASE = Color32::from_rgb(4, 10, 25);
constexpr Color32 GLOW_INNER = Color32::from_rgb(19, 48, 99);
// Premultiplied, so each colour channel stays at or below the alpha of 13.
constexpr Color32 GRID = Color32::from_rgba_premultiplied(3, 7, 12, 13);
constexpr Color32 PALE_BLUE = theme::BLUE_PALE;
constexpr Color32 DOT_GREY = Color32::from_additive_luminance(204);
constexpr Color32 VIGNETTE = Color32::from_black_alpha(153);

// Latitudes in degrees; they must stay short of the poles, where the Mercator y runs to infinity.
constexpr float PARALLELS[] = {-60, -45, -30, -15, 0, 15, 30, 45, 60, 75};
constexpr uint32_t ARC_SEGMENTS = 40;

// Cell index range [lo, hi) from a real bound, held to 0..limit.
int64_t floor_index(double v, int64_t limit) {
  // Clamping to limit rather than limit - 1 makes a range that starts past the last cell come out
  // empty.
  return std::clamp(engine::num::trunc_to<int64_t>(std::floor(v)), int64_t{0}, limit);
}
int64_t ceil_index(double v, int64_t limit) {
  return std::clamp(engine::num::trunc_to<int64_t>(std::ceil(v)), int64_t{0}, limit);
}

// Twice the signed area of triangle a, b, p: the sign tells the side of line ab on which p lies,
// and 0 means on the line.
float cross(PointF a, PointF b, PointF p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Inside or on an edge: the three edge products are never of both signs.
bool in_triangle(PointF a, PointF b, PointF c, PointF p) {
  // Because only mixed signs reject a point, triangles of either winding work and points on a
  // shared edge count for both neighbours.
  const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  const bool neg = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
  const bool pos = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
  return !(neg && pos);
}

// Screen position of a latitude / longitude on map copy c.
ImVec2 place(const MapFrame& m, int copy, double lat, double lon) {
  // The projection stays in double until the final narrowing; copies differ in x only, by one map
  // width.
  const data::world::PointD p = data::world::mercator(lat, lon);
  return {float(m.left + m.size * (copy + p.x)), float(m.top + m.size * p.y)};
}

// A shape that depends on the window's size alone, made at the origin: its
// triangles are kept between frames and moved to the window.
template <class Make>
void add_sized(const tk::Painter& painter, const Rect& window, std::string_view name, Make&& make) {
  // Without a context there is nowhere to keep triangles, so they are built again on each call.
  if (painter.ctx == nullptr) {
    tk::add_kept_shapes(painter, tk::keep_shapes(painter, std::vector<tk::Shape>{make()}), window.min);
    return;
  }
  // The key holds only name and size, so each shape needs its own name, and anything else that
  // make starts to depend on must join the key or a stale shape is drawn.
  const uint64_t key = tk::key_with_float(tk::key_with_float(tk::Id::make(name).value, window.width()), window.height());
  tk::add_kept_shapes(painter, tk::kept_shapes(*painter.ctx, painter, key, [&] { return std::vector<tk::Shape>{make()}; }),
                      window.min);
}

ImVec2 bezier(ImVec2 a, ImVec2 ctrl, ImVec2 b, float u) {
  const float v = 1.0f - u;
  return a * (v * v) + ctrl * (2.0f * v * u) + b * (u * u);
}

}  // namespace

// ---------------------------------------------------------------------------
// Land dots
// ---------------------------------------------------------------------------

PointF land_dot_sample(uint32_t row, uint32_t col) {
  // Odd rows move half a cell right, which staggers the dots: column 0 sits at 0.5 cells in row 0
  // and at 1.0 in row 1. Rows are also divided by the column count, so the spacing is equal both
  // ways.
  const float shift = (row % 2 == 1) ? 0.5f : 0.0f;
  return {(float(col) + 0.5f + shift) / float(LAND_DOT_COLS), (float(row) + 0.5f) / float(LAND_DOT_COLS) + LAND_DOT_TOP};
}

// Expects three consecutive points per triangle and ignores an incomplete group at the end. The
// mask gives each cell at most one dot however many triangles cover it.
std::vector<PointF> build_land_dots(std::span<const PointF> triangles) {
  constexpr int64_t COLS = LAND_DOT_COLS, ROWS = LAND_DOT_ROWS;
  std::vector<uint8_t> mask(std::size_t(COLS * ROWS), 0);
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const PointF a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    // A triangle across the seam would smear over the whole map.
    if (std::fabs(a.x - b.x) > 0.5f || std::fabs(a.x - c.x) > 0.5f) continue;
    const double xlo = std::min({a.x, b.x, c.x}), xhi = std::max({a.x, b.x, c.x});
    const double ylo = std::min({a.y, b.y, c.y}), yhi = std::max({a.y, b.y, c.y});
    // Only cells in the triangle's bounding box are tested. A y span of 3.2 to 5.1 cells gives
    // rows 3, 4 and 5, the upper bound 6 being exclusive.
    const int64_t r0 = floor_index((ylo - LAND_DOT_TOP) * COLS, ROWS);
    const int64_t r1 = ceil_index((yhi - LAND_DOT_TOP) * COLS, ROWS);
    // One extra column on the left covers the half-cell shift of odd rows.
    const int64_t c0 = floor_index(xlo * COLS - 1.0, COLS);
    const int64_t c1 = ceil_index(xhi * COLS, COLS);
    for (int64_t j = r0; j < r1; ++j) {
      for (int64_t i = c0; i < c1; ++i) {
        uint8_t& cell = mask[std::size_t(j * COLS + i)];
        if (cell != 0) continue;
        if (in_triangle(a, b, c, land_dot_sample(uint32_t(j), uint32_t(i)))) cell = 1;
      }
    }
  }
  // Collected row by row, so a dot's index is fixed; land_dot_brightness uses that index for its
  // variation.
  std::vector<PointF> dots;
  for (int64_t j = 0; j < ROWS; ++j)
    for (int64_t i = 0; i < COLS; ++i)
      if (mask[std::size_t(j * COLS + i)] != 0) dots.push_back(land_dot_sample(uint32_t(j), uint32_t(i)));
  return dots;
}

// The first call pays for the whole build; later calls return the same vector.
const std::vector<PointF>& land_dots() {
  // A function-local static is initialised once, thread-safely.
  static const std::vector<PointF> dots = build_land_dots(data::world::world().triangles);
  return dots;
}

// ---------------------------------------------------------------------------
// Numbers of the backdrop
// ---------------------------------------------------------------------------

MapFrame map_frame(const Rect& window, double t) {
  // With a window 1000 wide at x 0, the size is 1300. At t = 400 the raw drift of 1600 wraps to
  // 300 and left becomes -456. At any drift the left edge is at most -156 and copy 1 ends at 1144
  // or beyond, so no gap shows.
  MapFrame m;
  const float w = window.width();
  m.size = 1.3f * w;
  // The drift wraps once per map width; taken in 32-bit floats like the rest
  // of the geometry, and kept non-negative so copies 0 and 1 always cover.
  float drift = 0.0f;
  // A zero size would make fmod return NaN, which would spread to every map position.
  if (m.size > 0.0f && std::isfinite(t)) {
    drift = std::fmod(float(4.0 * t), m.size);
    // fmod keeps the sign of its first argument, so a negative time needs this shift.
    if (drift < 0.0f) drift += m.size;
  }
  m.left = window.min.x - drift - 0.12f * m.size;
  // Puts the point 0.4 of the way down the map at the window's vertical centre.
  m.top = (window.min.y + window.max.y) * 0.5f - 0.4f * m.size;
  return m;
}

// The margin keeps marks whose centre is just outside but whose body still reaches in; a NaN
// position is dropped.
bool scene_point_kept(const Rect& window, ImVec2 p, float margin) {
  return p.x >= window.min.x - margin && p.x <= window.max.x + margin && p.y >= window.min.y - margin &&
         p.y <= window.max.y + margin;
}

// A 1600 wide window gives 1.35; the limits take over below about 1185 and above about 2015.
float land_dot_half_size(float width) { return std::min(std::max(1.35f * width / 1600.0f, 1.0f), 1.7f); }

// A slow wave across the map times a fixed factor per dot. The wave term runs from 0.5 to 1 and
// the factor from 0.8 to just under 1, so the result stays between about 0.23 and 0.58.
float land_dot_brightness(uint64_t k, float dx, float dy, double t) {
  const uint64_t h = k * 2654435761ull;  // wraps like the unsigned product it is
  // Index 1 leaves remainder 761, so f is 0.761 and the dot's factor 0.952.
  const double f = double(h % 1000) / 1000.0;
  const double b = (0.25 * std::sin(17.0 * dy + 23.0 * dx + 0.5 * t) + 0.75) * 0.58 * (0.8 + 0.2 * f);
  return float(engine::num::clamp(engine::num::finite_or(b, 0.0), 0.0, 1.0));
}

Color32 land_dot_color(float b) {
  // Alpha scales with the colour, as premultiplied colours need for an even fade.
  return Color32::from_rgba_premultiplied(tk::channel(86.0 * b), tk::channel(142.0 * b), tk::channel(224.0 * b),
                                          tk::channel(255.0 * b));
}

// Fraction of the pulse done, repeating about every 2.86 units of t; the row offset keeps hubs
// from pulsing in step.
double hub_pulse_phase(uint64_t row, double t) {
  const double p = std::fmod(0.137 * double(row) + 0.35 * t, 1.0);
  return p < 0.0 ? p + 1.0 : p;
}

double hub_arc_phase(uint32_t arc, double t) {
  const double p = std::fmod(0.29 * double(arc) + 0.045 * t, 1.0);
  return p < 0.0 ? p + 1.0 : p;
}

uint32_t hub_arc_point(double phase) {
  // Phase 0.5 gives point 20. The upper limit still indexes validly, since an arc has ARC_SEGMENTS
  // + 1 points.
  return std::min(engine::num::trunc_to<uint32_t>(std::floor(double(ARC_SEGMENTS) * phase)), ARC_SEGMENTS);
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

namespace {

// 4-5. Meridians and parallels of both copies of the map.
void paint_grid(const tk::Painter& painter, const Rect& window, const MapFrame& m) {
  const float x0 = window.min.x, y0 = window.min.y, x1 = window.max.x, y1 = window.max.y;
  const float S = m.size;
  const tk::Stroke grid{1.0f, GRID};
  for (int c = 0; c < 2; ++c) {
    for (int j = 0; j <= 24; ++j) {
      const float x = m.left + S * (float(c) + float(j) / 24.0f);
      if (x >= x0 && x <= x1) painter.line_segment({x, y0}, {x, y1}, grid);
    }
  }
  // Parallels have the same y in both copies, so one line across the window serves both.
  for (float lat : PARALLELS) {
    const float y = float(m.top + S * data::world::mercator(lat, 0.0).y);
    if (y >= y0 && y <= y1) painter.line_segment({x0, y}, {x1, y}, grid);
  }
}

// 6. Land dots of both copies, one mesh, only where the clip shows them.
void paint_land_dots(const tk::Painter& painter, const Rect& seen, const MapFrame& m, float window_width, double t) {
  const std::vector<PointF>& dots = land_dots();
  const float S = m.size;
  const float half = land_dot_half_size(window_width);
  tk::MeshShape mesh;
  // Four corners and two triangles per dot. Room for one copy is enough to start with, as the
  // window is narrower than a single copy.
  mesh.vertices.reserve(dots.size() * 4);
  mesh.indices.reserve(dots.size() * 6);
  for (int c = 0; c < 2; ++c) {
    for (std::size_t k = 0; k < dots.size(); ++k) {
      const PointF d = dots[k];
      const float x = m.left + S * (float(c) + d.x);
      const float y = m.top + S * d.y;
      if (!scene_point_kept(seen, {x, y}, LAND_DOT_MARGIN)) continue;
      // Colour ignores the copy number, so when the drift wraps and copy 1 takes copy 0's place,
      // nothing flickers.
      const Color32 col = land_dot_color(land_dot_brightness(k, d.x, d.y, t));
      const uint32_t v = mesh.add_vertex({x - half, y - half}, col);
      mesh.add_vertex({x + half, y - half}, col);
      mesh.add_vertex({x + half, y + half}, col);
      mesh.add_vertex({x - half, y + half}, col);
      mesh.add_triangle(v, v + 1, v + 2);
      mesh.add_triangle(v, v + 2, v + 3);
    }
  }
  painter.add(std::move(mesh));
}

// 7. Airports of both copies, hubs with a pulse ring.
void paint_airports(const tk::Painter& painter, const Rect& seen, const MapFrame& m, double t) {
  const auto& airports = data::airports::AIRPORTS;
  for (int c = 0; c < 2; ++c) {
    for (std::size_t r = 0; r < airports.size(); ++r) {
      const auto& a = airports[r];
      const ImVec2 p = place(m, c, a.lat, a.lon);
      if (!scene_point_kept(seen, p, AIRPORT_MARGIN)) continue;
      // Size drives both radius and strength: size 5 gets a halo of radius 5.5 and a core of 1.85,
      // size 1 gets 1.9 and 0.85.
      const float s = float(a.size);
      const Color32 base = a.size == 5 ? theme::ACCENT_ORANGE : PALE_BLUE;
      painter.circle_filled(p, 0.9f * s + 1.0f, hud::additive(base, 0.02f * s + 0.05f));
      painter.circle_filled(p, 0.25f * s + 0.6f, hud::additive(base, 0.06f * s + 0.25f));
      if (a.size == 5) {
        const double ph = hub_pulse_phase(r, t);
        // The ring grows from radius 3 to 17 while fading to nothing, which hides its jump back to
        // the start.
        painter.circle_stroke(p, float(3.0 + 14.0 * ph), {1.0f, hud::additive(base, float(0.35 * (1.0 - ph)))});
      }
    }
  }
}

// 8. Hub arcs of both copies with their travelling dots.
void paint_hub_arcs(const tk::Painter& painter, const Rect& window, const MapFrame& m, double t) {
  const auto& airports = data::airports::AIRPORTS;
  for (uint32_t arc = 0; arc < HUB_PAIRS.size(); ++arc) {
    const auto ia = data::airports::airport_index(HUB_PAIRS[arc].first);
    const auto ib = data::airports::airport_index(HUB_PAIRS[arc].second);
    // A pair with a code not found in the airport table is skipped.
    if (!ia || !ib) continue;
    const Color32 colour = hud::additive(arc % 2 == 0 ? theme::ACCENT_ORANGE : PALE_BLUE, 0.12f);
    const uint32_t q = hub_arc_point(hub_arc_phase(arc, t));
    const auto& A = airports[*ia];
    const auto& B = airports[*ib];
    for (int c = 0; c < 2; ++c) {
      const ImVec2 pa = place(m, c, A.lat, A.lon), pb = place(m, c, B.lat, B.lon);
      if (std::max(pa.x, pb.x) < window.min.x || std::min(pa.x, pb.x) > window.max.x) continue;
      // The control point rises by 0.28 of the chord's length, so the curve's middle rises by half
      // that: 14 points on a chord of 100.
      const ImVec2 ctrl((pa.x + pb.x) * 0.5f, (pa.y + pb.y) * 0.5f - 0.28f * tk::length(pb - pa));
      std::vector<ImVec2> pts;
      pts.reserve(ARC_SEGMENTS + 1);
      for (uint32_t i = 0; i <= ARC_SEGMENTS; ++i) pts.push_back(bezier(pa, ctrl, pb, float(i) / float(ARC_SEGMENTS)));
      // Must be read before pts is moved into the line below.
      const ImVec2 dot = pts[q];
      painter.add(tk::line(std::move(pts), {1.0f, colour}));
      painter.circle_filled(dot, 5.0f, colour);
      painter.circle_filled(dot, 1.6f, DOT_GREY);
    }
  }
}

}  // namespace

void scene_background(const tk::Painter& painter, const Rect& window, double t) {
  const float w = window.width(), h = window.height();
  // Written as negated comparisons so that NaN sizes return as well.
  if (!(w > 0.0f) || !(h > 0.0f) || !window.is_finite()) return;
  if (!std::isfinite(t)) t = 0.0;
  // Dots and airports are built only where the painter's clip shows them.
  const Rect seen = window.intersect(painter.clip);
  if (!seen.is_positive()) return;

  // 1-2. Base and glow.
  painter.rect_filled(window, tk::CornerRadius{}, BASE);
  // Coordinates are relative to the window's corner, because add_sized moves the finished shape
  // there.
  add_sized(painter, window, "hud::backdrop_glow", [w, h] {
    return radial_gradient(0.56f * w, 0.36f * h, 0.8f * w, 1.05f * h, smooth_rings(GLOW_INNER, BASE, 0.0f, 1.35f, 14));
  });

  // 3. The map, twice side by side.
  const MapFrame m = map_frame(window, t);
  paint_grid(painter, window, m);
  // A frame laid out only for its font sizes does not wait for the world's shapes.
  if (!(painter.ctx != nullptr && tk::sizing_pass(*painter.ctx) && !data::world::world_ready()))
    paint_land_dots(painter, seen, m, w, t);
  paint_airports(painter, seen, m, t);
  paint_hub_arcs(painter, window, m, t);

  // 9. Vignette.
  add_sized(painter, window, "hud::backdrop_vignette", [w, h] {
    return radial_gradient(0.5f * w, 0.5f * h, 0.725f * w, 0.725f * h,
                           smooth_rings(tk::TRANSPARENT, VIGNETTE, 0.45f, 1.0f, 12));
  });
}

}  // namespace ui::hud
