// What the flight operations screen keeps between frames: its record in the
// interface state, apart from the screen's functions (the interface state
// includes only the screens' records).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/records.hpp"

namespace ui::ops::planner {

// The builder's form. Ids are checked against the game every frame.
struct PlannerForm {
  std::optional<uint32_t> aircraft;
  std::optional<uint32_t> route;
  uint64_t hour = 9;              // 0..23
  uint64_t minute = 0;            // 0..55 in steps of 5
  uint64_t extra_ground_min = 0;  // 0..1440 in steps of 15
  int64_t days_ahead = 1;         // one-off: 0 = today .. 14; read as max(0, value)
  std::array<bool, 7> days = {true, true, true, true, true, true, true};  // Monday first
  bool one_off = false;

  bool operator==(const PlannerForm&) const = default;
};

}  // namespace ui::ops::planner

namespace ui::ops {

enum class Tab : uint8_t { Departures = 0, Planner = 1, Timeline = 2, Log = 3 };

// The board's status filter.
enum class StatusFilter : uint8_t { All, Live, Scheduled, Delayed };

// What the board remembers of a flight: its status when last seen and when
// that status last changed (the toolkit's input clock, seconds).
struct SeenStatus {
  engine::state::FlightStatus status = engine::state::FlightStatus::Scheduled;
  double changed_at = 0.0;

  bool operator==(const SeenStatus&) const = default;
};
using SeenMap = std::unordered_map<uint32_t, SeenStatus>;

}  // namespace ui::ops

namespace ui {

// What the flight operations screen keeps between frames. Lives for the
// whole run; a game change drops what names the old game's flights and
// aircraft (forget_game).
struct OpsUi {
  ops::Tab tab = ops::Tab::Departures;
  ops::StatusFilter status_filter = ops::StatusFilter::All;      // the board's status pills
  std::optional<uint32_t> aircraft_filter;      // the board's aircraft pills; none: all
  std::optional<uint32_t> log_selection;        // the flight whose breakdown the log shows
  // The board's status memory, by flight id: a change makes the line flash.
  ops::SeenMap seen;
  // The rotation builder's form; not reset by a game change (its ids are
  // re-resolved every frame).
  ops::planner::PlannerForm planner;

  // Flight and aircraft ids restart with every game: a remembered flight 12
  // would flash or open its breakdown as the new game's flight 12.
  void forget_game();
};

}  // namespace ui
