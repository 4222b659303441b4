/*
 * Turns map clicks into planner steps or queued actions, works out camera goals, and applies the
 * queue to the game and the UI state. With the planner on, a click writes the origin or target
 * straight into MapUi; otherwise it changes the selection and queues an OpenPanel. run_actions
 * later takes the queue in order, so a panel opens there and not in the click itself. The camera
 * helpers change nothing: they return a goal or none, and run_actions stores those for a pair or a
 * list of airports in fly_to.
 */
#include "ui/map/planner.hpp"

#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/state.hpp"
#include "ui/game_widgets/depart.hpp"
#include "ui/map/paint.hpp"
#include "ui/map/panels.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"

namespace ui::map {

namespace {

using data::airports::AIRPORTS;

bool is_base(std::span<const uint64_t> bases, uint64_t airport) {
  return std::find(bases.begin(), bases.end(), airport) != bases.end();
}


}  // namespace

bool planner_active(const MapUi& map, const UiState& state) { return map.planner_on && !state.panel.current; }

std::string not_a_base_notice(uint64_t airport) {
  // The index is checked against the table first, so an unknown airport gives "?" instead of a
  // read past its end.
  const std::string_view code = airport < AIRPORTS.size() ? AIRPORTS[airport].iata : std::string_view("?");
  return fmt::format("{} is not one of your bases. Routes start at a base.", code);
}

void planner_click(MapUi& map, std::span<const uint64_t> bases, std::optional<uint64_t> airport, double t) {
  if (!airport) return;
  if (!map.planner_origin) {
    if (is_base(bases, *airport)) {
      map.planner_origin = airport;
      // A target left from before belongs to no chosen pair, so a new origin starts without one.
      map.planner_target.reset();
    } else {
      map.planner_notice = not_a_base_notice(*airport);
      map.notice_time = t;
    }
    return;
  }
  // Only the origin has to be a base. Clicking it again drops the target, so origin and target
  // never become equal here.
  if (*airport == *map.planner_origin) map.planner_target.reset();
  else map.planner_target = airport;
}

void leave_planner(MapUi& map) {
  map.planner_on = false;
  map.planner_origin.reset();
  map.planner_target.reset();
  map.planner_notice.reset();
}

// With two bases and a full pair, three calls give ClearTarget, ClearOrigin, Leave; with one base,
// two calls give ClearTarget, Leave.
BackStep back_step(MapUi& map, std::size_t base_count) {
  if (map.planner_target) {
    map.planner_target.reset();
    return BackStep::ClearTarget;
  }
  if (base_count >= 2 && map.planner_origin) {
    map.planner_origin.reset();
    return BackStep::ClearOrigin;
  }
  leave_planner(map);
  return BackStep::Leave;
}

bool map_click(MapUi& map, const engine::state::GameState& game, const MapFrame& f,
               std::vector<panels::Action>& actions) {
  // A marker wins over a flight, and a flight over a route. The index is checked because it points
  // into this frame's list.
  if (f.hover.marker && *f.hover.marker < f.markers.size()) {
    const std::size_t airport = f.markers[*f.hover.marker].airport;
    map.selected = airport;
    actions.push_back(panels::OpenPanel{PanelKind::airport(airport)});
    return true;
  }
  map.selected.reset();
  if (f.hover.flight) {
    // The flight is looked up by id, and if it is gone no panel is queued; a route under it is not
    // tried either.
    if (const engine::state::Flight* fl = game.flight_by_id(*f.hover.flight))
      actions.push_back(panels::OpenPanel{PanelKind::aircraft(fl->aircraft_id)});
  } else if (f.hover.route && *f.hover.route < f.routes.size()) {
    actions.push_back(panels::OpenPanel{PanelKind::route(f.routes[*f.hover.route].id)});
  }
  return false;
}

std::optional<Camera> marker_nudge(const MapUi& map, const tk::Rect& map_rect, const tk::Rect& view, bool compact,
                                   std::optional<ImVec2> pointer) {
  if (!(view.width() >= 940.0f) || compact || !pointer) return std::nullopt;
  // The side panel about to open is 640 wide; the part of it the map does not
  // already give up is what the marker has to clear.
  const float w = 640.0f - map.panel_width;
  // Narrowing a map by w at its right moves its centre, and what is drawn around it, left by w /
  // 2; p is the pointer's x after that. On a map from 0 to 1200 with panel_width 0, w is 640 and
  // the allowed range is 60 to 500: a click at 1000 gives p = 680, so the shift is -180.
  const float p = pointer->x - w / 2.0f;
  const float lo = map_rect.min.x + 60.0f;
  const float hi = map_rect.max.x - w - 60.0f;
  float desired = p;
  // Under w + 120 wide, the map has no room for both 60 margins, so the middle of what remains is
  // used.
  if (lo > hi) desired = (map_rect.min.x + map_rect.max.x - w) / 2.0f;
  else if (p > hi) desired = hi;
  else if (p < lo) desired = lo;
  const float shift = desired - p;
  if (shift == 0.0f) return std::nullopt;
  const double scale = double(map.zoom) * std::max(double(view.width()), 1.0);
  // Screen distance becomes world distance through zoom times view width. The centre moves against
  // the shift: -180 moves it right, which carries the marker left.
  return Camera{wrap_x(map.centre.x - double(shift) / scale), map.centre.y, map.zoom};
}

std::optional<Camera> planner_view(uint64_t origin, uint64_t target, const tk::Rect& view) {
  const uint64_t pair[2] = {origin, target};
  return fit_view(pair, view, panels::side_panel_inset(view.width()), PAIR_MAX_ZOOM);
}

std::optional<Camera> fly_to_view(std::span<const uint64_t> airports, const tk::Rect& view, float panel_width) {
  const std::optional<Camera> c = fit_view(airports, view, panel_width, PAIR_MAX_ZOOM);
  if (!c) return std::nullopt;
  const double w = std::max(double(view.width()), 1.0);
  // Moves the fitted centre left by half the panel's width, so the airports appear that much
  // further right. With a 320 panel, a 1600 view and zoom 2 that is 160 / 3200 = 0.05 of the
  // world.
  return Camera{wrap_x(c->x - 0.5 * double(panel_width) / (double(c->zoom) * w)), c->y, c->zoom};
}

void run_actions(std::vector<panels::Action>& actions, engine::state::GameState& game, UiState& state,
                 const tk::Rect& view) {
  MapUi& map = state.map;
  // Nothing may be added to this list while the loop runs, as growing the vector would invalidate
  // the iteration.
  for (panels::Action& a : actions) {
    std::visit(
        [&](auto& act) {
          using T = std::decay_t<decltype(act)>;
          // The game's own notification announces an opened route or a new
          // base; a refusal is shown as the game words it.
          if constexpr (std::is_same_v<T, panels::OpenRoute>) {
            // The planner is left only on success, so a refused route keeps its origin and target.
            if (toast_result(state, game.open_route(act.from, act.to))) {
              leave_planner(map);
              map.selected = act.to;
            }
          } else if constexpr (std::is_same_v<T, panels::EstablishBase>) {
            toast_result(state, game.establish_base(act.airport));
          } else if constexpr (std::is_same_v<T, panels::EnterPlanner>) {
            // planner_active is false while a panel is open, so the panel has to close for the
            // planner to take clicks.
            state.panel.current.reset();
            const std::vector<uint64_t> bases = game.bases();
            map.enter_planner(bases, act.origin, act.target);
            if (map.planner_origin && map.planner_target)
              map.fly_to = planner_view(*map.planner_origin, *map.planner_target, view);
          } else if constexpr (std::is_same_v<T, panels::ClearTarget>) {
            map.planner_target.reset();
          } else if constexpr (std::is_same_v<T, panels::ExitPlanner>) {
            leave_planner(map);
          } else if constexpr (std::is_same_v<T, panels::GoTo>) {
            state.nav_request = act.screen;
          } else if constexpr (std::is_same_v<T, panels::ViewRoute>) {
            state.routes.selected_route = act.id;
            state.routes.route_price_edit.reset();
            state.nav_request = Screen::Routes;
          } else if constexpr (std::is_same_v<T, panels::OpenAircraft>) {
            state.fleet.fleet_screen_tab = fleet::Tab::MyFleet;
            state.fleet.selected_aircraft = act.id;
            state.nav_request = Screen::Fleet;
          } else if constexpr (std::is_same_v<T, panels::FlyTo>) {
            map.fly_to = fly_to_view(act.airports, view, map.panel_width);
            act.airports.clear();
          } else if constexpr (std::is_same_v<T, panels::OpenPanel>) {
            state.panel.current = act.kind;
          } else if constexpr (std::is_same_v<T, panels::Depart>) {
            depart::depart(game, state, {act.aircraft_id, act.route_id});
          }
        },
        a);
  }
  actions.clear();
}

}  // namespace ui::map
