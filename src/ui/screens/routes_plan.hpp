// The route planner: the Routes screen's mode for opening a new route.
#pragma once

namespace engine::state {
struct GameState;
}

namespace ui {
struct UiState;
namespace tk {
struct Ui;
}
}  // namespace ui

namespace ui::routes::plan {

// The whole planner, drawn into the Routes screen's right column.
void planner(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::routes::plan
