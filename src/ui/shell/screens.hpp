// The screens' dispatch: draws the content of one screen into the side panel
// (or the compact window).
#pragma once

#include "ui/shell/screen.hpp"
#include "ui/tk/ui.hpp"
#include "ui/shell/ui_state.hpp"

namespace engine::state {
struct GameState;
}

namespace ui {

// Draws the screen's content into the region. The screens arrive one by one;
// until a screen exists here it draws nothing.
void show_screen_kind(tk::Ui& ui, engine::state::GameState& game, UiState& state, Screen screen);

}  // namespace ui
