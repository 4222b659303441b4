// The finance screen.
#pragma once

namespace ui {

// The finance screen (filled by that screen).
struct FinanceUi {
  void forget_game() {}
};

}  // namespace ui
