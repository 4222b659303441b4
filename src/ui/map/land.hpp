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

// Painters (Geo from geo() unless given). Each works out its geometry anew;
// the map keeps it between frames in a LandCache instead.
void paint_land(const tk::Painter& painter, const View& view, const Geo& g = geo());
void paint_borders(const tk::Painter& painter, const View& view, float zoom, const Geo& g = geo());
void paint_coasts(const tk::Painter& painter, const View& view, float zoom, float pulse, const Geo& g = geo());

// One reservation of a stroke layer: positions on screen, `across` of them
// per point of the line, and indices counted from the piece's first vertex.
struct StrokePiece {
  std::vector<ImVec2> positions;
  std::vector<uint16_t> indices;
};

// A coast stroke layer on screen; only its colour changes from frame to frame.
struct StrokeLayer {
  float width = 0.0f;
  int across = 0;  // vertices across the line: 3 for a hairline, else 4
  std::vector<StrokePiece> pieces;
};

// One world copy of a land bucket on screen (colours and indices stay the bucket's).
struct LandPiece {
  const Bucket* bucket = nullptr;
  std::vector<ImVec2> positions;
};

// Land, borders and coasts on screen for one camera, kept between frames:
// ~100k coast vertices and the land would otherwise be worked out again
// every frame while the camera stands still. Built again when the view's
// rectangle, centre or scale, the zoom or the geometry changes (the world
// copies shown follow from the view).
struct LandCache {
  View view;
  float zoom = 0.0f;
  const Geo* source = nullptr;
  bool valid = false;
  uint32_t builds = 0;  // times built, for tests

  std::vector<LandPiece> land;
  std::vector<std::vector<ImVec2>> borders;  // thinned, one per copy
  StrokeLayer glow, halo, core;              // coasts: glow under big rings only
  std::vector<std::vector<ImVec2>> lines;    // room for the thinned coast rings while building

  // Makes the cache hold this camera's geometry; true when it was built anew.
  bool update(const View& view, float zoom, const Geo& g = geo());
  void clear() { *this = LandCache{}; }
};

// Land, borders and coasts in that order, from the cache (brought up to date first).
void paint_land_layers(const tk::Painter& painter, const View& view, float zoom, float pulse, LandCache& cache,
                       const Geo& g = geo());

// Border colour at a zoom: transparent while the borders are hidden.
tk::Color32 border_colour(float zoom);
// A line of the world on screen for copy k, thinned: points closer than
// sqrt(threshold) to the last one kept are dropped; off screen (64 points
// around the view) the step is 40 points; the last point is always kept.
std::vector<ImVec2> simplify(const std::vector<ImVec2>& points, const View& view, double k, float threshold);

}  // namespace ui::map
