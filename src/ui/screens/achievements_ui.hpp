// What the achievements screen keeps between frames: its record in the
// interface state, apart from the screen's functions (the interface state
// includes only the screens' records).
#pragma once

#include <cstdint>

namespace ui {

namespace achievements {
// Which medals the wall lists.
enum class Filter : uint8_t { All = 0, Unlocked = 1, Locked = 2 };
}  // namespace achievements

// The medal filter: a plain byte that names no game, so it carries over.
struct AchievementsUi {
  achievements::Filter filter = achievements::Filter::All;

  void forget_game() {}
};

}  // namespace ui
