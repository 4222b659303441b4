// Airport holdings: bases, gates, slots, facilities, and the slot counting
// that schedules and route closing rely on.
#include "engine/holdings.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/progression.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "engine/research.hpp"

namespace engine::network {

// The figures for size class n sit at index n - 1. Sizes 0 and 1 are handled apart because 0 - 1,
// converted to size_t, would become a huge index and be held at the largest class instead of the
// smallest. Size 9 gives min(8, 4) = 4, the last row.
const SizeFigures& size_figures(uint8_t size) {
  std::size_t i = size <= 1 ? 0 : std::min<std::size_t>(size - 1, SIZE_FIGURES.size() - 1);
  return SIZE_FIGURES[i];
}

// The row is not checked here, so callers must test it with known() first, as available_gates and
// available_slots do.
const SizeFigures& airport_figures(uint64_t airport) {
  return size_figures(data::airports::AIRPORTS[static_cast<std::size_t>(airport)].size);
}

namespace {

// Experience needed for levels 3, 6, 9, 12, 15 and 18: each allows one more base.
constexpr std::array<uint32_t, 6> BASE_LEVELS = {3, 6, 9, 12, 15, 18};

// Returns 0 to 6, the number of listed levels whose threshold the experience total has reached.
uint32_t base_steps(uint64_t xp) {
  uint32_t steps = 0;
  for (uint32_t level : BASE_LEVELS)
    if (xp >= progression::level_threshold(level)) ++steps;
  return steps;
}

}  // namespace

uint8_t facility_level(const state::AirportHolding& h, uint8_t facility) {
  switch (facility) {
    case 0: return h.lounge;
    case 1: return h.terminal;
    case 2: return h.hangar;
    case 3: return h.cargo_terminal;
    default: return 0;
  }
}

// One base is allowed from the start and one more for each step, so the result runs from 1 to 7.
uint32_t max_bases_for_xp(uint64_t xp) { return 1 + base_steps(xp); }

// The formula works only because BASE_LEVELS holds consecutive multiples of 3; changing that table
// means changing this too. With levels 3 and 6 reached but not 9, two steps allow three bases and
// the next level is 3 * (2 + 1) = 9.
uint32_t next_base_level_for_xp(uint64_t xp) { return 3 * (base_steps(xp) + 1); }

}  // namespace engine::network

namespace engine::state {

namespace {

using data::airports::AIRPORT_COUNT;
using data::airports::AIRPORTS;
using network::SizeFigures;

const data::airports::AirportInfo& info(uint64_t airport) { return AIRPORTS[static_cast<std::size_t>(airport)]; }

// The airport table is indexed without a bounds check, so this test must come before info() and
// airport_figures().
bool known(uint64_t airport) { return airport < AIRPORT_COUNT; }

// The part of a capacity that other airlines leave open; the floor is taken
// before the airline's own holding is subtracted.
uint64_t open_share(uint64_t airport, uint32_t capacity) {
  // A capacity of 60 with an occupancy of 0.875 leaves 7.5, which is floored to 7.
  double open = (1.0 - info(airport).slot_occupancy()) * static_cast<double>(capacity);
  return num::trunc_to<uint64_t>(std::floor(open));
}

// Gives a writable reference for upgrade_facility. Unlike the read-only version, an index above 3
// lands on the cargo terminal, so the index must be checked before the call.
uint8_t& facility_level(AirportHolding& h, uint8_t facility) {
  switch (facility) {
    case 0: return h.lounge;
    case 1: return h.terminal;
    case 2: return h.hangar;
    default: return h.cargo_terminal;
  }
}

using network::facility_level;

using research::level_of;

}  // namespace

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

uint32_t GameState::available_gates(uint64_t airport) const {
  if (!known(airport)) return 0;
  uint64_t held = 0;
  // The first operand is widened so that owned and leased gates are added in 64 bits and cannot
  // wrap.
  if (const AirportHolding* h = holding(airport)) held = uint64_t{h->gates_owned} + h->gates_leased;
  uint64_t free = num::sub_sat(open_share(airport, network::airport_figures(airport).gate_capacity), held);
  return static_cast<uint32_t>(std::min<uint64_t>(free, UINT32_MAX));
}

uint32_t GameState::available_slots(uint64_t airport) const {
  if (!known(airport)) return 0;
  uint64_t held = 0;
  if (const AirportHolding* h = holding(airport)) held = h->slots;
  // The subtraction saturates because the holding can exceed the open share: establishing a base
  // adds 10 slots without consulting this figure. With 7 open and 10 held, the result is 0.
  uint64_t free = num::sub_sat(open_share(airport, network::airport_figures(airport).slot_capacity), held);
  return static_cast<uint32_t>(std::min<uint64_t>(free, UINT32_MAX));
}

uint32_t GameState::max_bases() const { return network::max_bases_for_xp(airline.xp); }

uint32_t GameState::next_base_level() const { return network::next_base_level_for_xp(airline.xp); }

// Price of the next level. A result of 0 means there is nothing to buy (unknown airport, unknown
// facility or maximum level), not that the upgrade is free.
int64_t GameState::facility_cost(uint64_t airport, uint8_t facility) const {
  if (!known(airport) || facility >= network::FACILITY_COUNT) return 0;
  uint8_t level = 0;
  if (const AirportHolding* h = holding(airport)) level = facility_level(*h, facility);
  if (level >= network::MAX_FACILITY_LEVEL) return 0;
  // Each research level takes off 15 points of the full price, without compounding: level 2 leaves
  // 0.70 of it.
  double research_cut = 1.0 - 0.15 * level_of(research, ResearchArea::Facilities);
  double size = static_cast<double>(info(airport).size);
  double base = static_cast<double>(network::FACILITY_BASE_COSTS[facility]);
  // The price grows with airport size and with the level being bought. A hangar going from level 1
  // to 2 at a size 5 airport, without research, costs 5 / 3 * 2 * 5,000,000, rounded to
  // 16,666,667.
  return num::round_i64(research_cut * (size / 3.0 * ((level + 1) * base)));
}

// An airport without a holding counts as terminal level 0. Terminal level 2 with research level 1
// gives 2,500 * 3 * 1.2 = 9,000 passengers a day.
uint32_t GameState::handling_capacity(uint64_t airport) const {
  double per_day = network::HANDLING_PER_TERMINAL_LEVEL;
  if (const AirportHolding* h = holding(airport)) per_day *= h->terminal + 1.0;
  double research_gain = 1.0 + 0.2 * level_of(research, ResearchArea::Facilities);
  return num::round_u32(research_gain * per_day);
}

uint32_t GameState::handled_today(uint64_t airport) const {
  const AirportHolding* h = holding(airport);
  // The stored count belongs to the day in handled_day. A count from another day reads as 0, so
  // this query does not depend on a reset at midnight.
  if (!h || h->handled_day != minute / time::MINUTES_PER_DAY) return 0;
  return h->handled_pax;
}

// Counts slot use by weekday for repeating schedules; one_off_usage covers the entries with a
// once_at time. Entries whose route or rotation offsets cannot be found count nothing.
std::array<uint32_t, 7> GameState::slot_usage(uint64_t airport) const {
  std::array<uint32_t, 7> usage{};
  for (const ScheduleEntry& e : schedules) {
    if (e.once_at) continue;
    const Route* r = route_by_id(e.route_id);
    if (!r || (r->origin != airport && r->dest != airport)) continue;
    auto offsets = rotation_offsets(e.aircraft_id, e.route_id, e.extra_ground_min);
    if (!offsets) continue;
    // Whole days between the departure day and the use of the slot at the destination. A departure
    // at minute 1320 with an offset of 300 gives 1620 / 1440 = 1, the following day.
    uint64_t return_shift = (uint64_t{offsets->first} + e.dep_minute) / time::MINUTES_PER_DAY;
    for (std::size_t d = 0; d < usage.size(); ++d) {
      if (!e.days[d]) continue;
      if (r->origin == airport) usage[d] += 1;
      // The modulo wraps the week, so a shift of 1 from index 6 counts at index 0.
      if (r->dest == airport) usage[(d + return_shift) % 7] += 1;
    }
  }
  return usage;
}

// Here day is an absolute day number, game minutes divided by the minutes in a day, not a weekday
// index as in slot_usage.
uint32_t GameState::one_off_usage(uint64_t airport, uint32_t day) const {
  uint32_t count = 0;
  for (const ScheduleEntry& e : schedules) {
    if (!e.once_at) continue;
    const Route* r = route_by_id(e.route_id);
    if (!r) continue;
    auto offsets = rotation_offsets(e.aircraft_id, e.route_id, e.extra_ground_min);
    if (!offsets) continue;
    if (r->origin == airport && *e.once_at / time::MINUTES_PER_DAY == day) count += 1;
    // The two ends can fall on different days. With once_at 2800 and an offset of 200, the origin
    // counts on day 1 and the destination on day 2 (3000 / 1440).
    if (r->dest == airport && (*e.once_at + offsets->first) / time::MINUTES_PER_DAY == day) count += 1;
  }
  return count;
}

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------

std::expected<void, std::string> GameState::establish_base(uint64_t airport) {
  if (!known(airport)) return refuse("Unknown airport.");
  const auto& a = info(airport);
  // A holding alone does not make a base, since buy_slots can create one at any known airport;
  // only is_base refuses here.
  if (const AirportHolding* h = holding(airport); h && h->is_base)
    return refuse(fmt::format("{} is already one of your bases.", a.iata));
  if (auto open = airport_open(airport); !open) return open;
  if (bases().size() >= max_bases())
    return refuse(fmt::format("You already have the maximum number of bases ({}) for airline level {}.",
                              max_bases(), airline_level()));
  // The base comes with one owned gate, so at least one must be open.
  if (available_gates(airport) == 0) return refuse(fmt::format("No gates are available at {}.", a.iata));
  const int64_t cost = network::size_figures(a.size).base_cost;
  if (cash < cost)
    return refuse(fmt::format("Not enough cash: a base at {} costs {}.", a.iata, fmt_money_full(cost)));

  post(TxCategory::AirportInvestment, -cost, fmt::format("Established base at {}", a.iata));
  // The holding may already exist with bought slots, so the gate, slots and investment below are
  // added to what is there rather than set.
  AirportHolding& h = holding_mut_or_insert(airport);
  h.is_base = true;
  h.gates_owned = num::add_sat(h.gates_owned, 1u);
  h.slots = num::add_sat(h.slots, network::BASE_SLOTS);
  h.investment = num::add_sat_i64(h.investment, cost);
  add_xp(network::BASE_XP);
  notify(NoteLevel::Success, NoteCategory::Airport, "Base established",
         fmt::format("{} is now a base with 1 gate and {} slots.", a.city, network::BASE_SLOTS));
  return {};
}

namespace {

// The holding of a base, or the refusal every gate and facility operation shares.
template <typename State>
auto base_holding(State& game, uint64_t airport) -> std::expected<decltype(game.holding(airport)), std::string> {
  // The refusal text reads the airport table, so callers must check known() first. On success the
  // pointer is not null.
  auto* h = game.holding(airport);
  if (!h || !h->is_base) return std::unexpected(fmt::format("{} is not one of your bases.", info(airport).iata));
  return h;
}

}  // namespace

std::expected<void, std::string> GameState::buy_gate(uint64_t airport) {
  if (!known(airport)) return refuse("Unknown airport.");
  auto base = base_holding(*this, airport);
  if (!base) return refuse(std::move(base.error()));
  const auto& a = info(airport);
  if (available_gates(airport) == 0) return refuse(fmt::format("No gates are available at {}.", a.iata));
  const int64_t price = network::size_figures(a.size).gate_price;
  if (cash < price)
    return refuse(fmt::format("Not enough cash: a gate at {} costs {}.", a.iata, fmt_money_full(price)));

  post(TxCategory::AirportInvestment, -price, fmt::format("Gate purchased at {}", a.iata));
  // The first dereference opens the expected, the second the pointer inside it. The pointer was
  // obtained before post(), so this relies on posting leaving the holdings in place.
  AirportHolding& h = **base;
  h.gates_owned = num::add_sat(h.gates_owned, 1u);
  h.investment = num::add_sat_i64(h.investment, price);
  return {};
}

std::expected<void, std::string> GameState::lease_gate(uint64_t airport) {
  if (!known(airport)) return refuse("Unknown airport.");
  auto base = base_holding(*this, airport);
  if (!base) return refuse(std::move(base.error()));
  if (available_gates(airport) == 0) return refuse(fmt::format("No gates are available at {}.", info(airport).iata));
  // Paid day by day with the daily finance, nothing now.
  AirportHolding& h = **base;
  h.gates_leased = num::add_sat(h.gates_leased, 1u);
  return {};
}

std::expected<void, std::string> GameState::release_gate(uint64_t airport) {
  if (!known(airport)) return refuse("Unknown airport.");
  auto base = base_holding(*this, airport);
  if (!base) return refuse(std::move(base.error()));
  AirportHolding& h = **base;
  const auto& a = info(airport);
  // This also guarantees that the decrement at the end cannot wrap below zero.
  if (h.gates_leased == 0) return refuse(fmt::format("You do not lease any gate at {}.", a.iata));

  // Every gate parks two aircraft: those based here and those on their way
  // here on a transfer ferry.
  int64_t occupants = 0;
  for (const Aircraft& ac : aircraft)
    if (ac.base == airport) ++occupants;
  for (const Flight& f : flights) {
    if (!f.ferry || f.dest != airport) continue;
    // A finished or cancelled ferry no longer brings an aircraft here.
    if (f.status == FlightStatus::Landed || f.status == FlightStatus::Cancelled) continue;
    const Aircraft* ac = aircraft_by_id(f.aircraft_id);
    // An aircraft already based here was counted in the first loop, so it is left out to avoid
    // counting it twice.
    if (ac && ac->base != airport) ++occupants;
  }
  int64_t gates = int64_t{h.gates_owned} + h.gates_leased;
  // The left side is the parking left after the release, 2 * (gates - 1). With 3 gates, 4
  // occupants still fit and 5 are refused.
  if (2 * gates - 2 < occupants)
    return refuse(fmt::format("Too many aircraft are based at {}: move some elsewhere before releasing a gate.",
                              a.iata));
  h.gates_leased -= 1;
  return {};
}

// Slots need no base, only the unlocked feature.
std::expected<void, std::string> GameState::buy_slots(uint64_t airport, uint32_t count) {
  if (auto unlocked = require(design::Feature::BuySlots); !unlocked) return unlocked;
  if (count == 0) return refuse("Choose how many slots to buy.");
  if (!known(airport)) return refuse("Unknown airport.");
  const auto& a = info(airport);
  const uint32_t free = available_slots(airport);
  if (free < count) return refuse(fmt::format("Only {} slots are available at {}.", free, a.iata));
  // count is at most the free slots (a few hundred), so this cannot overflow.
  const int64_t cost = int64_t{count} * network::size_figures(a.size).slot_price;
  if (cash < cost)
    return refuse(fmt::format("Not enough cash: {} slots at {} cost {}.", count, a.iata, fmt_money_full(cost)));

  post(TxCategory::AirportInvestment, -cost, fmt::format("{} bought at {}", fmt_count(count, "slot", "slots"), a.iata));
  // The holding is created only after the last refusal, so a refused purchase leaves no empty
  // holding behind.
  AirportHolding& h = holding_mut_or_insert(airport);
  h.slots = num::add_sat(h.slots, count);
  h.investment = num::add_sat_i64(h.investment, cost);
  return {};
}

std::expected<void, std::string> GameState::upgrade_facility(uint64_t airport, uint8_t facility) {
  if (!known(airport)) return refuse("Unknown airport.");
  auto base = base_holding(*this, airport);
  if (!base) return refuse(std::move(base.error()));
  // The screens only offer the four facilities; anything else must not pick
  // one of them by accident.
  if (facility >= network::FACILITY_COUNT) return refuse("Unknown facility.");
  const auto& a = info(airport);
  AirportHolding& h = **base;
  // This refers to the field in the holding itself, so the increment below is what stores the
  // upgrade.
  uint8_t& level = facility_level(h, facility);
  const std::string_view name = network::FACILITY_NAMES[facility];
  // This test must precede the price: at the maximum level facility_cost returns 0, which would
  // pass the cash check and raise the level beyond the limit.
  if (level >= network::MAX_FACILITY_LEVEL)
    return refuse(fmt::format("The {} at {} is already at the maximum level.", text::ascii_lower(name), a.iata));
  // The price depends on the stored level, so it must be taken before the increment.
  const int64_t cost = facility_cost(airport, facility);
  if (cash < cost) return refuse(fmt::format("Not enough cash: the upgrade costs {}.", fmt_money_full(cost)));

  post(TxCategory::AirportInvestment, -cost, fmt::format("{} level {} at {}", name, level + 1, a.iata));
  level += 1;
  h.investment = num::add_sat_i64(h.investment, cost);
  return {};
}

}  // namespace engine::state
