// The headquarters globe: projection, great-circle arcs, visible runs, the
// coast set, and the painting of one frame.
#include "ui/screens/hq_globe.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/airports.hpp"
#include "data/world.hpp"

namespace ui::hq_globe {

using engine::state::GameState;

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
constexpr float SWING_DEG = 55.0f;       // how far the globe swings each way
constexpr double SWING_RATE = 0.12;      // radians of the swing's phase a second
constexpr float RADIUS_OF_BAND = 0.95f;  // R / the band's height
constexpr float CENTRE_FROM_RIGHT = 1.55f;
constexpr float CENTRE_BELOW_MIDDLE = 0.12f;
constexpr double ARC_LIFT = 0.16;

// Latitude and longitude of an airport row in radians; none past the table.
bool airport_lat_lon(uint64_t row, double& lat, double& lon) {
  if (row >= data::airports::AIRPORT_COUNT) return false;
  const data::airports::AirportInfo& a = data::airports::AIRPORTS[std::size_t(row)];
  lat = a.lat * DEG;
  lon = a.lon * DEG;
  return true;
}

}  // namespace

Vec3 unit_vector(double lat, double lon) {
  return {float(std::cos(lat) * std::sin(lon)), float(std::sin(lat)), float(std::cos(lat) * std::cos(lon))};
}

GlobeView view(const tk::Rect& band, double home_lon_deg, double t) {
  const float y = band.height();
  GlobeView v;
  v.radius = RADIUS_OF_BAND * y;
  v.cx = band.max.x - CENTRE_FROM_RIGHT * v.radius;
  v.cy = (band.min.y + band.max.y) * 0.5f + CENTRE_BELOW_MIDDLE * y;
  v.yaw = float((home_lon_deg + SWING_DEG * std::sin(SWING_RATE * t)) * DEG);
  v.pitch = PITCH;
  return v;
}

Projected project(const GlobeView& v, Vec3 p) {
  const float cy = std::cos(v.yaw), sy = std::sin(v.yaw);
  const float cp = std::cos(v.pitch), sp = std::sin(v.pitch);
  const float x1 = p.x * cy - p.z * sy;
  const float z1 = p.z * cy + p.x * sy;
  const float y2 = p.y * cp - z1 * sp;
  const float depth = z1 * cp + p.y * sp;
  return {{v.cx + v.radius * x1, v.cy - v.radius * y2}, depth};
}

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
  const auto flush = [&] {
    if (run.size() >= 2) out.push_back(run);
    run.clear();
  };
  for (const Vec3& p : points) {
    const Projected q = project(v, p);
    if (visible(q)) run.push_back(q.pos);
    else flush();
  }
  flush();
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

std::vector<uint64_t> route_airports(const GameState& game) {
  std::vector<uint64_t> out;
  out.reserve(game.routes.size() * 2);
  for (const engine::state::Route& r : game.routes) {
    out.push_back(r.origin);
    out.push_back(r.dest);
  }
  return out;
}

std::vector<uint64_t> marker_airports(const GameState& game) {
  std::vector<uint64_t> out = route_airports(game);
  out.push_back(game.airline.home_airport);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace ui::hq_globe
