// Schedule entries: validation, adding and removing, the weekly timeline and
// the schedule queries, and the hourly generation of flights from entries.
#include "engine/schedule.hpp"

#include <algorithm>
#include <span>
#include <tuple>
#include <unordered_set>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/flights.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "engine/num.hpp"
#include "engine/staff.hpp"

namespace engine::schedule {

namespace {

// split_week's one or two parts, held without an allocation for the departure
// search, which splits a span at every mark it tries.
struct WeekParts {
  std::array<Interval, 2> parts{};
  std::size_t count = 0;
};

WeekParts week_parts(uint32_t start, uint32_t length) {
  const uint64_t end = uint64_t{start} + length;
  if (end <= MINUTES_PER_WEEK) return {{{{start, static_cast<uint32_t>(end)}}}, 1};
  // A span longer than a week would wrap onto itself; the wrapped part is
  // held at the end of the week so every interval stays inside it.
  const uint64_t wrapped = std::min<uint64_t>(end - MINUTES_PER_WEEK, MINUTES_PER_WEEK);
  return {{{{start, MINUTES_PER_WEEK}, {0, static_cast<uint32_t>(wrapped)}}}, 2};
}

// recurring_intervals' intervals, held the same way: at most two a day.
struct WeekSpans {
  std::array<Interval, 14> parts{};
  std::size_t count = 0;
  std::span<const Interval> view() const { return {parts.data(), count}; }
};

WeekSpans week_spans(uint32_t dep_minute, const std::array<bool, 7>& days, uint32_t length) {
  WeekSpans out;
  for (uint32_t d = 0; d < 7; ++d) {
    if (!days[d]) continue;
    const auto start = static_cast<uint32_t>((uint64_t{d} * time::MINUTES_PER_DAY + dep_minute) % MINUTES_PER_WEEK);
    const WeekParts w = week_parts(start, length);
    for (std::size_t i = 0; i < w.count; ++i) out.parts[out.count++] = w.parts[i];
  }
  return out;
}

bool spans_overlap(std::span<const Interval> a, std::span<const Interval> b) {
  for (const Interval& x : a)
    for (const Interval& y : b)
      if (overlap(x, y)) return true;
  return false;
}

bool parts_overlap(const WeekParts& a, std::span<const Interval> b) {
  return spans_overlap({a.parts.data(), a.count}, b);
}

bool self_overlap(std::span<const Interval> list) {
  for (std::size_t i = 0; i < list.size(); ++i)
    for (std::size_t j = i + 1; j < list.size(); ++j)
      if (overlap(list[i], list[j])) return true;
  return false;
}

}  // namespace

std::vector<Interval> split_week(uint32_t start, uint32_t length) {
  const WeekParts w = week_parts(start, length);
  return {w.parts.begin(), w.parts.begin() + static_cast<std::ptrdiff_t>(w.count)};
}

std::vector<Interval> recurring_intervals(uint32_t dep_minute, const std::array<bool, 7>& days, uint32_t length) {
  const WeekSpans w = week_spans(dep_minute, days, length);
  return {w.parts.begin(), w.parts.begin() + static_cast<std::ptrdiff_t>(w.count)};
}

bool overlaps_itself(const std::vector<Interval>& list) { return self_overlap(list); }

bool intervals_overlap(const std::vector<Interval>& a, const std::vector<Interval>& b) { return spans_overlap(a, b); }

void timetable_order(std::vector<const state::ScheduleEntry*>& entries) {
  const auto first_day = [](const state::ScheduleEntry& e) {
    return std::find(e.days.begin(), e.days.end(), true) - e.days.begin();
  };
  const auto minute_of_day = [](const state::ScheduleEntry& e) { return e.dep_minute % time::MINUTES_PER_DAY; };
  std::stable_sort(entries.begin(), entries.end(), [&](const state::ScheduleEntry* a, const state::ScheduleEntry* b) {
    if (a->once_at.has_value() != b->once_at.has_value()) return !a->once_at.has_value();
    if (a->once_at) return *a->once_at < *b->once_at;
    if (minute_of_day(*a) != minute_of_day(*b)) return minute_of_day(*a) < minute_of_day(*b);
    return first_day(*a) < first_day(*b);
  });
}

}  // namespace engine::schedule

namespace engine::state {

namespace {

using data::airports::iata_of;

using data::airports::AIRPORT_COUNT;
using data::airports::AIRPORTS;
using design::Feature;
using schedule::Interval;

constexpr std::array<bool, 7> NO_DAYS{};

// The rules a schedule entry is checked against, in the order they are
// checked: the first refusal wins. EntryRules (below) holds them, for
// validate_inner, which asks them once of any entry, and for
// earliest_departure, which asks them of a one-off at each candidate mark.
enum class Rule : uint8_t {
  Weekly,    // weekly timetables are open (recurring entries only)
  Plan,      // the rotation can be planned
  OneADay,   // one rotation a day until several are open (recurring entries only)
  When,      // a one-off an hour ahead; a recurring entry on some day
  Aircraft,  // the aircraft free to fly the route, the rotation under a week
  Itself,    // a recurring rotation clear of itself (recurring entries only)
  Others,    // clear of the aircraft's other entries
  Crew,      // pilots and cabin crew on the payroll
  Slots,     // a slot at both ends on the days it needs one
};
constexpr std::array<Rule, 9> RULES = {Rule::Weekly, Rule::Plan,   Rule::OneADay, Rule::When, Rule::Aircraft,
                                       Rule::Itself, Rule::Others, Rule::Crew,    Rule::Slots};

// The rules a one-off is not held to.
constexpr bool recurring_only(Rule r) { return r == Rule::Weekly || r == Rule::OneADay || r == Rule::Itself; }

constexpr std::string_view LEAD_TEXT = "A one-off flight must start at least an hour in the future.";
constexpr std::string_view NO_DAY_TEXT = "Choose at least one day of the week.";

// The Aircraft rule: in maintenance, grounded, on a ferry flight, unfit for
// the route, or a rotation of a week or more.
std::optional<std::string> aircraft_refusal(const GameState& g, const Aircraft& ac, uint32_t route_id,
                                            uint32_t length) {
  if (ac.maintenance) return fmt::format("{} is in maintenance and cannot be scheduled.", ac.registration);
  if (ac.grounded) return fmt::format("{} is grounded and cannot be scheduled.", ac.registration);
  const bool ferrying = std::any_of(g.flights.begin(), g.flights.end(), [&](const Flight& f) {
    return f.aircraft_id == ac.id && f.ferry && !flights::is_finished(f.status);
  });
  if (ferrying)
    return fmt::format("{} is waiting for or flying a ferry flight and cannot be scheduled until it lands.",
                       ac.registration);
  if (auto fits = g.check_aircraft_for_route(ac.id, route_id); !fits) return std::move(fits.error());
  if (length >= schedule::MINUTES_PER_WEEK) return "A rotation of a week or longer cannot be scheduled.";
  return std::nullopt;
}

// The Crew rule: the type's pilots and the cabin's crew on the payroll.
std::optional<std::string> crew_refusal(const GameState& g, const Aircraft& ac) {
  const data::aircraft::AircraftType& type = GameState::ac_type(ac);
  const uint32_t pilots = g.staff.groups[staff::group_index(staff::Group::Pilots)].count;
  if (pilots < type.pilots)
    return fmt::format("The {} needs {} pilots on the payroll; you employ {}.", type.name, type.pilots, pilots);
  if (type.is_freighter()) return std::nullopt;
  const uint64_t needed = staff::cabin_crew_units(ac.cabin);
  const uint32_t cabin = g.staff.groups[staff::group_index(staff::Group::CabinCrew)].count;
  if (cabin < needed) return fmt::format("This cabin needs {} cabin crew on the payroll; you employ {}.", needed, cabin);
  return std::nullopt;
}

// The Others rule's refusal: the entry the rotation runs into.
std::string overlap_text(const GameState& g, const Aircraft& ac, const ScheduleEntry& e) {
  const Route& other = *g.route_by_id(e.route_id);
  return fmt::format("{} overlaps {}{} ({}).", ac.registration, g.airline.code, schedule::flight_number_base(e),
                     route_label_hyphen(other.origin, other.dest));
}

// The Slots rule's refusal.
std::string slot_text(uint64_t airport, uint64_t needed, uint32_t weekday, uint32_t held) {
  return fmt::format("Airport slot unavailable at {}: {} departures would be needed on {} but you hold {} "
                     "slots. Buy more slots first.",
                     iata_of(airport), needed, schedule::WEEKDAY_NAMES[weekday], held);
}

// The OneADay rule: a recurring rotation on a day that already has one.
std::optional<std::string> one_a_day_refusal(const GameState& g, const Aircraft& ac, const std::array<bool, 7>& days) {
  if (g.is_unlocked(Feature::MultiRotations)) return std::nullopt;
  for (uint32_t d = 0; d < 7; ++d) {
    if (!days[d]) continue;
    const bool taken = std::any_of(g.schedules.begin(), g.schedules.end(), [&](const ScheduleEntry& e) {
      return e.aircraft_id == ac.id && !e.once_at && e.days[d];
    });
    if (taken)
      return fmt::format("{} already has a rotation on {}. Several rotations a day: {}", ac.registration,
                         schedule::WEEKDAY_NAMES[d], g.unlock_text(Feature::MultiRotations));
  }
  return std::nullopt;
}

// The facts the rules of one aircraft on one route read: that aircraft's
// entries and those at either end of the route. Any other entry is passed
// over (no figures), as nothing the rules ask reads it.
GameState::ScheduleFacts facts_near(const GameState& g, uint32_t aircraft_id, uint32_t route_id) {
  GameState::ScheduleFacts f;
  const Route* route = g.route_by_id(route_id);
  if (!route) return f;  // the Plan rule refuses first
  f.offsets.reserve(g.schedules.size());
  for (std::size_t n = 0; n < g.schedules.size(); ++n) {
    const ScheduleEntry& e = g.schedules[n];
    const Route* r = e.aircraft_id == aircraft_id ? nullptr : g.route_by_id(e.route_id);
    const bool near = e.aircraft_id == aircraft_id ||
                      (r && (r->origin == route->origin || r->origin == route->dest || r->dest == route->origin ||
                             r->dest == route->dest));
    if (near) f.count(g, n);
    else f.offsets.emplace_back();
  }
  return f;
}

// An entry as the rules see it: a one-off leaving at `once_at`, or a
// recurring rotation leaving at `dep` on `days`.
struct Candidate {
  uint32_t dep = 0;  // minute of the day; a one-off's is its start's
  std::array<bool, 7> days{};
  std::optional<uint64_t> once_at;
  static Candidate one_off(uint64_t t) { return {static_cast<uint32_t>(t % time::MINUTES_PER_DAY), NO_DAYS, t}; }
};

// A refusal, kept as what it takes to word it: a search of many refused
// marks words only the last one.
struct Refusal {
  std::optional<Rule> rule;  // none: the entry passes
  std::size_t index = 0;     // the other entry, or the end short of slots
  uint64_t needed = 0;
  uint32_t weekday = 0;
  std::string text{};  // worded at once where the words depend on the entry's time or days
};

Refusal worded(Rule rule, std::string text) { return {.rule = rule, .text = std::move(text)}; }

// The rules of one aircraft on one route at one extra ground time. What does
// not depend on an entry's time and days is answered once, when they are
// made; the rest is asked of each candidate entry.
class EntryRules {
 public:
  EntryRules(const GameState& game, uint32_t aircraft_id, uint32_t route_id, uint32_t extra_ground_min,
             const GameState::ScheduleFacts& facts)
      : g_(game), aircraft_id_(aircraft_id), route_id_(route_id), extra_(extra_ground_min) {
    auto planned = g_.plan_rotation(aircraft_id, route_id, 0, extra_ground_min);
    if (!planned) {
      fixed_[at(Rule::Plan)] = std::move(planned.error());
      return;
    }
    plan_ = *planned;
    ac_ = g_.aircraft_by_id(aircraft_id);
    fixed_[at(Rule::Aircraft)] = aircraft_refusal(g_, *ac_, route_id, plan_.rotation_min);
    fixed_[at(Rule::Crew)] = crew_refusal(g_, *ac_);
    gather_others(facts);
    const Route& route = *g_.route_by_id(route_id);
    ends_[0].airport = route.origin;
    ends_[1].airport = route.dest;
    for (End& end : ends_) {
      const AirportHolding* h = g_.holding(end.airport);
      end.held = h ? h->slots : 0;
      end.usage = facts.usage_at(end.airport);
      for (const auto& [airport, day] : facts.one_off_days)
        if (airport == end.airport) end.one_off_days.push_back(day);
    }
  }

  // The rotation's timing; known once the Plan rule passed.
  const GameState::RotationPlan& plan() const { return plan_; }

  // A rule that refuses a one-off whatever its time.
  bool refuses_every_one_off() const {
    return std::any_of(fixed_.begin(), fixed_.end(), [](const auto& f) { return f.has_value(); });
  }

  // The days a one-off leaving at `t` departs from either end.
  std::array<uint64_t, 2> days_of(uint64_t t) const {
    return {t / time::MINUTES_PER_DAY, (t + plan_.return_depart) / time::MINUTES_PER_DAY};
  }

  // Both ends have a slot for a one-off on these days.
  bool slots_free(const std::array<uint64_t, 2>& days) const {
    for (std::size_t k = 0; k < ends_.size(); ++k)
      if (needed_at(ends_[k], days[k]) > ends_[k].held) return false;
    return true;
  }

  // The rules walked in order for one entry: the first refusal, or none.
  Refusal refusal(const Candidate& c) const {
    const bool one_off = c.once_at.has_value();
    schedule::WeekSpans mine;  // a recurring rotation's place in the week, from the Itself rule on
    for (const Rule rule : RULES) {
      if (one_off && recurring_only(rule)) continue;
      switch (rule) {
        case Rule::Weekly:
          if (auto open = g_.require(Feature::WeeklySchedules); !open) return worded(rule, std::move(open.error()));
          break;
        case Rule::Plan:
          // The time of day is the one thing the plan reads of an entry.
          if (c.dep >= time::MINUTES_PER_DAY)
            return worded(rule, g_.plan_rotation(aircraft_id_, route_id_, c.dep, extra_).error());
          if (fixed_[at(rule)]) return {.rule = rule};
          break;
        case Rule::OneADay:
          if (auto taken = one_a_day_refusal(g_, *ac_, c.days)) return worded(rule, std::move(*taken));
          break;
        case Rule::When:
          if (one_off && !schedule::one_off_in_time(*c.once_at, g_.minute)) return {.rule = rule};
          if (!one_off && std::none_of(c.days.begin(), c.days.end(), [](bool b) { return b; }))
            return worded(rule, std::string(NO_DAY_TEXT));
          break;
        case Rule::Itself:
          mine = schedule::week_spans(c.dep, c.days, plan_.rotation_min);
          if (schedule::self_overlap(mine.view()))
            return worded(rule, fmt::format("The rotation takes {}, so it would overlap itself on the selected days.",
                                            fmt_duration(plan_.rotation_min)));
          break;
        case Rule::Others:
          if (const std::optional<std::size_t> i = overlapped(c, mine)) return {.rule = rule, .index = *i};
          break;
        case Rule::Slots:
          if (std::optional<Refusal> short_of = short_of_slots(c)) return std::move(*short_of);
          break;
        case Rule::Aircraft:
        case Rule::Crew:
          if (fixed_[at(rule)]) return {.rule = rule};
          break;
      }
    }
    return {};
  }

  std::string words(const Refusal& r) const {
    if (!r.rule) return {};
    if (!r.text.empty()) return r.text;
    switch (*r.rule) {
      case Rule::When: return std::string(LEAD_TEXT);
      case Rule::Others: return overlap_text(g_, *ac_, *others_[r.index].entry);
      case Rule::Slots: return slot_text(ends_[r.index].airport, r.needed, r.weekday, ends_[r.index].held);
      default: return *fixed_[at(*r.rule)];
    }
  }

 private:
  // Another entry of the aircraft, with its rotation's length.
  struct Other {
    std::optional<uint64_t> once_at;
    uint32_t length = 0;
    schedule::WeekSpans week;  // a recurring entry's place in the week
    const ScheduleEntry* entry = nullptr;
  };
  // Per end of the route: the slots held, the recurring usage per weekday,
  // and the day on which each one-off entry departs from that airport.
  struct End {
    uint64_t airport = 0;
    uint32_t held = 0;
    std::array<uint32_t, 7> usage{};
    std::vector<uint64_t> one_off_days;
  };

  static constexpr std::size_t at(Rule r) { return static_cast<std::size_t>(r); }

  // Each entry's rotation figures were worked out once, for the overlap and
  // the slot rules.
  void gather_others(const GameState::ScheduleFacts& facts) {
    for (std::size_t n = 0; n < facts.offsets.size(); ++n) {
      const ScheduleEntry& e = g_.schedules[n];
      const auto& offsets = facts.offsets[n];
      if (e.aircraft_id != aircraft_id_ || !offsets) continue;
      Other o;
      o.once_at = e.once_at;
      o.length = offsets->second;
      // Against a one-off only its dates count; its week is worked out where
      // a recurring entry needs it.
      if (!e.once_at) o.week = schedule::week_spans(e.dep_minute, e.days, o.length);
      o.entry = &e;
      others_.push_back(o);
    }
  }

  // The Others rule: the first of the aircraft's entries the candidate runs
  // into. `mine` is a recurring candidate's place in the week.
  std::optional<std::size_t> overlapped(const Candidate& c, const schedule::WeekSpans& mine) const {
    const uint32_t length = plan_.rotation_min;
    const std::optional<schedule::WeekParts> week =
        c.once_at ? std::optional(schedule::week_parts(schedule::week_minute(*c.once_at), length)) : std::nullopt;
    for (std::size_t i = 0; i < others_.size(); ++i) {
      const Other& o = others_[i];
      bool conflict = false;
      if (c.once_at && o.once_at) {
        conflict = *c.once_at < *o.once_at + o.length && *o.once_at < *c.once_at + length;
      } else if (c.once_at) {
        conflict = schedule::parts_overlap(*week, o.week.view());
      } else if (!o.once_at) {
        conflict = schedule::spans_overlap(mine.view(), o.week.view());
      } else if (g_.minute < *o.once_at + o.length) {
        // A recurring rotation against a one-off that is not over yet: only
        // the one-off's place in the week counts, whatever its date.
        const schedule::WeekParts theirs = schedule::week_parts(schedule::week_minute(*o.once_at), o.length);
        conflict = schedule::parts_overlap(theirs, mine.view());
      }
      if (conflict) return i;
    }
    return std::nullopt;
  }

  // The departures a one-off's day needs at an end, its own included.
  static uint64_t needed_at(const End& end, uint64_t day_number) {
    const uint64_t day = std::min<uint64_t>(day_number, UINT32_MAX);
    const auto count = static_cast<uint32_t>(std::count(end.one_off_days.begin(), end.one_off_days.end(), day));
    return uint64_t{1} + num::add_sat(end.usage[schedule::weekday_of_day(day_number)], count);
  }

  // The Slots rule: the departures the entry adds at either end on each
  // weekday, against what the airline holds there.
  std::optional<Refusal> short_of_slots(const Candidate& c) const {
    if (c.once_at) {
      const std::array<uint64_t, 2> days = days_of(*c.once_at);
      for (std::size_t k = 0; k < ends_.size(); ++k) {
        const uint64_t needed = needed_at(ends_[k], days[k]);
        if (needed > ends_[k].held)
          return Refusal{
              .rule = Rule::Slots, .index = k, .needed = needed, .weekday = schedule::weekday_of_day(days[k])};
      }
      return std::nullopt;
    }
    // The return leaves the far end this many days after the outbound's day.
    const auto shift = static_cast<uint32_t>((uint64_t{c.dep} + plan_.return_depart) / time::MINUTES_PER_DAY % 7);
    for (std::size_t k = 0; k < ends_.size(); ++k) {
      for (uint32_t d = 0; d < 7; ++d) {
        if (!c.days[k == 0 ? d : (d + 7 - shift) % 7]) continue;
        const uint64_t needed = uint64_t{1} + ends_[k].usage[d];
        if (needed > ends_[k].held) return Refusal{.rule = Rule::Slots, .index = k, .needed = needed, .weekday = d};
      }
    }
    return std::nullopt;
  }

  const GameState& g_;
  uint32_t aircraft_id_ = 0;
  uint32_t route_id_ = 0;
  uint32_t extra_ = 0;
  const Aircraft* ac_ = nullptr;  // known once the Plan rule passed
  GameState::RotationPlan plan_;
  std::array<std::optional<std::string>, RULES.size()> fixed_;  // the Plan, Aircraft and Crew rules' refusals
  std::vector<Other> others_;
  std::array<End, 2> ends_{};
};

}  // namespace

// ---------------------------------------------------------------------------
// Validation
// ---------------------------------------------------------------------------

std::expected<GameState::RotationPlan, GameState::Reject> GameState::validate_inner(
    uint32_t aircraft_id, uint32_t route_id, uint32_t dep_minute, const std::array<bool, 7>& days,
    uint32_t extra_ground_min, std::optional<uint64_t> once_at) const {
  const EntryRules rules(*this, aircraft_id, route_id, extra_ground_min, facts_near(*this, aircraft_id, route_id));
  const Candidate entry = once_at ? Candidate::one_off(*once_at) : Candidate{dep_minute, days, std::nullopt};
  const Refusal refused = rules.refusal(entry);
  if (refused.rule) return std::unexpected(Reject{*refused.rule == Rule::Slots, rules.words(refused)});
  return rules.plan();
}

std::expected<GameState::RotationPlan, std::string> GameState::validate_schedule(
    uint32_t aircraft_id, uint32_t route_id, uint32_t dep_minute, const std::array<bool, 7>& days,
    uint32_t extra_ground_min, std::optional<uint64_t> once_at) const {
  auto result = validate_inner(aircraft_id, route_id, dep_minute, days, extra_ground_min, once_at);
  if (!result) return std::unexpected(std::move(result.error().message));
  return *result;
}

// ---------------------------------------------------------------------------
// Adding and removing entries
// ---------------------------------------------------------------------------

std::expected<uint32_t, std::string> GameState::add_entry(uint32_t aircraft_id, uint32_t route_id,
                                                         uint32_t dep_minute, const std::array<bool, 7>& days,
                                                         uint32_t extra_ground_min, std::optional<uint64_t> once_at) {
  auto valid = validate_inner(aircraft_id, route_id, dep_minute, days, extra_ground_min, once_at);
  if (!valid) {
    if (valid.error().slot_shortage)
      notify(NoteLevel::Warning, NoteCategory::Airport, "Airport slot unavailable", valid.error().message);
    return std::unexpected(std::move(valid.error().message));
  }

  ScheduleEntry e;
  e.seq = schedule_seq;
  schedule_seq += 1;
  e.id = take_id();
  e.aircraft_id = aircraft_id;
  e.route_id = route_id;
  e.dep_minute = once_at ? static_cast<uint32_t>(*once_at % time::MINUTES_PER_DAY) : dep_minute;
  e.days = once_at ? NO_DAYS : days;
  e.extra_ground_min = extra_ground_min;
  e.once_at = once_at;
  e.created_at = minute;
  e.generated_until = std::nullopt;
  const uint32_t id = e.id;
  schedules.push_back(std::move(e));

  // The entry's first flights exist at once.
  generate_flights();
  return id;
}

std::expected<uint32_t, std::string> GameState::add_schedule(uint32_t aircraft_id, uint32_t route_id,
                                                            uint32_t dep_minute, const std::array<bool, 7>& days,
                                                            uint32_t extra_ground_min) {
  return add_entry(aircraft_id, route_id, dep_minute, days, extra_ground_min, std::nullopt);
}

std::expected<uint32_t, std::string> GameState::add_one_off(uint32_t aircraft_id, uint32_t route_id,
                                                           uint64_t departure, uint32_t extra_ground_min) {
  return add_entry(aircraft_id, route_id, static_cast<uint32_t>(departure % time::MINUTES_PER_DAY), NO_DAYS, extra_ground_min,
                   departure);
}

GameState::ScheduleFacts GameState::schedule_facts() const {
  ScheduleFacts f;
  f.offsets.reserve(schedules.size());
  for (std::size_t n = 0; n < schedules.size(); ++n) f.count(*this, n);
  return f;
}

void GameState::ScheduleFacts::count(const GameState& g, std::size_t n) {
  const ScheduleEntry& e = g.schedules[n];
  offsets.push_back(g.rotation_offsets(e.aircraft_id, e.route_id, e.extra_ground_min));
  const Route* r = g.route_by_id(e.route_id);
  const auto& offset = offsets.back();
  if (!r || !offset) return;
  // Counted as slot_usage and one_off_usage count them.
  if (e.once_at) {
    one_off_days.emplace_back(r->origin, *e.once_at / time::MINUTES_PER_DAY);
    one_off_days.emplace_back(r->dest, (*e.once_at + offset->first) / time::MINUTES_PER_DAY);
    return;
  }
  // An airline's entries start at a few bases: a short list is searched.
  auto row = [this](uint64_t airport) {
    for (std::size_t k = 0; k < usage.size(); ++k)
      if (usage[k].first == airport) return k;
    usage.emplace_back(airport, std::array<uint32_t, 7>{});
    return usage.size() - 1;
  };
  const uint64_t return_shift = (uint64_t{offset->first} + e.dep_minute) / time::MINUTES_PER_DAY;
  const std::size_t from = row(r->origin);
  const std::size_t to = row(r->dest);
  for (std::size_t d = 0; d < 7; ++d) {
    if (!e.days[d]) continue;
    usage[from].second[d] += 1;
    usage[to].second[(d + return_shift) % 7] += 1;
  }
}

std::array<uint32_t, 7> GameState::ScheduleFacts::usage_at(uint64_t airport) const {
  for (const auto& [at, days] : usage)
    if (at == airport) return days;
  return {};
}

std::expected<uint64_t, std::string> GameState::earliest_departure(uint32_t aircraft_id, uint32_t route_id,
                                                                  const DepartureAsk& ask) const {
  return earliest_departure(aircraft_id, route_id, facts_near(*this, aircraft_id, route_id), ask);
}

std::expected<uint64_t, std::string> GameState::earliest_departure(uint32_t aircraft_id, uint32_t route_id,
                                                                  const ScheduleFacts& facts,
                                                                  const DepartureAsk& ask) const {
  const Aircraft* ac = aircraft_by_id(aircraft_id);
  if (!ac) return std::unexpected(std::string("Aircraft not found."));
  const uint64_t from = std::max({minute + schedule::ONE_OFF_LEAD_MIN, ac->busy_until, ask.not_before});
  const uint64_t t0 = (from + 4) / 5 * 5;
  const EntryRules rules(*this, aircraft_id, route_id, ask.extra_ground_min, facts);

  // A mark is free only if both ends have a slot for it: marks whose days
  // are short of slots are passed over without the other rules. A day's
  // search meets two or three pairs of days: the last answer is kept. Only
  // the last mark's refusal is worded.
  if (!rules.refuses_every_one_off()) {
    std::optional<std::pair<std::array<uint64_t, 2>, bool>> last_days;
    for (uint32_t i = 0; i < schedule::DEPARTURE_SEARCH_STEPS; ++i) {
      const uint64_t t = t0 + 5 * uint64_t{i};
      const std::array<uint64_t, 2> days = rules.days_of(t);
      if (!last_days || last_days->first != days) last_days = std::pair{days, rules.slots_free(days)};
      if (last_days->second && !rules.refusal(Candidate::one_off(t)).rule) return t;
    }
  }
  static_assert(schedule::DEPARTURE_SEARCH_STEPS > 0);
  const uint64_t last = t0 + 5 * uint64_t{schedule::DEPARTURE_SEARCH_STEPS - 1};
  return std::unexpected(rules.words(rules.refusal(Candidate::one_off(last))));
}

std::expected<uint32_t, std::string> GameState::depart_now(uint32_t aircraft_id, uint32_t route_id) {
  auto t = earliest_departure(aircraft_id, route_id);
  if (!t) return std::unexpected(std::move(t.error()));
  return add_entry(aircraft_id, route_id, static_cast<uint32_t>(*t % time::MINUTES_PER_DAY), NO_DAYS, 0, *t);
}

std::expected<void, std::string> GameState::remove_schedule(uint32_t schedule_id) {
  auto it = std::find_if(schedules.begin(), schedules.end(),
                         [&](const ScheduleEntry& e) { return e.id == schedule_id; });
  if (it == schedules.end()) return std::unexpected(std::string("Schedule not found."));
  schedules.erase(it);

  // The outbound legs of the entry, before any is removed.
  std::vector<std::pair<uint64_t, FlightStatus>> outbound;
  auto collect = [&](const Flight& f) {
    if (f.schedule_id == schedule_id && f.dir == 0) outbound.emplace_back(f.sched_dep, f.status);
  };
  for (const Flight& f : flights) collect(f);
  for (const Flight& f : flight_log) collect(f);

  // A return leg whose outbound leg is under way or done stays, so the
  // aircraft still comes home.
  auto outbound_started = [&](const Flight& ret) {
    const std::pair<uint64_t, FlightStatus>* best = nullptr;
    for (const auto& o : outbound)
      if (o.first < ret.sched_dep && (!best || o.first > best->first)) best = &o;
    return best && (flights::is_underway(best->second) || best->second == FlightStatus::Landed);
  };
  std::erase_if(flights, [&](const Flight& f) {
    if (f.schedule_id != schedule_id) return false;
    if (f.status != FlightStatus::Scheduled && f.status != FlightStatus::Delayed) return false;
    return !(f.dir == 1 && outbound_started(f));
  });
  return {};
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

std::vector<GameState::WeekBlock> GameState::week_blocks(uint32_t aircraft_id) const {
  std::vector<WeekBlock> out;
  const Aircraft* ac = aircraft_by_id(aircraft_id);
  if (!ac) return out;
  const data::aircraft::AircraftType& type = ac_type(*ac);
  for (const ScheduleEntry& e : schedules) {
    if (e.aircraft_id != aircraft_id) continue;
    const Route* route = route_by_id(e.route_id);
    if (!route) continue;
    const auto offsets = rotation_offsets(aircraft_id, e.route_id, e.extra_ground_min);
    if (!offsets) continue;
    const auto [ret, length] = *offsets;
    const uint32_t block = geo::block_minutes(route->distance_km, type.cruise_kmh);

    std::vector<uint64_t> starts;
    if (e.once_at) {
      if (*e.once_at < minute + schedule::MINUTES_PER_WEEK && minute < *e.once_at + length)
        starts.push_back(schedule::week_minute(*e.once_at));
    } else {
      for (uint32_t d = 0; d < 7; ++d)
        if (e.days[d]) starts.push_back(uint64_t{d} * time::MINUTES_PER_DAY + e.dep_minute);
    }

    auto place = [&](uint64_t from, uint64_t len, uint8_t kind) {
      const auto start = static_cast<uint32_t>(from % schedule::MINUTES_PER_WEEK);
      const auto length32 = static_cast<uint32_t>(std::min<uint64_t>(len, UINT32_MAX));
      for (const Interval& i : schedule::split_week(start, length32))
        out.push_back(WeekBlock{i.first, i.second, e.id, e.route_id, kind});
    };
    for (const uint64_t s : starts) {
      place(s, block, 0);
      place(s + block, num::sub_sat(ret, block), 2);
      place(s + ret, block, 1);
      place(s + ret + block, num::sub_sat(num::sub_sat(length, ret), block), 2);
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const WeekBlock& a, const WeekBlock& b) {
    return std::tie(a.start, a.end, a.kind) < std::tie(b.start, b.end, b.kind);
  });
  return out;
}

namespace {

// The departure a live flight counts with for its aircraft's next one, if it
// counts: it has yet to leave.
std::optional<uint64_t> pending_departure(const Flight& f) {
  if (f.status == FlightStatus::Scheduled || f.status == FlightStatus::Boarding || f.status == FlightStatus::Delayed)
    return flights::departure(f);
  return std::nullopt;
}

// An entry's next departure from `minute` on: a one-off's own, a recurring
// entry's first within the coming week.
std::optional<uint64_t> entry_departure(const ScheduleEntry& e, uint64_t minute) {
  if (e.once_at) return *e.once_at >= minute ? e.once_at : std::nullopt;
  const uint64_t today = minute / time::MINUTES_PER_DAY;
  const uint64_t c = today * time::MINUTES_PER_DAY + e.dep_minute;
  for (uint64_t k = 0; k <= 7; ++k) {
    if (!e.days[schedule::weekday_of_day(today + k)]) continue;
    if (c + time::MINUTES_PER_DAY * k < minute) continue;
    return c + time::MINUTES_PER_DAY * k;
  }
  return std::nullopt;
}

void keep_earliest(std::optional<uint64_t>& best, std::optional<uint64_t> t) {
  if (t && (!best || *t < *best)) best = t;
}

}  // namespace

std::optional<uint64_t> GameState::next_departure(uint32_t aircraft_id) const {
  std::optional<uint64_t> best;
  for (const Flight& f : flights)
    if (f.aircraft_id == aircraft_id) keep_earliest(best, pending_departure(f));
  if (best) return best;
  for (const ScheduleEntry& e : schedules)
    if (e.aircraft_id == aircraft_id) keep_earliest(best, entry_departure(e, minute));
  return best;
}

namespace {

// The place in the fleet of the aircraft with an id, for a walk that asks
// for the same aircraft several times in a row (a rotation's two legs).
struct FleetPlaces {
  const GameState& g;
  uint32_t last_id = 0;
  std::optional<std::size_t> last_place;

  explicit FleetPlaces(const GameState& game) : g(game) {}

  std::optional<std::size_t> operator()(uint32_t id) {
    if (id != last_id || !last_place) {
      const Aircraft* a = g.aircraft_by_id(id);
      last_id = id;
      last_place = a ? std::optional<std::size_t>(static_cast<std::size_t>(a - g.aircraft.data())) : std::nullopt;
    }
    return last_place;
  }
};

}  // namespace

std::vector<std::optional<uint64_t>> GameState::next_departures() const {
  // A live flight's departure outranks the schedule's, as in next_departure.
  std::vector<std::optional<uint64_t>> flown(aircraft.size()), scheduled(aircraft.size());
  FleetPlaces place(*this);
  for (const Flight& f : flights)
    if (const auto t = pending_departure(f))
      if (const auto k = place(f.aircraft_id)) keep_earliest(flown[*k], t);
  for (const ScheduleEntry& e : schedules)
    if (const auto k = place(e.aircraft_id)) keep_earliest(scheduled[*k], entry_departure(e, minute));
  for (std::size_t k = 0; k < flown.size(); ++k)
    if (!flown[k]) flown[k] = scheduled[k];
  return flown;
}

namespace {

// last_route_of's choice among flights: the latest departure whose route
// still exists; on a tie the later one in scan order. The route is looked up
// only for a flight that would win.
void keep_latest(const GameState& g, const Flight*& best, const Flight& f) {
  if (!f.route_id) return;
  if (best && f.sched_dep < best->sched_dep) return;
  if (g.route_by_id(*f.route_id)) best = &f;
}

}  // namespace

std::optional<uint32_t> GameState::last_route_of(uint32_t aircraft_id) const {
  const Flight* best = nullptr;
  for (const Flight& f : flights)
    if (f.aircraft_id == aircraft_id) keep_latest(*this, best, f);
  for (const Flight& f : flight_log)
    if (f.aircraft_id == aircraft_id) keep_latest(*this, best, f);
  if (best) return best->route_id;
  for (const ScheduleEntry& e : schedules)
    if (e.aircraft_id == aircraft_id && route_by_id(e.route_id)) return e.route_id;
  return std::nullopt;
}

std::vector<std::optional<uint32_t>> GameState::last_routes() const {
  std::vector<const Flight*> best(aircraft.size(), nullptr);
  FleetPlaces place(*this);
  auto consider = [&](const Flight& f) {
    if (!f.route_id) return;
    if (const auto k = place(f.aircraft_id)) keep_latest(*this, best[*k], f);
  };
  for (const Flight& f : flights) consider(f);
  for (const Flight& f : flight_log) consider(f);
  std::vector<std::optional<uint32_t>> out(aircraft.size());
  for (std::size_t k = 0; k < best.size(); ++k)
    if (best[k]) out[k] = best[k]->route_id;
  // Without a flight: the first entry whose route still exists.
  for (const ScheduleEntry& e : schedules) {
    const auto k = place(e.aircraft_id);
    if (k && !out[*k] && route_by_id(e.route_id)) out[*k] = e.route_id;
  }
  return out;
}

std::vector<const ScheduleEntry*> GameState::schedules_for(uint32_t aircraft_id) const {
  std::vector<const ScheduleEntry*> out;
  for (const ScheduleEntry& e : schedules)
    if (e.aircraft_id == aircraft_id) out.push_back(&e);
  return out;
}

// ---------------------------------------------------------------------------
// Flight generation
// ---------------------------------------------------------------------------

namespace {

// What one entry adds in one generation run.
struct Plan {
  std::vector<uint64_t> departures;  // ascending
  uint64_t origin = 0;
  uint64_t dest = 0;
  double distance_km = 0.0;
  uint32_t schedule_id = 0;
  uint32_t aircraft_id = 0;
  uint32_t route_id = 0;
  uint32_t block_min = 0;
  uint32_t return_offset = 0;
  uint32_t pilots = 0;
  uint32_t cabin_crew = 0;
  uint32_t number_base = 0;
};

// Retires the one-off entries whose rotation is over, or that can never fly.
void retire_one_offs(GameState& g) {
  const uint64_t now = g.minute;
  // The entries with a flight still to finish: a walk of the flights for
  // each of the first few one-offs, then all found in one walk. Asked entry
  // by entry, a big airline's one-offs would each walk every flight; a set
  // of them all costs a small airline more than its few walks.
  constexpr int WALKS_BEFORE_SET = 16;
  int walks = 0;
  std::optional<std::unordered_set<uint32_t>> unfinished;
  auto active = [&](uint32_t id) {
    if (!unfinished && ++walks <= WALKS_BEFORE_SET)
      return std::any_of(g.flights.begin(), g.flights.end(),
                         [&](const Flight& f) { return f.schedule_id == id && !flights::is_finished(f.status); });
    if (!unfinished) {
      unfinished.emplace();
      for (const Flight& f : g.flights)
        if (f.schedule_id && !flights::is_finished(f.status)) unfinished->insert(*f.schedule_id);
    }
    return unfinished->contains(id);
  };
  std::vector<uint32_t> retired;
  for (const ScheduleEntry& e : g.schedules) {
    // An entry with a flight still to finish stays.
    if (!e.once_at || active(e.id)) continue;
    const auto offsets = g.rotation_offsets(e.aircraft_id, e.route_id, e.extra_ground_min);
    const bool retire =
        !offsets || now >= *e.once_at + offsets->second || (*e.once_at < now && !e.generated_until);
    if (retire) retired.push_back(e.id);
  }
  if (!retired.empty())
    std::erase_if(g.schedules, [&](const ScheduleEntry& e) {
      return e.once_at && std::find(retired.begin(), retired.end(), e.id) != retired.end();
    });
}

// The departures of an entry that entered the window since the last run,
// ascending.
std::vector<uint64_t> new_departures(const ScheduleEntry& e, uint64_t now) {
  std::vector<uint64_t> out;
  auto consider = [&](uint64_t m) {
    if (now <= m && m < now + schedule::HORIZON_MIN && (!e.generated_until || m > *e.generated_until))
      out.push_back(m);
  };
  if (e.once_at) {
    consider(*e.once_at);
  } else {
    for (uint64_t day = now / time::MINUTES_PER_DAY; day <= (now + schedule::HORIZON_MIN) / time::MINUTES_PER_DAY; ++day)
      if (e.days[schedule::weekday_of_day(day)]) consider(day * time::MINUTES_PER_DAY + e.dep_minute);
  }
  return out;
}

// What every entry adds in this run; entries with nothing new are left out.
std::vector<Plan> plan_departures(const GameState& g) {
  std::vector<Plan> plans;
  for (const ScheduleEntry& e : g.schedules) {
    const Aircraft* ac = g.aircraft_by_id(e.aircraft_id);
    const Route* route = g.route_by_id(e.route_id);
    if (!ac || !route) continue;

    // Most runs find nothing new for most entries: the departures are
    // looked for before anything else is worked out.
    Plan p;
    p.departures = new_departures(e, g.minute);
    if (p.departures.empty()) continue;
    const auto offsets = g.rotation_offsets(e.aircraft_id, e.route_id, e.extra_ground_min);
    if (!offsets) continue;

    const data::aircraft::AircraftType& type = GameState::ac_type(*ac);
    p.origin = route->origin;
    p.dest = route->dest;
    p.distance_km = route->distance_km;
    p.schedule_id = e.id;
    p.aircraft_id = e.aircraft_id;
    p.route_id = e.route_id;
    p.block_min = geo::block_minutes(route->distance_km, type.cruise_kmh);
    p.return_offset = offsets->first;
    p.pilots = type.pilots;
    p.cabin_crew = flights::cabin_crew_needed(*ac);
    p.number_base = schedule::flight_number_base(e);
    plans.push_back(std::move(p));
  }
  return plans;
}

// Both legs of every planned departure, outbound first; each entry then
// remembers its last departure.
void create_flights(GameState& g, const std::vector<Plan>& plans) {
  for (const Plan& p : plans) {
    for (const uint64_t m : p.departures) {
      for (uint8_t dir = 0; dir < 2; ++dir) {
        Flight f;
        f.id = g.take_id();
        f.number = fmt::format("{}{}", g.airline.code, p.number_base + dir);
        f.schedule_id = p.schedule_id;
        f.route_id = p.route_id;
        f.aircraft_id = p.aircraft_id;
        f.dir = dir;
        f.origin = dir == 0 ? p.origin : p.dest;
        f.dest = dir == 0 ? p.dest : p.origin;
        f.distance_km = p.distance_km;
        f.block_min = p.block_min;
        f.sched_dep = dir == 0 ? m : m + p.return_offset;
        f.pilots = p.pilots;
        f.cabin_crew = p.cabin_crew;
        g.flights.push_back(std::move(f));
      }
    }
    for (ScheduleEntry& e : g.schedules)
      if (e.id == p.schedule_id) {
        e.generated_until = p.departures.back();
        break;
      }
  }
}

}  // namespace

void GameState::generate_flights() {
  retire_one_offs(*this);
  create_flights(*this, plan_departures(*this));
}

}  // namespace engine::state
