// The flight operations screen: departures board, rotation builder, timeline
// and flight log.
#pragma once

namespace engine::state {
struct GameState;
}

namespace ui {
struct UiState;
namespace tk {
struct Ui;
}

// The departures board's memory of status changes (filled by flight operations).
struct OpsUi {
  void forget_game() {}
};

}  // namespace ui

namespace ui::ops {

// One frame of the screen in the region.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::ops
