// Maintenance kinds with their durations, costs and effects, and the status
// codes of an aircraft. The operations (ordering a check, starting and
// finishing jobs, grounding, the automatic A-check) are GameState methods in
// maintenance.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/fleet.hpp"
#include "engine/records.hpp"

namespace engine::maintenance {

struct KindInfo {
  std::string_view label;     // "A-check"
  uint32_t base_minutes;      // before hangar and engineers; 0 for the drawn repair length
  double cost_factor;         // x the type's price; 0 when the caller sets the cost
  bool hangar_discount;       // the cost falls by 15 % per hangar level
};

// Indexed by MaintKind.
inline constexpr std::array<KindInfo, 6> KINDS = {{
    {"Inspection", 120, 0.0001, true},
    {"A-check", 480, 0.0006, true},
    {"C-check", 4320, 0.004, true},
    {"Unscheduled repair", 0, 0.0008, false},
    {"Cabin refit", fleet::REFIT_MINUTES, 0.0, false},
    {"Upgrade", fleet::UPGRADE_MINUTES, 0.0, false},
}};

// The unscheduled repair's length is drawn uniformly from this range, ends included.
inline constexpr uint32_t UNSCHEDULED_MIN_MINUTES = 240;
inline constexpr uint32_t UNSCHEDULED_MAX_MINUTES = 960;

// Below this condition an aircraft is grounded by the engine and may be
// repaired away from the bases.
inline constexpr double GROUNDING_CONDITION = 20.0;

// The condition ceiling falls half a point a year of age, down to this floor.
inline constexpr double MIN_CEILING = 70.0;

// Engineer coverage below this no longer lengthens a job.
inline constexpr double MIN_ENGINEER_COVERAGE = 0.4;

// The automatic A-check wants this much room before the next departure,
// beyond the longer of the check and MIN_AUTO_WINDOW.
inline constexpr uint64_t MIN_AUTO_WINDOW = 440;
inline constexpr uint64_t AUTO_MARGIN = 70;

inline const KindInfo& kind_info(state::MaintKind k) {
  auto i = static_cast<std::size_t>(k);
  return KINDS[i < KINDS.size() ? i : 0];
}

inline std::string_view kind_label(state::MaintKind k) { return kind_info(k).label; }

// Only these three can be ordered by the player.
inline constexpr bool can_be_ordered(state::MaintKind k) {
  return k == state::MaintKind::Inspection || k == state::MaintKind::ACheck || k == state::MaintKind::CCheck;
}

// What GameState::aircraft_status answers, one byte.
enum class AircraftStatus : uint8_t { Available, Assigned, Boarding, InFlight, Maintenance, Grounded };

inline constexpr std::array<std::string_view, 6> STATUS_LABELS = {
    "Available", "Assigned", "Boarding", "In flight", "Maintenance", "Grounded"};

// The label of a status byte; "Available" for anything unknown.
inline std::string_view status_label(uint8_t status) {
  return status < STATUS_LABELS.size() ? STATUS_LABELS[status] : STATUS_LABELS[0];
}

}  // namespace engine::maintenance
