// The map's scene of one frame, built from the game: a marker per visible
// copy of each airport, a visual per route, one per visible copy of each
// aircraft in the air; then what the pointer hovers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "ui/map/map.hpp"
#include "ui/map/render_markers.hpp"
#include "ui/map/view.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/tessellation.hpp"

namespace engine::state {
struct GameState;
struct Flight;
struct Route;
}  // namespace engine::state

namespace ui::map {

using render::Kind;

struct Marker {
  std::size_t airport = 0;
  ImVec2 pos{0, 0};
  float radius = 0.0f;
  float alpha = 1.0f;
  Kind kind = Kind::Locked;
};

struct RouteVis {
  std::optional<int64_t> profit_7d;
  std::vector<std::vector<ImVec2>> paths;
  uint64_t origin = 0;
  uint64_t dest = 0;
  uint32_t id = 0;
  tk::Color32 colour;
};

struct PlaneVis {
  std::vector<ImVec2> trail;
  std::size_t type_row = 0;
  ImVec2 pos{0, 0};
  uint32_t flight = 0;
  float heading = 0.0f;
};

struct Hover {
  std::optional<std::size_t> marker;  // index into the marker list
  std::optional<uint32_t> flight;
  std::optional<std::size_t> route;   // index into the route list
};

// The routes on screen for one camera, kept between frames while it stands
// still: each route's paths by airport pair, and its strokes while the
// route, its colour, its emphasis, the painter's opacity and the vignette
// they are shaded by stay. What is kept is always what would be built
// afresh.
struct RouteStrokes {
  uint32_t id = 0;
  uint64_t origin = 0;
  uint64_t dest = 0;
  tk::Color32 colour;
  float emphasis = -1.0f;
  std::vector<std::vector<tk::Tessellation>> paths;  // the strokes of each path
  std::vector<std::vector<float>> lengths;           // each path's running lengths
};
struct RouteScreenCache {
  std::optional<View> view;  // the camera it was made for
  std::unordered_map<uint64_t, std::vector<std::vector<ImVec2>>> paths;
  float opacity = 1.0f;               // of the painter the strokes were made for
  std::optional<tk::Rect> shade;      // the map whose vignette shades them, if any
  std::vector<RouteStrokes> strokes;  // in the frame's route order

  // Drops everything made for another camera.
  void use_view(const View& view);
};
// The context's cache (it lives as long as the context; what it keeps
// checks its own keys, so another game's routes never reuse it wrongly).
RouteScreenCache& route_screen_cache(tk::Context& ctx);

// What the scene needs of the game, gathered once a frame.
struct SceneFacts {
  std::vector<uint64_t> bases;
  std::vector<uint64_t> served;  // ascending
  uint64_t home = 0;
};
SceneFacts scene_facts(const engine::state::GameState& game);

Kind marker_kind(const engine::state::GameState& game, const SceneFacts& facts, uint64_t airport);
// The marker's intensity, or none when the filters hide the airport.
std::optional<float> marker_alpha(const MapUi& map, const SceneFacts& facts, Kind kind, uint64_t airport,
                                  bool planner_active);
// Room around the map's shown rectangle within which a marker or an
// aircraft can still draw into it (its glows, rings and brackets) or share
// its glow with one that does: copies farther out are left out.
inline constexpr float MARKER_REACH = 80.0f;
inline constexpr float PLANE_REACH = 80.0f;

// `shown` is the part of the view the map is painted in (a side panel takes
// the rest).
std::vector<Marker> build_markers(const engine::state::GameState& game, const MapUi& map, const SceneFacts& facts,
                                  const View& view, float zoom, bool planner_active,
                                  const tk::Rect& shown = tk::Rect::everything());
// Stable by (kind, size class): bases and big airports come last, on top.
void sort_markers(std::vector<Marker>& markers);

// The route's profit of the last seven days (the engine's total, held at the
// ends of the range); none before its first day.
std::optional<int64_t> profit_7d(const engine::state::GameState& game, const engine::state::Route& route);
tk::Color32 route_colour(const std::optional<int64_t>& profit);
// The great circle of an airport pair, 64 segments, kept in the map's cache.
const Track& route_track(MapUi& map, uint64_t origin, uint64_t dest);
// The track's paths on screen for this camera, kept in `cache` until the camera moves.
const std::vector<std::vector<ImVec2>>& route_screen_paths(RouteScreenCache& cache, MapUi& map, uint64_t origin,
                                                           uint64_t dest, const View& view);
// The routes' visuals; their paths from `cache` when one is given.
std::vector<RouteVis> build_routes(const engine::state::GameState& game, MapUi& map, const View& view,
                                   RouteScreenCache* cache = nullptr);

// Fraction of the flight flown, the clock's carry gliding between minutes.
double flight_progress(const engine::state::Flight& flight, uint64_t minute, double carry);
// Degrees clockwise from north toward the destination from the point at p.
float flight_heading(const engine::state::Flight& flight, double p);
// Fraction of the route the contrail covers for a route `length` world units long.
double trail_fraction(double length, double scale);
// The length, in world units, of the track an aircraft flies between a and b.
double plane_track_length(const data::airports::AirportInfo& a, const data::airports::AirportInfo& b);
// The aircraft in the air with a copy near `shown`; the track lengths kept
// in `lengths` (by airport pair) when one is given.
std::vector<PlaneVis> build_planes(const engine::state::GameState& game, const View& view, double carry,
                                   const tk::Rect& shown = tk::Rect::everything(),
                                   std::unordered_map<uint64_t, double>* lengths = nullptr);

Hover hit_test(ImVec2 pointer, const std::vector<Marker>& markers, const std::vector<PlaneVis>& planes,
               const std::vector<RouteVis>& routes, bool planner_active);

}  // namespace ui::map
