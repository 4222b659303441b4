// The map's clicks and the route planner's steps, and the carrying out of
// the actions the map and its side panels queue. Pure steps over MapUi so
// tests can walk every state; ui::map::show calls them in its frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/map/action.hpp"
#include "ui/map/map.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/geom.hpp"

namespace ui::map {

struct MapFrame;

// How long a refused origin click stays in the banner, seconds.
inline constexpr double NOTICE_SECONDS = 3.0;

// The planner takes clicks only while the shell's side panel shows nothing.
bool planner_active(const MapUi& map, const UiState& state);

// The notice for a click on an airport that is no base.
std::string not_a_base_notice(uint64_t airport);

// A primary click while the planner is active; `airport` is the hovered
// marker's airport (none: empty map, which does nothing).
void planner_click(MapUi& map, std::span<const uint64_t> bases, std::optional<uint64_t> airport, double t);

enum class BackStep : uint8_t { ClearTarget, ClearOrigin, Leave };
// One step back (Esc or right click): the target, then the origin (only
// with two bases or more; the only base is never cleared on its own), then
// out of the planner. Returns the step taken.
BackStep back_step(MapUi& map, std::size_t base_count);
// Off with everything the planner held.
void leave_planner(MapUi& map);

// A primary click while the planner is not active: selects the hovered
// marker's airport (or clears the selection) and queues the side panel of
// what was clicked. Returns whether it was a marker.
bool map_click(MapUi& map, const engine::state::GameState& game, const MapFrame& f,
               std::vector<panels::Action>& actions);

// The camera goal that moves a clicked marker clear of the side panel about
// to open; none when no move is needed or the map is too small for it.
std::optional<Camera> marker_nudge(const MapUi& map, const tk::Rect& map_rect, const tk::Rect& view, bool compact,
                                   std::optional<ImVec2> pointer);

// The camera for a planner pair: clear of the route preview.
std::optional<Camera> planner_view(uint64_t origin, uint64_t target, const tk::Rect& view);
// The camera over a list of airports beside the side panel (the FlyTo action).
std::optional<Camera> fly_to_view(std::span<const uint64_t> airports, const tk::Rect& view, float panel_width);

// Carries out the frame's actions in order, then empties the list.
void run_actions(std::vector<panels::Action>& actions, engine::state::GameState& game, UiState& state,
                 const tk::Rect& view);

}  // namespace ui::map
