#include "ui/map/map.hpp"

#include "engine/state.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/ui.hpp"

namespace ui::map {

// The map's scene arrives with its own screens; the shell's backdrop shows through meanwhile.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state) {
  (void)ui;
  (void)game;
  (void)state;
}

}  // namespace ui::map
