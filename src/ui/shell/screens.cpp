#include "ui/shell/screens.hpp"

#include "engine/state.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/screens/ops.hpp"
#include "ui/screens/routes.hpp"

namespace ui {

void show_screen_kind(tk::Ui& ui, engine::state::GameState& game, UiState& state, Screen screen) {
  switch (screen) {
    case Screen::Fleet: fleet::show(ui, game, state); return;
    case Screen::Routes: routes::show(ui, game, state); return;
    case Screen::Ops: ops::show(ui, game, state); return;
    default: break;
  }
  // A screen that does not understand a launch tab yet takes the request, so
  // it cannot linger into a later screen.
  state.tab_request.reset();
}

}  // namespace ui
