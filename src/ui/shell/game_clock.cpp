/*
 * Carries out the clock requests recorded while a frame was drawn, in the order given: pause,
 * speed or time skip.
 */
#include "ui/shell/game_clock.hpp"

#include <type_traits>

#include "engine/state.hpp"
#include "ui/shell/toasts.hpp"

namespace ui::game_clock {

void apply_acts(engine::state::GameState& game, UiState& ui, std::span<const Act> acts) {
  for (const Act& act : acts) {
    std::visit(
        [&](const auto& a) {
          using T = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<T, Pause>) {
            game.paused = a.paused;
          } else if constexpr (std::is_same_v<T, Speed>) {
            // Setting a speed also resumes a paused game, but only if accepted; after a refusal
            // the game stays paused and the loop goes on.
            if (toast_result(ui, game.set_speed(a.speed))) game.paused = false;
          } else if constexpr (std::is_same_v<T, Skip>) {
            // Asked again: the gate may have closed since the button was drawn.
            if (toast_result(ui, game.can_skip_time())) game.advance(a.minutes);
          }
        },
        act);
  }
}

}  // namespace ui::game_clock
