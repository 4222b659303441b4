/*
 * Turns latitude and longitude into world coordinates, and those into screen points for one
 * camera. The world repeats every 1.0 in x, so a whole number k picks the copy being drawn. Great
 * circles are sampled into tracks whose x runs on without jumps and whose box grows with each
 * point; that box decides which copies become screen polylines. The remaining functions measure
 * such polylines, and the running lengths made by one are what the point lookup searches.
 */
#include "ui/map/view.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/airports.hpp"
#include "data/world.hpp"

namespace ui::map {

// With the centre at x 0.5 and a scale of 1000, a point at x 0.6 lands 100 right of the middle for
// k = 0 and 900 left of it for k = -1.
ImVec2 View::to_screen(PointD w, double k) const {
  const ImVec2 c = rect_centre();
  // The products are rounded to floats before the float centre is added.
  const float dx = float((w.x + k - centre.x) * scale);
  const float dy = float((w.y - centre.y) * scale);
  return {c.x + dx, c.y + dy};
}

// Inverse of to_screen for k = 0, up to float rounding. The x isn't wrapped, so a point over a
// neighbouring copy comes back outside 0 to 1.
PointD View::to_world(ImVec2 p) const {
  const ImVec2 c = rect_centre();
  return {centre.x + double(p.x - c.x) / scale, centre.y + double(p.y - c.y) / scale};
}

// Finds the copies of a world box that touch the view grown by `margin`, which is in screen units
// and so is divided by the scale first.
View::Offsets View::offsets(PointD min, PointD max, float margin) const {
  Offsets out;
  const auto [wmin, wmax] = world_rect();
  const double m = double(margin) / scale;
  // Height doesn't repeat, so one test serves all copies; in this negated form a NaN bound also
  // gives no offsets.
  if (!(wmin.y - m <= max.y && min.y <= wmax.y + m)) return out;
  for (int k = -2; k <= 2; ++k) {
    // A view from x 0.8 to 1.3 with no margin shows a box at 0.1 to 0.2 only for k = 1, where it
    // lies at 1.1 to 1.2.
    if (max.x + k >= wmin.x - m && min.x + k <= wmax.x + m) out.k[std::size_t(out.n++)] = double(k);
  }
  return out;
}

std::pair<double, double> y_limits() { return {0.07659912966133148, 0.9234008703386689}; }

PointD project(double lat, double lon) {
  const data::world::PointD p = data::world::mercator(lat, lon);
  return {p.x, p.y};
}

// Points must be added here: one put straight into the list would leave the box too small, and
// visible copies could be dropped.
void Track::push(PointD p) {
  points.push_back(p);
  widen_box(min, max, p);
}

// Samples the part of the great circle between fractions t0 and t1 as n equal steps, giving n + 1
// points. The haversine formula yields the angle between the ends, and each sample blends their
// unit vectors by sines of that angle.
Track great_circle_span(const data::airports::AirportInfo& a, const data::airports::AirportInfo& b, double t0,
                        double t1, uint32_t n) {
  constexpr double RAD = 0.017453292519943295;
  constexpr double DEG = 57.29577951308232;
  if (n == 0) n = 1;
  const double p1 = a.lat * RAD, l1 = a.lon * RAD, p2 = b.lat * RAD, l2 = b.lon * RAD;
  const double sp = std::sin((p2 - p1) / 2.0), sl = std::sin((l2 - l1) / 2.0);
  const double h = sp * sp + std::cos(p1) * std::cos(p2) * sl * sl;
  // Rounding can push the root just above 1, where asin would give NaN.
  const double delta = 2.0 * std::asin(std::min(std::sqrt(h), 1.0));
  // The sample is a mix of the two end vectors; their parts are the same for every sample.
  const double ax = std::cos(p1) * std::cos(l1), ay = std::cos(p1) * std::sin(l1), az = std::sin(p1);
  const double bx = std::cos(p2) * std::cos(l2), by = std::cos(p2) * std::sin(l2), bz = std::sin(p2);
  const double sd = std::sin(delta);

  Track t;
  t.points.reserve(n + 1);
  double prev_x = 0.0;
  for (uint32_t i = 0; i <= n; ++i) {
    const double f = t0 + double(i) * (t1 - t0) / double(n);
    double lat = a.lat, lon = a.lon;
    // For ends that coincide the sine is about zero and can't be divided by, so each sample stays
    // at a.
    if (!(delta < 1e-12)) {
      const double A = std::sin((1.0 - f) * delta) / sd;
      const double B = std::sin(f * delta) / sd;
      const double X = A * ax + B * bx, Y = A * ay + B * by, Z = A * az + B * bz;
      lat = std::atan2(Z, std::sqrt(X * X + Y * Y)) * DEG;
      lon = std::atan2(Y, X) * DEG;
    }
    PointD p = project(lat, lon);
    // Keeps x continuous across the map's seam: after 0.98, a sample projected to 0.03 becomes
    // 1.03. Without this a segment would run back across the whole map.
    if (i > 0) {
      while (p.x - prev_x > 0.5) p.x -= 1.0;
      while (p.x - prev_x < -0.5) p.x += 1.0;
    }
    prev_x = p.x;
    t.push(p);
  }
  return t;
}

Track great_circle_path(const data::airports::AirportInfo& a, const data::airports::AirportInfo& b, uint32_t n) {
  return great_circle_span(a, b, 0.0, 1.0, n);
}

std::vector<std::vector<ImVec2>> screen_paths(const Track& track, const View& view, float margin) {
  std::vector<std::vector<ImVec2>> out;
  for (double k : view.offsets(track.min, track.max, margin)) {
    std::vector<ImVec2>& path = out.emplace_back();
    path.reserve(track.points.size());
    for (const PointD& p : track.points) path.push_back(view.to_screen(p, k));
  }
  return out;
}

// One entry per point, starting at 0: points (0,0), (3,4), (3,10) give 0, 5, 11.
std::vector<float> cumulative(const std::vector<ImVec2>& points) {
  std::vector<float> out;
  out.reserve(points.size());
  float total = 0.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) total += tk::length(points[i] - points[i - 1]);
    out.push_back(total);
  }
  return out;
}

// Returns the point at distance d and the direction there; d outside the line is held at its ends.
// For lengths 0, 5, 11 and d = 8 it picks the last segment, halfway along.
std::pair<ImVec2, ImVec2> point_at(const std::vector<ImVec2>& points, const std::vector<float>& lengths, float d) {
  const std::size_t n = std::min(points.size(), lengths.size());
  if (n == 0) return {ImVec2(0, 0), ImVec2(0, 0)};
  if (n == 1) return {points[0], ImVec2(0, 0)};
  std::size_t i = std::size_t(std::lower_bound(lengths.begin(), lengths.begin() + std::ptrdiff_t(n), d) - lengths.begin());
  i = std::clamp<std::size_t>(i, 1, n - 1);
  // The floor avoids dividing by zero when two points coincide.
  const float L = std::max(lengths[i] - lengths[i - 1], 1e-4f);
  const float t = std::clamp((d - lengths[i - 1]) / L, 0.0f, 1.0f);
  const ImVec2 seg = points[i] - points[i - 1];
  return {points[i - 1] + seg * t, seg / L};
}

// Each segment's nearest point is found by projection, held between its ends; fewer than two
// points count as infinitely far.
float distance_to_polyline(ImVec2 p, const std::vector<ImVec2>& points) {
  if (points.size() < 2) return tk::INF;
  float best = std::numeric_limits<float>::max();
  for (std::size_t i = 1; i < points.size(); ++i) {
    const ImVec2 a = points[i - 1];
    const ImVec2 d = points[i] - a;
    const float t = std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / std::max(tk::length_sq(d), 1e-6f), 0.0f, 1.0f);
    const float dist = tk::length(a + d * t - p);
    if (!std::isnan(dist)) best = std::min(best, dist);
  }
  return best;
}

}  // namespace ui::map
