#include "ui/screens/setup.hpp"

#include "ui/kit/scene.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/ui.hpp"

namespace ui::setup {

// Until the start screen's form lands, the backdrop alone greets the player.
std::optional<engine::state::GameState> show(tk::Ui& ui, UiState& state) {
  (void)state;
  hud::scene_background(ui.painter, ui.max_rect, tk::input_time(*ui.ctx));
  return std::nullopt;
}

}  // namespace ui::setup
