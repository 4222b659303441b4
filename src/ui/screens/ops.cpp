#include "ui/screens/ops.hpp"

#include "engine/state.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/ui.hpp"

namespace ui::ops {

// The screen's body arrives with its own work; until then it takes the launch
// tab request so that it cannot linger into a later screen.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state) {
  (void)ui;
  (void)game;
  state.tab_request.reset();
}

}  // namespace ui::ops
