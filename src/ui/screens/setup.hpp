// The start screen: saved games and the new-game form, shown while no game runs.
#pragma once

#include <optional>

#include "engine/state.hpp"

namespace ui {
struct UiState;
namespace tk {
struct Ui;
}

// The new-game form (filled by the new-game screen).
struct SetupUi {
  bool saves_listed = false;  // the save folder was read; cleared to read it afresh
  void forget_game() {}
};

}  // namespace ui

namespace ui::setup {

// Draws the start screen into the region; returns a game when the player
// starts a new one or continues a saved one, else nothing.
std::optional<engine::state::GameState> show(tk::Ui& ui, UiState& state);

}  // namespace ui::setup
