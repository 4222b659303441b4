// What the start screen keeps between frames: its record in the interface
// state, apart from the screen's functions (the interface state includes only
// the screens' records).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/save_list.hpp"
#include "ui/air3d/livery.hpp"

namespace ui {

// What the start screen keeps. Built once at start-up and never reset, so a
// return to the start screen shows the form as the player left it.
struct SetupUi {
  std::string name = "Horizon Air";
  std::string code = "HZA";
  std::string country = "South Africa";
  std::string country_filter;                   // the country pop-up's search text
  std::vector<engine::save::SaveInfo> saves;    // as listed on arrival; empty until the list arrives
  uint64_t home = 0;                            // airport row; 0 is JNB, in the default country
  std::array<uint8_t, 3> colour = {255, 138, 31};
  uint8_t difficulty = 1;                       // 0 Easy, 1 Normal, 2 Hard
  bool launch_attempted = false;                // the player tried to launch; never cleared
  bool enter_pressed = false;                   // Enter left a name or code field this frame
  bool saves_listed = false;                    // the list was asked for; the shell clears it on a return
  // The save list is read off the drawing thread: a damaged or huge file in
  // the save folder must never hold up a frame. The last listing is the one
  // the cards wait for; earlier ones still running are let finish.
  engine::save::SaveListings listings;
  // A save was left out as being written by another program: when it may
  // be trusted and the folder listed again.
  std::optional<std::chrono::steady_clock::time_point> recheck;
  // What lists the saves: engine::save::list_saves when empty (tests put a
  // slow one here).
  std::function<std::vector<engine::save::SaveInfo>()> lister;

  // Stores the country and makes its largest airport home (row 0 when the
  // table has none of it).
  void set_country(std::string_view c);
  // The form's airline as the aircraft pictures paint it.
  air3d::Brand brand() const;
  void forget_game() {}
};

}  // namespace ui
