/*
 * Draws one screen by passing the region, game and interface state to that screen's own show
 * function. A table with one slot per screen is consulted first, and a function stored there
 * replaces the screen's drawing entirely. Values with neither a stored function nor a case draw
 * nothing and only clear the pending tab request.
 */
#include "ui/shell/screens.hpp"

#include <array>
#include <utility>

#include "engine/state.hpp"
#include "ui/screens/achievements.hpp"
#include "ui/screens/airports.hpp"
#include "ui/screens/daily.hpp"
#include "ui/screens/finance.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/screens/hq.hpp"
#include "ui/screens/market.hpp"
#include "ui/screens/ops.hpp"
#include "ui/screens/research.hpp"
#include "ui/screens/routes.hpp"
#include "ui/screens/settings.hpp"
#include "ui/screens/staff.hpp"
#include "ui/screens/stats.hpp"

namespace ui {
namespace {

// A function-local static is built on first use, so a caller may fill it at any time, even during
// static initialisation.
std::array<ScreenStandIn, SCREEN_COUNT>& stand_ins() {
  static std::array<ScreenStandIn, SCREEN_COUNT> table;
  return table;
}

}  // namespace

// A value outside the table is ignored.
void set_screen_stand_in(Screen screen, ScreenStandIn draw) {
  if (std::size_t(screen) < SCREEN_COUNT) stand_ins()[std::size_t(screen)] = std::move(draw);
}

void show_screen_kind(tk::Ui& ui, engine::state::GameState& game, UiState& state, Screen screen) {
  if (std::size_t(screen) < SCREEN_COUNT) {
    // An empty std::function tests false, so an unset or removed slot falls through to the real
    // screen.
    if (const ScreenStandIn& stand_in = stand_ins()[std::size_t(screen)]) {
      stand_in(ui, game, state);
      return;
    }
  }
  // Each case returns, leaving state.tab_request to the screen it called; Map and Setup take the
  // default.
  switch (screen) {
    case Screen::Hq: hq::show(ui, game, state); return;
    case Screen::Fleet: fleet::show(ui, game, state); return;
    case Screen::Routes: routes::show(ui, game, state); return;
    case Screen::Finance: finance::show(ui, game, state); return;
    case Screen::Ops: ops::show(ui, game, state); return;
    case Screen::Airports: airports::show(ui, game, state); return;
    case Screen::Stats: stats::show(ui, game, state); return;
    case Screen::Market: market::show(ui, game, state); return;
    case Screen::Settings: settings::show(ui, game, state); return;
    case Screen::Research: research::show(ui, game, state); return;
    case Screen::Staff: staff::show(ui, game, state); return;
    case Screen::Achievements: achievements::show(ui, game, state); return;
    case Screen::DailyTasks: daily::show(ui, game, state); return;
    default: break;
  }
  // A screen that does not understand a launch tab yet takes the request, so
  // it cannot linger into a later screen.
  state.tab_request.reset();
}

}  // namespace ui
