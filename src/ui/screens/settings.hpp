// The settings screen.
#pragma once

namespace ui {

// The settings screen: pending request and save list (filled by that screen).
struct SettingsUi {
  void forget_game() {}
};

}  // namespace ui
