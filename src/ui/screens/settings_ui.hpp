// What the settings screen keeps between frames: its record in the interface
// state, apart from the screen's functions (the interface state includes only
// the screens' records).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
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
  // Overwrite: a save into a slot whose file cannot be read.
  enum class Kind : uint8_t { Load = 0, Delete = 1, NewGame = 2, Overwrite = 3 };
  Kind kind = Kind::NewGame;
  std::string slot;  // Load, Delete and Overwrite: the slot name as stored ("slot3")

  static Pending load(std::string_view slot) { return {Kind::Load, std::string(slot)}; }
  static Pending remove(std::string_view slot) { return {Kind::Delete, std::string(slot)}; }
  static Pending new_game() { return {Kind::NewGame, {}}; }
  static Pending overwrite(std::string_view slot) { return {Kind::Overwrite, std::string(slot)}; }
  friend bool operator==(const Pending&, const Pending&) = default;
};

}  // namespace ui::settings

namespace ui {

// What the settings screen keeps. Built once at start-up; starting or loading
// another game keeps the tab and the list (the list follows the save folder).
struct SettingsUi {
  std::optional<settings::Pending> pending;    // the question on screen
  std::vector<engine::save::SaveInfo> saves;   // the slots as listed, newest first
  std::vector<engine::save::UnreadableSave> unreadable;  // slot files there that cannot be read
  std::optional<settings::FileTime> stamp;     // the folder's time just before `saves` was listed
  std::vector<engine::save::SlotStamp> slot_stamps;  // each slot's file as `saves` saw it
  // A slot's file was being written when listed: when it may be trusted.
  std::optional<std::chrono::steady_clock::time_point> recheck;
  std::size_t next_slot_check = 0;             // the slot whose file the next frame looks at
  settings::Tab tab = settings::Tab::General;
  bool saves_loaded = false;                   // a list has arrived at least once
  // The last listing failed as a whole: the cards keep the list before it,
  // and the folder is listed again at `recheck`.
  bool list_failed = false;
  // The slots are listed off the drawing thread: a frame never waits for the
  // disk. The cards show the last list that arrived.
  engine::save::SaveListings listings;
  // What lists the slots: the save folder's stamp, then its six slots, when
  // empty (tests put a slow one here).
  std::function<engine::save::SaveList()> lister;

  // Starts a listing of the slots (the folder's stamp first); the list
  // shown stays until the new one arrives.
  void refresh();
  // The listed save of the slot (names compare byte for byte); null when none.
  const engine::save::SaveInfo* info(std::string_view slot) const;
  // The slot's file that is there but cannot be read; null when none.
  const engine::save::UnreadableSave* unreadable_file(std::string_view slot) const;
  // A question asked in one game is not put to the next; tab and list stay.
  void forget_game() { pending.reset(); }
};

}  // namespace ui
