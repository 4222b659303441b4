#include "ui/shell/screens.hpp"

#include "engine/state.hpp"

namespace ui {

void show_screen_kind(tk::Ui& ui, engine::state::GameState& game, UiState& state, Screen screen) {
  (void)ui;
  (void)game;
  (void)screen;
  // No screen understands a launch tab yet: the first one drawn takes the
  // request so it cannot linger into a later screen.
  state.tab_request.reset();
}

}  // namespace ui
