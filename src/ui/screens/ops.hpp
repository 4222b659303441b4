// The flight operations screen.
#pragma once

namespace ui {

// The departures board's memory of status changes (filled by flight operations).
struct OpsUi {
  void forget_game() {}
};

}  // namespace ui
