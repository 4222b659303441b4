// What the player asks of the game clock: the top bar's speed control and
// time-skip buttons and the keyboard's shortcuts record it while the frame
// draws, and the shell applies it once after the drawing, so that every part
// of a frame shows the same game.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "ui/shell/ui_state_fwd.hpp"

namespace ui::game_clock {

// Pauses or resumes; the speed stays.
struct Pause {
  bool paused = true;
};
// Runs at the speed (1, 2, 4 or 8), a paused game included.
struct Speed {
  uint8_t speed = 1;
};
// Jumps the game ahead, one game minute at a time.
struct Skip {
  uint64_t minutes = 0;
};
using Act = std::variant<Pause, Speed, Skip>;

// Applies the acts in order. A speed or a time skip the game refuses (a
// locked gate) is a Warning toast with the game's message and changes
// nothing; the next act is applied all the same.
void apply_acts(engine::state::GameState& game, UiState& ui, std::span<const Act> acts);

}  // namespace ui::game_clock
