#include "ui/map/panels.hpp"

#include "engine/state.hpp"

namespace ui::map::panels {

// The map's views are not built yet: each leaves the body empty.

void airport_window(tk::Ui& ui, engine::state::GameState& game, UiState& state, std::size_t row) {
  (void)ui;
  (void)game;
  (void)state;
  (void)row;
}

void route_window(tk::Ui& ui, engine::state::GameState& game, UiState& state, uint32_t id) {
  (void)ui;
  (void)game;
  (void)state;
  (void)id;
}

void aircraft_window(tk::Ui& ui, engine::state::GameState& game, UiState& state, uint32_t id) {
  (void)ui;
  (void)game;
  (void)state;
  (void)id;
}

}  // namespace ui::map::panels
