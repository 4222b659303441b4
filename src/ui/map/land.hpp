// The map's land, coasts and borders: one geometry cache built once from the
// built-in world shapes, and the three painters that draw it for a view.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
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
// Whether geo() is built, so a call would not wait.
bool geo_ready();
// How many times the cache has been built in this process (once, after the first geo()).
uint32_t geo_builds();

// Painters (Geo from geo() unless given). Each works out its geometry anew
// in a LandCache of its own; the map keeps one between frames instead.
void paint_land(const tk::Painter& painter, const View& view, const Geo& g = geo());
void paint_borders(const tk::Painter& painter, const View& view, float zoom, const Geo& g = geo());
void paint_coasts(const tk::Painter& painter, const View& view, float zoom, float pulse, const Geo& g = geo());

// Lines are thinned and stroked in chunks of this many segments, each with
// its own box, so a camera close up works only on the chunks it shows.
inline constexpr uint32_t CHUNK = 64;

// One chunk of a coast or border at the cache's scale. Positions are world
// units times the scale: the camera's pan is added only when they are
// written, so a moving camera reuses them as they are.
struct ChunkGeo {
  uint32_t gen = 0;             // thinned in this generation of the cache
  uint32_t stroke_gen = 0;      // stroked in this generation (coasts)
  std::vector<ImVec2> points;   // thinned: points closer than sqrt(threshold) to the last kept are dropped
  std::vector<ImVec2> glow, halo, core;  // stroke vertices, `across` per point
  std::vector<ImVec2> normals;  // each point's offset direction, one per point (coasts)
};

// Land, borders and coasts for one scale and zoom, kept between frames: ~100k
// coast vertices and the land would otherwise be worked out again every
// frame. Scaled world geometry does not depend on where the camera looks, so
// panning (and moving or cropping the view rectangle) keeps it; only another
// scale, zoom or geometry starts it anew. Chunks are filled when first shown.
struct LandCache {
  double scale = 0.0;
  float zoom = 0.0f;
  const Geo* source = nullptr;
  bool valid = false;
  uint32_t builds = 0;  // times started anew, for tests
  uint32_t gen = 0;     // the generation entries must carry to count

  std::vector<std::vector<ImVec2>> land;  // per bucket, scaled
  std::vector<uint32_t> land_gen;
  // Per line, the index of its first chunk in the flat arrays below.
  std::vector<uint32_t> coast_first, border_first;
  std::vector<Box> coast_boxes, border_boxes;  // world units, per chunk
  std::vector<ChunkGeo> coasts, borders;
  float glow_width = 0.0f, halo_width = 0.0f, core_width = 0.0f;
  // The view's scale over `scale`: 1 but while a zooming camera draws the
  // coasts and borders worked out for a scale a little off its own,
  // stretched to it (see update).
  float stretch = 1.0f;

  // Makes the cache hold this scale and zoom; true when it was started anew.
  // With `may_stretch` (a camera zooming, frame by frame) what the cache
  // holds is kept while the view's scale stays within STRETCH of its own:
  // lines thinned for a scale that close show the same shapes, and the
  // strokes are laid out at the view's own widths. The land is exact at
  // any scale, and a still camera builds afresh.
  static constexpr float STRETCH = 1.1f;
  bool update(const View& view, float zoom, const Geo& g = geo(), bool may_stretch = false);
  void clear() { *this = LandCache{}; }
};

// Land, borders and coasts in that order, from the cache (brought up to date first).
// With `zooming` the cache may stretch (LandCache::update).
void paint_land_layers(const tk::Painter& painter, const View& view, float zoom, float pulse, LandCache& cache,
                       const Geo& g = geo(), bool zooming = false);

// The coast's pulse apart from the coast, for a map whose coasts stand in a
// cached layer painted at pulse 0: the glow and halo strokes painted with
// COAST_PULSE_GAIN times the light a full pulse adds to them, the core
// covering them as it covers the coast's own. Laid over the coast tinted by
// coast_pulse_tint (which divides the gain out again), it adds what painting
// the coast at that pulse adds. The gain keeps the light's few levels from
// being lost to the 8-bit texture it is painted into.
inline constexpr float COAST_PULSE_GAIN = 6.0f;
void paint_coast_pulse(const tk::Painter& painter, const View& view, float zoom, LandCache& cache,
                       const Geo& g = geo());
// Marks which of `points` (world units, x in [0, 1)) lie on land, by the
// land's triangles: on_land[i] is 1 for those. `spacing` is about the
// points' distance apart (world units), to sort them by.
void mark_on_land(std::span<const PointD> points, double spacing, std::vector<uint8_t>& on_land,
                  const Geo& g = geo());
// The same for screen points of a view.
void mark_on_land(const View& view, std::span<const ImVec2> points, std::vector<uint8_t>& on_land,
                  const Geo& g = geo());
// The additive tint (k, k, k, 0) that scales the pulse's layer to a pulse of 0..1.
tk::Color32 coast_pulse_tint(float pulse);

// Border colour at a zoom: transparent while the borders are hidden.
tk::Color32 border_colour(float zoom);
// A line of the world on screen for copy k, thinned: points closer than
// sqrt(threshold) to the last one kept are dropped; off screen (64 points
// around the view) the step is 40 points; the last point is always kept.
std::vector<ImVec2> simplify(const std::vector<ImVec2>& points, const View& view, double k, float threshold);

}  // namespace ui::map
