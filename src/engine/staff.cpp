// Staff: hiring, letting go and training the five groups, what the fleet and
// the schedule need, crews on duty and the payroll.
#include "engine/staff.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"

namespace engine::staff {

using data::aircraft::Category;

// The tests run from the highest need down and the first that holds decides. The bounds differ in
// strictness: a freighter of exactly 60,000 kg falls through to 3, and a passenger type with 100
// seats and 9,999 kg of cargo gets 2, while 101 seats or 10,000 kg gives 3.
uint32_t engineer_need(const data::aircraft::AircraftType& type) {
  if (type.category == Category::WideBody || type.category == Category::Jumbo) return 4;
  if (type.category == Category::Freighter && type.cargo_kg > 60'000) return 4;
  if (type.max_seats > 100 || type.cargo_kg >= 10'000) return 3;
  return 2;
}

// Widening the first term makes the whole sum 64-bit. Adding 49 before the division rounds up: 150
// seats give 199 / 50 = 3 and 151 give 200 / 50 = 4. An empty cabin would give 0, which the max
// lifts to 1.
uint64_t cabin_crew_units(const state::Cabin& cabin) {
  const uint64_t seats = uint64_t{cabin.y} + cabin.j + cabin.f;
  return std::max<uint64_t>(1, (seats + 49) / 50);
}

}  // namespace engine::staff

namespace engine::state {

namespace {

using staff::Group;
using staff::GroupRates;

constexpr uint64_t U32_MAX = std::numeric_limits<uint32_t>::max();

// Saturates where a plain cast would wrap a huge total round to a small one.
uint32_t clamp_u32(uint64_t v) { return static_cast<uint32_t>(std::min(v, U32_MAX)); }

// ceil(2.5 x n) in integers: no rounding doubt, no overflow for any u32 sum.
uint64_t ceil_two_and_half(uint64_t n) { return (5 * n + 1) / 2; }

// People of a flying group still on duty: their duty ends after `now`.
uint64_t on_duty(const Staff& s, uint64_t now, Group g) {
  uint64_t sum = 0;
  for (const CrewDuty& d : s.duties) {
    // Ended duties stay in the list until the next assign_crew, so they must be skipped here. A
    // duty whose end equals the current minute already counts as over.
    if (d.until <= now) continue;
    // Any group other than Pilots reads the cabin figure, so callers must pass only the two flying
    // groups.
    sum = num::add_sat(sum, uint64_t{g == Group::Pilots ? d.pilots : d.cabin});
  }
  return sum;
}

}  // namespace

// The group is checked first because hiring_cost answers 0 for an unknown index, which would pass
// the cash test. Cash exactly equal to the cost is enough.
std::expected<void, std::string> GameState::can_hire(uint8_t group, uint32_t count) const {
  if (!staff::rates(group)) return refuse(std::string(staff::UNKNOWN_GROUP));
  if (count == 0) return refuse("Choose how many people to hire.");
  const int64_t cost = staff::hiring_cost(group, count);
  if (cash < cost) return refuse(fmt::format("Not enough cash: hiring {} costs {}.", count, fmt_money_full(cost)));
  return {};
}

std::expected<void, std::string> GameState::hire(uint8_t group, uint32_t count) {
  if (auto ok = can_hire(group, count); !ok) return ok;
  // Indexing without a bounds check relies on can_hire having refused an unknown group just above.
  const GroupRates& r = staff::GROUPS[group];
  post(TxCategory::StaffCosts, -staff::hiring_cost(group, count), fmt::format("Hiring fee: {} x {}", count, r.name));
  StaffGroup& g = staff.groups[group];
  // The sum is formed in 64 bits and then clamped, so the headcount stops at the u32 maximum. New
  // people join at the group's present experience, which is left untouched.
  g.count = clamp_u32(uint64_t{g.count} + count);
  return {};
}

std::expected<void, std::string> GameState::fire(uint8_t group, uint32_t count) {
  const GroupRates* r = staff::rates(group);
  if (!r) return refuse(std::string(staff::UNKNOWN_GROUP));
  if (count == 0) return refuse("Choose how many people to let go.");
  StaffGroup& g = staff.groups[group];
  // This check must come before the busy test below, whose unsigned subtraction would wrap if
  // count exceeded the headcount.
  if (g.count < count) return refuse(fmt::format("You only employ {} {}.", g.count, r->lower_name));
  const auto which = static_cast<Group>(group);
  if (which == Group::Pilots || which == Group::CabinCrew) {
    // Those who remain must cover the running duties. With 20 pilots and 12 on duty, 8 can go, but
    // 9 would leave 11 and is refused.
    const uint64_t busy = on_duty(staff, minute, which);
    if (uint64_t{g.count} - count < busy)
      return refuse(fmt::format("{} {} are on duty right now and cannot be let go.", busy, r->lower_name));
  }
  const int64_t severance = int64_t{count} * r->severance;
  if (cash < severance)
    return refuse(fmt::format("Not enough cash for severance of {}.", fmt_money_full(severance)));

  // Money and headcount change only from here on, after the last refusal.
  post(TxCategory::StaffCosts, -severance, fmt::format("Severance: {} x {}", count, r->name));
  g.count -= count;
  return {};
}

std::expected<void, std::string> GameState::may_train(uint8_t group) const {
  const GroupRates* r = staff::rates(group);
  if (!r) return refuse(std::string(staff::UNKNOWN_GROUP));
  const StaffGroup& g = staff.groups[group];
  // One course at a time for the whole group: the field holds a value from train until
  // process_staff_training clears it.
  if (g.training_until) return refuse(fmt::format("{} are already in training.", r->name));
  if (g.count == 0) return refuse(fmt::format("You have no {} to train.", r->lower_name));
  if (g.experience >= staff::MAX_EXPERIENCE) return refuse(fmt::format("{} are already at maximum experience.", r->name));
  return {};
}

std::expected<void, std::string> GameState::can_train(uint8_t group) const {
  if (auto ok = may_train(group); !ok) return ok;
  // The price follows the headcount at this moment. The multiplication is 64-bit, and may_train
  // has already ruled out an unknown group and an empty one.
  const int64_t cost = staff::course_cost(group, staff.groups[group].count);
  if (cash < cost) return refuse(fmt::format("Not enough cash: training costs {}.", fmt_money_full(cost)));
  return {};
}

std::expected<void, std::string> GameState::train(uint8_t group) {
  if (auto ok = can_train(group); !ok) return ok;
  StaffGroup& g = staff.groups[group];
  post(TxCategory::StaffCosts, -staff::course_cost(group, g.count),
       fmt::format("Training: {}", staff::GROUPS[group].name));
  // The course is due 7 days after the current minute, and the experience is added only then.
  g.training_until = minute + staff::TRAINING_MINUTES;
  // The daily tasks hear of the course when it starts, with the number of people enrolled, not
  // when it ends.
  task_event(daily::TaskEvent{daily::TaskEvent::StaffTrained{g.count}});
  return {};
}

void GameState::process_staff_training() {
  for (std::size_t i = 0; i < STAFF_GROUP_COUNT; ++i) {
    StaffGroup& g = staff.groups[i];
    // Comparing with "later than now" also finishes a course whose end has already passed, not
    // just one due in this very minute.
    if (!g.training_until || *g.training_until > minute) continue;
    // Clearing the end time keeps the gain from being granted again next minute and lets the group
    // train anew.
    g.training_until.reset();
    // The gain is cut at the maximum: 60 becomes 72, but 95 becomes 100 and not 107.
    g.experience = std::min(staff::MAX_EXPERIENCE, g.experience + staff::TRAINING_GAIN);
    notify(NoteLevel::Success, NoteCategory::Staff, "Training complete",
           fmt::format("{} finished training; experience is now {:.0f}.", staff::GROUPS[i].name, g.experience));
  }
}

// Recomputed from the fleet, schedule and headcounts on each call, so it follows any change at
// once. An unknown index needs nobody.
uint32_t GameState::required_staff(uint8_t group) const {
  if (group >= STAFF_GROUP_COUNT) return 0;
  switch (static_cast<Group>(group)) {
    case Group::Pilots: {
      uint64_t pilots = 0;
      for (const Aircraft& a : aircraft) pilots += ac_type(a).pilots;
      // Three aircraft with 2 pilots each need (5 x 6 + 1) / 2 = 15; a sum of 7 gives 17.5,
      // rounded up to 18.
      return clamp_u32(ceil_two_and_half(pilots));
    }
    case Group::CabinCrew: {
      uint64_t units = 0;
      for (const Aircraft& a : aircraft)
        if (!ac_type(a).is_freighter()) units = num::add_sat(units, staff::cabin_crew_units(a.cabin));
      // A corrupt cabin could make the sum huge; saturate before the x2.5.
      return units > U32_MAX ? static_cast<uint32_t>(U32_MAX) : clamp_u32(ceil_two_and_half(units));
    }
    case Group::Engineers: {
      uint64_t need = 0;
      for (const Aircraft& a : aircraft) need += staff::engineer_need(ac_type(a));
      return clamp_u32(need);
    }
    case Group::GroundStaff: {
      uint64_t legs = 0;
      for (const ScheduleEntry& e : schedules) {
        // One-off entries do not recur weekly, so they add nothing to the standing need.
        if (e.once_at) continue;
        // Each marked weekday is a rotation, hence two legs: out and back.
        legs += 2 * static_cast<uint64_t>(std::count(e.days.begin(), e.days.end(), true));
      }
      // ceil(legs / 7 x 0.25) = ceil(legs / 28)
      const uint64_t handling = (legs + 27) / 28;
      // Ten entries flown daily make 140 legs, so (140 + 27) / 28 = 5 handlers; two bases add 12,
      // for 17 in all.
      return clamp_u32(handling + 6 * uint64_t{bases().size()});
    }
    case Group::Management: {
      uint64_t people = 0;
      // Sums the groups that precede Management in the enum, so that order matters here. One
      // manager covers 25 started people: 26 give 50 / 25 = 2, and an empty airline still needs 1.
      for (std::size_t i = 0; i < static_cast<std::size_t>(Group::Management); ++i) people += staff.groups[i].count;
      return clamp_u32(std::max<uint64_t>(1, (people + 24) / 25));
    }
  }
  return 0;
}

double GameState::coverage(uint8_t group) const {
  if (group >= STAFF_GROUP_COUNT) return 1.0;
  const uint32_t need = required_staff(group);
  // Returning here also avoids a division by zero, for instance for pilots without any aircraft.
  // Otherwise 12 people for a need of 15 give 0.8.
  if (need == 0) return 1.0;
  return static_cast<double>(staff.groups[group].count) / static_cast<double>(need);
}

uint32_t GameState::crew_on_duty(uint8_t group) const {
  const auto which = static_cast<Group>(group);
  // Without this guard on_duty would report the cabin figure for the ground groups.
  if (which != Group::Pilots && which != Group::CabinCrew) return 0;
  return clamp_u32(on_duty(staff, minute, which));
}

std::pair<uint32_t, uint32_t> GameState::available_crew() const {
  // assign_crew does not compare duties with the headcount, so the subtraction stops at 0 instead
  // of wrapping to a huge number of free people.
  const uint64_t pilots = num::sub_sat<uint64_t>(staff.groups[staff::group_index(Group::Pilots)].count,
                                                 on_duty(staff, minute, Group::Pilots));
  const uint64_t cabin = num::sub_sat<uint64_t>(staff.groups[staff::group_index(Group::CabinCrew)].count,
                                                on_duty(staff, minute, Group::CabinCrew));
  return {clamp_u32(pilots), clamp_u32(cabin)};
}

void GameState::assign_crew(uint32_t pilots, uint32_t cabin, uint64_t until) {
  const uint64_t now = minute;
  // Drops ended duties so the list does not grow forever. The test matches the one in on_duty, so
  // no count changes through it.
  std::erase_if(staff.duties, [now](const CrewDuty& d) { return d.until <= now; });
  // Nothing is checked here; a caller that must not overbook asks available_crew first.
  staff.duties.push_back(CrewDuty{until, pilots, cabin});
}

int64_t GameState::daily_salary_total() const {
  int64_t total = 0;
  for (std::size_t i = 0; i < STAFF_GROUP_COUNT; ++i)
    total = num::add_sat_i64(total, int64_t{staff.groups[i].count} * staff::GROUPS[i].daily_salary);
  return total;
}

}  // namespace engine::state
