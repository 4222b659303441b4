// Stepping the game from the interface: the time-skip buttons jump the game
// ahead by many minutes inside one frame.
#pragma once

#include <cstdint>

namespace engine::state {
struct GameState;
}

namespace ui {

// Steps the game `minutes` times, one game minute each, with the interface
// thread's random generator, all within this call.
void advance_game(engine::state::GameState& game, uint64_t minutes);

}  // namespace ui
