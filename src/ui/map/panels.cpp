// What the map's views share: the colour of an airport's relation to the
// player. The views themselves are in airport_panel, sheets, route_preview
// and side_panel.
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
  if (airport == game.airline.home_airport || game.airport_open(airport)) return theme::BLUE_SOFT;
  return theme::NEGATIVE_RED;
}

}  // namespace ui::map::panels
