// What the settings screen keeps between frames: its record in the interface
// state, apart from the screen's functions (the interface state includes only
// the screens' records).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/save_list.hpp"

namespace ui::settings {

using FileTime = std::chrono::system_clock::time_point;

enum class Tab : uint8_t { General = 0, Gallery = 1 };

// A request waiting for the player's answer.
struct Pending {
  enum class Kind : uint8_t { Load = 0, Delete = 1, NewGame = 2 };
  Kind kind = Kind::NewGame;
  std::string slot;  // Load and Delete: the slot name as stored ("slot3")

  static Pending load(std::string_view slot) { return {Kind::Load, std::string(slot)}; }
  static Pending remove(std::string_view slot) { return {Kind::Delete, std::string(slot)}; }
  static Pending new_game() { return {Kind::NewGame, {}}; }
  friend bool operator==(const Pending&, const Pending&) = default;
};

}  // namespace ui::settings

namespace ui {

// What the settings screen keeps. Built once at start-up; starting or loading
// another game keeps the tab and the list (the list follows the save folder).
struct SettingsUi {
  std::optional<settings::Pending> pending;    // the question on screen
  std::vector<engine::save::SaveInfo> saves;   // the save folder as listed, newest first
  std::optional<settings::FileTime> stamp;     // the folder's time when `saves` was listed
  settings::Tab tab = settings::Tab::General;
  bool saves_loaded = false;                   // `saves` was listed at least once

  // Lists the folder, then stamps it, then marks the list loaded.
  void refresh();
  // The listed save of the slot (names compare byte for byte); null when none.
  const engine::save::SaveInfo* info(std::string_view slot) const;
  // A question asked in one game is not put to the next; tab and list stay.
  void forget_game() { pending.reset(); }
};

}  // namespace ui
