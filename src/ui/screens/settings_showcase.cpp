// The settings screen's showcase: the airline's profile card and the gallery
// of every aircraft type in the airline's livery.
#include "engine/state.hpp"
#include "ui/screens/settings.hpp"
#include "ui/tk/ui.hpp"

namespace ui::settings {

// Drawn by the showcase: until then the column starts with the save slots.
void profile_panel(tk::Ui& ui, const engine::state::GameState& game) {
  (void)ui;
  (void)game;
}

// Drawn by the showcase: until then the panel stands empty.
void gallery(tk::Ui& ui, const engine::state::GameState& game) {
  (void)ui;
  (void)game;
}

}  // namespace ui::settings
