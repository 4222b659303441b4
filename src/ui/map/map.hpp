// The world map: the central area of a running game. Its state between
// frames is MapUi; one frame is ui::map::show.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/map/action.hpp"
#include "ui/map/land.hpp"
#include "ui/map/view.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/id.hpp"

namespace ui {
namespace map {
// The ocean's dots out at sea, for the camera of the map's cached picture.
struct OceanDots {
  std::vector<ImVec2> points;
  tk::Id key;  // the camera they were found for
  bool valid = false;
};
// A camera: the world point at the centre of the view and the zoom.
struct Camera {
  double x = 0.5;
  double y = 0.5;
  float zoom = 1.0f;
  bool operator==(const Camera&) const = default;
};
}  // namespace map

// The world map between frames. Lives as long as the interface state; a new
// game runs forget_game.
struct MapUi {
  std::optional<uint64_t> selected;        // airport row
  std::optional<uint64_t> planner_origin;  // always one of the bases
  std::optional<uint64_t> planner_target;
  std::optional<uint64_t> from_base;       // kept for the airport panel
  std::optional<map::Camera> fly_to;       // where the camera is easing to
  std::vector<tk::Rect> overlay_blocks;    // rectangles the overlays took last frame
  std::vector<map::panels::Action> actions;
  std::optional<std::string> country_filter;
  std::optional<std::string> planner_notice;
  double notice_time = 0.0;
  map::PointD centre{0.5, 0.5};
  float zoom = 1.0f;
  float panel_width = 0.0f;  // width the shell's side panel took this frame
  tk::Rect map_rect;         // the map's rectangle in the last frame
  tk::Rect painted_rect;     // ... cut to its panel: what its opaque ocean covers
  // Where the compact layout's floating dock lies over the map this frame;
  // none in the normal layout. The shell sets it before the map draws.
  std::optional<tk::Rect> floating_dock;
  // What the shell draws over the map's corner this frame (the headquarters
  // cards); set before the map draws, so labels keep out from under it.
  std::vector<tk::Rect> shell_covers;
  bool show_routes = true;
  bool show_aircraft = true;
  bool show_labels = true;
  bool planner_on = false;
  bool view_set = false;       // the first-frame camera has been chosen
  bool world_request = false;  // ... and shows the whole world
  bool continent_open_request = false;
  std::optional<uint8_t> continent_filter;
  // The map has drawn a frame in this run: launch words left pending after
  // it belong to whichever screen opens first.
  bool launch_words_seen = false;

  // Great-circle tracks of airport pairs (world units), kept between frames.
  std::unordered_map<uint64_t, map::Track> tracks;
  // Lengths of the tracks aircraft fly, by airport pair (world units).
  std::unordered_map<uint64_t, double> track_lengths;
  // Land, borders and coasts on screen for the last camera (not the game's:
  // a new game keeps it). Painting brings it up to date.
  mutable map::LandCache land_cache;
  mutable map::OceanDots ocean_dots;

  // Switches the planner on: the origin must be a base (the only base when
  // none is given), the target needs an origin and must differ from it.
  void enter_planner(std::span<const uint64_t> bases, std::optional<uint64_t> origin, std::optional<uint64_t> target);
  // Drops everything that belongs to the game being left; the first frame
  // of the next game fits the camera to its own network.
  void forget_game();
};

}  // namespace ui

namespace ui::map {

inline constexpr float MIN_ZOOM = 1.0f;
inline constexpr float MAX_ZOOM = 40.0f;
// The whole world: a little north of the middle, where the land is.
inline constexpr Camera WORLD_VIEW{0.5, 0.42, MIN_ZOOM};
// The most a fitted view zooms in on a route's two ends.
inline constexpr float PAIR_MAX_ZOOM = 6.0f;
// Points of scrolling per wheel notch.
inline constexpr float WHEEL_POINTS = 50.0f;

// One frame of the map in the region (the shell has set the side panel's width).
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

// The camera that shows all the airports in `rect` with a free band of
// `inset` points on the right; none for no airports.
std::optional<Camera> fit_view(std::span<const uint64_t> airports, const tk::Rect& rect, float inset, float max_zoom);
// The camera over the served airports, moved north when they lie south.
std::optional<Camera> network_view(const engine::state::GameState& game, const tk::Rect& rect);

// ---- camera steps (pure, for show and its tests) ----
// x modulo 1, moved into [0, 1).
double wrap_x(double x);
// The view rectangle: the map widened by the side panel about its centre.
tk::Rect view_rect(const tk::Rect& map_rect, float panel_width);
// Takes a launch tab text: selection, planner, world or continent request.
void apply_tab(MapUi& map, std::string_view text, std::span<const uint64_t> bases, uint64_t home);
// Zoom by `factor` about `anchor`, the world point under it staying put.
void zoom_about(MapUi& map, const tk::Rect& view, float factor, ImVec2 anchor);
// One eased step toward fly_to over dt seconds; clears it on arrival.
void fly_step(MapUi& map, double dt);
// Zoom into 1..40, x into [0, 1), y into the latitude band.
void clamp_camera(MapUi& map, const tk::Rect& view);

}  // namespace ui::map
