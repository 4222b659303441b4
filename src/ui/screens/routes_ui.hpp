// What the routes screen keeps between frames: its record in the interface
// state, apart from the screen's functions (the interface state includes only
// the screens' records).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/records.hpp"

namespace ui {

// What the routes screen keeps between frames. Lives for the whole run; a
// game change drops only what names the old game's routes (forget_game).
struct RoutesUi {
  // ---- the list and the detail ----
  std::optional<uint32_t> selected_route;  // the route the detail shows
  bool route_planner_open = false;         // the right column shows the planner
  bool routes_started = false;             // the first frame's choice is made; never set back
  std::optional<uint32_t> route_to_close;  // a close confirmation waiting for an answer
  // The pricing editor's unsaved prices: (route id, prices).
  std::optional<std::pair<uint32_t, engine::state::Prices>> route_price_edit;
  uint8_t route_demand_dir = 0;            // demand panel: 0 outbound, 1 return

  // ---- the planner's form ----
  std::optional<uint64_t> route_plan_origin;       // airport row of the origin base
  std::optional<uint64_t> route_plan_dest;         // airport row of the destination
  std::string route_plan_search;                   // destination search text
  std::optional<std::string_view> route_plan_type; // a code of the aircraft table (static text)
  bool route_plan_type_picked = false;             // the player chose the type

  // Set when a game is left: the next frame selects the new game's best
  // route rather than treating the empty selection as "open the planner".
  bool pick_best_route = false;

  // Route ids restart with every game: an old game's unsaved fares or pending
  // close would otherwise land on the new game's route with the same id.
  void forget_game();
};

}  // namespace ui
