// Painting one frame of the map in its fixed layer order: base layers,
// land, routes, the planner's arc, parked aircraft, markers, labels,
// selection brackets, aircraft in flight, targeting marks and the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "ui/map/scene.hpp"
#include "ui/tk/context.hpp"

namespace ui::map {

// Everything a frame's painting reads besides the game and the map state.
struct MapFrame {
  View view;
  tk::Rect map_rect;
  float zoom = 1.0f;
  double t = 0.0;
  bool planner_active = false;
  bool hovered = false;               // the pointer is over the map itself
  std::optional<ImVec2> pointer;
  std::vector<Marker> markers;
  std::vector<RouteVis> routes;
  std::vector<PlaneVis> planes;
  Hover hover;
};

// Degrees around its airport of the n-th aircraft parked there (0: 200°, then 240°, 160°, 280° …).
float parked_angle(uint32_t n);
// Distance of parked aircraft from the airport's centre.
float parked_distance(uint8_t size, float zoom);

// Label candidates (indices into the markers) in label order.
std::vector<std::size_t> label_order(const std::vector<Marker>& markers, const MapUi& map, const MapFrame& frame,
                                     std::optional<std::size_t> hovered_airport);
// Whether a label rectangle may go: wholly inside the map and clear of every
// placed label grown by 2 points.
bool label_fits(const tk::Rect& r, const tk::Rect& map, const std::vector<tk::Rect>& placed);
// The labels that go, in label order (the emphasised, then the bigger
// airport first): each in turn, when its text lies wholly inside the map
// and keeps 2 points clear of `covers` and of every text placed before it,
// its text with its shadow lies over no named airport's marker and its
// marker lies under no placed text's shadow ("BLRMAA" reads as one word,
// and a code over another's marker names the wrong airport). Markers may
// crowd each other. The rest are left out.
inline constexpr float LABEL_SHADOW_REACH = 1.0f;
// The marker's box.
tk::Rect label_dot(const Marker& m);
struct LabelCandidate {
  std::size_t marker = 0;  // index into the markers
  tk::Rect text;
};
std::vector<std::size_t> place_labels(const std::vector<Marker>& markers, std::span<const LabelCandidate> candidates,
                                      const tk::Rect& map, const std::vector<tk::Rect>& covers);
tk::Color32 label_colour(Kind kind, float alpha);
// A colour of the map's chrome from its premultiplied channels.
constexpr tk::Color32 rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return tk::Color32::from_rgba_premultiplied(r, g, b, a);
}

// Route i's strokes (for each of its paths) for this frame: kept in `cache`
// while the camera, the painter's opacity, the route, its colour, its
// emphasis and `shade` stand still, else made afresh. With `shade` they are
// shaded, once as they are made, by the vignette of that map rectangle
// (for a picture below that has the vignette already).
const RouteStrokes& route_strokes(const tk::Painter& painter, RouteScreenCache& cache, const View& view,
                                  std::size_t i, const RouteVis& route, float emphasis,
                                  const std::optional<tk::Rect>& shade = std::nullopt);

// What the map's still picture (ocean, grid, land, borders, coasts and the
// vignette) is painted for: a new key paints it again. The camera, the
// view's and the map's rectangles and whether the world's shapes are in
// count; the time, the coast's pulse and the game do not.
tk::Id still_layer_key(const View& view, float zoom, const tk::Rect& map_rect, bool land);

// The dots of the ocean's lattice in view that lie at sea (all of them
// without the world's shapes). The lattice is fixed to the world and its
// steps are powers of two, so whether a dot lies on land is kept by its
// place in the world and asked of the land only for dots not seen before,
// at any zoom: a pan looks at those it brings in, a zoom at those between
// the dots it had.
struct SeaCells {
  static constexpr int64_t FINE = int64_t(1) << 24;       // keys count steps of 1/FINE world
  static constexpr int64_t ROW_BIAS = int64_t(1) << 30;   // rows a little outside the world stay positive
  static constexpr std::size_t MAX_KEPT = 1u << 17;       // forgotten past this many (a few MB)
  std::unordered_map<uint64_t, bool> on_land;             // by place
};
void find_sea_dots(OceanDots& dots, SeaCells& cells, const View& view, bool land);
// The cells the context keeps for the map's dots.
SeaCells& sea_cells(tk::Context& ctx);

// The markers, each a base's rings and then its still shapes, those kept as
// triangles once the marker has shown unchanged two frames in a row.
void paint_markers(const tk::Painter& painter, tk::Context& ctx, const MapUi& map, const MapFrame& frame,
                   std::optional<std::size_t> hovered_airport, std::optional<std::size_t> arc_airport);

void paint_map(const tk::Painter& painter, tk::Context& ctx, const engine::state::GameState& game, const MapUi& map,
               const MapFrame& frame);

}  // namespace ui::map
