// The Fleet screen's Aircraft Market tab: the showroom of every aircraft type
// with its filter bar, and the buy or lease dialog.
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

namespace ui::fleet::market_tab {

// The whole tab for one frame, below the screen's header; its dialog too
// while `FleetUi::buy_type` is set.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::fleet::market_tab
