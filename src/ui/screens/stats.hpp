// The statistics screen.
#pragma once

#include <cstdint>

namespace ui {

// Statistics selections: plain bytes that name no game.
struct StatsUi {
  uint8_t board_tab = 0;   // leaderboard: 0 routes, 1 aircraft
  uint8_t board_sort = 0;  // 0 profit, 1 revenue, 2 volume
  uint8_t range = 1;       // 0 14 days, 1 30 days, 2 all
};

}  // namespace ui
