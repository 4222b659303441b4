// What floats over the map: the top band (the planner banner, or the filter
// and status strips), the controls column and the legend strip. Each strip
// lies in a floating layer of its own, so the pointer over a strip belongs
// to the strip and never pans, zooms or clicks the map beneath it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/map/action.hpp"
#include "ui/map/map.hpp"
#include "ui/map/view.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/id.hpp"
#include "ui/tk/shape.hpp"

namespace engine::state {
struct GameState;
}

namespace ui::map {

struct MapFrame;

// The dark chamfered background of a strip: shadow, body, outline and the
// corner bracket in the accent, in painting order.
std::vector<tk::Shape> strip_shapes(const tk::Rect& rect, tk::Color32 accent);

// The map is wide enough for the filter, status and legend strips (and the
// shell's headquarters cards beside them): at least this wide, or compact.
inline constexpr float WIDE_MAP_MIN_WIDTH = 661.0f;
bool wide_map(float map_width, bool compact);

// The room a status chip asks for before it is drawn.
float status_chip_need(float caps_width, bool live);
// How many chips, in order, fit into `available` points.
std::size_t status_chips_fit(float available, std::span<const float> needs);

// Lit bars (0 to 10) of the zoom meter at this zoom.
int zoom_meter_lit(float zoom);
// The zoom buttons and "Whole world" start from the camera's goal when it
// has one, so presses during a flight compound.
Camera camera_goal(const MapUi& map);
Camera zoom_goal(const MapUi& map, float factor);
Camera world_goal(const MapUi& map);
// The camera over the network so that, at the camera's own scale (the view
// rectangle's width), the network fills the visible map rectangle.
std::optional<Camera> network_goal(const engine::state::GameState& game, const tk::Rect& map_rect,
                                   const tk::Rect& view);

// The legend's pointer position: "12.34°S  45.67°E", or "–" off the map.
std::string coordinates_text(std::optional<PointD> world);

// The banner's items in order, whole items to a row: how many go on each.
std::vector<std::size_t> banner_rows(float width, std::span<const float> widths, float spacing);

// The planner banner's background as last drawn (this frame's, once drawn).
std::optional<tk::Rect> planner_banner_rect(tk::Context& ctx);

// The controls column on a map: where it starts and which items it keeps.
// On a map too short for all of it the column starts under the top band and
// gives up the zoom meter, then "Whole world", then "Fly to your network";
// with no room even for the two zoom buttons it is not drawn.
struct ControlsPlace {
  bool shown = true;
  float top = 0.0f;  // of the column's rectangle
  bool meter = true, network = true, world = true;
};
// The column keeps between top_min and bottom_max.
ControlsPlace controls_place(const tk::Rect& map_rect, float top_min, float bottom_max);

// The id of a filter drop-down's pop-up ("map_continent", "map_country").
tk::Id filter_popup_id(std::string_view list);

// Draws the strips and the controls; appends the actions they queue and the
// rectangles they take (in drawing order).
void overlays(tk::Context& ctx, const engine::state::GameState& game, UiState& state, const MapFrame& f,
              std::vector<panels::Action>& actions, std::vector<tk::Rect>& blocks);

}  // namespace ui::map
