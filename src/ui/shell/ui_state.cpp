#include "ui/shell/ui_state.hpp"

#include <algorithm>

#include "engine/state.hpp"

namespace ui {

void PanelState::toggle(PanelKind kind) {
  if (current == kind) current.reset();
  else current = kind;
}

UiState UiState::with_tab_request(std::optional<std::string> tab) {
  UiState s;
  s.tab_request = std::move(tab);
  return s;
}

uint32_t newest_note_id(const engine::state::GameState& game) {
  // The list is newest first, but a loaded save may not keep that promise:
  // take the largest id, so old notifications can never come back as toasts.
  uint32_t newest = 0;
  for (const engine::state::Notification& n : game.notifications) newest = std::max(newest, n.id);
  return newest;
}

namespace {

void drop_game_kind(std::optional<PanelKind>& kind) {
  if (kind && kind->names_game_id()) kind.reset();
}

}  // namespace

void UiState::reset_for_game(const engine::state::GameState& game) {
  toasts.clear();
  celebrations.clear();
  prev_locked.reset();
  dock_badges.clear();
  clock_carry = 0.0;
  clock_acts.clear();
  last_seen_note = newest_note_id(game);
  forget_game_ids();
}

void UiState::forget_game_ids() {
  // Route and aircraft ids restart with every game: a panel left open on
  // route 3 would otherwise show the new game's route 3, a different one.
  drop_game_kind(panel.current);
  drop_game_kind(panel.previous);
  if (panel.shown && panel.shown->names_game_id()) {
    panel.shown.reset();
    panel.shown_width = 0.0f;
  }
  quick_routes.clear();

  map.forget_game();
  fleet.forget_game();
  routes.forget_game();
  airports.forget_game();
  ops.forget_game();
  finance.forget_game();
  settings.forget_game();
  setup.forget_game();
  market.forget_game();
  achievements.forget_game();
}

}  // namespace ui
