#include "ui/screens/fleet_market.hpp"

#include "engine/state.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/ui.hpp"

namespace ui::fleet::market_tab {

// The showroom arrives with its own work; the tab is empty until then.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state) {
  (void)ui;
  (void)game;
  (void)state;
}

}  // namespace ui::fleet::market_tab
