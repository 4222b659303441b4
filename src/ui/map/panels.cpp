#include "ui/map/panels.hpp"

#include <algorithm>

#include "engine/state.hpp"
#include "ui/kit/theme.hpp"

namespace ui::map::panels {

tk::Color32 airport_accent(const engine::state::GameState& game, uint64_t airport) {
  const std::vector<uint64_t> bases = game.bases();
  if (std::find(bases.begin(), bases.end(), airport) != bases.end()) return theme::ACCENT_ORANGE;
  const std::vector<uint64_t> served = game.served_airports();
  if (std::find(served.begin(), served.end(), airport) != served.end()) return theme::ACCENT_BLUE;
  if (airport == game.airline.home_airport || game.airport_open(airport)) return tk::Color32::from_rgb(108, 171, 238);
  return theme::NEGATIVE_RED;
}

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
