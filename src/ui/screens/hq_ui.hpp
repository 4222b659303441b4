// What the headquarters keeps between frames: its record in the interface
// state, apart from the screen's functions (the interface state includes only
// the screens' records).
#pragma once

#include <cstdint>

namespace ui {

// Headquarters selections: plain bytes that name no game.
struct HqUi {
  bool all_figures = false;  // the narrow key-figure view shows every tile
  uint8_t range = 2;         // chart range: 0 "7D", 1 "14D", 2 "30D"
  uint8_t tab = 0;           // 0 flights, 1 money, 2 notifications

  // Nothing here names a game's ids, so a game change keeps the choices.
  void forget_game() {}
};

}  // namespace ui
