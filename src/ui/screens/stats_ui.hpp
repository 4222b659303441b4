// What the statistics screen keeps between frames: its record in the interface
// state, apart from the screen's functions (the interface state includes only
// the screens' records).
#pragma once

#include <cstdint>

namespace ui {

// Statistics selections: plain bytes that name no game, so they carry over
// into the next game.
struct StatsUi {
  uint8_t board_tab = 0;   // leaderboard: 0 routes, 1 aircraft
  uint8_t board_sort = 0;  // 0 profit, 1 revenue, 2 volume
  uint8_t range = 1;       // 0 14 days, 1 30 days, 2 all

  void forget_game() {}
};

}  // namespace ui
