// The start screen's painted scene: night sky, stars, the horizon's glow, the
// rim of a planet with its city lights and flight arcs, and the player's
// future aircraft with its glow and contrails, under the logo and title.
//
// Nearly everything is added light (alpha 0), painted as tk shapes, which
// keep such colours. The generator is seeded anew every frame with one seed,
// so the scene stands still; only the terms of the time move.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>

#include "data/aircraft.hpp"
#include "engine/num.hpp"
#include "engine/rng.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/theme.hpp"
#include "ui/pictures/aircraft_picture.hpp"
#include "ui/screens/setup.hpp"
#include "ui/screens/setup_hero.hpp"
#include "ui/tk/layer_cache.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/tessellation.hpp"

namespace ui::setup {

namespace {

using tk::Color32;
using engine::num::clamp01;
using tk::Rect;

constexpr uint64_t HERO_SEED = 0x4841'4C43'5952'4131ULL;
constexpr double TAU = 2.0 * std::numbers::pi;

// Sky: four bands of two vertices, top to bottom.
constexpr std::array<float, 4> SKY_Y = {0.0f, 0.4f, 0.7f, 1.0f};
constexpr std::array<Color32, 4> SKY = {theme::NIGHT_SKY, Color32::from_rgb(8, 25, 74),
                                        Color32::from_rgb(20, 42, 102), Color32::from_rgb(43, 44, 99)};

// Each star takes six draws, so 1020 draws come before the first city cluster. Changing this
// number, or the draws per star, moves every cluster and arc as well.
constexpr int STARS = 170;
// Must end above the horizon, which hero_geometry puts at 0.8 of the height: the stars are painted
// over the finished planet and would otherwise shine on its dark body.
constexpr float STAR_BAND = 0.62f;  // of the height
constexpr std::array<double, 3> STAR_RGB = {220.0, 232.0, 255.0};

constexpr Color32 HORIZON_GLOW = Color32::from_rgb(255, 122, 42);
const std::vector<GlowStop> HORIZON_STOPS = {{0.0f, 0.78f}, {0.22f, 0.58f}, {0.5f, 0.27f}, {0.78f, 0.08f}, {1.0f, 0.0f}};

// Rim strokes run this far past both sides of the area, so their ends fall outside the clip set in
// paint_hero.
constexpr float EDGE_MARGIN = 30.0f;
constexpr float EDGE_STEP = 6.0f;
constexpr Color32 PLANET_BODY = Color32::from_rgb(5, 13, 32);
constexpr Color32 LATITUDE = Color32::from_rgba_premultiplied(10, 17, 28, 0);
constexpr Color32 MERIDIAN = Color32::from_rgba_premultiplied(7, 12, 19, 0);
constexpr Color32 RIM_WIDE = Color32::from_rgba_premultiplied(50, 78, 102, 0);
constexpr Color32 RIM_THIN = Color32::from_rgba_premultiplied(181, 216, 242, 0);

// Tied to the 16 slots of CityLights::cluster_x and to the modulo 16 in flight_arcs; the three
// must change together.
constexpr int CLUSTERS = 16;
constexpr Color32 LIGHT_WARM = Color32::from_rgb(255, 213, 138);
constexpr Color32 LIGHT_PALE = Color32::from_rgb(255, 241, 206);
constexpr Color32 LIGHT_HALO = Color32::from_rgb(255, 180, 90);

constexpr int MAX_ARCS = 4;
// 49 points make 48 steps, the factor that turns a phase into a dot's index in flight_arcs.
constexpr int ARC_POINTS = 49;
constexpr std::array<Color32, 2> ARC_COLOURS = {Color32::from_rgb(255, 162, 76), theme::BLUE_PALE};

constexpr std::string_view HERO_TYPE = "A359";
constexpr Color32 TAGLINE = Color32::from_rgba_premultiplied(179, 194, 217, 0);
constexpr air3d::PictureView HERO_VIEW{38.0f, 9.0f, true};
const std::vector<GlowStop> PLANE_STOPS = {{0.0f, 0.2f}, {0.35f, 0.12f}, {0.7f, 0.04f}, {1.0f, 0.0f}};

// c × k as added light: channels scaled, rounded and clamped, alpha 0.
Color32 times(Color32 c, double k) {
  // Rounding and clamping happen before the narrowing to a byte, so a large k saturates instead of
  // wrapping: 122 × 0.78 = 95.16 gives 95, and 255 × 2 gives 255.
  auto ch = [&](uint8_t v) { return uint8_t(std::clamp(std::lround(double(v) * k), 0L, 255L)); };
  return Color32::from_rgba_premultiplied(ch(c.r), ch(c.g), ch(c.b), 0);
}

void add_line(std::vector<tk::Shape>& out, std::vector<ImVec2> points, float width, Color32 colour) {
  // A circle that misses the area yields no points, and a single point makes no stroke; both are
  // dropped here so that callers need not check.
  if (points.size() >= 2) out.push_back(tk::line(std::move(points), {width, colour}));
}

}  // namespace

// ---- geometry -----------------------------------------------------------------------

HeroGeometry hero_geometry(const Rect& area) {
  // For an area of 1280 by 720 at the origin the horizon is at 576, the radius 1344 and the centre
  // (691.2, 1920). The centre lies one radius below the horizon, so the rim just touches that
  // line, a little right of the middle. Below a width of about 857 the floor of 900 sets the
  // radius.
  HeroGeometry g;
  const float w = area.width();
  g.area = area;
  g.horizon = area.min.y + 0.8f * area.height();
  g.radius = std::max(1.05f * w, 900.0f);
  g.centre = {0.5f * (area.min.x + area.max.x) + 0.04f * w, g.horizon + g.radius};
  return g;
}

float HeroGeometry::rim_y(float x) const {
  // y grows downwards, so subtracting the root picks the circle's upper side. The max keeps the
  // root's argument from going negative beyond the circle, which would give NaN.
  const double dx = double(x) - centre.x;
  return float(centre.y - std::sqrt(std::max(double(radius) * radius - dx * dx, 0.0)));
}

std::vector<ImVec2> edge_polyline(const HeroGeometry& g, float rho) {
  std::vector<ImVec2> out;
  const double r2 = double(rho) * rho;
  // The last point may stop up to one step short of this: for x from 0 to 1280 the points run from
  // -30 to 1308, 224 of them.
  const float last = g.area.max.x + EDGE_MARGIN;
  for (int i = 0;; ++i) {
    // Stepped by count, not by adding, so the last point does not drift.
    const float x = g.area.min.x - EDGE_MARGIN + EDGE_STEP * float(i);
    if (x > last) break;
    const double dx = double(x) - g.centre.x;
    // The strict comparison skips each x the circle does not reach, so the result may be empty.
    // The points come out left to right, an order the planet's body relies on.
    if (dx * dx < r2) out.push_back({x, float(g.centre.y - std::sqrt(r2 - dx * dx))});
  }
  return out;
}

tk::MeshShape radial_glow_mesh(float cx, float cy, float rx, float ry, Color32 colour, std::span<const GlowStop> stops) {
  tk::MeshShape m;
  // No stops gives an empty mesh; the size arithmetic below would wrap around on an empty span.
  if (stops.empty()) return m;
  constexpr uint32_t RING = GLOW_RING_VERTICES;
  // Five stops need 1 + 72 × 4 = 289 vertices and 3 × 72 × (1 + 2 × 3) = 1512 indices.
  m.vertices.reserve(1 + RING * (stops.size() - 1));
  m.indices.reserve(3 * RING * (1 + 2 * (stops.size() > 1 ? stops.size() - 2 : 0)));
  // Only the strength of the first stop counts; its position is ignored, since it always becomes
  // the centre.
  m.add_vertex({cx, cy}, times(colour, clamp01(stops[0].strength)));
  for (std::size_t s = 1; s < stops.size(); ++s) {
    const Color32 c = times(colour, clamp01(stops[s].strength));
    for (uint32_t j = 0; j < RING; ++j) {
      const double a = TAU * double(j) / double(RING);
      m.add_vertex({float(cx + std::cos(a) * rx * stops[s].pos), float(cy + std::sin(a) * ry * stops[s].pos)}, c);
    }
  }
  // A single stop has a centre and no ring, so the fan below would index vertices that were never
  // added.
  if (stops.size() < 2) return m;
  // The modulo closes the ring: for j = 71 the triangle joins vertices 0, 72 and 1.
  for (uint32_t j = 0; j < RING; ++j) m.add_triangle(0, 1 + j, 1 + (j + 1) % RING);
  for (std::size_t s = 1; s + 1 < stops.size(); ++s) {
    // Vertex 0 is the centre, so ring s starts at 1 + (s - 1) × 72: the first pair has in = 1 and
    // out = 73, the next 73 and 145.
    const uint32_t in = 1 + uint32_t(s - 1) * RING, out = in + RING;
    for (uint32_t j = 0; j < RING; ++j) {
      const uint32_t jn = (j + 1) % RING;
      m.add_triangle(in + j, out + j, out + jn);
      m.add_triangle(in + j, out + jn, in + jn);
    }
  }
  return m;
}

void radial_glow(const tk::Painter& painter, float cx, float cy, float rx, float ry, Color32 colour,
                 std::span<const GlowStop> stops) {
  painter.add(radial_glow_mesh(cx, cy, rx, ry, colour, stops));
}

// ---- the draws ------------------------------------------------------------------------

double HeroDraws::u(double lo, double hi) {
  // Callers depend on the order of the calls: one draw added, removed or moved changes every value
  // after it, and so the rest of the scene.
  ++count;
  return rng.range_f64(lo, hi);
}

uint64_t HeroDraws::whole(uint64_t lo, uint64_t hi) {
  ++count;
  return rng.range_u64(lo, hi);
}

HeroDraws HeroDraws::start() { return {engine::rng::Rng::seeded(HERO_SEED), 0}; }

// ---- the scene's layers -----------------------------------------------------------------

void sky(std::vector<tk::Shape>& out, const Rect& a) {
  // Four rows of two vertices enclose three bands, and the colours blend between rows. Eight
  // vertices and 18 indices follow from that.
  tk::MeshShape m;
  m.vertices.reserve(8);
  m.indices.reserve(18);
  for (std::size_t i = 0; i < SKY.size(); ++i) {
    const float y = a.min.y + SKY_Y[i] * a.height();
    m.add_vertex({a.min.x, y}, SKY[i]);
    m.add_vertex({a.max.x, y}, SKY[i]);
  }
  for (uint32_t band = 0; band < 3; ++band) {
    // The first vertex of the band's upper row; its lower row is v + 2 and v + 3. Band 1 uses
    // vertices 2 to 5.
    const uint32_t v = 2 * band;
    m.add_triangle(v, v + 1, v + 2);
    m.add_triangle(v + 1, v + 3, v + 2);
  }
  out.emplace_back(std::move(m));
}

void stars(std::vector<tk::Shape>& out, HeroDraws& d, const Rect& a, double time) {
  // All six values are drawn in separate statements, which fixes their order, and none depends on
  // the time. The time enters only the brightness, so a star keeps its place and size from frame
  // to frame.
  const double w = a.width(), band = STAR_BAND * a.height();
  for (int i = 0; i < STARS; ++i) {
    const double x = a.min.x + d.u(0.0, w);
    const double y = a.min.y + d.u(0.0, band);
    const double radius = d.u(0.5, 1.7);
    const double phase = d.u(0.0, TAU);
    const double speed = d.u(0.6, 2.2);
    const double strength = d.u(0.4, 1.0);
    // Fainter towards the horizon, twinkling at the star's own speed.
    const double fade = 1.0 - 0.85 * std::clamp(band > 0.0 ? (y - a.min.y) / band : 0.0, 0.0, 1.0);
    // The sine term runs from 0.3 to 1. A star of strength 1 at the top swings between those
    // values; halfway down the band the fade is 0.575, at its lower end 0.15. With k held to 0..1
    // the channels below fit a byte.
    const double k = std::clamp(fade * (0.65 + 0.35 * std::sin(phase + speed * time)) * strength, 0.0, 1.0);
    const Color32 c = Color32::from_rgba_premultiplied(uint8_t(std::lround(STAR_RGB[0] * k)),
                                                       uint8_t(std::lround(STAR_RGB[1] * k)),
                                                       uint8_t(std::lround(STAR_RGB[2] * k)), 0);
    out.push_back(tk::circle_filled({float(x), float(y)}, float(radius), c));
  }
}

void planet(std::vector<tk::Shape>& out, const HeroGeometry& g) {
  const float R = g.radius;
  // The haze outside the rim, from 70.4 out down to 1.6. Strokes 3.2 wide lie 1.6 apart, so they
  // overlap without gaps. The strength grows with the square of the nearness: 0 for n = 44, about
  // 0.16 for n = 1.
  for (int n = 44; n >= 1; --n) {
    const double f = std::clamp(0.17 * std::pow(1.0 - n / 44.0, 2.0), 0.0, 1.0);
    add_line(out, edge_polyline(g, R + 1.6f * float(n)), 3.2f,
             Color32::from_rgba_premultiplied(uint8_t(std::lround(111 * f)), uint8_t(std::lround(178 * f)),
                                              uint8_t(std::lround(255 * f)), 0));
  }
  // The rim runs left to right, so the outline goes on with the lower right corner and then the
  // lower left. The body is opaque and covers the part of the horizon's glow that lies under the
  // rim, which is why the glow must be painted first.
  std::vector<ImVec2> body = edge_polyline(g, R);
  body.push_back({g.area.max.x + EDGE_MARGIN, g.area.max.y + 20.0f});
  body.push_back({g.area.min.x - EDGE_MARGIN, g.area.max.y + 20.0f});
  if (body.size() >= 3) out.push_back(tk::convex_polygon(std::move(body), PLANET_BODY, tk::NO_STROKE));
  // The same falloff inwards, over the body: 0.55 at the rim, fading to nothing about 94 further
  // in. It has to follow the body, which would hide it.
  for (int s = 0; s < 40; ++s) {
    const double f = std::clamp(0.55 * std::pow(1.0 - s / 40.0, 2.0), 0.0, 1.0);
    add_line(out, edge_polyline(g, R - 2.4f * float(s)), 2.8f,
             Color32::from_rgba_premultiplied(uint8_t(std::lround(44 * f)), uint8_t(std::lround(120 * f)),
                                              uint8_t(std::lround(214 * f)), 0));
  }
  // The power widens the gaps with depth: the first line lies 30 inside the rim, the second about
  // 69, the eighth about 364.
  for (int k = 1; k <= 8; ++k) add_line(out, edge_polyline(g, R - 30.0f * std::pow(float(k), 1.2f)), 1.0f, LATITUDE);
  // 270 degrees points straight up, as y grows downwards; the 19 lines fan out to 37.8 degrees on
  // either side. The radius is at least 900, so the inner end at R - 520 stays clear of the
  // centre.
  for (int i = -9; i <= 9; ++i) {
    const double theta = (270.0 + 4.2 * i) * std::numbers::pi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    out.push_back(tk::line_segment({float(g.centre.x + (R - 520.0) * c), float(g.centre.y + (R - 520.0) * s)},
                                   {float(g.centre.x + (R - 2.0) * c), float(g.centre.y + (R - 2.0) * s)},
                                   {1.0f, MERIDIAN}));
  }
  add_line(out, edge_polyline(g, R - 1.0f), 3.0f, RIM_WIDE);
  add_line(out, edge_polyline(g, R), 1.4f, RIM_THIN);
}

CityLights city_lights(std::vector<tk::Shape>& out, HeroDraws& d, const HeroGeometry& g, double time) {
  CityLights lights;
  const Rect& a = g.area;
  // The floor of 40 keeps the upper bound of the depth draw above its lower bound of 14 when the
  // area is short. A height of 720 gives 134.
  const double depth = std::max(double(a.max.y) - g.horizon - 10.0, 40.0);
  for (int q = 0; q < CLUSTERS; ++q) {
    // Four draws open each cluster: position, depth, number of lights and spread. The draws for
    // its lights follow before the next cluster begins.
    const double u = d.u(0.02, 0.98);
    const double xq = a.min.x + u * a.width();
    const double yq = g.rim_y(float(xq)) + d.u(14.0, depth);
    const uint64_t n = d.whole(14, 45);
    const double spread = d.u(10.0, 34.0);
    lights.cluster_x[std::size_t(q)] = float(xq);
    for (uint64_t i = 0; i < n; ++i) {
      // Three uniform draws less 1.5 give a bell-like offset between -1.5 and 1.5, so lights crowd
      // round the cluster's middle. At the widest spread of 34 they reach 51 to each side.
      const double px = xq + (d.u(0.0, 1.0) + d.u(0.0, 1.0) + d.u(0.0, 1.0) - 1.5) * spread;
      const double py = yq + (d.u(0.0, 1.0) + d.u(0.0, 1.0) + d.u(0.0, 1.0) - 1.5) * spread * 0.55;
      // Above the rim or just under it: not drawn, and no further draws.
      if (py < g.rim_y(float(px)) + 3.0) {
        // A skipped light has used six draws, a kept one nine. The test reads only drawn places
        // and the geometry, never the time, so the sequence is the same each frame and the total
        // is 1084 + 6 × skipped + 9 × kept.
        ++lights.skipped;
        continue;
      }
      const double size = d.u(0.6, 1.9);
      const Color32 colour = d.u(0.0, 1.0) < 0.7 ? LIGHT_WARM : LIGHT_PALE;
      // Swings between 0.5 and 1. The light's own x sets its phase, so neighbours flicker out of
      // step without a further draw.
      const double flicker = 0.75 + 0.25 * std::sin(0.31 * px + 1.7 * time);
      const double strength = d.u(0.35, 0.95);
      const ImVec2 at{float(px), float(py)};
      // Only the larger lights get a halo. It takes no draw, and size does not vary with time, so
      // the number of circles stays constant.
      if (size > 1.5) out.push_back(tk::circle_filled(at, float(2.6 * size), times(LIGHT_HALO, clamp01(float(0.07 * flicker)))));
      out.push_back(tk::circle_filled(at, float(size), times(colour, clamp01(float(flicker * strength)))));
      ++lights.kept;
    }
  }
  return lights;
}

std::vector<HeroArc> flight_arcs(const HeroGeometry& g, const std::array<float, 16>& cluster_x, double time) {
  std::vector<HeroArc> arcs;
  std::size_t start = 0;
  for (int m = 0; m < MAX_ARCS; ++m) {
    std::optional<std::size_t> taken;
    for (std::size_t j = start; j < cluster_x.size(); ++j) {
      // Each cluster has one fixed partner: 0 goes with 3, 1 with 8, 3 with 2. The formula never
      // pairs a cluster with itself, nor the same two in both directions.
      const std::size_t k = (5 * j + 3) % 16;
      const float d = std::abs(cluster_x[k] - cluster_x[j]);
      if (d >= 160.0f && d < 560.0f) {
        taken = j;
        break;
      }
    }
    // Every later search would begin at the same place and find nothing either, so fewer than four
    // arcs may come back, or none.
    if (!taken) break;
    const std::size_t j = *taken, k = (5 * j + 3) % 16;
    const float d = std::abs(cluster_x[k] - cluster_x[j]);
    const ImVec2 p0{cluster_x[j], g.rim_y(cluster_x[j]) + 4.0f};
    const ImVec2 p2{cluster_x[k], g.rim_y(cluster_x[k]) + 4.0f};
    // The control point sits above the higher end, and the curve rises only half as far: level
    // ends 300 apart put it 196 up and the top of the arc at 98.
    const ImVec2 p1{0.5f * (p0.x + p2.x), std::min(p0.y, p2.y) - (0.42f * d + 70.0f)};
    HeroArc arc;
    arc.from = j;
    arc.to = k;
    arc.colour = ARC_COLOURS[std::size_t(m) % 2];
    arc.points.reserve(ARC_POINTS);
    for (int i = 0; i < ARC_POINTS; ++i) {
      const float u = float(i) / float(ARC_POINTS - 1), v = 1.0f - u;
      arc.points.push_back({v * v * p0.x + 2.0f * v * u * p1.x + u * u * p2.x, v * v * p0.y + 2.0f * v * u * p1.y + u * u * p2.y});
    }
    const double phase = 0.27 * m + 0.07 * time;
    // The fraction of the phase picks the point: arc 1 at time 10 has 0.27 + 0.7 = 0.97, times 48
    // gives 46. At the end the dot jumps back to the start. The min keeps the index on the last
    // point if the fraction rounds up to 1.
    arc.dot = std::min<std::size_t>(std::size_t(std::floor((phase - std::floor(phase)) * 48.0)), 48);
    arcs.push_back(std::move(arc));
    start = j + 1;
  }
  return arcs;
}

void arc_lines(std::vector<tk::Shape>& out, const std::vector<HeroArc>& arcs) {
  for (const HeroArc& arc : arcs) {
    // Three strokes on one path, wide and faint to thin and bright, add up to a soft glow round a
    // sharp line.
    add_line(out, arc.points, 7.0f, times(arc.colour, 0.05));
    add_line(out, arc.points, 3.5f, times(arc.colour, 0.1));
    add_line(out, arc.points, 1.2f, times(arc.colour, 0.75));
  }
}

void arc_dots(std::vector<tk::Shape>& out, const std::vector<HeroArc>& arcs) {
  for (const HeroArc& arc : arcs) {
    const ImVec2 dot = arc.points[arc.dot];
    out.push_back(tk::circle_filled(dot, 6.0f, times(arc.colour, 0.18)));
    out.push_back(tk::circle_filled(dot, 2.4f, tk::WHITE));
  }
}

std::vector<HeroArc> still_arcs(const HeroGeometry& g) {
  // The frame's first draws replayed: they place the clusters, whatever the time.
  HeroDraws d = HeroDraws::start();
  std::vector<tk::Shape> scratch;
  // The shapes are thrown away, but this call must stay: it moves the generator on to where the
  // clusters' draws begin.
  stars(scratch, d, g.area, 0.0);
  const CityLights lights = city_lights(scratch, d, g, 0.0);
  return flight_arcs(g, lights.cluster_x, 0.0);
}

Rect hero_aircraft_rect(const Rect& a, double time, float art_right) {
  const float aw = art_right - a.min.x;
  // An art column up to about 1119 wide gives a picture of 0.84 of it, beyond that 940. An
  // art_right left of the area gives width 0, and paint_hero then leaves the picture out.
  const float pw = std::max(std::min(0.84f * aw, 940.0f), 0.0f), ph = pw / 2.6f;
  const float cx = 0.5f * (a.min.x + art_right) + 0.03f * aw;
  // The centre bobs 5 up and down about 0.46 of the height; the glow and the contrails follow, as
  // they are placed from this rectangle.
  const float cy = float(a.min.y + 0.46 * a.height() + 5.0 * std::sin(0.7 * time));
  return Rect::from_xyxy(cx - 0.5f * pw, cy - 0.5f * ph, cx + 0.5f * pw, cy + 0.5f * ph);
}

void aircraft_light(std::vector<tk::Shape>& out, const Rect& a, const Rect& plane, std::array<uint8_t, 3> livery) {
  const float pw = plane.width(), ph = plane.height();
  const ImVec2 c = plane.center();
  out.emplace_back(radial_glow_mesh(c.x, c.y + 0.05f * ph, 0.62f * pw, 0.8f * ph,
                                    Color32::from_rgb(livery[0], livery[1], livery[2]), PLANE_STOPS));
  // The contrails end inside the picture's rectangle, 58% across, so the aircraft, painted later,
  // goes over their bright ends.
  const float xe = plane.min.x + 0.58f * pw;
  // One wedge from the area's left edge to xe. It narrows from 4.8 q to q and brightens from
  // nothing to grey: a picture 290 high has q = 4.64 for the first trail, so about 22 wide at the
  // left.
  auto trail = [&](float y, float q, uint8_t grey) {
    tk::MeshShape m;
    m.vertices.reserve(4);
    m.indices.reserve(6);
    m.add_vertex({a.min.x, y - 2.4f * q}, tk::TRANSPARENT);
    m.add_vertex({a.min.x, y + 2.4f * q}, tk::TRANSPARENT);
    m.add_vertex({xe, y - 0.5f * q}, Color32::from_rgba_premultiplied(grey, grey, grey, 0));
    m.add_vertex({xe, y + 0.5f * q}, Color32::from_rgba_premultiplied(grey, grey, grey, 0));
    m.add_triangle(0, 1, 2);
    m.add_triangle(1, 3, 2);
    out.emplace_back(std::move(m));
  };
  trail(c.y + 0.24f * ph, 0.016f * ph, 77);
  trail(c.y + 0.215f * ph, 0.01f * ph, 46);
}

void horizon_glow(std::vector<tk::Shape>& out, const HeroGeometry& g) {
  const Rect& a = g.area;
  out.emplace_back(radial_glow_mesh(0.5f * (a.min.x + a.max.x) + 0.06f * a.width(), g.horizon + 8.0f, 0.7f * a.width(),
                                    0.22f * a.height(), HORIZON_GLOW, HORIZON_STOPS));
}

std::vector<tk::Shape> hero_still(const Rect& area) {
  std::vector<tk::Shape> out;
  const HeroGeometry g = hero_geometry(area);
  // The order matters here: the opaque sky would wipe out anything before it, and the planet's
  // body has to cover the lower part of the glow.
  sky(out, area);
  horizon_glow(out, g);
  planet(out, g);
  arc_lines(out, still_arcs(g));
  return out;
}

HeroFrame hero_frame(const Rect& area, double time, std::array<uint8_t, 3> livery, float art_right) {
  HeroFrame f;
  f.shapes.reserve(2048);
  // A fresh generator, then stars, then city lights: still_arcs makes the same calls in the same
  // order. If the two differed, the dots would leave the strokes they travel on.
  HeroDraws d = HeroDraws::start();
  const HeroGeometry g = hero_geometry(area);
  stars(f.shapes, d, area, time);
  f.lights = city_lights(f.shapes, d, g, time);
  // Taken before the arcs' dots are added, since those move; paint_hero splits the shapes at this
  // index.
  f.fixed_dots = f.shapes.size();
  f.arcs = flight_arcs(g, f.lights.cluster_x, time);
  arc_dots(f.shapes, f.arcs);
  f.aircraft = hero_aircraft_rect(area, time, art_right);
  aircraft_light(f.shapes, area, f.aircraft, livery);
  f.draws = d.count;
  return f;
}

const data::aircraft::AircraftType& hero_type() {
  // The catalogue answers its fallback row for a code it does not have.
  return data::aircraft::aircraft_type(HERO_TYPE);
}

namespace {

// The still picture painted every frame. The planet and the arcs are over a
// hundred strokes across the whole width: with a context their triangles are
// made once per area and drawn again.
void paint_still(const tk::Painter& p, const Rect& area) {
  if (p.ctx == nullptr) {
    for (const tk::Shape& s : hero_still(area)) p.add(s);
    return;
  }
  const HeroGeometry g = hero_geometry(area);
  std::vector<tk::Shape> under;
  sky(under, area);
  horizon_glow(under, g);
  // The sky and the glow are one mesh each, so they are simply built again; they go in before the
  // kept planet, which must cover them.
  for (const tk::Shape& s : under) p.add(s);
  uint64_t key = tk::Id::make("setup::planet").value;
  // The kept shapes hold absolute positions, so all four edges enter the key and moving or
  // resizing the area makes a new one. Anything else the planet or the arcs come to depend on must
  // be added too, or an old picture would be reused.
  for (const float v : {area.min.x, area.min.y, area.max.x, area.max.y}) key = tk::key_with_float(key, v);
  const tk::KeptShapes& planet_shapes = tk::kept_shapes(*p.ctx, p, key, [&] {
    std::vector<tk::Shape> out;
    planet(out, g);
    arc_lines(out, still_arcs(g));
    return out;
  });
  // No offset, because the shapes were built where they belong.
  tk::add_kept_shapes(p, planet_shapes, {0.0f, 0.0f});
}

}  // namespace

void paint_hero(const tk::Painter& painter, const Rect& area, double time, const air3d::Brand& brand,
                float art_right) {
  const tk::Painter p = painter.with_clip_rect(area);
  if (p.ctx != nullptr && tk::offscreen_layers(*p.ctx)) {
    // Under a software GL driver the still picture is most of the frame's
    // triangles and pixels: kept in a texture, it is one opaque quad.
    uint64_t key = tk::Id::make("setup_still").value;
    // hero_still reads nothing but the area, so the area is all the key needs. Time or livery must
    // not find their way into that picture without also entering here.
    for (const float v : {area.min.x, area.min.y, area.max.x, area.max.y}) key = tk::key_with_float(key, v);
    tk::cached_layer(p, tk::Id::make("setup_still"), area, tk::Id{key}, [&](const tk::Painter& layer) {
      for (const tk::Shape& s : hero_still(area)) layer.add(s);
    }, {.opaque = true});
  } else {
    paint_still(p, area);
  }
  const HeroFrame f = hero_frame(area, time, brand.colour, art_right);
  // Hundreds of dots and strokes, no text among them: none samples the atlas.
  const tk::Painter lights = p.with_flat_shapes();
  // The stars and city lights keep their places; only their light changes.
  std::vector<tk::CircleShape> dots;
  dots.reserve(f.fixed_dots);
  // Only circles are copied. A shape of another kind added by stars or city_lights would vanish
  // here without an error.
  for (std::size_t i = 0; i < f.fixed_dots; ++i)
    if (const auto* c = std::get_if<tk::CircleShape>(&f.shapes[i])) dots.push_back(*c);
  tk::stamped_dots(lights, tk::Id::make("setup_dots"), dots);
  // The rest keep their order: the arcs' dots, then the aircraft's glow and contrails, with the
  // aircraft's picture on top.
  for (std::size_t i = f.fixed_dots; i < f.shapes.size(); ++i) lights.add(f.shapes[i]);
  if (f.aircraft.width() > 0.0f) air3d::widgets::paint_aircraft_q(p, f.aircraft, hero_type(), brand, HERO_VIEW, true);

  const ImVec2 at(area.min.x + 52.0f, area.min.y + 46.0f);
  icons::paint_icon(p, Rect::from_xyxy(at.x, at.y + 2.0f, at.x + 34.0f, at.y + 36.0f), Icon::Fleet,
                    theme::ACCENT_ORANGE);
  spaced_text(p, at.x + 46.0f, at.y - 6.0f, "HALCYRA", {46.0f, theme::bold()}, tk::WHITE, 5.0f);
  spaced_text(p, at.x + 49.0f, at.y + 50.0f, "VANTOR", {23.0f, theme::bold()}, theme::ACCENT_ORANGE, 17.0f);
  p.text({at.x + 48.0f, at.y + 92.0f}, tk::Align2::left_top(), "Build an airline. Own the skies.",
         {18.0f, tk::FontFamily::proportional()}, TAGLINE);
}

}  // namespace ui::setup
