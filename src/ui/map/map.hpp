// The world map: the central area of a running game.
#pragma once

#include "engine/state.hpp"
#include "ui/tk/ui.hpp"
#include "ui/ui_state.hpp"

namespace ui::map {

// One frame of the map in the region (the shell has set the side panel's width).
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::map
