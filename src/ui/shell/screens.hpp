// The screens' dispatch: draws the content of one screen into the side panel
// (or the compact window).
//
// How a screen is laid out (src/ui/screens/, the map in src/ui/map/):
// - Each screen lives in `namespace ui::<screen>` with a `show(...)` entry;
//   a large one splits into `<screen>_<part>.cpp` files (ops_planner,
//   fleet_market) behind the same header.
// - A screen that keeps state between frames declares its record (FleetUi,
//   OpsUi, MapUi …) in its own header, next to `show`, with a
//   `forget_game()` that drops whatever names the game being left. UiState
//   only includes those headers, so a screen header forward-declares UiState
//   and never includes ui/shell/ui_state.hpp itself; two screens built at
//   the same time never edit one shared file.
// - The pure functions a screen is made of (sorting, filtering, texts,
//   geometry) are declared in its header so tests reach them; painting is a
//   function per card or panel, and `show` comes last and stays short.
// - Screens use everything below them (tk, kit, pictures, the game widgets
//   of ui/game_widgets/, the engine) and reach the shell only through its
//   services (ui_state, toasts, dialog, the screen table, panel kinds); a
//   screen never includes another screen or the map. A header ending in
//   `_private.hpp` is private to its folder. A test reads the include lines
//   and holds these rules (tests/include_direction_test.cpp).
// - Texts (money, percent, clock, route labels) come from engine/format,
//   colours, sizes and spacing from kit/theme, captions, stats, key-value
//   rows and cut-to-fit text from kit/kit_text; a test scans for copies
//   (tests/vocabulary_scan_test.cpp). The README's layout section lists them.
// - Keys, pointer and wheel, pop-ups, combo boxes, modal frames, tooltips,
//   number fields and dashes come from tk and the kit, never from ImGui
//   directly.
#pragma once

#include <functional>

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

// Tests only: content drawn in place of a screen's own, so the application
// driver can exercise shared pieces inside the real side panel before (or
// without) the screens that will use them. The game never sets one; an
// empty function removes it.
using ScreenStandIn = std::function<void(tk::Ui&, engine::state::GameState&, UiState&)>;
void set_screen_stand_in(Screen screen, ScreenStandIn draw);

}  // namespace ui
