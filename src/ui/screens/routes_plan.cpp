#include "ui/screens/routes_plan.hpp"

#include "engine/state.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/ui.hpp"

namespace ui::routes::plan {

// The planner arrives with its own work; until then the column stays empty.
void planner(tk::Ui& ui, engine::state::GameState& game, UiState& state) {
  (void)ui;
  (void)game;
  (void)state;
}

}  // namespace ui::routes::plan
