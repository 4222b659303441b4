// The headquarters globe: projection, great-circle arcs, visible runs, the
// coast set, and the painting of one frame.
#include "ui/screens/hq_globe.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <iterator>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "data/airports.hpp"
#include "data/world.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/layer_cache.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/shape_maker.hpp"

namespace ui::hq_globe {

using engine::state::GameState;
using tk::Color32;

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
constexpr float SWING_DEG = 55.0f;       // how far the globe swings each way
constexpr double SWING_RATE = 0.12;      // radians of the swing's phase a second
constexpr float RADIUS_OF_BAND = 0.95f;  // R / the band's height
constexpr float CENTRE_FROM_RIGHT = 1.55f;
constexpr float CENTRE_BELOW_MIDDLE = 0.12f;
constexpr double ARC_LIFT = 0.16;

// The painting: a blue halo, the dark disc with two soft sheens, a faint
// grid, glowing coasts, orange arcs with running lights, green markers,
// bright flight dots, a shaded limb, the rim, and the fade under the texts.
// A colour of alpha 0 adds light.
constexpr int GLOBE_HALO_RINGS = 10;
constexpr double GLOBE_HALO_STRENGTH = 0.075;
constexpr Color32 GLOBE_DISC = Color32::from_rgba_premultiplied(6, 17, 39, 235);
constexpr Color32 GLOBE_SHEEN_WIDE = Color32::from_rgba_premultiplied(2, 5, 8, 0);
constexpr Color32 GLOBE_SHEEN_SMALL = Color32::from_rgba_premultiplied(2, 4, 7, 0);
constexpr Color32 GLOBE_GRID = Color32::from_rgba_premultiplied(9, 23, 37, 41);
constexpr Color32 GLOBE_COAST_GLOW = Color32::from_rgba_premultiplied(4, 10, 16, 0);
constexpr Color32 GLOBE_COAST = Color32::from_rgba_premultiplied(57, 103, 149, 158);
constexpr Color32 GLOBE_ARC_GLOW = Color32::from_rgba_premultiplied(26, 14, 3, 0);
constexpr Color32 GLOBE_ARC = Color32::from_rgba_premultiplied(242, 131, 29, 242);  // orange at 95 %
constexpr Color32 GLOBE_LIGHT_GLOW = theme::ORANGE_GLOW;
constexpr Color32 GLOBE_LIGHT = Color32::from_rgb(255, 230, 192);
constexpr Color32 GLOBE_MARKER = Color32::from_rgb(190, 255, 216);
constexpr Color32 GLOBE_FLIGHT_GLOW = Color32::from_rgba_premultiplied(13, 32, 51, 0);
constexpr Color32 GLOBE_RIM = Color32::from_rgba_premultiplied(41, 100, 162, 179);
constexpr Color32 GLOBE_FADE = Color32::from_rgba_premultiplied(7, 17, 37, 219);  // panel ink at 219
// Black rings darkening the edge, outermost first.
constexpr std::array<Color32, 8> GLOBE_LIMB = {
    {{0, 0, 0, 26}, {0, 0, 0, 22}, {0, 0, 0, 19}, {0, 0, 0, 16}, {0, 0, 0, 13}, {0, 0, 0, 9}, {0, 0, 0, 6}, {0, 0, 0, 3}}};
constexpr float GLOBE_GRID_WIDTH = 0.8f;
constexpr int GLOBE_ARC_POINTS = 33;
constexpr double GLOBE_REPAINT_SECONDS = 0.033;

// Latitude and longitude of an airport row in radians; none past the table.
bool airport_lat_lon(uint64_t row, double& lat, double& lon) {
  if (row >= data::airports::AIRPORT_COUNT) return false;
  const data::airports::AirportInfo& a = data::airports::AIRPORTS[std::size_t(row)];
  lat = a.lat * DEG;
  lon = a.lon * DEG;
  return true;
}

double globe_frac(double v) { return v - std::floor(v); }

// A view's rotation, its sines and cosines worked out once for many points.
struct Rotation {
  GlobeView v;
  float cos_yaw, sin_yaw, cos_pitch, sin_pitch;
  explicit Rotation(const GlobeView& view)
      : v(view),
        cos_yaw(std::cos(view.yaw)),
        sin_yaw(std::sin(view.yaw)),
        cos_pitch(std::cos(view.pitch)),
        sin_pitch(std::sin(view.pitch)) {}
  Projected operator()(Vec3 p) const {
    const float x1 = p.x * cos_yaw - p.z * sin_yaw;
    const float z1 = p.z * cos_yaw + p.x * sin_yaw;
    const float y2 = p.y * cos_pitch - z1 * sin_pitch;
    const float depth = z1 * cos_pitch + p.y * sin_pitch;
    return {{v.cx + v.radius * x1, v.cy - v.radius * y2}, depth};
  }
};

// Hands each run of visible points of the sequence, as screen points, to
// `emit`; a run of one point is dropped. `run` is the caller's buffer.
template <typename F>
void globe_runs(const Rotation& rot, std::span<const Vec3> points, std::vector<ImVec2>& run, F&& emit) {
  run.clear();
  for (const Vec3& p : points) {
    const Projected q = rot(p);
    if (visible(q)) {
      run.push_back(q.pos);
      continue;
    }
    if (run.size() >= 2) emit(std::span<const ImVec2>(run));
    run.clear();
  }
  if (run.size() >= 2) emit(std::span<const ImVec2>(run));
  run.clear();
}

}  // namespace

Vec3 unit_vector(double lat, double lon) {
  return {float(std::cos(lat) * std::sin(lon)), float(std::sin(lat)), float(std::cos(lat) * std::cos(lon))};
}

namespace {

float band_radius(const tk::Rect& band) { return RADIUS_OF_BAND * band.height(); }
float band_centre_y(const tk::Rect& band) {
  return (band.min.y + band.max.y) * 0.5f + CENTRE_BELOW_MIDDLE * band.height();
}

// The globe's centre and radius in the band; they follow the band alone.
std::pair<ImVec2, float> globe_place(const tk::Rect& band) {
  const float r = band_radius(band);
  return {{band.max.x - CENTRE_FROM_RIGHT * r, band_centre_y(band)}, r};
}

// Whether a home at latitude `lat` (radians), the globe tilted by `pitch`,
// stays in view with its widest ring inside the band (less the clip's point
// and a little room) all through the swing. Its height and depth move with
// the cosine of its angle from the centre meridian, so the swing's middle
// and its ends bound them.
bool home_in_band(const tk::Rect& band, double lat, double pitch) {
  const double radius = band_radius(band);
  const double cy = band_centre_y(band);
  const double reach = 1.0 + HOME_REACH + 0.5;
  for (const double c : {1.0, std::cos(SWING_DEG * DEG)}) {
    const double up = std::sin(lat) * std::cos(pitch) - std::cos(lat) * c * std::sin(pitch);
    const double depth = std::cos(lat) * c * std::cos(pitch) + std::sin(lat) * std::sin(pitch);
    const double y = cy - radius * up;
    if (!(depth > VISIBLE_DEPTH) || y - reach < band.min.y || y + reach > band.max.y) return false;
  }
  return true;
}

}  // namespace

float home_pitch(const tk::Rect& band, double home_lat_deg) {
  constexpr double STEP = 0.01;
  const double lat = home_lat_deg * DEG;
  for (int i = 0; i * STEP <= std::numbers::pi; ++i)
    for (const double pitch : {double(PITCH) - i * STEP, double(PITCH) + i * STEP})
      if (std::abs(pitch) <= std::numbers::pi / 2 && home_in_band(band, lat, pitch)) return float(pitch);
  return PITCH;  // a band too low for the ring: the usual tilt
}

GlobeView view(const tk::Rect& band, double home_lat_deg, double home_lon_deg, double t) {
  GlobeView v;
  const auto [c, r] = globe_place(band);
  v.radius = r;
  v.cx = c.x;
  v.cy = c.y;
  v.yaw = float((home_lon_deg + SWING_DEG * std::sin(SWING_RATE * t)) * DEG);
  v.pitch = home_pitch(band, home_lat_deg);
  return v;
}

Projected project(const GlobeView& v, Vec3 p) { return Rotation(v)(p); }

Vec3 arc_vector(double lat_a, double lon_a, double lat_b, double lon_b, double s) {
  const double h = std::pow(std::sin((lat_b - lat_a) / 2.0), 2.0) +
                   std::cos(lat_a) * std::cos(lat_b) * std::pow(std::sin((lon_b - lon_a) / 2.0), 2.0);
  const double d = 2.0 * std::asin(std::min(1.0, std::sqrt(h)));
  double lat = lat_a;
  double lon = lon_a;
  if (!(d < 1e-12)) {
    const double a = std::sin((1.0 - s) * d) / std::sin(d);
    const double b = std::sin(s * d) / std::sin(d);
    const double x = a * std::cos(lat_a) * std::cos(lon_a) + b * std::cos(lat_b) * std::cos(lon_b);
    const double yc = a * std::cos(lat_a) * std::sin(lon_a) + b * std::cos(lat_b) * std::sin(lon_b);
    const double z = a * std::sin(lat_a) + b * std::sin(lat_b);
    lat = std::atan2(z, std::sqrt(x * x + yc * yc));
    lon = std::atan2(yc, x);
  }
  const float lift = float(1.0 + ARC_LIFT * std::sin(std::numbers::pi * s));
  return unit_vector(lat, lon) * lift;
}

Projected arc_point(const GlobeView& v, uint64_t airport_a, uint64_t airport_b, double s) {
  double la = 0, lo_a = 0, lb = 0, lo_b = 0;
  if (!airport_lat_lon(airport_a, la, lo_a) || !airport_lat_lon(airport_b, lb, lo_b)) return {{0, 0}, -1.0f};
  return project(v, arc_vector(la, lo_a, lb, lo_b, s));
}

void visible_runs(const GlobeView& v, std::span<const Vec3> points, std::vector<std::vector<ImVec2>>& out) {
  std::vector<ImVec2> run;
  globe_runs(Rotation(v), points, run, [&](std::span<const ImVec2> r) { out.emplace_back(r.begin(), r.end()); });
}

std::vector<std::vector<ImVec2>> visible_runs(const GlobeView& v, std::span<const Vec3> points) {
  std::vector<std::vector<ImVec2>> out;
  visible_runs(v, points, out);
  return out;
}

Ring coast_ring(std::span<const data::world::PointF> ring) {
  Ring out;
  if (ring.size() <= 6) return out;
  out.reserve(ring.size() / 2 + 2);
  for (std::size_t i = 0; i < ring.size(); i += 2) {
    const data::world::LatLon ll = data::world::inverse_mercator(ring[i].x, ring[i].y);
    out.push_back(unit_vector(ll.lat * DEG, ll.lon * DEG));
  }
  out.push_back(out.front());
  return out;
}

const std::vector<Ring>& coasts() {
  // A function-local static: built by the first caller, any other waits.
  static const std::vector<Ring> C = [] {
    std::vector<Ring> out;
    for (const std::vector<data::world::PointF>& ring : data::world::world().coasts) {
      Ring r = coast_ring(ring);
      if (!r.empty()) out.push_back(std::move(r));
    }
    return out;
  }();
  return C;
}

namespace {

// The distance from p to the segment from a to b.
float segment_distance(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float len2 = air3d::dot(ab, ab);
  const float f = len2 > 0.0f ? std::clamp(air3d::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return air3d::length(p - (a + ab * f));
}

// Marks the points between `first` and `last` that the line from one to the
// other cannot stand for within the tolerance (Douglas-Peucker, without
// recursion so a long ring cannot run the stack out).
void keep_needed(std::span<const Vec3> ring, std::size_t first, std::size_t last, float tolerance,
                 std::vector<char>& keep) {
  std::vector<std::pair<std::size_t, std::size_t>> todo{{first, last}};
  while (!todo.empty()) {
    const auto [a, b] = todo.back();
    todo.pop_back();
    float worst = tolerance;
    std::size_t at = 0;
    for (std::size_t i = a + 1; i < b; ++i) {
      const float d = segment_distance(ring[i], ring[a], ring[b]);
      if (d > worst) {
        worst = d;
        at = i;
      }
    }
    if (at == 0) continue;
    keep[at] = 1;
    todo.emplace_back(a, at);
    todo.emplace_back(at, b);
  }
}

}  // namespace

Ring simplify_ring(std::span<const Vec3> ring, float tolerance, float min_size) {
  if (ring.empty()) return {};
  Vec3 lo = ring.front(), hi = ring.front();
  for (const Vec3& p : ring) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  if (!(air3d::length(hi - lo) >= min_size)) return {};
  // A closed ring starts and ends on one point: split it at the point
  // farthest from there and thin both halves.
  const std::size_t last = ring.size() - 1;
  std::size_t far = 0;
  float far_d = -1.0f;
  for (std::size_t i = 1; i < last; ++i) {
    const float d = air3d::length(ring[i] - ring[0]);
    if (d > far_d) {
      far_d = d;
      far = i;
    }
  }
  std::vector<char> keep(ring.size(), 0);
  keep[0] = keep[last] = keep[far] = 1;
  keep_needed(ring, 0, far, tolerance, keep);
  keep_needed(ring, far, last, tolerance, keep);
  Ring out;
  for (std::size_t i = 0; i < ring.size(); ++i)
    if (keep[i] != 0) out.push_back(ring[i]);
  return out;
}

namespace {

float step_scale(int k) { return COAST_SCALE_FIRST * std::pow(std::numbers::sqrt2_v<float>, float(k)); }

// The step of the smallest scale at least as large as the radius; -1 past the largest.
int coast_step(float radius) {
  for (int k = 0; k < COAST_SCALES; ++k)
    if (!(radius > step_scale(k))) return k;
  return -1;
}

}  // namespace

float coast_scale(float radius) {
  const int k = coast_step(radius);
  return k < 0 ? 0.0f : step_scale(k);
}

const std::vector<Ring>& coasts_for_radius(float radius) {
  const int k = coast_step(radius);
  if (k < 0) return coasts();
  static std::array<std::once_flag, COAST_SCALES> built;
  static std::array<std::vector<Ring>, COAST_SCALES> sets;
  std::call_once(built[std::size_t(k)], [k] {
    const float scale = step_scale(k);
    std::vector<Ring>& out = sets[std::size_t(k)];
    for (const Ring& ring : coasts()) {
      Ring r = simplify_ring(ring, COAST_TOLERANCE / scale, COAST_MIN_SIZE / scale);
      if (!r.empty()) out.push_back(std::move(r));
    }
  });
  return sets[std::size_t(k)];
}

std::vector<uint64_t> route_airports(const GameState& game) {
  std::vector<uint64_t> out;
  out.reserve(game.routes.size() * 2);
  for (const engine::state::Route& r : game.routes) {
    out.push_back(r.origin);
    out.push_back(r.dest);
  }
  return out;
}

namespace {

// The route ends and the home, ascending, each once.
std::vector<uint64_t> markers_of(std::span<const std::pair<uint64_t, uint64_t>> routes, uint64_t home) {
  std::vector<uint64_t> out;
  out.reserve(routes.size() * 2 + 1);
  for (const auto& [origin, dest] : routes) {
    out.push_back(origin);
    out.push_back(dest);
  }
  out.push_back(home);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<std::pair<uint64_t, uint64_t>> route_ends(const GameState& game) {
  std::vector<std::pair<uint64_t, uint64_t>> out;
  out.reserve(game.routes.size());
  for (const engine::state::Route& r : game.routes) out.emplace_back(r.origin, r.dest);
  return out;
}

}  // namespace

std::vector<uint64_t> marker_airports(const GameState& game) {
  return markers_of(route_ends(game), game.airline.home_airport);
}

// ---- painting ----

GlobeInputs globe_inputs(const tk::Rect& band, const GameState& game, double t) {
  using engine::state::FlightStatus;
  GlobeInputs in;
  in.band = band;
  in.t = t;
  in.home = game.airline.home_airport;
  in.routes = route_ends(game);
  const auto airborne = [](FlightStatus s) { return s == FlightStatus::Departed || s == FlightStatus::InFlight; };
  for (const engine::state::Flight& listed : game.flights) {
    if (!airborne(listed.status)) continue;
    const engine::state::Flight* f = game.flight_by_id(listed.id);
    if (f == nullptr || !airborne(f->status) || f->block_min == 0) continue;
    const uint64_t dep = f->sched_dep + f->delay_min;
    const double flown = game.minute > dep ? double(game.minute - dep) : 0.0;
    in.flights.push_back({f->origin, f->dest, std::min(1.0, flown / double(f->block_min))});
  }
  return in;
}

namespace {

// Every coast ring projected once and stroked twice: its glow, then its line.
void globe_coasts(std::vector<tk::Shape>& out, const GlobeView& v, std::span<const Ring> rings) {
  const Rotation rot(v);
  std::vector<ImVec2> run;
  std::vector<std::vector<ImVec2>> runs;
  for (const Ring& ring : rings) {
    runs.clear();
    globe_runs(rot, ring, run, [&](std::span<const ImVec2> r) { runs.emplace_back(r.begin(), r.end()); });
    for (const std::vector<ImVec2>& r : runs) out.push_back(tk::line(r, {2.4f, GLOBE_COAST_GLOW}));
    for (std::vector<ImVec2>& r : runs) out.push_back(tk::line(std::move(r), {1.0f, GLOBE_COAST}));
  }
}

// The visible runs of the sequence as open polylines.
void globe_run(std::vector<tk::Shape>& out, const GlobeView& v, std::span<const Vec3> points, float width,
               tk::Color32 colour) {
  std::vector<ImVec2> run;
  globe_runs(Rotation(v), points, run, [&](std::span<const ImVec2> r) {
    out.push_back(tk::line(std::vector<ImVec2>(r.begin(), r.end()), {width, colour}));
  });
}

void globe_halo(std::vector<tk::Shape>& out, ImVec2 c, float r) {
  for (int i = 0; i < GLOBE_HALO_RINGS; ++i) {
    const double s = 0.075 * double(GLOBE_HALO_RINGS - i) / double(GLOBE_HALO_RINGS);
    out.push_back(tk::circle_stroke(c, r + 2.0f + 2.4f * float(i), {2.6f, hud::additive(theme::ACCENT_BLUE, float(s))}));
  }
}

void globe_grid(std::vector<tk::Shape>& out, const GlobeView& v) {
  std::array<Vec3, 73> parallel{};
  for (const int lat : {-60, -30, 0, 30, 60}) {
    for (std::size_t k = 0; k < parallel.size(); ++k)
      parallel[k] = unit_vector(lat * DEG, (-180.0 + 5.0 * double(k)) * DEG);
    globe_run(out, v, parallel, GLOBE_GRID_WIDTH, GLOBE_GRID);
  }
  std::array<Vec3, 37> meridian{};
  for (int lon = -180; lon < 180; lon += 30) {
    for (std::size_t k = 0; k < meridian.size(); ++k)
      meridian[k] = unit_vector((-90.0 + 5.0 * double(k)) * DEG, lon * DEG);
    globe_run(out, v, meridian, GLOBE_GRID_WIDTH, GLOBE_GRID);
  }
}

void globe_routes(std::vector<tk::Shape>& out, const GlobeView& v, const GlobeInputs& in) {
  std::array<Vec3, GLOBE_ARC_POINTS> arc{};
  double la = 0, loa = 0, lb = 0, lob = 0;
  for (std::size_t i = 0; i < in.routes.size(); ++i) {
    const auto [origin, dest] = in.routes[i];
    if (!airport_lat_lon(origin, la, loa) || !airport_lat_lon(dest, lb, lob)) continue;
    for (int k = 0; k < GLOBE_ARC_POINTS; ++k) arc[std::size_t(k)] = arc_vector(la, loa, lb, lob, double(k) / 32.0);
    globe_run(out, v, arc, 5.0f, GLOBE_ARC_GLOW);
    globe_run(out, v, arc, 1.5f, GLOBE_ARC);
    const Projected light_at = project(v, arc_vector(la, loa, lb, lob, globe_frac(0.37 * double(i) + 0.11 * in.t)));
    if (visible(light_at)) {
      out.push_back(tk::circle_filled(light_at.pos, 6.0f, GLOBE_LIGHT_GLOW));
      out.push_back(tk::circle_filled(light_at.pos, 2.2f, GLOBE_LIGHT));
    }
  }
}

void globe_markers(std::vector<tk::Shape>& out, const GlobeView& v, const GlobeInputs& in) {
  const double t = in.t;
  const double p = globe_frac(0.7 * t);
  const double ring = std::clamp((1.0 - p) * 0.5, 0.0, 1.0);
  const double glow = std::clamp(0.14 + 0.1 * (0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 0.8 * t)), 0.0, 1.0);
  double lat = 0, lon = 0;
  for (const uint64_t a : markers_of(in.routes, in.home)) {
    if (!airport_lat_lon(a, lat, lon)) continue;
    const Projected q = project(v, unit_vector(lat, lon));
    if (!visible(q)) continue;
    const bool home = a == in.home;
    if (home)
      out.push_back(tk::circle_stroke(q.pos, HOME_RING_FIRST + HOME_RING_GROWTH * float(p),
                                      {HOME_RING_WIDTH, hud::additive(theme::POSITIVE_GREEN, float(ring))}));
    out.push_back(tk::circle_filled(q.pos, home ? 9.0f : 6.0f, hud::additive(theme::POSITIVE_GREEN, float(glow))));
    out.push_back(tk::circle_filled(q.pos, home ? 3.6f : 2.6f, GLOBE_MARKER));
  }
}

void globe_flights(std::vector<tk::Shape>& out, const GlobeView& v, const GlobeInputs& in) {
  double la = 0, loa = 0, lb = 0, lob = 0;
  for (const GlobeFlight& f : in.flights) {
    if (!airport_lat_lon(f.origin, la, loa) || !airport_lat_lon(f.dest, lb, lob)) continue;
    const Projected q = project(v, arc_vector(la, loa, lb, lob, f.progress));
    if (!visible(q)) continue;
    out.push_back(tk::circle_filled(q.pos, 8.0f, GLOBE_FLIGHT_GLOW));
    out.push_back(tk::circle_filled(q.pos, 3.0f, theme::TEXT_PRIMARY));
  }
}

void globe_limb_and_rim(std::vector<tk::Shape>& out, ImVec2 c, float r) {
  for (std::size_t k = 0; k < GLOBE_LIMB.size(); ++k)
    out.push_back(tk::circle_stroke(c, r * (1.0f - 0.015f * float(k)), {1.0f + 0.015f * r, GLOBE_LIMB[k]}));
  out.push_back(tk::circle_stroke(c, r, {1.2f, GLOBE_RIM}));
}

// Darkens the band from its left edge to just left of the centre, under the texts.
void globe_fade(std::vector<tk::Shape>& out, const tk::Rect& band, float right) {
  tk::MeshShape m;
  m.add_vertex(band.left_top(), GLOBE_FADE);
  m.add_vertex({right, band.min.y}, tk::TRANSPARENT);
  m.add_vertex({right, band.max.y}, tk::TRANSPARENT);
  m.add_vertex(band.left_bottom(), GLOBE_FADE);
  m.add_triangle(0, 1, 2);
  m.add_triangle(0, 2, 3);
  out.push_back(std::move(m));
}

// The halo, the disc and its two soft sheens.
void globe_under(std::vector<tk::Shape>& out, ImVec2 c, float r) {
  globe_halo(out, c, r);
  out.push_back(tk::circle_filled(c, r, GLOBE_DISC));
  out.push_back(tk::circle_filled({c.x - 0.22f * r, c.y - 0.25f * r}, 0.72f * r, GLOBE_SHEEN_WIDE));
  out.push_back(tk::circle_filled({c.x - 0.3f * r, c.y - 0.34f * r}, 0.42f * r, GLOBE_SHEEN_SMALL));
}

}  // namespace

std::vector<tk::Shape> globe_under(const tk::Rect& band) {
  std::vector<tk::Shape> out;
  const auto [c, r] = globe_place(band);
  globe_under(out, c, r);
  return out;
}

std::vector<tk::Shape> globe_over(const tk::Rect& band) {
  std::vector<tk::Shape> out;
  const auto [c, r] = globe_place(band);
  globe_limb_and_rim(out, c, r);
  return out;
}

namespace {

// Where each part's coasts begin, and the end: about equal shares of their
// work, which is their points on the near side (every SPLIT_STRIDE-th looked
// at). Every part's thread works it out alike, and the rings keep their
// order whichever part strokes them.
constexpr std::size_t SPLIT_STRIDE = 8;
std::array<std::size_t, GLOBE_PARTS + 1> coast_shares(std::span<const Ring> rings, const GlobeView& v) {
  const Rotation rot(v);
  thread_local std::vector<std::size_t> near;
  near.assign(rings.size(), 0);
  std::size_t total = 0;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const Ring& r = rings[k];
    for (std::size_t i = 0; i < r.size(); i += SPLIT_STRIDE)
      if (visible(rot(r[i]))) near[k] += std::min(SPLIT_STRIDE, r.size() - i);
    total += near[k];
  }
  std::array<std::size_t, GLOBE_PARTS + 1> at{};
  std::size_t sum = 0, k = 0;
  for (int part = 1; part < GLOBE_PARTS; ++part) {
    for (; k < rings.size() && sum * GLOBE_PARTS < total * std::size_t(part); ++k) sum += near[k];
    at[std::size_t(part)] = k;
  }
  at[GLOBE_PARTS] = rings.size();
  return at;
}

}  // namespace

std::vector<tk::Shape> globe_part(const GlobeInputs& in, int part) {
  std::vector<tk::Shape> out;
  if (part < 0 || part >= GLOBE_PARTS) return out;
  double home_lat = 0, home_lon = 0;
  airport_lat_lon(in.home, home_lat, home_lon);
  const GlobeView v = view(in.band, home_lat / DEG, home_lon / DEG, in.t);
  const ImVec2 c{v.cx, v.cy};
  const float r = v.radius;
  const std::vector<Ring>& rings = coasts_for_radius(r);
  const auto at = coast_shares(rings, v);
  const auto p = std::size_t(part);
  if (part == 0) {
    if (!in.still_apart) globe_under(out, c, r);
    globe_grid(out, v);
  }
  globe_coasts(out, v, std::span(rings).subspan(at[p], at[p + 1] - at[p]));
  if (part == GLOBE_PARTS - 1) {
    globe_routes(out, v, in);
    globe_markers(out, v, in);
    globe_flights(out, v, in);
    if (!in.still_apart) {
      globe_limb_and_rim(out, c, r);
      globe_fade(out, in.band, c.x - 0.35f * r);
    }
  }
  return out;
}

std::vector<tk::Shape> globe_shapes(const GlobeInputs& in) {
  std::vector<tk::Shape> out;
  for (int part = 0; part < GLOBE_PARTS; ++part) {
    std::vector<tk::Shape> shapes = globe_part(in, part);
    out.insert(out.end(), std::make_move_iterator(shapes.begin()), std::make_move_iterator(shapes.end()));
  }
  return out;
}

// ---- made ahead ----

namespace {

// The frame's globe as it was painted: where, within what clip, how faded,
// and whether its still pieces were painted apart.
struct Painted {
  tk::Rect band;
  tk::Rect clip;
  float opacity = 1.0f;
  bool still_apart = false;
  uint64_t frame = 0;
};

// What a globe is made for: its inputs and the painter's clip and opacity.
struct MadeFor {
  GlobeInputs in;
  tk::Rect clip;
  float opacity = 1.0f;
  bool operator==(const MadeFor&) const = default;
};

// A context's globe made ahead: a maker for each part, what the parts
// being made are for, whether to make them at all, and how many globes were
// drawn so.
struct Ahead {
  std::array<std::shared_ptr<tk::ShapeMaker>, GLOBE_PARTS> makers = [] {
    std::array<std::shared_ptr<tk::ShapeMaker>, GLOBE_PARTS> m;
    for (auto& one : m) one = std::make_shared<tk::ShapeMaker>();
    return m;
  }();
  std::optional<MadeFor> started;
  bool on = true;
  uint64_t drawn = 0;
};

tk::Id painted_id() { return tk::Id::make("hq_globe_painted"); }
Ahead& ahead(tk::Context& ctx) {
  return tk::temp_get_or_insert_with<Ahead>(ctx, tk::Id::make("hq_globe_ahead"), [] { return Ahead{}; });
}

}  // namespace

void set_made_ahead(tk::Context& ctx, bool on) { ahead(ctx).on = on; }

uint64_t globes_made_ahead(tk::Context& ctx) { return ahead(ctx).drawn; }

void prepare(tk::Context& ctx, const GameState& game) {
  const std::optional<Painted> last = tk::temp_get<Painted>(ctx, painted_id());
  if (!last || last->frame + 1 != ctx.frame_nr || !ctx.in_frame) return;
  Ahead& a = ahead(ctx);
  if (!a.on) return;
  MadeFor for_{globe_inputs(last->band, game, tk::input_time(ctx)), last->clip, last->opacity};
  for_.in.still_apart = last->still_apart;
  bool all = true;
  for (int part = 0; part < GLOBE_PARTS; ++part) {
    const bool started = a.makers[std::size_t(part)]->start([in = for_.in, part] { return globe_part(in, part); },
                                                              for_.opacity, for_.clip);
    all = all && started;
  }
  if (all) a.started.emplace(std::move(for_));
}

namespace {

// The band's still pieces as a layer: painted when the band moves, shown as
// a quad (or, sparse, the tiles its triangles reach) every frame.
void still_layer(const tk::Painter& painter, std::string_view name, const tk::Rect& band,
                 const std::vector<tk::Shape>& shapes, bool sparse) {
  tk::Rect reach = tk::Rect::nothing();
  for (const tk::Shape& s : shapes) reach = reach.union_with(tk::visual_bounds(s));
  const tk::Id key = tk::Id::make(name)
                         .with(uint64_t(std::bit_cast<uint32_t>(band.min.x)) << 32 | std::bit_cast<uint32_t>(band.min.y))
                         .with(uint64_t(std::bit_cast<uint32_t>(band.max.x)) << 32 | std::bit_cast<uint32_t>(band.max.y));
  tk::cached_layer(
      painter, tk::Id::make(name), reach, key,
      [&](const tk::Painter& layer) {
        for (const tk::Shape& s : shapes) layer.add(s);
      },
      {.sparse = sparse});
}

}  // namespace

void paint(const tk::Painter& painter, const tk::Rect& band, const GameState& game, double t) {
  // A fading globe is painted whole: its layers would have to be painted
  // again at every step of the fade.
  const bool still_apart = painter.ctx != nullptr && painter.list != nullptr && tk::offscreen_layers(*painter.ctx) &&
                           painter.opacity == 1.0f;
  MadeFor wanted{globe_inputs(band, game, t), painter.clip, painter.opacity};
  wanted.in.still_apart = still_apart;
  if (still_apart) still_layer(painter, "hq_globe_under", band, globe_under(band), false);
  std::array<std::optional<tk::MadeShapes>, GLOBE_PARTS> made;
  Ahead* a = painter.ctx != nullptr ? &ahead(*painter.ctx) : nullptr;
  if (a != nullptr && a->started) {
    // Parts made for another band, clip or time are left to finish on their own.
    if (*a->started == wanted)
      for (std::size_t part = 0; part < made.size(); ++part) made[part] = a->makers[part]->take();
    a->started.reset();
  }
  if (std::all_of(made.begin(), made.end(), [](const auto& m) { return m.has_value(); })) {
    for (const auto& m : made) tk::add_made_shapes(painter, *m);
    ++a->drawn;
  } else if (painter.list != nullptr && painter.opacity > 0.0f) {
    // As the makers make it, triangles outside the clip left out.
    tk::add_made_shapes(painter, tk::make_shapes(painter, globe_shapes(wanted.in), painter.clip));
  }
  for (std::size_t part = 0; part < made.size(); ++part)
    if (made[part]) a->makers[part]->give_back(std::move(*made[part]));
  if (still_apart) {
    still_layer(painter, "hq_globe_over", band, globe_over(band), true);
    const auto [c, r] = globe_place(band);
    std::vector<tk::Shape> fade;
    globe_fade(fade, band, c.x - 0.35f * r);
    for (const tk::Shape& s : fade) painter.add(s);
  }
  if (painter.ctx != nullptr) {
    tk::temp_insert(*painter.ctx, painted_id(),
                    Painted{band, painter.clip, painter.opacity, still_apart, painter.ctx->frame_nr});
    tk::request_repaint_after(*painter.ctx, GLOBE_REPAINT_SECONDS);
  }
}

}  // namespace ui::hq_globe
