/*
 * Turns a view into the map's backdrop and its shading. World positions become screen positions by
 * subtracting the view's centre, multiplying by its scale and adding the rectangle's centre, so
 * dots, grid lines and labels agree as the map moves. The vignette exists twice: as gradients
 * painted over a rectangle, and as a table of the light those gradients leave, which scales single
 * points or vertices. Both read the same ring stops, reach and band height, so a change to one of
 * these reaches both. The table and the stops are built on first use and kept.
 */
#include "ui/map/render_base.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/num.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/raw_mesh.hpp"

namespace ui::map::render {

namespace {

using tk::Color32;

// Casting a double outside int64's range is undefined, so the value is held to ±9.0e18, just
// inside the limit of about 9.22e18. NaN passes through clamp unchanged and is caught first.
int64_t sat_floor(double v) {
  if (std::isnan(v)) return 0;
  return int64_t(std::clamp(std::floor(v), -9.0e18, 9.0e18));
}
int64_t sat_ceil(double v) {
  if (std::isnan(v)) return 0;
  return int64_t(std::clamp(std::ceil(v), -9.0e18, 9.0e18));
}

// The result lies in [-180, 180). fmod keeps the sign of its first operand, hence the added turn:
// -190 gives -10, then 350, then 170. A longitude of 180 comes out as -180.
double wrap_lon(double lon) {
  double m = std::fmod(lon + 180.0, 360.0);
  if (m < 0.0) m += 360.0;
  return m - 180.0;
}

tk::FontId label_font() { return {theme::TYPE_TAG, theme::semibold()}; }
constexpr float GRID_LABEL_INSET = 5.0f;        // from the left edge, or from what covers it
constexpr float GRID_LABEL_MAX_SHIFT = 240.0f;  // past the map's left-hand cards and controls, not across the map
constexpr Color32 LABEL{60, 68, 82, 107};
constexpr Color32 SEA_GLOW = Color32::from_rgb(8, 28, 62);
constexpr Color32 MERIDIAN_MAJOR{6, 18, 26, 28};  // added light
constexpr Color32 GRID_MINOR{4, 12, 17, 19};
constexpr Color32 EQUATOR{9, 24, 37, 41};
constexpr Color32 VIGNETTE_EDGE = theme::SHADOW_50;
constexpr Color32 EDGE_SHADE = theme::SHADOW_35;

}  // namespace

// The glow runs out to the same NIGHT that fills the rectangle, so its rim does not show. Its
// middle sits a tenth of the height above the centre.
void paint_ocean(const tk::Painter& painter, const tk::Rect& r) {
  painter.rect_filled(r, {}, theme::NIGHT);
  const auto stops = hud::smooth_rings(SEA_GLOW, theme::NIGHT, 0.0f, 1.0f, 18);
  const ImVec2 c = r.center();
  painter.add(hud::radial_gradient(c.x, c.y - 0.1f * r.height(), 0.95f * r.width(), 1.25f * r.height(), stops));
}

// Rounding the exponent keeps the step a power of two, so when it halves on zooming in, the old
// dots stay where they are and new ones appear between them. At scale 1000, 26/1000 = 0.026 has a
// log2 of about -5.27, which rounds to -5: a step of 1/32, or 31.25 on screen. The spacing stays
// between about 18.4 and 36.8.
double ocean_dot_step(const View& view) { return std::exp2(std::round(std::log2(26.0 / view.scale))); }

std::vector<ImVec2> ocean_dot_points(const View& view) {
  const double b = ocean_dot_step(view);
  const auto [wmin, wmax] = view.world_rect();
  const int64_t c0 = sat_floor(wmin.x / b), c1 = sat_ceil(wmax.x / b);
  const int64_t r0 = sat_floor(wmin.y / b), r1 = sat_ceil(wmax.y / b);
  // The product is taken in doubles because two large counts could overflow int64. A span of 200
  // by 101 steps makes 20200 and gives no dots at all, not a part of them.
  if (double(r1 - r0) * double(c1 - c0) > 20000.0) return {};
  const ImVec2 rc = view.rect_centre();
  const tk::Rect& rect = view.rect;

  // Columns on screen are the same for every row.
  std::vector<float> xs;
  for (int64_t i = c0; i <= c1; ++i) {
    // The centre is subtracted while still in double; narrowing to float first would make dots
    // jitter when zoomed in far.
    const float x = float((double(i) * b - view.centre.x) * view.scale) + rc.x;
    if (x >= rect.min.x && x <= rect.max.x) xs.push_back(x);
  }
  std::vector<float> ys;
  for (int64_t j = r0; j <= r1; ++j) {
    const float y = float((double(j) * b - view.centre.y) * view.scale) + rc.y;
    if (y >= rect.min.y && y <= rect.max.y) ys.push_back(y);
  }
  std::vector<ImVec2> points;
  points.reserve(xs.size() * ys.size());
  for (float y : ys)
    for (float x : xs) points.emplace_back(x, y);
  return points;
}

// Each dot is a 2 by 2 square whose colour has zero alpha, so it adds light without covering the
// ocean. The brightness comes from a sine over position and time.
void paint_ocean_dots(const tk::Painter& painter, std::span<const ImVec2> points, double t, std::span<const float> keep) {
  tk::RawMesh mesh(painter);
  if (!mesh.ok() || points.empty()) return;
  const float tt = float(t * 0.35);
  // Dots go out in batches that 16-bit indices reach.
  const std::size_t per = std::size_t(tk::MAX_VERTICES / 4);
  std::size_t left = points.size(), room = 0;
  uint32_t dot = 0;
  for (std::size_t n = 0; n < points.size(); ++n) {
    const float x = points[n].x, y = points[n].y;
    // A piece reserves just what its dots will write, four vertices and six indices each, and the
    // last piece takes only what is left. Writing more or fewer than reserved would spoil the draw
    // list.
    if (room == 0) {
      room = std::min(per, left);
      left -= room;
      mesh.begin(int(room * 4), int(room * 6));
      dot = 0;
    }
    const float w = std::sin(x * 0.004f + y * 0.006f - tt) * 0.5f + 0.5f;
    // The wave w runs from 0 to 1, so d runs from 0.1 to 0.26 and no dot goes out by itself.
    float d = std::clamp(0.16f * w * w + 0.1f, 0.0f, 1.0f);
    // Points past the end of `keep` stay undimmed, so an empty span dims nothing. The pairing is
    // by index: `keep` must follow the order of `points`.
    if (n < keep.size()) d *= keep[n];
    const ImU32 c = mesh.colour({tk::channel(98.0 * d), tk::channel(165.0 * d), tk::channel(237.0 * d), 0});
    mesh.vtx({x - 1, y - 1}, c);
    mesh.vtx({x + 1, y - 1}, c);
    mesh.vtx({x + 1, y + 1}, c);
    mesh.vtx({x - 1, y + 1}, c);
    // Counted from the piece's first vertex, which is why `dot` returns to 0 with each begin. The
    // third dot of a piece uses vertices 8 to 11, as two triangles sharing the edge from 8 to 10.
    const uint32_t v = dot * 4;
    for (uint32_t i : {v, v + 1, v + 2, v, v + 2, v + 3}) mesh.idx(i);
    ++dot;
    --room;
  }
}

void paint_ocean_texture(const tk::Painter& painter, const View& view, double t) {
  paint_ocean_dots(painter, ocean_dot_points(view), t);
}

// Each step divides 30, so the 30° meridians stay on the grid at every zoom. The bounds belong to
// the finer step: a zoom of exactly 2.2 gives 15.
double graticule_step(float zoom) {
  if (zoom < 2.2f) return 30.0;
  if (zoom < 5.0f) return 15.0;
  if (zoom < 12.0f) return 5.0;
  return 2.0;
}

std::string meridian_label(double lon) {
  const double m = wrap_lon(lon);
  const double a = std::abs(m);
  // 0 and 180 take no letter, since neither is east or west. The tolerance also covers 180 itself,
  // which wrap_lon turns into -180. For comparison, 190 wraps to -170 and reads "170°W".
  if (a < 1e-6 || std::abs(a - 180.0) < 1e-6) return fmt::format("{:.0f}°", a);
  if (m > 0.0) return fmt::format("{:.0f}°E", m);
  return fmt::format("{:.0f}°W", -m);
}

std::string parallel_label(double lat) {
  if (lat == 0.0) return "EQ";
  if (lat > 0.0) return fmt::format("{:.0f}°N", lat);
  return fmt::format("{:.0f}°S", -lat);
}

tk::Color32 meridian_colour(double lon) {
  const double m = wrap_lon(lon);
  // The remainder is tested at both ends because a longitude a hair under a multiple of 30 leaves
  // nearly 30, not nearly 0. 60 leaves 0 and is major; 45 leaves 15 and is minor.
  const double r = std::fmod(std::abs(m), 30.0);
  const bool major = r < 1e-6 || 30.0 - r < 1e-6;
  return major ? MERIDIAN_MAJOR : GRID_MINOR;
}

// An exact comparison is enough for the grid's loops: they add whole degrees, which doubles hold
// without rounding.
tk::Color32 parallel_colour(double lat) { return lat == 0.0 ? EQUATOR : GRID_MINOR; }

void paint_graticule(const tk::Painter& painter, const View& view, float zoom) {
  const double step = graticule_step(zoom);
  const auto [wmin, wmax] = view.world_rect();
  const tk::Rect& rect = view.rect;
  const ImVec2 rc = view.rect_centre();
  const auto [yn, ys] = y_limits();
  // Meridians end at the world's north and south limits when these are on screen. When the world
  // lies wholly above or below the rectangle, bottom is not greater than top and none is drawn.
  const float top = std::max(rect.min.y, float((yn - view.centre.y) * view.scale) + rc.y);
  const float bottom = std::min(rect.max.y, float((ys - view.centre.y) * view.scale) + rc.y);
  if (bottom > top) {
    const double last = wmax.x * 360.0 - 180.0;
    // The start is rounded down to a multiple of the step so that lines stay on round degrees
    // while the map is dragged: a left edge at 47° with step 15 starts at 45, and the test on x
    // drops that line as off screen. Longitudes may run past ±180 into other world copies; only
    // colours and labels wrap them.
    for (double lon = std::floor((wmin.x * 360.0 - 180.0) / step) * step; lon <= last; lon += step) {
      const float x = float(((lon + 180.0) / 360.0 - view.centre.x) * view.scale) + rc.x;
      if (!(x > rect.min.x && x < rect.max.x)) continue;
      painter.line_segment({x, top}, {x, bottom}, {1.0f, meridian_colour(lon)});
    }
  }
  for (double lat = -80.0; lat <= 80.0; lat += step) {
    const double my = project(lat, 0.0).y;
    const float y = float((my - view.centre.y) * view.scale) + rc.y;
    if (!(y > rect.min.y && y < rect.max.y)) continue;
    painter.line_segment({rect.min.x, y}, {rect.max.x, y}, {1.0f, parallel_colour(lat)});
  }
}

std::optional<tk::Rect> grid_label_place(tk::Rect label, const tk::Rect& area, std::span<const tk::Rect> covered,
                                         bool may_shift, float max_shift) {
  const float start = label.min.x;
  // Each pass moves past one rectangle, so as many passes as rectangles.
  for (std::size_t pass = 0; pass <= covered.size(); ++pass) {
    // The search starts over after each move, because the rectangles come in no set order and the
    // moved label may now lie under an earlier one.
    const auto under = std::find_if(covered.begin(), covered.end(), [&](const tk::Rect& c) { return c.intersects(label); });
    if (under == covered.end()) {
      // The area is tested only once the label is clear, so one that starts partly outside may
      // still be moved in.
      if (!area.contains_rect(label)) return std::nullopt;
      return label;
    }
    if (!may_shift) return std::nullopt;
    // A label starting at 5 under a card that ends at 200 moves by 200 + 5 - 5 = 200 and starts at
    // 205, keeping the same inset from the card as from the map's edge.
    const float dx = under->max.x + GRID_LABEL_INSET - label.min.x;
    label = label.translate({dx, 0.0f});
    // The limit is on the whole distance from the start, not on each move: two moves of 150 make
    // 300 and fail a limit of 240.
    if (label.min.x - start > max_shift) return std::nullopt;
  }
  return std::nullopt;
}

void paint_graticule_labels(const tk::Painter& painter, const View& view, float zoom, const tk::Rect& shown,
                            std::span<const tk::Rect> covered) {
  const double step = graticule_step(zoom);
  const auto [wmin, wmax] = view.world_rect();
  // Only the limits for labels shrink to the part shown. Positions still come from the whole
  // view's centre, or labels would drift off their lines.
  const tk::Rect rect = shown.intersect(view.rect);
  const ImVec2 rc = view.rect_centre();
  const auto [yn, ys] = y_limits();
  const float top = std::max(rect.min.y, float((yn - view.centre.y) * view.scale) + rc.y);
  const float bottom = std::min(rect.max.y, float((ys - view.centre.y) * view.scale) + rc.y);
  const tk::FontId font = label_font();
  const auto place = [&](std::string text, ImVec2 bottom_left, bool may_shift) {
    const auto g = painter.layout_no_wrap(std::move(text), font, LABEL);
    // Callers give the text's lower left corner, so the box is raised by its own height.
    const tk::Rect at = tk::Rect::from_min_size({bottom_left.x, bottom_left.y - g->size().y}, g->size());
    if (auto r = grid_label_place(at, rect, covered, may_shift, GRID_LABEL_MAX_SHIFT)) painter.galley(r->min, g);
  };
  if (bottom > top) {
    const double last = wmax.x * 360.0 - 180.0;
    for (double lon = std::floor((wmin.x * 360.0 - 180.0) / step) * step; lon <= last; lon += step) {
      const float x = float(((lon + 180.0) / 360.0 - view.centre.x) * view.scale) + rc.x;
      if (!(x > rect.min.x && x < rect.max.x)) continue;
      // A longitude label may not shift: moved sideways, it would stand beside the wrong meridian.
      // A latitude label can slide along its own line and still be right.
      place(meridian_label(lon), {x + 3.0f, rect.max.y - 4.0f}, false);
    }
  }
  for (double lat = -80.0; lat <= 80.0; lat += step) {
    const double my = project(lat, 0.0).y;
    const float y = float((my - view.centre.y) * view.scale) + rc.y;
    if (!(y > rect.min.y && y < rect.max.y)) continue;
    place(parallel_label(lat), {rect.min.x + GRID_LABEL_INSET, y - 2.0f}, true);
  }
}

namespace {

// The vignette: a ring of shade about the middle, reaching this far (in
// shares of the rectangle's size), and a band of shade along the top.
constexpr float VIGNETTE_REACH = 0.81f;
constexpr float TOP_SHADE_HEIGHT = 70.0f;

// Both the painted rings and the table in RingKeep read these stops, which keeps the two forms of
// the vignette alike.
const std::vector<hud::ColorStop>& vignette_stops() {
  static const std::vector<hud::ColorStop> stops = hud::smooth_rings(tk::TRANSPARENT, VIGNETTE_EDGE, 0.45f, 0.9f, 12);
  return stops;
}

}  // namespace

// A corner of the rectangle lies at 0.5 / 0.81 = 0.617 of the reach on each axis, a distance of
// about 0.873, so it falls inside the 0.9 where the rings are asked to end.
void paint_vignette(const tk::Painter& painter, const tk::Rect& r) {
  const ImVec2 c = r.center();
  painter.add(hud::radial_gradient(c.x, c.y, VIGNETTE_REACH * r.width(), VIGNETTE_REACH * r.height(), vignette_stops()));
  painter.add(tk::gradient_rect(tk::Rect::from_xyxy(r.min.x, r.min.y, r.max.x, r.min.y + TOP_SHADE_HEIGHT),
                                {{0.0f, EDGE_SHADE}, {1.0f, tk::TRANSPARENT}}, false));
}

namespace {

// The light the rings leave, sampled along the radius (in shares of the
// reach) up to the last ring, from stop to stop as the mesh blends them.
struct RingKeep {
  static constexpr int SAMPLES = 512;
  float last = 0.0f;   // the last ring's radius: nothing is shaded past it
  float first = 0.0f;  // nothing is shaded inside the first ring
  std::array<float, SAMPLES + 1> keep{};

  RingKeep() {
    const std::vector<hud::ColorStop>& stops = vignette_stops();
    last = stops.back().pos;
    // Stands when no stop has any cover: the whole reach then counts as clear.
    first = last;
    for (const hud::ColorStop& s : stops)
      if (s.color.a > 0) {
        first = s.pos;
        break;
      }
    // The distance grows with k, so i only moves forward and one walk over the stops serves all
    // samples. Starting at 1 leaves a stop before it; the list needs at least two.
    std::size_t i = 1;
    for (int k = 0; k <= SAMPLES; ++k) {
      const float d = last * float(k) / float(SAMPLES);
      while (i + 1 < stops.size() && stops[i].pos < d) ++i;
      const hud::ColorStop& a = stops[i - 1];
      const hud::ColorStop& b = stops[i];
      // Two stops at one position would divide by zero, so the later one is taken. The clamp gives
      // samples before the first stop that stop's own cover.
      const float t = b.pos > a.pos ? std::clamp((d - a.pos) / (b.pos - a.pos), 0.0f, 1.0f) : 1.0f;
      // Black cover of alpha 128 leaves 1 - 128/255, about 0.498 of the light.
      keep[std::size_t(k)] = 1.0f - (float(a.color.a) + (float(b.color.a) - float(a.color.a)) * t) / 255.0f;
    }
  }

  float at(float d) const {
    // Written as a negation so that NaN also ends here, with full light, and never becomes an
    // index.
    if (!(d < last)) return d == last ? keep.back() : 1.0f;
    const float x = d / last * float(SAMPLES);
    // Rounding can bring x up to SAMPLES for a distance just under the last ring; the cap keeps k
    // + 1 inside the table.
    const int k = std::min(int(x), SAMPLES - 1);
    const float t = x - float(k);
    return keep[std::size_t(k)] + (keep[std::size_t(k) + 1] - keep[std::size_t(k)]) * t;
  }
};

const RingKeep& ring_keep() {
  static const RingKeep table;
  return table;
}

}  // namespace

namespace {

// The vignette over one rectangle, worked out once for many points.
struct Vignette {
  ImVec2 c;
  float rx, ry;
  float clear2;  // inside this (in shares of the reach, squared) the rings leave all light
  float top, band_end;
  const RingKeep& rings;

  explicit Vignette(const tk::Rect& r)
      : c(r.center()),
        rx(VIGNETTE_REACH * r.width()),
        ry(VIGNETTE_REACH * r.height()),
        clear2(ring_keep().first * ring_keep().first),
        top(r.min.y),
        band_end(r.min.y + TOP_SHADE_HEIGHT),
        rings(ring_keep()) {}

  // Such a rectangle would make d2 divide by zero, so callers ask this first and treat it as
  // unshaded. The negated form catches NaN as well.
  bool empty() const { return !(rx > 0.0f) || !(ry > 0.0f); }
  // The squared distance from the middle, in shares of the reach.
  float d2(ImVec2 p) const {
    const float dx = (p.x - c.x) / rx, dy = (p.y - c.y) / ry;
    return dx * dx + dy * dy;
  }
  bool in_band(ImVec2 p) const { return p.y >= top && p.y <= band_end; }
  // The two shades multiply because one layer lies over the other: 0.8 left by the rings and 0.9
  // by the band make 0.72. The band weakens evenly, so 35 below the top edge it has half its
  // cover. The square root is taken only outside the clear middle.
  float keep(ImVec2 p, float d2) const {
    const float ring = d2 < clear2 ? 1.0f : rings.at(std::sqrt(d2));
    float band = 1.0f;
    if (in_band(p)) band = 1.0f - float(EDGE_SHADE.a) / 255.0f * (1.0f - (p.y - top) / TOP_SHADE_HEIGHT);
    return ring * band;
  }
};

}  // namespace

float vignette_keep(const tk::Rect& r, ImVec2 p) {
  const Vignette v(r);
  return v.empty() ? 1.0f : v.keep(p, v.d2(p));
}

bool vignette_clear(const tk::Rect& r, const tk::Rect& box) {
  const Vignette v(r);
  if (v.empty()) return true;
  // Strictly below, since in_band counts its lower edge as shaded. A NaN coordinate fails here or
  // at the corners and gives false, which costs only needless shading.
  if (!(box.min.y > v.band_end)) return false;
  // The clear middle is an ellipse: a box lies in it when its corners do.
  for (const ImVec2 q : {box.min, box.max, ImVec2(box.min.x, box.max.y), ImVec2(box.max.x, box.min.y)})
    if (!(v.d2(q) < v.clear2)) return false;
  return true;
}

void shade_by_vignette(std::span<ImDrawVert> vertices, const tk::Rect& r) {
  const Vignette vig(r);
  if (vig.empty()) return;
  // A big airline's routes and lights are many thousand vertices: those
  // with no light (the fringes of smoothed edges) or in the clear middle
  // are passed over at once, the rest scaled in whole numbers.
  for (ImDrawVert& v : vertices) {
    const ImU32 col = v.col;
    if ((col & 0x00FFFFFFu) == 0) continue;
    const float d2 = vig.d2(v.pos);
    // The clear middle does not excuse a vertex from the band along the top, which can cross it in
    // a low rectangle.
    if (d2 < vig.clear2 && !vig.in_band(v.pos)) continue;
    const float k = vig.keep(v.pos, d2);
    if (!(k < 1.0f)) continue;
    // The colour's light only: its cover stays, so it hides what lies below
    // as much as before, and that is already shaded in the picture beneath.
    const uint32_t m = uint32_t(std::clamp(k, 0.0f, 1.0f) * 256.0f + 0.5f);
    // Each channel is scaled in place and the three share one factor, so the hue holds and the
    // order of red and blue does not matter.
    auto scaled = [&](int shift) { return ((((col >> shift) & 0xFFu) * m + 128u) >> 8) << shift; };
    v.col = (col & 0xFF000000u) | scaled(0) | scaled(8) | scaled(16);
  }
}

void shade_by_vignette(const tk::Painter& painter, int first_vertex, const tk::Rect& r) {
  shade_by_vignette(tk::vertices_since(painter, first_vertex), r);
}

void paint_frame(const tk::Painter& painter, const tk::Rect& r, tk::Color32 accent) {
  const Color32 p = theme::PANEL_BORDER;
  // A fifth of the way from the border's channel to the accent's: from 20 toward 120 gives 40. The
  // sum is done in doubles because the difference may be negative.
  auto toward = [](uint8_t a, uint8_t b) { return tk::channel(double(a) + (double(b) - double(a)) * 0.2); };
  const Color32 m = Color32::from_rgb(toward(p.r, accent.r), toward(p.g, accent.g), toward(p.b, accent.b));
  painter.rect_stroke(r, {}, {1.0f, tk::scale(m, 0.95f)});

  constexpr float ARM = 26.0f;
  const Color32 fixed = theme::BLUE_SKY;
  struct Bracket {
    ImVec2 a, corner, b;
    Color32 colour;
  };
  // Each bracket runs from one arm's end through the corner to the other's. Only the top left one
  // takes the accent.
  const Bracket brackets[4] = {
      {{r.min.x, r.min.y + ARM}, {r.min.x, r.min.y}, {r.min.x + ARM, r.min.y}, accent},
      {{r.max.x, r.min.y + ARM}, {r.max.x, r.min.y}, {r.max.x - ARM, r.min.y}, fixed},
      {{r.min.x, r.max.y - ARM}, {r.min.x, r.max.y}, {r.min.x + ARM, r.max.y}, fixed},
      {{r.max.x, r.max.y - ARM}, {r.max.x, r.max.y}, {r.max.x - ARM, r.max.y}, fixed},
  };
  for (const Bracket& b : brackets) {
    // The wide, faint stroke goes down first so that the thin one stays crisp on top of its glow.
    painter.add(tk::line({b.a, b.corner, b.b}, {5.0f, hud::additive(b.colour, 0.22f)}));
    painter.add(tk::line({b.a, b.corner, b.b}, {2.0f, b.colour}));
  }
  const tk::Stroke tick{1.0f, {43, 49, 59, 77}};
  // Ticks start 40 in and stop short of the last 40, which keeps them clear of the 26 long arms: a
  // width of 200 gets ticks at 40, 80 and 120.
  for (float x = r.min.x + 40.0f; x < r.max.x - 40.0f; x += 40.0f) painter.line_segment({x, r.max.y}, {x, r.max.y - 4.0f}, tick);
  for (float y = r.min.y + 40.0f; y < r.max.y - 40.0f; y += 40.0f) painter.line_segment({r.max.x, y}, {r.max.x - 4.0f, y}, tick);
}

}  // namespace ui::map::render
