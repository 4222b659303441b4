// The map's land, coasts and borders: one geometry cache built once from the
// built-in world shapes, and the three painters that draw it for a view.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "ui/map/view.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/painter.hpp"

namespace data::world {
struct World;
}

namespace ui::map {

inline constexpr float F_NO_MIN = std::numeric_limits<float>::max();
inline constexpr float F_NO_MAX = std::numeric_limits<float>::lowest();

struct Box {
  ImVec2 min{F_NO_MIN, F_NO_MIN};
  ImVec2 max{F_NO_MAX, F_NO_MAX};

  void add(ImVec2 p);
};

// The land triangles whose centroids fall in one cell of a 16 x 16 grid.
struct Bucket {
  std::vector<ImVec2> positions;     // world units, each distinct vertex once
  std::vector<tk::Color32> colours;  // opaque, one per position
  std::vector<uint32_t> indices;     // three per triangle
  ImVec2 min{F_NO_MIN, F_NO_MIN};
  ImVec2 max{F_NO_MAX, F_NO_MAX};
};

struct Line {
  std::vector<ImVec2> points;
  ImVec2 min{F_NO_MIN, F_NO_MIN};
  ImVec2 max{F_NO_MAX, F_NO_MAX};
};

struct Geo {
  std::vector<Bucket> buckets;  // non-empty ones, rows from the north, each row from the west
  std::vector<Line> coasts;     // closed rings
  std::vector<Line> borders;
};

// The procedural colour of a land vertex.
tk::Color32 land_colour(float x, float y);
Geo build_geo(const data::world::World& world);
Geo build_geo();
// The one cache, built on first use (from any thread).
const Geo& geo();
// How many times the cache has been built in this process (once, after the first geo()).
uint32_t geo_builds();

// Painters (Geo from geo() unless given).
void paint_land(const tk::Painter& painter, const View& view, const Geo& g = geo());
void paint_borders(const tk::Painter& painter, const View& view, float zoom, const Geo& g = geo());
void paint_coasts(const tk::Painter& painter, const View& view, float zoom, float pulse, const Geo& g = geo());

// Border colour at a zoom: transparent while the borders are hidden.
tk::Color32 border_colour(float zoom);
// A line of the world on screen for copy k, thinned: points closer than
// sqrt(threshold) to the last one kept are dropped; off screen (64 points
// around the view) the step is 40 points; the last point is always kept.
std::vector<ImVec2> simplify(const std::vector<ImVec2>& points, const View& view, double k, float threshold);

}  // namespace ui::map
