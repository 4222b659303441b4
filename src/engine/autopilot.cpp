// The simulation's autopilot. It plays like a cautious player: buy what the
// best unserved market can fill, staff up, give idle aircraft rotations, and
// dispatch one-off flights while a route's demand outruns today's seats.
#include "engine/autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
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

}  // namespace

void route_idle_aircraft(GameState& g) {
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

uint64_t cabin_seats(const state::Cabin& cabin) { return uint64_t{cabin.y} + cabin.j + cabin.f; }

void grow_day(GameState& g) {
  grow_research(g);
  grow_acquisitions(g);
  staff_up(g);
  route_idle_aircraft(g);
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

namespace {

// Whether an aircraft may take a one-off now: at its base, free, and not
// due out within the dispatch window. The next departure is asked for only
// when the rest allows.
template <typename NextDeparture>
bool free_at_base(const GameState& g, const Aircraft& a, NextDeparture&& next_departure) {
  if (a.current_flight || a.maintenance || a.grounded || a.location != a.base) return false;
  const std::optional<uint64_t> next = next_departure();
  return !(next && *next < g.minute + DISPATCH_WINDOW_MIN);
}

// The route among the candidates: the last one when preferred and open to
// it, else the next in turn (the cursor is made and moved only then).
uint32_t choose_route(const std::vector<uint32_t>& candidates, std::optional<uint32_t> last, DispatchCursors& cursors,
                      uint32_t aircraft_id) {
  if (last && std::find(candidates.begin(), candidates.end(), *last) != candidates.end()) return *last;
  uint64_t& cursor = cursors[aircraft_id];
  const uint32_t route_id = candidates[static_cast<std::size_t>(cursor % candidates.size())];
  cursor += 1;
  return route_id;
}

// A one-off at the earliest departure `earliest` gives, when the route's
// flights today seat less than its demand and that departure falls within
// the dispatch day. Whether add_entry was called.
template <typename Earliest>
bool one_off_flight(GameState& g, uint32_t aircraft_id, uint32_t route_id, uint32_t flown, double demand,
                    Earliest&& earliest) {
  const Aircraft* a = g.aircraft_by_id(aircraft_id);
  if (a == nullptr) return false;
  const double seats = static_cast<double>(std::max<uint64_t>(cabin_seats(a->cabin), 1));
  if (seats * flown >= demand) return false;
  const auto m = earliest();
  if (!m) return false;
  const uint64_t tod = *m % time::MINUTES_PER_DAY;
  if (tod < DISPATCH_DAY_FROM || tod >= DISPATCH_DAY_UNTIL) return false;
  (void)g.add_entry(aircraft_id, route_id, static_cast<uint32_t>(tod), NO_DAY, 0, *m);
  return true;
}

// What a dispatch pass reads of the game, worked out once: every aircraft's
// next departure and last route, each route's rotations today and demand,
// whether a type may fly a route, and the schedule's facts the departure
// search reads. Asked for aircraft by aircraft, each of these walks the
// flights or the schedule again, and a big airline's pass would grow with
// its square. Adding a one-off changes only the schedule and the flights:
// the routes, the demand and what a type may fly stay as they were.
//
// The tables are flat, by the aircraft's or the route's place in the game's
// lists: a pass is made 24 times a game day, and tables of nodes cost more
// to make and free than a small airline's pass saves with them. For the
// same reason a small airline's handful of aircraft are asked of the game
// one by one: a table of every aircraft is made once a pass has asked this
// many times.
constexpr int ASKS_BEFORE_TABLE = 16;

struct PassView {
  std::optional<std::vector<std::optional<uint64_t>>> next_departures;
  std::optional<std::vector<std::optional<uint32_t>>> last_routes;
  int next_asks = 0;
  int last_asks = 0;
  std::optional<std::vector<uint32_t>> flown;
  std::vector<std::optional<double>> demand;
  // By the type's place in the catalogue (one past it for a code the
  // catalogue lacks) and the route's place: 0 not asked yet, 1 no, 2 yes.
  std::vector<uint8_t> type_fits;
  std::optional<GameState::ScheduleFacts> schedule;
  // Aircraft whose next departure and last route are asked of the game
  // afresh: those a flight was added for since the tables were made.
  std::vector<uint32_t> stale;

  void forget() { *this = PassView{}; }

  // A one-off was added: what it changed is brought up to date, the rest
  // kept. Adding appends its flights and one entry (and may retire others'
  // finished one-offs: then everything is worked out again).
  void added(const GameState& g, std::size_t flights_before, std::size_t entries_before) {
    if (g.flights.size() < flights_before || g.schedules.size() != entries_before + 1) {
      forget();
      return;
    }
    if (schedule) schedule->count(g, entries_before);
    for (std::size_t i = flights_before; i < g.flights.size(); ++i) {
      const Flight& f = g.flights[i];
      make_stale(f.aircraft_id);
      if (flown) count_flown(g, f);
    }
    make_stale(g.schedules.back().aircraft_id);
  }
  void make_stale(uint32_t aircraft_id) {
    if (!is_stale(aircraft_id)) stale.push_back(aircraft_id);
  }
  bool is_stale(uint32_t aircraft_id) const {
    return std::find(stale.begin(), stale.end(), aircraft_id) != stale.end();
  }

  // `a` is the game's aircraft of its id (the first of them).
  std::optional<uint64_t> next_departure(const GameState& g, const Aircraft& a) {
    if (is_stale(a.id) || (!next_departures && ++next_asks <= ASKS_BEFORE_TABLE)) return g.next_departure(a.id);
    if (!next_departures) next_departures = g.next_departures();
    return (*next_departures)[place(g, a)];
  }
  std::optional<uint32_t> last_route(const GameState& g, const Aircraft& a) {
    if (is_stale(a.id) || (!last_routes && ++last_asks <= ASKS_BEFORE_TABLE)) return g.last_route_of(a.id);
    if (!last_routes) last_routes = g.last_routes();
    return (*last_routes)[place(g, a)];
  }
  static std::size_t place(const GameState& g, const Aircraft& a) {
    return static_cast<std::size_t>(&a - g.aircraft.data());
  }
  static std::size_t place(const GameState& g, const Route& r) {
    return static_cast<std::size_t>(&r - g.routes.data());
  }
  // As rotations_today counts them.
  void count_flown(const GameState& g, const Flight& f) {
    const uint64_t day = g.minute / time::MINUTES_PER_DAY;
    if (f.route_id && f.dir == 0 && f.sched_dep / time::MINUTES_PER_DAY == day && f.status != FlightStatus::Cancelled)
      if (const Route* r = g.route_by_id(*f.route_id)) ++(*flown)[place(g, *r)];
  }
  // Every route in one walk; `r` is the game's route of its id.
  uint32_t flown_on(const GameState& g, const Route& r) {
    if (!flown) {
      flown.emplace(g.routes.size(), 0);
      for (const Flight& f : g.flights) count_flown(g, f);
      for (const Flight& f : g.flight_log) count_flown(g, f);
    }
    return (*flown)[place(g, r)];
  }
  double demand_on(const GameState& g, const Route& r) {
    if (demand.empty()) demand.resize(g.routes.size());
    std::optional<double>& d = demand[place(g, r)];
    if (!d) d = pair_demand(g, r.origin, r.dest);
    return *d;
  }
  // check_aircraft_for_route's acceptance, the type's part worked out once
  // per type and route. `type` is the aircraft's type's place in the
  // catalogue (see type_place).
  bool flies(const GameState& g, const Aircraft& a, std::size_t type, bool has_seats, const Route& r) {
    if (r.origin != a.base || a.grounded || !has_seats) return false;
    if (type_fits.empty()) type_fits.resize((data::aircraft::AIRCRAFT_TYPE_COUNT + 1) * g.routes.size());
    uint8_t& fits = type_fits[type * g.routes.size() + place(g, r)];
    if (fits == 0) fits = g.check_type_for_pair(a.type_id, r.origin, r.dest) ? 2 : 1;
    return fits == 2;
  }
  // A type's place in the catalogue, or one past it for a code it lacks.
  static std::size_t type_place(const data::aircraft::AircraftType* t) {
    return t ? static_cast<std::size_t>(t - data::aircraft::AIRCRAFT_TYPES.data()) : data::aircraft::AIRCRAFT_TYPE_COUNT;
  }
  const GameState::ScheduleFacts& facts(const GameState& g) {
    if (!schedule) schedule = g.schedule_facts();
    return *schedule;
  }
};

}  // namespace

void hand_dispatch(GameState& g, DispatchCursors& cursors, bool prefer_last_route) {
  PassView view;
  std::vector<uint32_t> candidates;
  // Adding a flight changes the schedule and the flights, never the fleet.
  for (std::size_t k = 0; k < g.aircraft.size(); ++k) {
    const uint32_t id = g.aircraft[k].id;
    const Aircraft* a = g.aircraft_by_id(id);
    if (!a || !free_at_base(g, *a, [&] { return view.next_departure(g, *a); })) continue;
    candidates.clear();
    const data::aircraft::AircraftType* t = data::aircraft::try_aircraft_type(a->type_id);
    const std::size_t type = PassView::type_place(t);
    const bool has_seats = (t ? *t : GameState::ac_type(*a)).is_freighter() || cabin_seats(a->cabin) > 0;
    for (const Route& r : g.routes)
      if (view.flies(g, *a, type, has_seats, r)) candidates.push_back(r.id);
    if (candidates.empty()) continue;
    const std::optional<uint32_t> last = prefer_last_route ? view.last_route(g, *a) : std::nullopt;
    const uint32_t route_id = choose_route(candidates, last, cursors, id);
    const Route* r = g.route_by_id(route_id);
    const uint32_t flown = view.flown_on(g, *r);
    const double demand = view.demand_on(g, *r);
    const std::size_t flights_before = g.flights.size(), entries_before = g.schedules.size();
    if (!one_off_flight(g, id, route_id, flown, demand,
                        [&] { return g.earliest_departure(id, route_id, view.facts(g)); }))
      continue;
    view.added(g, flights_before, entries_before);  // the new flights count from here on
  }
}

std::optional<uint32_t> dispatch_route(const GameState& g, uint32_t aircraft_id, DispatchCursors& cursors,
                                       bool prefer_last_route, std::vector<uint32_t>& scratch) {
  const Aircraft* a = g.aircraft_by_id(aircraft_id);
  if (!a || !free_at_base(g, *a, [&] { return g.next_departure(aircraft_id); })) return std::nullopt;
  std::vector<uint32_t>& candidates = scratch;
  candidates.clear();
  for (const Route& r : g.routes)
    if (r.origin == a->base && g.check_aircraft_for_route(aircraft_id, r.id)) candidates.push_back(r.id);
  if (candidates.empty()) return std::nullopt;
  const std::optional<uint32_t> last = prefer_last_route ? g.last_route_of(aircraft_id) : std::nullopt;
  return choose_route(candidates, last, cursors, aircraft_id);
}

bool dispatch_flight(GameState& g, uint32_t aircraft_id, uint32_t route_id, uint32_t flown, double demand) {
  return one_off_flight(g, aircraft_id, route_id, flown, demand, [&] { return g.earliest_departure(aircraft_id, route_id); });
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
