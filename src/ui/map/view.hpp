// Map geometry shared by every painter and the hit tests: the Web-Mercator
// unit square shown in a screen rectangle, repeated left and right (copy k is
// the world shifted by k in x), great-circle tracks and screen polylines.
// Pure functions; nothing here keeps state.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "ui/tk/geom.hpp"

namespace data::airports {
struct AirportInfo;
}

namespace ui::map {

struct PointD {
  double x = 0.0;
  double y = 0.0;
};

// The camera of one frame: `rect` in points shows the world point `centre`
// at its middle, one world copy being `scale` points wide.
struct View {
  tk::Rect rect;
  PointD centre{0.5, 0.5};
  double scale = 1.0;

  ImVec2 rect_centre() const { return (rect.min + rect.max) * 0.5f; }
  ImVec2 to_screen(PointD w, double k) const;
  PointD to_world(ImVec2 p) const;
  // The world rectangle the view shows: to_world of rect's corners.
  std::pair<PointD, PointD> world_rect() const { return {to_world(rect.min), to_world(rect.max)}; }

  // Copy offsets k in -2..2 (ascending) for which the box [min, max] shifted
  // by k meets the view widened by `margin` points on every side.
  struct Offsets {
    std::array<double, 5> k{};
    int n = 0;
    const double* begin() const { return k.data(); }
    const double* end() const { return k.data() + n; }
    bool empty() const { return n == 0; }
  };
  Offsets offsets(PointD min, PointD max, float margin) const;
};

// Mercator y of +82° and of -82°.
std::pair<double, double> y_limits();
// World point of a latitude and longitude (latitude held to ±82°).
PointD project(double lat, double lon);

inline constexpr double NO_MIN = std::numeric_limits<double>::max();
inline constexpr double NO_MAX = std::numeric_limits<double>::lowest();

// Widens the box min..max to take in p, each axis apart: a NaN coordinate
// leaves its axis as it was. For points in doubles (PointD) or floats (ImVec2).
template <typename Point>
void widen_box(Point& min, Point& max, Point p) {
  if (!std::isnan(p.x)) {
    min.x = std::min(min.x, p.x);
    max.x = std::max(max.x, p.x);
  }
  if (!std::isnan(p.y)) {
    min.y = std::min(min.y, p.y);
    max.y = std::max(max.y, p.y);
  }
}

// A polyline in world units with its box (x may leave 0..1 across the date line).
struct Track {
  std::vector<PointD> points;
  PointD min{NO_MIN, NO_MIN};
  PointD max{NO_MAX, NO_MAX};

  void push(PointD p);
};

// The great circle from a to b between fractions t0 and t1, n segments
// (0 counts as 1), continuous across the date line.
Track great_circle_span(const data::airports::AirportInfo& a, const data::airports::AirportInfo& b, double t0,
                        double t1, uint32_t n);
Track great_circle_path(const data::airports::AirportInfo& a, const data::airports::AirportInfo& b, uint32_t n);

// The track on screen, one polyline per visible copy (margin 20 points).
std::vector<std::vector<ImVec2>> screen_paths(const Track& track, const View& view, float margin = 20.0f);

// Running lengths: 0, then the length up to each point.
std::vector<float> cumulative(const std::vector<ImVec2>& points);
// The point at running length d and the direction of the segment holding it.
std::pair<ImVec2, ImVec2> point_at(const std::vector<ImVec2>& points, const std::vector<float>& lengths, float d);
// Smallest distance from p to a segment; infinity below two points.
float distance_to_polyline(ImVec2 p, const std::vector<ImVec2>& points);

}  // namespace ui::map
