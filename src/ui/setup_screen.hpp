// The start screen: saved games and the new-game form, shown while no game runs.
#pragma once

#include <optional>

#include "engine/state.hpp"
#include "ui/tk/ui.hpp"
#include "ui/ui_state.hpp"

namespace ui::setup {

// Draws the start screen into the region; returns a game when the player
// starts a new one or continues a saved one, else nothing.
std::optional<engine::state::GameState> show(tk::Ui& ui, UiState& state);

}  // namespace ui::setup
