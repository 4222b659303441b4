// What the fleet screen keeps between frames: its record in the interface
// state, apart from the screen's functions (the interface state includes only
// the screens' records).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "data/aircraft.hpp"
#include "engine/cabin.hpp"
#include "engine/records.hpp"

namespace ui::fleet {

// The screen's two tabs.
enum class Tab : uint8_t { MyFleet = 0, Market = 1 };

// The hangar list's filter, by what the aircraft is doing.
enum class Filter : uint8_t { All = 0, Free = 1, Busy = 2, Air = 3, Mx = 4, Gnd = 5 };

// The aircraft detail's sections (`detail_section`).
enum class Section : uint8_t { Stats, Cabin, Care, History };

// A sale or a lease return waiting for the player's answer.
struct FleetConfirm {
  enum class Kind : uint8_t { Sell, ReturnLease };
  Kind kind = Kind::Sell;
  uint32_t aircraft_id = 0;

  static constexpr FleetConfirm sell(uint32_t id) { return {Kind::Sell, id}; }
  static constexpr FleetConfirm return_lease(uint32_t id) { return {Kind::ReturnLease, id}; }
  friend constexpr bool operator==(const FleetConfirm&, const FleetConfirm&) = default;
};

// The picture stage's camera and drag state, kept across aircraft and games.
struct StageView {
  static constexpr float START_YAW = 38.0f;
  static constexpr float START_PITCH = 9.0f;

  float yaw = START_YAW;      // degrees, kept in -180..180
  float pitch = START_PITCH;  // degrees, 0..35
  bool dragging = false;      // a drag moved the picture in the current gesture
  bool touched = false;       // the picture has been turned since start-up

  friend constexpr bool operator==(const StageView&, const StageView&) = default;
};

}  // namespace ui::fleet

namespace ui {

// What the fleet screen keeps between frames. Never saved. Filters, tabs,
// the section, the camera and the transfer choice carry over into the next
// game; whatever names an aircraft of the old game does not.
struct FleetUi {
  fleet::Tab fleet_screen_tab = fleet::Tab::MyFleet;
  std::optional<uint32_t> selected_aircraft;  // the aircraft whose detail is shown
  fleet::Section detail_section = fleet::Section::Stats;
  fleet::Filter fleet_filter = fleet::Filter::All;
  bool fleet_list_open = false;    // the narrow layout's fold-out list
  bool fleet_launch_seen = false;  // the launch tab request has been looked at (once a run)
  std::optional<fleet::FleetConfirm> fleet_confirm;
  // The cabin configurator's unsaved layout, for one aircraft.
  std::optional<std::pair<uint32_t, engine::state::Cabin>> cabin_edit;
  fleet::StageView stage_view;
  std::optional<uint64_t> transfer_target;  // airport row last chosen as a new base

  // The market's filter bar and its buy or lease dialog.
  std::string market_search;
  std::optional<data::aircraft::Manufacturer> market_maker;
  std::optional<data::aircraft::Category> market_category;
  bool market_affordable = false;
  std::optional<std::string> buy_type;  // type code; the dialog is open while set
  uint64_t buy_base = 0;                // airport row, set when the dialog opens
  engine::state::Cabin buy_cabin;       // set when the dialog opens

  // A pending sale, an unsaved cabin, an open purchase and the selection all
  // name the old game's aircraft ids, which the next game reuses.
  void forget_game() {
    fleet_confirm.reset();
    cabin_edit.reset();
    buy_type.reset();
    selected_aircraft.reset();
  }
};

}  // namespace ui
