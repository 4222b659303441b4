// The quick departure row: a route from the aircraft's base and a "Depart"
// button that sends the aircraft out and back at the earliest allowed time.
// The rotation builder, the fleet screen's aircraft detail and the map's
// aircraft panel draw it; the route picked per aircraft lives in
// UiState::quick_routes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/shell/ui_state_fwd.hpp"

namespace ui::depart {

// "ABC – DEF" of a route, empty when no route has the id.
std::string route_label(const engine::state::GameState& game, uint32_t route_id);
// The routes starting at the airport, in route list order.
std::vector<uint32_t> offered_routes(const engine::state::GameState& game, uint64_t base);
// The route the row shows: the stored pick when still offered, else the
// aircraft's last route when offered, else the first offered (none offered: 0).
uint32_t chosen_route(const engine::state::GameState& game, const std::map<uint32_t, uint32_t>& picks,
                      uint32_t aircraft_id, std::span<const uint32_t> offered);
// "{reg} departs for {dest} at HH:MM".
std::string departure_text(std::string_view registration, std::string_view dest, uint64_t minute);

// What a click on "Depart" asks: this aircraft on this route.
struct Departure {
  uint32_t aircraft_id = 0;
  uint32_t route_id = 0;
  friend bool operator==(const Departure&, const Departure&) = default;
};

// Sends the aircraft on the route (one game operation) and reports it as a
// toast: the engine's refusal unchanged, or when it leaves.
void depart(engine::state::GameState& game, UiState& state, const Departure& departure);

// The row; nothing when no aircraft has the id. It changes nothing in the
// game: a click hands back the departure, which the screen carries out
// with `depart` after its frame is drawn.
std::optional<Departure> depart_row(tk::Ui& ui, const engine::state::GameState& game, UiState& state,
                                    uint32_t aircraft_id);

}  // namespace ui::depart
