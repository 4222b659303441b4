// The flight life cycle: the minute's work list, boarding with its checks and
// one-time rolls, delays, cancellations, departure, archiving, and the flight
// queries of the step and the screens. Landing is in completion.cpp.
#include "engine/flights.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/rotation.hpp"
#include "engine/staff.hpp"
#include "engine/research.hpp"

namespace engine::flights {

using state::Aircraft;
using state::Flight;
using state::FlightStatus;
using state::GameState;

uint32_t cabin_crew_needed(const Aircraft& aircraft) {
  if (GameState::ac_type(aircraft).is_freighter()) return 0;
  const uint64_t units = staff::cabin_crew_units(aircraft.cabin);
  return units > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(units);
}

uint32_t turnaround_for(const GameState& game, const Aircraft& aircraft) {
  const state::AirportHolding* base = game.holding(aircraft.base);
  return schedule::turnaround_minutes(GameState::ac_type(aircraft), base ? base->terminal : 0,
                                      research::level_of(game.research, state::ResearchArea::Operations));
}

std::vector<std::pair<Step, uint32_t>> work_list(const GameState& game) {
  const uint64_t now = game.minute;
  std::vector<std::pair<Step, uint32_t>> work;
  for (const Flight& f : game.flights) {
    const uint64_t dep = departure(f);
    // Most live flights are still to board: that test comes first, before
    // the jump over the other states.
    const FlightStatus status = f.status;
    if (status == FlightStatus::Scheduled || status == FlightStatus::Delayed) {
      if (now + BOARDING_LEAD_MIN >= dep) work.emplace_back(Step::Board, f.id);
      continue;
    }
    switch (status) {
      case FlightStatus::Scheduled:
      case FlightStatus::Delayed:
        if (now + BOARDING_LEAD_MIN >= dep) work.emplace_back(Step::Board, f.id);
        break;
      case FlightStatus::Boarding:
        if (now >= dep) work.emplace_back(Step::Depart, f.id);
        break;
      case FlightStatus::Departed:
        if (now >= dep + TAXI_MIN) work.emplace_back(Step::Airborne, f.id);
        break;
      case FlightStatus::InFlight:
        if (now >= dep + f.block_min) work.emplace_back(Step::Arrive, f.id);
        break;
      case FlightStatus::Landed:
      case FlightStatus::Cancelled:
        if (!f.landed_at || now >= *f.landed_at + ARCHIVE_AFTER_MIN) work.emplace_back(Step::Archive, f.id);
        break;
    }
  }
  if (work.size() > 1)
    std::stable_sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return work;
}

void archive_flights(GameState& game, const std::function<bool(const Flight&)>& pred) {
  // The kept flights close up in place, in their order: most calls move out
  // one or two of some fifty.
  std::vector<Flight> done;
  auto kept = game.flights.begin();
  for (auto it = game.flights.begin(); it != game.flights.end(); ++it) {
    if (pred(*it)) {
      done.push_back(std::move(*it));
    } else {
      if (kept != it) *kept = std::move(*it);
      ++kept;
    }
  }
  game.flights.erase(kept, game.flights.end());
  if (done.empty()) return;

  // Pushing in landing order leaves the latest landing at the front. A flight
  // without a landing minute counts as landed at 0.
  std::stable_sort(done.begin(), done.end(), [](const Flight& a, const Flight& b) {
    return a.landed_at.value_or(0) < b.landed_at.value_or(0);
  });
  for (Flight& f : done) game.flight_log.push_front(std::move(f));
  if (game.flight_log.size() > state::MAX_FLIGHT_LOG) game.flight_log.resize(state::MAX_FLIGHT_LOG);
}

uint64_t airborne_count(const state::GameState& game) {
  return uint64_t(std::count_if(game.flights.begin(), game.flights.end(),
                                [](const state::Flight& f) { return is_airborne(f.status); }));
}

}  // namespace engine::flights

namespace engine::state {

namespace {

using data::airports::iata_of;

using data::airports::AIRPORT_COUNT;
using data::airports::AIRPORTS;
using flights::departure;
using flights::is_underway;

Flight* live_flight(std::vector<Flight>& list, uint32_t id) {
  for (Flight& f : list)
    if (f.id == id) return &f;
  return nullptr;
}

const Flight* live_flight(const std::vector<Flight>& list, uint32_t id) {
  for (const Flight& f : list)
    if (f.id == id) return &f;
  return nullptr;
}

// How late the airline's handling at an airport is running today: passengers
// already handled over the capacity of its terminal, minus one.
std::optional<double> congestion_over(const GameState& g, uint64_t airport) {
  const AirportHolding* h = g.holding(airport);
  if (!h || !h->is_base || h->handled_day != g.minute / MINUTES_PER_DAY) return std::nullopt;
  const double capacity = std::max(1u, g.handling_capacity(airport));
  return static_cast<double>(g.handled_today(airport)) / capacity - 1.0;
}

// The first airport disruption running now at the airport.
const ActiveEvent* disruption_at(const GameState& g, uint64_t airport) {
  for (const ActiveEvent& e : g.events)
    if (e.kind == EventKind::AirportDisruption && e.airport == airport && e.start <= g.minute && g.minute < e.end)
      return &e;
  return nullptr;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

// Waiting for the aircraft: another delay, and the flight is given up once
// the total passes the limit.
void wait_for_aircraft(GameState& g, uint32_t flight_id) {
  const uint32_t total =
      GameState::delay_flight(g.flights, flight_id, flights::AIRCRAFT_WAIT_MIN, "Waiting for the aircraft");
  if (total > flights::AIRCRAFT_WAIT_LIMIT) g.cancel_flight(flight_id, "Aircraft not available: delayed over 6 hours");
}

// The one-time rolls of a flight's first boarding check. True when they
// ended the step (a delay or a technical failure).
bool roll_checks(GameState& g, uint32_t flight_id, rng::Rng& rng) {
  Flight& f = *live_flight(g.flights, flight_id);
  f.checks_rolled = true;
  const uint64_t origin = f.origin;
  const uint64_t dest = f.dest;
  const uint32_t aircraft_id = f.aircraft_id;
  const Aircraft& a = *g.aircraft_by_id(aircraft_id);
  uint32_t extra = 0;
  std::vector<std::string> reasons;

  // Technical: worn aircraft and too few engineers break down more often.
  const double r = rng.unit();
  const double cover = std::min(g.coverage(staff::group_index(staff::Group::Engineers)), 1.0);
  const double p = (std::max(60.0 - a.condition, 0.0) / 60.0 * 0.06 + 0.003) * (2.0 - cover);
  if (p > r) {
    g.stats.technical = num::add_sat(g.stats.technical, uint64_t{1});
    const double r2 = rng.unit();
    if (r2 < 0.75) {
      extra = num::add_sat(extra, static_cast<uint32_t>(rng.range_u64(30, 150)));
      reasons.emplace_back("Technical issue");
    } else {
      const std::string reg = a.registration;
      g.cancel_flight(flight_id, "Technical failure: aircraft on ground");
      const int64_t cost = g.maintenance_cost(aircraft_id, MaintKind::Unscheduled);
      const uint32_t minutes = g.maintenance_duration_with(aircraft_id, MaintKind::Unscheduled, rng);
      g.start_job(aircraft_id, MaintKind::Unscheduled, cost, minutes, std::nullopt, std::nullopt);
      g.notify(NoteLevel::Danger, NoteCategory::Fleet, "Aircraft on ground",
               fmt::format("{} suffered a technical failure and is in for repairs for about {}.", reg,
                           fmt_duration(minutes)));
      return true;
    }
  }

  // Ground staff: a short-handed ramp turns aircraft late.
  const uint8_t ground = staff::group_index(staff::Group::GroundStaff);
  if (const uint32_t need = g.required_staff(ground); need > 0) {
    const double share = static_cast<double>(g.staff.groups[ground].count) / static_cast<double>(need);
    if (share < 1.0) {
      const double r3 = rng.unit();
      if (1.0 - share > r3) {
        extra = num::add_sat(extra, static_cast<uint32_t>(rng.range_u64(10, 40)));
        reasons.emplace_back("Ground staff shortage");
      }
    }
  }

  // Congestion at a base handling more passengers today than its terminal takes.
  if (const auto over = congestion_over(g, origin); over && *over > 0.0) {
    const double r4 = rng.unit();
    if (2.0 * *over > r4) {
      extra = num::add_sat(extra, static_cast<uint32_t>(rng.range_u64(15, 45)));
      reasons.emplace_back("Airport congestion");
    }
  }

  // A disruption at either end.
  const ActiveEvent* disruption = disruption_at(g, origin);
  if (!disruption) disruption = disruption_at(g, dest);
  if (disruption) {
    const uint64_t where = *disruption->airport;
    if (rng.coin()) {
      extra = num::add_sat(extra, static_cast<uint32_t>(rng.range_u64(45, 150)));
      reasons.push_back(fmt::format("Disruption at {}", iata_of(where)));
    }
  }

  if (extra == 0) return false;
  const std::string why = join(reasons, ", ");
  GameState::delay_flight(g.flights, flight_id, extra, why);
  const Flight& late = *live_flight(g.flights, flight_id);
  g.notify(NoteLevel::Warning, NoteCategory::Flight, "Flight delayed",
           fmt::format("{} {} to {} is delayed by {} minutes: {}.", late.number, iata_of(late.origin), iata_of(late.dest),
                       extra, why));
  return true;
}

// Whether the aircraft is here and free for the flight (`a` its aircraft);
// otherwise the flight is cancelled, delayed or left to wait, and false.
bool aircraft_free(GameState& g, const Flight& f, const Aircraft& a, uint32_t flight_id) {
  const uint64_t now = g.minute;
  const std::optional<uint64_t> ready = g.aircraft_ready_at(a.id, f.origin);

  if (f.dir == 1 && !f.ferry && !ready && g.outbound_cancelled(f)) {
    g.cancel_flight(flight_id, "Inbound flight cancelled");
    return false;
  }

  const uint64_t dep = departure(f);
  if (a.maintenance) {
    // A job that ends in time lets the flight wait without a delay.
    if (a.maintenance->end > dep) g.cancel_flight(flight_id, "Aircraft unavailable: in maintenance");
    return false;
  }
  if (a.grounded) {
    g.cancel_flight(flight_id, "Aircraft unavailable: grounded");
    return false;
  }

  if (ready) {
    if (*ready <= now) return true;
    // Back in time for the departure: just wait; later: delay.
    if (*ready > dep) wait_for_aircraft(g, flight_id);
    return false;
  }
  // The aircraft is still to come here on an earlier flight of its own.
  const bool inbound = std::any_of(g.flights.begin(), g.flights.end(), [&](const Flight& o) {
    return o.aircraft_id == f.aircraft_id && o.id != f.id && o.dest == f.origin && o.sched_dep < f.sched_dep &&
           (o.status == FlightStatus::Scheduled || o.status == FlightStatus::Delayed);
  });
  if (inbound) {
    wait_for_aircraft(g, flight_id);
  } else {
    g.cancel_flight(flight_id, fmt::format("Aircraft is not at {}", iata_of(f.origin)));
  }
  return false;
}

// Whether the flight's crew is free; otherwise it waits for them (and is
// cancelled once it has waited too long), and false.
bool crew_free(GameState& g, const Flight& f, uint32_t flight_id) {
  const auto [free_pilots, free_cabin] = g.available_crew();
  if (free_pilots >= f.pilots && free_cabin >= f.cabin_crew) return true;
  const uint32_t total = GameState::delay_flight(g.flights, flight_id, flights::CREW_WAIT_MIN, "Waiting for crew");
  const Flight waiting = *live_flight(g.flights, flight_id);
  g.warn_staff_shortage(free_pilots, free_cabin, waiting);
  if (total > flights::CREW_WAIT_LIMIT) g.cancel_flight(flight_id, "Crew shortage: no crew available");
  return false;
}

// Boarding: prices locked, passengers (less the no-shows) and cargo aboard,
// the crew on duty.
void take_aboard(GameState& g, uint32_t flight_id, rng::Rng& rng) {
  // Pointers are taken afresh after each step that may add a flight or a note.
  Flight* f = live_flight(g.flights, flight_id);
  const Route* route = f->route_id ? g.route_by_id(*f->route_id) : nullptr;
  f->locked_prices = route ? std::optional<Prices>(route->prices) : std::nullopt;

  const GameState::Bookings bookings = g.take_bookings(flight_id);
  std::array<uint32_t, CLASS_COUNT> carried{};
  for (std::size_t c = 0; c < CLASS_COUNT; ++c) {
    const uint32_t no_shows = num::round_u32(rng.range_f64(0.0, 0.04) * bookings.pax[c]);
    carried[c] = num::sub_sat(bookings.pax[c], no_shows);
  }

  f = live_flight(g.flights, flight_id);
  const uint64_t on_duty_until = departure(*f) + f->block_min + std::max<uint64_t>(f->block_min, 60);
  g.assign_crew(f->pilots, f->cabin_crew, on_duty_until);
  f->booked = bookings.pax;
  f->carried = carried;
  f->cargo_kg = bookings.cargo_kg;
  f->bookings_final = true;
  f->status = FlightStatus::Boarding;
  g.aircraft_by_id(f->aircraft_id)->current_flight = flight_id;
}

// The Board step: the checks in order, the first that applies ends it; a
// flight that passes them all boards.
// `f` is the live flight with that id, as the caller just found it.
void board(GameState& g, Flight* f, uint32_t flight_id, rng::Rng& rng) {
  Aircraft* a = g.aircraft_by_id(f->aircraft_id);

  // The cabin may have been refitted since the flight was generated.
  if (a && !f->ferry) {
    const uint32_t crew = flights::cabin_crew_needed(*a);
    if (f->cabin_crew != crew) f->cabin_crew = crew;
  }
  if (!a) {
    g.cancel_flight(flight_id, "Aircraft no longer in the fleet");
    return;
  }

  // A stale current flight (gone, another aircraft's or no longer under way)
  // must not block the aircraft.
  if (a->current_flight) {
    const Flight* cur = live_flight(g.flights, *a->current_flight);
    if (!cur || cur->aircraft_id != a->id || !is_underway(cur->status)) a->current_flight.reset();
  }

  if (!aircraft_free(g, *f, *a, flight_id) || !crew_free(g, *f, flight_id)) return;
  if (!f->checks_rolled && roll_checks(g, flight_id, rng)) return;
  take_aboard(g, flight_id, rng);
}

}  // namespace

// ---------------------------------------------------------------------------
// The minute's flight steps
// ---------------------------------------------------------------------------

void GameState::process_flights_with(rng::Rng& rng) {
  const std::vector<std::pair<flights::Step, uint32_t>> work = flights::work_list(*this);
  std::vector<uint32_t> to_archive;
  for (const auto& [step, id] : work) {
    Flight* f = live_flight(flights, id);
    if (!f) continue;
    switch (step) {
      case flights::Step::Arrive: complete_flight(id); break;
      case flights::Step::Airborne: f->status = FlightStatus::InFlight; break;
      case flights::Step::Depart: depart_flight(id); break;
      case flights::Step::Board: board(*this, f, id, rng); break;
      case flights::Step::Archive: to_archive.push_back(id); break;
    }
  }
  if (to_archive.empty()) return;
  auto due = [&](const Flight& f) {
    return flights::is_finished(f.status) && std::find(to_archive.begin(), to_archive.end(), f.id) != to_archive.end();
  };
  if (std::any_of(flights.begin(), flights.end(), due)) flights::archive_flights(*this, due);
}

// ---------------------------------------------------------------------------
// Delays, cancellations, departures
// ---------------------------------------------------------------------------

uint32_t GameState::delay_flight(std::vector<Flight>& list, uint32_t flight_id, uint32_t minutes, std::string reason) {
  Flight* f = live_flight(list, flight_id);
  if (!f) return 0;
  f->delay_min = num::add_sat(f->delay_min, minutes);
  f->status = FlightStatus::Delayed;
  f->note = std::move(reason);
  return f->delay_min;
}

void GameState::cancel_flight(uint32_t flight_id, std::string_view reason) {
  Flight* f = live_flight(flights, flight_id);
  if (!f) return;
  if (f->status != FlightStatus::Scheduled && f->status != FlightStatus::Boarding &&
      f->status != FlightStatus::Delayed)
    return;
  // The reason may point into the flight's own note, which is replaced next.
  const std::string text = fmt::format("{} {} to {} was cancelled: {}.", f->number, iata_of(f->origin), iata_of(f->dest),
                                       reason);
  f->status = FlightStatus::Cancelled;
  f->note = std::string(reason);
  f->landed_at = minute;
  if (Aircraft* a = aircraft_by_id(f->aircraft_id); a && a->current_flight == flight_id) a->current_flight.reset();

  if (!f->ferry) {
    airline.reputation = num::clamp(airline.reputation - 0.3, 0.0, 100.0);
    if (f->route_id)
      if (Route* r = route_by_id(*f->route_id)) {
        r->popularity = num::clamp(r->popularity - 0.01, 0.7, 1.3);
        r->stats.cancelled = num::add_sat(r->stats.cancelled, 1u);
      }
    stats.cancelled = num::add_sat(stats.cancelled, uint64_t{1});
    DayReport& day = today_report_mut();
    day.cancelled = num::add_sat(day.cancelled, 1u);
    task_event(daily::TaskEvent{daily::TaskEvent::FlightCancelled{}});
  }
  notify(NoteLevel::Warning, NoteCategory::Flight, "Flight cancelled", text);
}

void GameState::depart_flight(uint32_t flight_id) {
  Flight* f = live_flight(flights, flight_id);
  // Only a boarded flight has its crew, passengers and aircraft.
  if (!f || f->status != FlightStatus::Boarding) return;
  f->status = FlightStatus::Departed;
  if (settings.flight_movement_notes)
    notify(NoteLevel::Info, NoteCategory::Flight, "Flight departed",
           fmt::format("{} departed {} for {}.", f->number, iata_of(f->origin), iata_of(f->dest)));
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

std::optional<uint64_t> GameState::aircraft_ready_at(uint32_t aircraft_id, uint64_t airport) const {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return std::nullopt;
  if (a->current_flight)
    if (const Flight* g = live_flight(flights, *a->current_flight)) {
      if (g->dest == airport && is_underway(g->status))
        return departure(*g) + g->block_min + flights::turnaround_for(*this, *a);
      return std::nullopt;
    }
  if (a->location == airport) return a->busy_until;
  return std::nullopt;
}

bool GameState::outbound_cancelled(const Flight& flight) const {
  if (!flight.schedule_id) return false;
  const Flight* best = nullptr;
  auto consider = [&](const Flight& o) {
    if (o.schedule_id != flight.schedule_id || o.dir != 0 || o.sched_dep >= flight.sched_dep) return;
    if (!best || o.sched_dep >= best->sched_dep) best = &o;
  };
  for (const Flight& o : flights) consider(o);
  for (const Flight& o : flight_log) consider(o);
  return best && best->status == FlightStatus::Cancelled;
}

void GameState::warn_staff_shortage(uint32_t free_pilots, uint32_t free_cabin, const Flight& flight) {
  const uint64_t today64 = minute / MINUTES_PER_DAY;
  const auto today = static_cast<uint32_t>(std::min<uint64_t>(today64, UINT32_MAX));
  // Day 0 cannot be told from the initial last_shortage_day of 0; an earlier
  // warning in the list tells instead.
  if (today == 0) {
    if (std::any_of(notifications.begin(), notifications.end(),
                    [](const Notification& n) { return n.title == "Staff shortage"; }))
      return;
  } else if (staff.last_shortage_day >= today) {
    return;
  }
  staff.last_shortage_day = today;
  notify(NoteLevel::Warning, NoteCategory::Staff, "Staff shortage",
         fmt::format("Flights are waiting for crew: {} needs {} pilots and {} cabin crew but only {} pilots and {} "
                     "cabin crew are free. Hire more staff.",
                     iata_of(flight.origin), flight.pilots, flight.cabin_crew, free_pilots, free_cabin));
}

std::optional<double> GameState::flight_progress(uint32_t flight_id) const {
  const Flight* f = flight_by_id(flight_id);
  if (!f || f->block_min == 0) return std::nullopt;
  if (f->status != FlightStatus::Departed && f->status != FlightStatus::InFlight) return std::nullopt;
  const uint64_t flown = num::sub_sat(minute, departure(*f));
  return std::min(static_cast<double>(flown) / static_cast<double>(f->block_min), 1.0);
}

const Flight* GameState::active_flight_of(uint32_t aircraft_id) const {
  for (const Flight& f : flights)
    if (f.aircraft_id == aircraft_id && is_underway(f.status)) return &f;
  return nullptr;
}

}  // namespace engine::state
