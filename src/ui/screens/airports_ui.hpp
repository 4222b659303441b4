// What the airports screen keeps between frames: its record in the interface
// state, apart from the screen's functions (the interface state includes only
// the screens' records).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ui::airports {

// Which airports the directory lists.
enum class Scope : uint8_t { MyNetwork = 0, All = 1 };

}  // namespace ui::airports

namespace ui {

// What the airports screen keeps between frames, for the whole run. Airport
// rows are the catalogue's, the same in every game, so a game change keeps
// the selection and the filters.
struct AirportsUi {
  std::optional<uint64_t> airports_selected;  // the airport the detail shows; the home airport at first
  airports::Scope airports_scope = airports::Scope::MyNetwork;
  std::optional<uint8_t> airports_continent;  // 0..6; none: every continent
  std::string airports_search;                // at most SEARCH_LIMIT code points

  // Nothing here names an id of the game being left.
  void forget_game() {}
};

}  // namespace ui
