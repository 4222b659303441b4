// The fleet screen: the hangar list, the aircraft detail and the aircraft market.
#pragma once

namespace engine::state {
struct GameState;
}

namespace ui {
struct UiState;
namespace tk {
struct Ui;
}

// What the fleet screen keeps between frames (filled by that screen).
struct FleetUi {
  void forget_game() {}
};

}  // namespace ui

namespace ui::fleet {

// One frame of the screen in the region.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::fleet
