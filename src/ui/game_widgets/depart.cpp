/*
 * Turns a route choice for one aircraft into a departure in two stages, so that drawing never
 * changes the game. The drawing stage collects the routes from the aircraft's base, settles on
 * one, lets the player change it, and stores the result in the UI state before returning a request
 * if the button was clicked. The caller then passes that request to the second stage, which
 * performs the operation on the mutable game and reports the outcome as a toast.
 */
#include "ui/game_widgets/depart.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "data/airports.hpp"
#include "engine/clock.hpp"
#include "engine/format.hpp"
#include "engine/state.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_choice.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/ui.hpp"

namespace ui::depart {

using engine::state::GameState;
using engine::state::Route;

namespace {
using data::airports::iata_of;

bool offered(std::span<const uint32_t> routes, uint32_t id) {
  return std::find(routes.begin(), routes.end(), id) != routes.end();
}

}  // namespace

std::string route_label(const GameState& game, uint32_t route_id) {
  const Route* r = game.route_by_id(route_id);
  if (r == nullptr) return {};
  return engine::route_label(r->origin, r->dest);
}

std::vector<uint32_t> offered_routes(const GameState& game, uint64_t base) {
  std::vector<uint32_t> ids;
  for (const Route& r : game.routes)
    if (r.origin == base) ids.push_back(r.id);
  return ids;
}

uint32_t chosen_route(const GameState& game, const std::map<uint32_t, uint32_t>& picks, uint32_t aircraft_id,
                      std::span<const uint32_t> routes) {
  // This guard also protects the `front()` at the end, which needs a non-empty list.
  if (routes.empty()) return 0;
  // A stored pick counts only while it is still offered. With routes {4, 7, 9}, a pick of 5 is
  // skipped; a last route of 7 then gives 7, and with no last route the answer is 4.
  if (const auto it = picks.find(aircraft_id); it != picks.end() && offered(routes, it->second)) return it->second;
  if (const std::optional<uint32_t> last = game.last_route_of(aircraft_id); last && offered(routes, *last)) return *last;
  return routes.front();
}

std::string departure_text(std::string_view registration, std::string_view dest, uint64_t minute) {
  return fmt::format("{} departs for {} at {}", registration, dest, engine::time::time_string(minute));
}

void depart(GameState& game, UiState& state, const Departure& departure) {
  const uint32_t route_id = departure.route_id;
  const engine::state::Aircraft* a = game.aircraft_by_id(departure.aircraft_id);
  // Copied before `depart_now` gets the mutable game, so the message does not depend on the
  // pointer staying valid across that call.
  const std::string reg = a ? a->registration : std::string();
  std::expected<uint32_t, std::string> result = game.depart_now(departure.aircraft_id, route_id);
  std::string text;
  if (result) {
    // The current minute stands in unless the schedule entry with the returned id carries a
    // one-off time.
    uint64_t at = game.minute;
    for (const engine::state::ScheduleEntry& e : game.schedules)
      if (e.id == *result && e.once_at) at = *e.once_at;
    const Route* r = game.route_by_id(route_id);
    text = departure_text(reg, r ? iata_of(r->dest) : std::string_view(), at);
  }
  toast_result(state, std::move(result), std::move(text));
}

std::optional<Departure> depart_row(tk::Ui& ui, const GameState& game, UiState& state, uint32_t aircraft_id) {
  const engine::state::Aircraft* a = game.aircraft_by_id(aircraft_id);
  if (a == nullptr) return std::nullopt;
  const std::vector<uint32_t> routes = offered_routes(game, a->base);
  if (routes.empty()) {
    ui.label(tk::RichText(fmt::format("Open a route from {} to send {} off.", iata_of(a->base), a->registration))
                 .with_color(theme::TEXT_MUTED));
    return std::nullopt;
  }
  // Stored again below even without a click, so a default becomes the pick and outranks a newer
  // last route while it stays offered.
  uint32_t route = chosen_route(game, state.quick_routes, aircraft_id, routes);
  bool go = false;
  // As tall as the button: a centred row in all the height left would sit
  // halfway down the space below it.
  const float row_h = hud::game_button_metrics(std::nullopt, false).height;
  ui.allocate_ui_with_layout(ImVec2(ui.available_width(), row_h), tk::Layout::left_to_right(tk::Align::Center),
                             [&](tk::Ui& row) {
    row.spacing.item_spacing.x = 8.0f;
    std::vector<std::string> labels;
    labels.reserve(routes.size());
    for (uint32_t id : routes) labels.push_back(route_label(game, id));
    // Always in range here, because `chosen_route` returns a member of a non-empty list.
    std::size_t index = std::size_t(std::find(routes.begin(), routes.end(), route) - routes.begin());
    hud::combo_box(row, std::pair<std::string_view, uint32_t>("depart_route", aircraft_id), 140.0f,
                   route_label(game, route), labels, index);
    // Labels were built in the order of `routes`, so the same index leads back to the route id.
    if (index < routes.size()) route = routes[index];
    hud::GameButton b;
    b.label = "Depart";
    b.style = hud::STYLE_PRIMARY;
    b.icon = Icon::Rocket;
    b.active = true;  // keeps its glow up, so the row's one action stands out
    tk::Response r = b.show(row);
    r.on_hover_text("Send this aircraft on one rotation (out and back) at the earliest possible time");
    go = r.clicked;
  });
  // After the row, so a pick in the list sticks from this frame on.
  state.quick_routes[aircraft_id] = route;
  if (!go) return std::nullopt;
  return Departure{aircraft_id, route};
}

}  // namespace ui::depart
