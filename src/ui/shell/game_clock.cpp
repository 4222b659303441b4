#include "ui/shell/game_clock.hpp"

#include "engine/rng.hpp"
#include "engine/state.hpp"

namespace ui {

void advance_game(engine::state::GameState& game, uint64_t minutes) {
  engine::rng::Rng& rng = engine::rng::thread_rng();
  for (uint64_t i = 0; i < minutes; ++i) game.step_minute_with(rng);
}

}  // namespace ui
