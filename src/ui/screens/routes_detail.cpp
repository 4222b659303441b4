#include "engine/state.hpp"
#include "ui/screens/routes.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/ui.hpp"

namespace ui::routes {

// The route detail arrives with its own work; until then the column stays empty.
void detail(tk::Ui& ui, engine::state::GameState& game, UiState& state) {
  (void)ui;
  (void)game;
  (void)state;
}

// Nothing asks for a close until the detail's close panel exists.
void close_confirmation(tk::Ui& ui, engine::state::GameState& game, UiState& state) {
  (void)ui;
  (void)game;
  (void)state;
}

}  // namespace ui::routes
