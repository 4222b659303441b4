// The screens' dispatch: draws the content of one screen into the side panel
// (or the compact window).
//
// One shape for every screen module (src/ui/screens/, the map in
// src/ui/map/), so that a newcomer who knows one knows all. Models: the top
// bar (shell/topbar*), screens/routes_detail.cpp and fleet.hpp's Act with
// apply_acts. Top to bottom, a module reads:
// - named layout constants at the top of the file; a number in painting
//   code is either one of them or carries a comment saying what it is;
// - one record of what the frame needs, computed once before drawing
//   (routes_detail's DetailFrame, the planner's TabFrame);
// - one function per panel or card, each about 25 lines or fewer;
// - one action type per screen (an `enum class` or a variant such as
//   fleet::Act), gathered while drawing and applied after it, one game
//   operation per action, its message shown unchanged through toast_result;
// - `show` last and short (about 25 lines): it computes the frame, calls
//   the panels and applies the actions;
// - a set of choices is an `enum class`, never a row of uint8_t constants.
// And around it:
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
//   geometry) are declared in its header so tests reach them with tables;
//   the tests check what a layout change keeps (inside its rectangle, no
//   overlap, no text past its panel), not copied constants or pixels.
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
