// The airline's five staff groups and what each person costs. The operations
// (hire, fire, train, needs, crews on duty, payroll) are GameState methods in
// staff.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/aircraft.hpp"
#include "engine/records.hpp"

namespace engine::staff {

// Passed around as its one-byte index; the order is fixed (saves keep the
// groups in this order).
enum class Group : uint8_t { Pilots, CabinCrew, Engineers, GroundStaff, Management };

inline constexpr uint8_t group_index(Group g) { return static_cast<uint8_t>(g); }

// Money per person. Severance is three times the hiring fee, a course half of it.
struct GroupRates {
  std::string_view name;        // "Pilots", as messages write it
  std::string_view lower_name;  // "pilots", for messages that name the group mid-sentence
  std::string_view lower_one;   // "pilot": one person of the group, mid-sentence
  int64_t hiring_fee;
  int64_t severance;
  int64_t training;
  int64_t daily_salary;
};

inline constexpr std::array<GroupRates, state::STAFF_GROUP_COUNT> GROUPS = {{
    {"Pilots", "pilots", "pilot", 33'000, 99'000, 16'500, 3'300},
    {"Cabin crew", "cabin crew", "cabin crew", 9'500, 28'500, 4'750, 950},
    {"Engineers", "engineers", "engineer", 16'000, 48'000, 8'000, 1'600},
    {"Ground staff", "ground staff", "ground staff", 6'500, 19'500, 3'250, 650},
    {"Management", "management", "management", 28'000, 84'000, 14'000, 2'800},
}};

// A course lasts a week and adds this much experience, up to 100.
inline constexpr uint64_t TRAINING_DAYS = 7;
inline constexpr uint64_t TRAINING_MINUTES = TRAINING_DAYS * time::MINUTES_PER_DAY;
inline constexpr double TRAINING_GAIN = 12.0;
inline constexpr double MAX_EXPERIENCE = 100.0;

// The refusal for a group index outside 0..4.
inline constexpr std::string_view UNKNOWN_GROUP = "Unknown staff group.";

// The group's rates; null for an index outside 0..4.
inline const GroupRates* rates(uint8_t group) {
  return group < GROUPS.size() ? &GROUPS[group] : nullptr;
}

// What hiring `count` people of the group costs, and a course for all
// `count` of them: count x the fee in 64 bits; 0 for an unknown index.
inline int64_t hiring_cost(uint8_t group, uint32_t count) {
  const GroupRates* r = rates(group);
  return r ? int64_t{count} * r->hiring_fee : 0;
}
inline int64_t course_cost(uint8_t group, uint32_t count) {
  const GroupRates* r = rates(group);
  return r ? int64_t{count} * r->training : 0;
}

// "Pilots" ... "Management"; empty for an unknown index.
inline std::string_view group_name(uint8_t group) {
  const GroupRates* r = rates(group);
  return r ? r->name : std::string_view{};
}

// "pilots", or "pilot" for a count of one: the group mid-sentence after a
// number; empty for an unknown index.
inline std::string_view counted_name(uint8_t group, uint64_t count) {
  const GroupRates* r = rates(group);
  if (!r) return {};
  return count == 1 ? r->lower_one : r->lower_name;
}

// Engineers one aircraft of the type needs: 4 for wide-bodies, jumbos and
// heavy freighters, 3 for larger or cargo-heavy types, else 2. The maintenance
// durations read the same rule through GameState::coverage.
uint32_t engineer_need(const data::aircraft::AircraftType& type);

// Cabin crew units of one passenger aircraft: one per started 50 seats, at least one.
uint64_t cabin_crew_units(const state::Cabin& cabin);

}  // namespace engine::staff
