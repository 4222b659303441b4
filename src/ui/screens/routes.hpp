// The routes screen: the route network, the route detail and the route planner.
#pragma once

namespace engine::state {
struct GameState;
}

namespace ui {
struct UiState;
namespace tk {
struct Ui;
}

// What the routes screen keeps between frames (filled by that screen).
struct RoutesUi {
  void forget_game() {}
};

}  // namespace ui

namespace ui::routes {

// One frame of the screen in the region.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::routes
