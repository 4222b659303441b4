/*
 * Hands out ids for new records and finds records again by id or airport. Routes and aircraft are
 * looked up through by_id, which scans a short list and searches a sorted index for a longer one;
 * flights and holdings are scanned in list order. The lookups return pointers into the game's own
 * lists, so a result must not be kept across a change to its list, and null means no match. The
 * remaining methods work out small values from the records, such as an aircraft's age or a daily
 * task's capped progress.
 */
#include "engine/state.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

#include "engine/num.hpp"

namespace engine::state {

// ---------------------------------------------------------------------------
// Record methods
// ---------------------------------------------------------------------------

void Aircraft::add_log(uint64_t time, std::string text) {
  log.push_back(LogEntry{time, std::move(text)});
  // New entries go to the back, so the surplus is cut from the front, where the oldest are.
  // Computing the excess also trims a log that was several entries too long.
  if (log.size() > MAX_AIRCRAFT_LOG) {
    auto excess = static_cast<std::ptrdiff_t>(log.size() - MAX_AIRCRAFT_LOG);
    log.erase(log.begin(), log.begin() + excess);
  }
}

std::string_view research_area_label(ResearchArea a) {
  auto i = static_cast<std::size_t>(a);
  // The bounds test gives an empty label for an enum value past the table.
  return i < RESEARCH_AREA_LABELS.size() ? RESEARCH_AREA_LABELS[i] : std::string_view{};
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

namespace {

// The return type follows the constness of the list, so one template serves both const and mutable
// lookups. The dereference inside decltype is never evaluated, so an empty list is fine.
template <typename List, typename Pred>
auto first_match(List& list, Pred pred) -> decltype(&*list.begin()) {
  auto it = std::find_if(list.begin(), list.end(), pred);
  return it == list.end() ? nullptr : &*it;
}

// Lists this short are scanned: a scan of so few costs less than a search
// of the index.
constexpr std::size_t SCANNED_LIST = 16;

// by_id for a longer list, through the index when it knows the id.
template <typename List>
[[gnu::noinline]] auto by_index(List& list, GameState::IdIndex& index, uint32_t id) -> decltype(&*list.begin()) {
  if (index.usable) {
    // Position 0 is the smallest partner an id can have, so the search lands on the id's entry if
    // there is one.
    const auto it = std::lower_bound(index.at.begin(), index.at.end(), std::pair<uint32_t, uint32_t>{id, 0});
    // The stored position may be stale after an insertion or removal, so it counts only if it
    // still lies in the list and holds this id.
    if (it != index.at.end() && it->first == id && it->second < list.size() && list[it->second].id == id)
      return &list[it->second];
  }
  // Scanning before rebuilding means an id that does not exist costs one walk but no sort, and
  // leaves the index as it was.
  auto* found = first_match(list, [id](const auto& r) { return r.id == id; });
  if (found == nullptr) return nullptr;
  // The index did not know it: the list has changed since it was made.
  index.at.clear();
  index.at.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) index.at.emplace_back(list[i].id, uint32_t(i));
  std::sort(index.at.begin(), index.at.end());
  // Sorting has put equal ids side by side. If any repeat, the index stays unused and lookups
  // scan, because the first match in list order must win.
  index.usable = std::adjacent_find(index.at.begin(), index.at.end(), [](const auto& a, const auto& b) {
                   return a.first == b.first;
                 }) == index.at.end();
  return found;
}

// The record with the id, the first in list order (see GameState::IdIndex).
template <typename List>
auto by_id(List& list, GameState::IdIndex& index, uint32_t id) -> decltype(&*list.begin()) {
  if (list.size() <= SCANNED_LIST) return first_match(list, [id](const auto& r) { return r.id == id; });
  return by_index(list, index, id);
}

}  // namespace

// ---------------------------------------------------------------------------
// Ids

uint32_t GameState::take_id() {
  constexpr uint32_t TOP = std::numeric_limits<uint32_t>::max();
  // The last id given this way is TOP - 1. The counter then rests at TOP, and every later call
  // takes the search below.
  if (next_id < TOP) return next_id++;

  // Only a save can bring the counter here; every id anything still names
  // (history and the ledger included) is taken.
  std::vector<uint32_t> used;
  auto use = [&used](uint32_t id) { used.push_back(id); };
  auto use_opt = [&used](const std::optional<uint32_t>& id) {
    if (id) used.push_back(*id);
  };
  for (const Aircraft& a : aircraft) {
    use(a.id);
    use_opt(a.current_flight);
  }
  for (const Route& r : routes) use(r.id);
  for (const ScheduleEntry& e : schedules) {
    use(e.id);
    use(e.aircraft_id);
    use(e.route_id);
  }
  // Shared by live and archived flights, since an archived one still names its aircraft, schedule
  // and route.
  auto use_flight = [&](const Flight& f) {
    use(f.id);
    use(f.aircraft_id);
    use_opt(f.schedule_id);
    use_opt(f.route_id);
  };
  for (const Flight& f : flights) use_flight(f);
  for (const Flight& f : flight_log) use_flight(f);
  for (const Loan& l : loans) use(l.id);
  for (const ActiveEvent& e : events) {
    use(e.id);
    use_opt(e.route_id);
  }
  for (const Notification& n : notifications) use(n.id);
  for (const Transaction& t : ledger.entries) {
    use_opt(t.aircraft);
    use_opt(t.route);
  }
  // In ascending order a single pass finds the lowest gap.
  std::sort(used.begin(), used.end());
  // Starting at 1 means 0 is never given. Used ids 1, 2, 2, 5 move the candidate to 2, then 3; the
  // repeated 2 is passed over and 5 ends the loop, so 3 is returned. The choice is not remembered,
  // so the caller must store the record before asking for another id.
  uint32_t candidate = 1;
  for (uint32_t id : used) {
    if (id > candidate) break;
    if (id == candidate) ++candidate;
  }
  return candidate < TOP ? candidate : TOP - 1;
}

const Route* GameState::route_by_id(uint32_t id) const { return by_id(routes, route_index, id); }
Route* GameState::route_by_id(uint32_t id) { return by_id(routes, route_index, id); }

const Aircraft* GameState::aircraft_by_id(uint32_t id) const { return by_id(aircraft, aircraft_index, id); }
Aircraft* GameState::aircraft_by_id(uint32_t id) { return by_id(aircraft, aircraft_index, id); }

const Flight* GameState::flight_by_id(uint32_t id) const {
  auto same = [id](const Flight& f) { return f.id == id; };
  if (const Flight* f = first_match(flights, same)) return f;
  return first_match(flight_log, same);
}
Flight* GameState::flight_by_id(uint32_t id) {
  // Reuses the const search. Casting const away is valid because this overload runs on a state
  // that is not const.
  return const_cast<Flight*>(std::as_const(*this).flight_by_id(id));
}

const AirportHolding* GameState::holding(uint64_t airport) const {
  return first_match(holdings, [airport](const AirportHolding& h) { return h.airport == airport; });
}
AirportHolding* GameState::holding(uint64_t airport) {
  return first_match(holdings, [airport](const AirportHolding& h) { return h.airport == airport; });
}

// Looking first keeps the list at one holding per airport. Appending may move the list's storage,
// so pointers and references to other holdings must be fetched again afterwards.
AirportHolding& GameState::holding_mut_or_insert(uint64_t airport) {
  if (AirportHolding* h = holding(airport)) return *h;
  AirportHolding fresh;
  fresh.airport = airport;
  holdings.push_back(fresh);
  return holdings.back();
}

std::vector<uint64_t> GameState::bases() const {
  std::vector<uint64_t> out;
  for (const AirportHolding& h : holdings)
    if (h.is_base) out.push_back(h.airport);
  return out;
}

const data::aircraft::AircraftType& GameState::ac_type(const Aircraft& a) {
  return data::aircraft::aircraft_type(a.type_id);
}

double GameState::age_years(uint32_t aircraft_id) const {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return 0.0;
  // Saturates at 0 if the acquisition lies after the current minute, so the age never falls below
  // the one at acquisition through this term.
  uint64_t held = num::sub_sat(minute, a->acquired_at);
  return a->age_at_acquisition + static_cast<double>(held) / MINUTES_PER_YEAR;
}

}  // namespace engine::state

namespace engine::daily {

// A cargo target is multiplied by 1,000 to match the finer unit that progress counts in: 5 becomes
// 5,000. A target too large for that saturates instead of wrapping.
uint64_t DailyTask::effective_target() const {
  if (kind != TaskKind::CargoTonnes) return target;
  return target > UINT64_MAX / 1000 ? UINT64_MAX : target * 1000;
}

void DailyTask::advance(uint64_t amount) {
  // The cap is the scaled target, so progress stops exactly there however large the amount, and
  // the saturating sum cannot wrap below it.
  progress = std::min(num::add_sat(progress, amount), effective_target());
}

}  // namespace engine::daily
