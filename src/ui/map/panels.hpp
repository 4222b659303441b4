// The world map's side-panel views of one airport, route or aircraft, drawn
// into the side panel's body (or the compact window) below its title row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/tk/color.hpp"
#include "ui/tk/ui.hpp"
#include "ui/shell/ui_state.hpp"

namespace engine::state {
struct GameState;
}

namespace ui::map::panels {

// The colour that stands for an airport's relation to the player: orange
// for a base, blue for a served airport, light blue for one open to it, red
// for one still locked.
tk::Color32 airport_accent(const engine::state::GameState& game, uint64_t airport);

// The airport in the given row of the airport table.
void airport_window(tk::Ui& ui, engine::state::GameState& game, UiState& state, std::size_t row);
// The route with this id.
void route_window(tk::Ui& ui, engine::state::GameState& game, UiState& state, uint32_t id);
// The aircraft with this id.
void aircraft_window(tk::Ui& ui, engine::state::GameState& game, UiState& state, uint32_t id);

}  // namespace ui::map::panels
