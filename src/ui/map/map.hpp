// The world map: the central area of a running game.
#pragma once

namespace engine::state {
struct GameState;
}

namespace ui {
struct UiState;
namespace tk {
struct Ui;
}

// The world map: camera, selection, planner, filters (filled by the map).
struct MapUi {
  float panel_width = 0.0f;  // width the shell's side panel took this frame
  void forget_game() {}
};

}  // namespace ui

namespace ui::map {

// One frame of the map in the region (the shell has set the side panel's width).
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::map
