// The simulation's autopilot. It plays like a cautious player: buy what the
// best unserved market can fill, staff up, give idle aircraft rotations, and
// dispatch one-off flights while a route's demand outruns today's seats.
#include "engine/autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demand.hpp"
#include "engine/flights.hpp"
#include "engine/geo.hpp"
#include "engine/num.hpp"
#include "engine/staff.hpp"
#include "engine/research.hpp"

namespace engine::sim {

namespace {

using data::airports::AIRPORT_COUNT;
using data::airports::AIRPORTS;
using state::Aircraft;
using state::Flight;
using state::FlightStatus;
using state::GameState;
using state::Route;

constexpr std::array<bool, 7> EVERY_DAY = {true, true, true, true, true, true, true};
constexpr std::array<bool, 7> NO_DAY = {};

bool has_weekly_entry(const GameState& g, uint32_t aircraft_id) {
  for (const state::ScheduleEntry& e : g.schedules)
    if (e.aircraft_id == aircraft_id && !e.once_at) return true;
  return false;
}

const Route* route_between(const GameState& g, uint64_t a, uint64_t b) {
  for (const Route& r : g.routes)
    if ((r.origin == a && r.dest == b) || (r.origin == b && r.dest == a)) return &r;
  return nullptr;
}

bool mentions_slot(const std::string& message) { return message.find("slot") != std::string::npos; }

// Seats a day the route's weekly entries already offer.
double weekly_seats_per_day(const GameState& g, uint32_t route_id) {
  double seats = 0.0;
  for (const state::ScheduleEntry& e : g.schedules) {
    if (e.route_id != route_id || e.once_at) continue;
    const Aircraft* a = g.aircraft_by_id(e.aircraft_id);
    if (!a) continue;
    const double s = GameState::ac_type(*a).is_freighter() ? 0.0 : static_cast<double>(cabin_seats(a->cabin));
    const auto days = static_cast<double>(std::count(e.days.begin(), e.days.end(), true));
    seats += days * s / 7.0;
  }
  return seats;
}

// Research: the first unreached step of the plan, when the bank allows.
void grow_research(GameState& g) {
  if (g.cash <= CASH_GATE) return;
  for (const auto& [area, target] : GROW_RESEARCH_PLAN) {
    if (research::level_of(g.research, area) >= target) continue;
    if (g.can_research(area)) (void)g.start_research(area);
    return;
  }
}

enum class Pass : uint8_t { Acquired, NothingFound, Stop };

// Aircraft that occupy the home airport's gates: those based there and those
// flying home to be based there.
uint64_t gates_in_use(const GameState& g, uint64_t home) {
  uint64_t n = 0;
  for (const Aircraft& a : g.aircraft)
    if (a.base == home) ++n;
  for (const Flight& f : g.flights) {
    if (!f.ferry || f.dest != home) continue;
    if (f.status == FlightStatus::Landed || f.status == FlightStatus::Cancelled) continue;
    const Aircraft* a = g.aircraft_by_id(f.aircraft_id);
    if (a && a->base != home) ++n;
  }
  return n;
}

Pass acquisition_pass(GameState& g) {
  const uint32_t level = g.airline_level();
  std::vector<const data::aircraft::AircraftType*> candidates;
  for (const auto& t : data::aircraft::AIRCRAFT_TYPES)
    if (!t.is_freighter() && g.type_required_level(t.code) <= level) candidates.push_back(&t);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto* a, const auto* b) { return a->max_seats > b->max_seats; });

  const uint64_t home = g.airline.home_airport;
  const int64_t budget = g.cash - RESERVE;
  for (const auto* t : candidates) {
    const auto best = best_destination(g, t->code, home);
    if (!best || best->second < DEMAND_FACTOR * static_cast<double>(t->max_seats)) continue;

    const state::AirportHolding* h = g.holding(home);
    const uint64_t gates = h ? uint64_t{h->gates_owned} + h->gates_leased : 0;
    if (!h || 2 * gates <= gates_in_use(g, home)) {
      if (!g.buy_gate(home) && !g.lease_gate(home)) return Pass::Stop;
    }

    const state::Cabin cabin = t->default_cabin;
    if (t->price <= budget && g.buy_aircraft(t->code, home, cabin)) return Pass::Acquired;
    if (g.is_unlocked(design::Feature::Leasing)) {
      const int64_t daily = num::round_i64(static_cast<double>(t->price) * LEASE_RATE);
      const int64_t deposit = daily > std::numeric_limits<int64_t>::max() / LEASE_DEPOSIT_DAYS
                                  ? std::numeric_limits<int64_t>::max()
                                  : LEASE_DEPOSIT_DAYS * daily;
      if (deposit <= budget && g.lease_aircraft(t->code, home, cabin)) return Pass::Acquired;
    }
  }
  return Pass::NothingFound;
}

void grow_acquisitions(GameState& g) {
  for (int pass = 0; pass < 2; ++pass) {
    if (g.cash <= CASH_GATE) return;
    if (acquisition_pass(g) != Pass::Acquired) return;
  }
}

// Daily rotations for one aircraft on its route: `count` rotations a day,
// each tried at 48 half-hour marks from its first time.
void schedule_rotations(GameState& g, uint32_t aircraft_id, uint32_t route_id, uint64_t base, uint64_t dest,
                        uint32_t cycle, uint32_t count) {
  const uint32_t step = (cycle + 4) / 5 * 5;
  for (uint32_t r = 0; r < count; ++r) {
    const uint64_t first = FIRST_ROTATION_MIN + uint64_t{r} * step;
    bool placed = false;
    for (uint32_t k = 0; k < ROTATION_TRIES && !placed; ++k) {
      const auto t = static_cast<uint32_t>((first + uint64_t{ROTATION_TRY_STEP} * k) % time::MINUTES_PER_DAY);
      for (uint32_t attempt = 0; attempt < SLOT_ATTEMPTS; ++attempt) {
        const auto added = g.add_entry(aircraft_id, route_id, t, EVERY_DAY, 0, std::nullopt);
        if (added) {
          placed = true;
          break;
        }
        if (!mentions_slot(added.error())) break;
        (void)g.buy_slots(dest, SLOTS_PER_REFUSAL);
        (void)g.buy_slots(base, SLOTS_PER_REFUSAL);
      }
    }
    if (!placed) return;
  }
}

void grow_routes(GameState& g) {
  const bool weekly_at_start = g.is_unlocked(design::Feature::WeeklySchedules);
  std::vector<uint32_t> idle;
  for (const Aircraft& a : g.aircraft) {
    const bool without = weekly_at_start ? !has_weekly_entry(g, a.id) : !g.last_route_of(a.id);
    if (without) idle.push_back(a.id);
  }

  for (const uint32_t id : idle) {
    const Aircraft* a = g.aircraft_by_id(id);
    if (!a) continue;
    const double seats = static_cast<double>(std::max<uint64_t>(cabin_seats(a->cabin), 1));
    const uint64_t base = a->base;
    const auto best = best_destination(g, a->type_id, base);
    if (!best) continue;
    const auto [dest, demand] = *best;

    uint32_t route_id = 0;
    if (const Route* r = route_between(g, base, dest)) {
      route_id = r->id;
    } else {
      const auto opened = g.open_route(base, dest);
      if (!opened) continue;
      route_id = *opened;
    }

    const auto plan = g.plan_rotation(id, route_id, 0, 0);
    if (!plan) continue;
    const uint32_t cycle = std::max<uint32_t>(plan->rotation_min, 60);

    uint32_t count = 1;
    if (g.is_unlocked(design::Feature::MultiRotations)) {
      const uint32_t fits = std::max<uint32_t>(ROTATION_SPAN_MIN / cycle, 1);
      const uint32_t need = num::saturate<uint32_t>(std::ceil(std::max(demand, 0.0) / seats));
      count = need == 0 ? 1 : std::min(fits, need);
    }

    if (g.is_unlocked(design::Feature::WeeklySchedules)) {
      schedule_rotations(g, id, route_id, base, dest, cycle, count);
    } else if (const auto m = g.earliest_departure(id, route_id)) {
      (void)g.add_entry(id, route_id, static_cast<uint32_t>(*m % time::MINUTES_PER_DAY), NO_DAY, 0, *m);
    }
  }
}

}  // namespace

uint64_t cabin_seats(const state::Cabin& cabin) { return uint64_t{cabin.y} + cabin.j + cabin.f; }

void grow_day(GameState& g) {
  grow_research(g);
  grow_acquisitions(g);
  staff_up(g);
  grow_routes(g);
  staff_up(g);
}

void staff_up(GameState& g) {
  for (uint8_t group = 0; group < state::STAFF_GROUP_COUNT; ++group) {
    const uint32_t need = g.required_staff(group);
    const uint32_t have = g.staff.groups[group].count;
    if (have >= need) continue;
    for (uint32_t batch = need - have; batch > 0; batch /= 2) {
      if (g.hire(group, batch)) break;
    }
  }
}

void hand_dispatch(GameState& g, DispatchCursors& cursors, bool prefer_last_route) {
  std::vector<uint32_t> ids;
  ids.reserve(g.aircraft.size());
  for (const Aircraft& a : g.aircraft) ids.push_back(a.id);

  // A route's rotations today and its demand are the same for every aircraft
  // this hour until a flight is added, so each is worked out once: the
  // rotations of every route in one walk over the flights (as rotations_today
  // counts them), the demand of a route when first asked for.
  std::vector<std::pair<uint32_t, uint32_t>> flown_today;  // (route id, rotations); empty: not counted yet
  std::vector<std::pair<uint32_t, double>> demand_of;
  auto flown_on = [&](uint32_t route_id) -> uint32_t {
    if (flown_today.empty()) {
      for (const Route& r : g.routes) flown_today.emplace_back(r.id, 0);
      const uint64_t day = g.minute / time::MINUTES_PER_DAY;
      auto count = [&](const Flight& f) {
        if (!f.route_id || f.dir != 0 || f.sched_dep / time::MINUTES_PER_DAY != day || f.status == FlightStatus::Cancelled)
          return;
        for (auto& [id, n] : flown_today)
          if (id == *f.route_id) ++n;
      };
      for (const Flight& f : g.flights) count(f);
      for (const Flight& f : g.flight_log) count(f);
    }
    for (const auto& [id, n] : flown_today)
      if (id == route_id) return n;
    return rotations_today(g, route_id, g.minute / time::MINUTES_PER_DAY);  // a route not in the list
  };
  auto demand_on = [&](const Route& r) -> double {
    for (const auto& [id, d] : demand_of)
      if (id == r.id) return d;
    demand_of.emplace_back(r.id, pair_demand(g, r.origin, r.dest));
    return demand_of.back().second;
  };

  std::vector<uint32_t> candidates;
  for (const uint32_t id : ids) {
    const std::optional<uint32_t> route_id = dispatch_route(g, id, cursors, prefer_last_route, candidates);
    if (!route_id) continue;
    const Route* r = g.route_by_id(*route_id);
    const uint32_t flown = flown_on(*route_id);
    if (!dispatch_flight(g, id, *route_id, flown, demand_on(*r))) continue;
    flown_today.clear();  // the new flights count from here on
    demand_of.clear();
  }
}

std::optional<uint32_t> dispatch_route(const GameState& g, uint32_t aircraft_id, DispatchCursors& cursors,
                                       bool prefer_last_route, std::vector<uint32_t>& scratch) {
  const Aircraft* a = g.aircraft_by_id(aircraft_id);
  if (!a || a->current_flight || a->maintenance || a->grounded || a->location != a->base) return std::nullopt;
  if (const auto next = g.next_departure(aircraft_id); next && *next < g.minute + DISPATCH_WINDOW_MIN)
    return std::nullopt;

  std::vector<uint32_t>& candidates = scratch;
  candidates.clear();
  for (const Route& r : g.routes)
    if (r.origin == a->base && g.check_aircraft_for_route(aircraft_id, r.id)) candidates.push_back(r.id);
  if (candidates.empty()) return std::nullopt;

  std::optional<uint32_t> last;
  if (prefer_last_route) last = g.last_route_of(aircraft_id);
  if (last && std::find(candidates.begin(), candidates.end(), *last) != candidates.end()) return *last;
  uint64_t& cursor = cursors[aircraft_id];
  const uint32_t route_id = candidates[static_cast<std::size_t>(cursor % candidates.size())];
  cursor += 1;
  return route_id;
}

bool dispatch_flight(GameState& g, uint32_t aircraft_id, uint32_t route_id, uint32_t flown, double demand) {
  const Aircraft* a = g.aircraft_by_id(aircraft_id);
  if (a == nullptr) return false;
  const double seats = static_cast<double>(std::max<uint64_t>(cabin_seats(a->cabin), 1));
  if (seats * flown >= demand) return false;
  const auto m = g.earliest_departure(aircraft_id, route_id);
  if (!m) return false;
  const uint64_t tod = *m % time::MINUTES_PER_DAY;
  if (tod < DISPATCH_DAY_FROM || tod >= DISPATCH_DAY_UNTIL) return false;
  (void)g.add_entry(aircraft_id, route_id, static_cast<uint32_t>(tod), NO_DAY, 0, *m);
  return true;
}

uint32_t rotations_today(const GameState& g, uint32_t route_id, uint64_t day) {
  uint32_t n = 0;
  auto count = [&](const Flight& f) {
    if (f.route_id == route_id && f.dir == 0 && f.sched_dep / time::MINUTES_PER_DAY == day && f.status != FlightStatus::Cancelled) ++n;
  };
  for (const Flight& f : g.flights) count(f);
  for (const Flight& f : g.flight_log) count(f);
  return n;
}

double pair_demand(const GameState& g, uint64_t a, uint64_t b) {
  const auto day = static_cast<uint32_t>(std::min<uint64_t>(g.minute / time::MINUTES_PER_DAY, std::numeric_limits<uint32_t>::max()));
  int32_t delta = 0;
  state::Prices fares;
  double popularity = 1.0;
  if (const Route* r = route_between(g, a, b)) {
    delta = r->competitor_delta;
    fares = r->prices;
    popularity = r->popularity;
  } else {
    const double distance = geo::airport_distance_km(a, b);
    const auto guide = demand::price_guide(a, b, distance, demand::competitors(a, b, 0));
    for (std::size_t c = 0; c < state::CLASS_COUNT; ++c) fares.pax[c] = num::round_half_away(guide.base[c]);
    fares.cargo = num::round_half_away(guide.cargo * 100.0) / 100.0;
  }
  auto sum = [](const std::array<double, state::CLASS_COUNT>& v) { return v[0] + v[1] + v[2]; };
  const double forward = sum(g.captured_demand_between(a, b, day, delta, fares, popularity));
  const double reverse = sum(g.captured_demand_between(b, a, day, delta, fares, popularity));
  if (std::isnan(reverse)) return forward;
  return std::min(forward, reverse);
}

std::optional<std::pair<uint64_t, double>> best_destination(const GameState& g, std::string_view type_code,
                                                            uint64_t origin) {
  const data::aircraft::AircraftType* t = data::aircraft::try_aircraft_type(type_code);
  if (!t || origin >= AIRPORT_COUNT) return std::nullopt;
  const auto& from = AIRPORTS[static_cast<std::size_t>(origin)];

  std::optional<std::pair<uint64_t, double>> kept;
  for (uint64_t j = 0; j < AIRPORT_COUNT; ++j) {
    if (j == origin) continue;
    const auto& to = AIRPORTS[static_cast<std::size_t>(j)];
    const double d = geo::airport_distance_km(origin, j);
    if (d > static_cast<double>(t->range_km)) continue;
    if (t->runway_m > to.runway_m || t->runway_m > from.runway_m) continue;
    if (2.0 * d / (ROUND_TRIP_SPEED_SHARE * static_cast<double>(t->cruise_kmh)) > ROUND_TRIP_LIMIT_H) continue;

    double demand = 0.0;
    if (const Route* r = route_between(g, origin, j)) {
      // A route flown from the other end belongs to another base's plan.
      if (r->origin == j) return std::nullopt;
      demand = pair_demand(g, origin, j) - weekly_seats_per_day(g, r->id);
    } else {
      if (!g.validate_route(origin, j)) continue;
      if (g.cash < ROUTE_RESERVE_PER_SIZE * to.size + ROUTE_RESERVE_BASE) continue;
      demand = pair_demand(g, origin, j);
    }
    if (!kept || demand > kept->second) kept = std::pair{j, demand};
  }
  return kept;
}

}  // namespace engine::sim
