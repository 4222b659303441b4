// Landing a flight: its money into the ledger, wear and history of the
// aircraft, route, airline and day statistics, reputation, experience, daily
// tasks, airport traffic, notices and the automatic A-check.
#include <algorithm>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/flights.hpp"
#include "engine/format.hpp"
#include "engine/maintenance.hpp"
#include "engine/num.hpp"
#include "engine/staff.hpp"
#include "engine/state.hpp"
#include "engine/research.hpp"

namespace engine::state {

namespace {

using data::airports::iata_of;

using data::airports::AIRPORT_COUNT;
using data::airports::AIRPORTS;

constexpr uint32_t ON_TIME_LIMIT = 15;     // minutes of delay still counted on time
constexpr uint32_t LONG_DELAY = 60;        // beyond this, popularity and reputation suffer
constexpr double STAFF_XP_PER_FLIGHT = 0.02;

using research::level_of;

uint32_t seat_count(const Aircraft& a) {
  if (GameState::ac_type(a).is_freighter()) return 0;
  const uint64_t seats = uint64_t{a.cabin.y} + a.cabin.j + a.cabin.f;
  return seats > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(seats);
}

// Adds to today's entry of a per-day list, or opens one; keeps the newest 30.
template <typename T>
void add_to_day(std::vector<std::pair<uint32_t, T>>& list, uint32_t today, T amount) {
  if (!list.empty() && list.back().first == today)
    list.back().second = num::add_sat(list.back().second, amount);
  else
    list.emplace_back(today, amount);
  if (list.size() > ROUTE_HISTORY_DAYS)
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - ROUTE_HISTORY_DAYS));
}

void count_traffic(GameState& g, uint64_t airport, uint32_t today, uint32_t pax) {
  AirportHolding* h = g.holding(airport);
  if (!h || !h->is_base) return;
  if (h->handled_day == today) {
    h->handled_pax = num::add_sat(h->handled_pax, pax);
  } else {
    h->handled_day = today;
    h->handled_pax = pax;
  }
}

}  // namespace

void GameState::complete_flight(uint32_t flight_id) {
  auto find = [&]() -> Flight* {
    for (Flight& f : flights)
      if (f.id == flight_id) return &f;
    return nullptr;
  };
  Flight* fp = find();
  if (!fp || flights::is_finished(fp->status)) return;
  const uint64_t now = minute;

  Aircraft* ap = aircraft_by_id(fp->aircraft_id);
  if (!ap) {
    fp->status = FlightStatus::Landed;
    fp->landed_at = now;
    return;
  }
  // Copies: the postings and notices below must not be able to pull the
  // records out from under us.
  const Flight f = *fp;
  const uint32_t aircraft_id = ap->id;
  const uint32_t seats = seat_count(*ap);
  const double age = age_years(aircraft_id);
  const uint32_t delay = f.delay_min;
  const bool on_time = delay < ON_TIME_LIMIT;
  const uint64_t carried64 = uint64_t{f.carried[0]} + f.carried[1] + f.carried[2];
  const uint32_t carried = carried64 > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(carried64);
  const auto today = static_cast<uint32_t>(std::min<uint64_t>(now / MINUTES_PER_DAY, UINT32_MAX));
  const Route* route = f.route_id ? route_by_id(*f.route_id) : nullptr;

  // Economics at the prices the passengers paid.
  FlightParams params;
  params.type_code = ap->type_id;
  params.origin = f.origin;
  params.dest = f.dest;
  params.distance_km = f.distance_km;
  params.prices = f.locked_prices ? *f.locked_prices : (route ? route->prices : Prices{});
  params.condition = ap->condition;
  params.age_years = age;
  params.pax = f.carried;
  params.cargo_kg = f.cargo_kg;
  params.seats = seats;
  params.winglets = ap->upgrades.winglets;
  params.wifi = ap->upgrades.wifi;
  params.premium_seats = ap->upgrades.premium_seats;
  params.ferry = f.ferry;
  const FlightEconomics econ = flight_economics(params);
  const FlightFinancials fin = econ.to_financials();
  int64_t revenue = 0;
  for (int64_t v : {fin.ticket[0], fin.ticket[1], fin.ticket[2], fin.cargo, fin.ancillary})
    revenue = num::add_sat_i64(revenue, v);
  const int64_t profit = fin.profit;
  const bool premium = ap->upgrades.premium_seats;

  // Ledger.
  const std::string label = fmt::format("{} {}", f.number, route_label_tight(f.origin, f.dest));
  const int64_t ticket = num::add_sat_i64(num::add_sat_i64(fin.ticket[0], fin.ticket[1]), fin.ticket[2]);
  // A line's text is made only when the line is booked; the plain ones are
  // the label and a fixed word.
  auto book = [&](TxCategory cat, int64_t amount, auto&& text) {
    if (amount != 0) post(cat, amount, text(), aircraft_id, f.route_id);
  };
  auto plain = [&](std::string_view what) { return [&label, what] { return label + std::string(what); }; };
  auto cost = [](int64_t v) { return num::neg_sat_i64(v); };
  book(TxCategory::TicketRevenue, ticket,
       [&] { return fmt::format("{} tickets Y{} J{} F{}", label, f.carried[0], f.carried[1], f.carried[2]); });
  book(TxCategory::CargoRevenue, fin.cargo, [&] { return fmt::format("{} cargo {} kg", label, f.cargo_kg); });
  book(TxCategory::AncillaryRevenue, fin.ancillary, plain(" ancillary"));
  book(TxCategory::Fuel, cost(fin.fuel), [&] { return fmt::format("{} fuel {:.0f} kg", label, fin.fuel_kg); });
  book(TxCategory::LandingFees, cost(fin.landing), plain(" landing fee"));
  book(TxCategory::AirportFees, cost(fin.airport), plain(" airport fees"));
  book(TxCategory::CrewCosts, cost(fin.crew), plain(" crew"));
  book(TxCategory::Maintenance, cost(fin.maintenance), plain(" maintenance reserve"));
  book(TxCategory::FlightOperations, cost(fin.operations), plain(" operations"));

  // Turnaround before a ferry can move the base.
  ap = aircraft_by_id(aircraft_id);
  const uint32_t turnaround = flights::turnaround_for(*this, *ap);

  // Wear, faster for old aircraft, slower with maintenance research.
  const double wear = (0.1 * econ.block_hours + 0.3) * (1.0 + 0.02 * age) *
                      (1.0 - 0.1 * level_of(research, ResearchArea::Maintenance));
  ap->condition = std::max(ap->condition - wear, 0.0);
  if (ap->condition < maintenance::GROUNDING_CONDITION && !ap->grounded) {
    ap->grounded = true;
    ap->add_log(now, "Grounded: condition below 20%");
    const std::string reg = ap->registration;
    const double condition = ap->condition;
    notify(NoteLevel::Danger, NoteCategory::Fleet, "Aircraft grounded",
           fmt::format("{} has been grounded: condition fell to {}. It needs maintenance before it can fly again.",
                       reg, fmt_percent(condition)));
    ap = aircraft_by_id(aircraft_id);
  }

  ap->location = f.dest;
  if (f.ferry) ap->base = f.dest;
  ap->flight_hours += econ.block_hours;
  ap->cycles = num::add_sat(ap->cycles, 1u);
  ap->busy_until = num::add_sat(now, uint64_t{turnaround});
  ap->current_flight.reset();
  ap->total_revenue = num::add_sat_i64(ap->total_revenue, revenue);
  ap->total_profit = num::add_sat_i64(ap->total_profit, profit);
  if (!f.ferry) {
    ap->pax_carried = num::add_sat(ap->pax_carried, carried64);
    ap->seats_flown = num::add_sat(ap->seats_flown, uint64_t{seats});
  }
  if (f.ferry)
    ap->add_log(now, fmt::format("Ferried {0} to {1}; now based at {1}", iata_of(f.origin), iata_of(f.dest)));
  else
    ap->add_log(now, fmt::format("{}: {} pax, profit {}", label, carried, fmt_money(profit)));

  fp = find();
  fp->status = FlightStatus::Landed;
  fp->landed_at = now;
  fp->financials = fin;

  auto gain = [](StaffGroup& g) { g.experience = std::min(g.experience + STAFF_XP_PER_FLIGHT, 100.0); };
  gain(staff.groups[staff::group_index(staff::Group::Pilots)]);
  if (f.cabin_crew > 0) gain(staff.groups[staff::group_index(staff::Group::CabinCrew)]);

  if (f.ferry) {
    notify(NoteLevel::Success, NoteCategory::Fleet, "Transfer complete",
           fmt::format("The aircraft has arrived at {} and is now based there.", iata_of(f.dest)));
  } else {
    if (Route* r = f.route_id ? route_by_id(*f.route_id) : nullptr) {
      RouteStats& s = r->stats;
      s.flights = num::add_sat(s.flights, 1u);
      for (std::size_t c = 0; c < CLASS_COUNT; ++c) s.pax[c] = num::add_sat(s.pax[c], uint64_t{f.carried[c]});
      s.cargo_kg = num::add_sat(s.cargo_kg, uint64_t{f.cargo_kg});
      s.seats_flown = num::add_sat(s.seats_flown, uint64_t{seats});
      s.revenue = num::add_sat_i64(s.revenue, revenue);
      s.costs = num::add_sat_i64(s.costs, num::add_sat_i64(revenue, cost(profit)));
      if (on_time) {
        s.on_time = num::add_sat(s.on_time, 1u);
        r->popularity += 0.002;
      } else {
        s.delayed = num::add_sat(s.delayed, 1u);
        if (delay > LONG_DELAY) r->popularity -= 0.003;
      }
      r->popularity = num::clamp(r->popularity, 0.7, 1.3);
      add_to_day<int64_t>(r->daily_profit, today, profit);
      add_to_day<uint32_t>(r->daily_flights, today, 1);
    }

    stats.flights = num::add_sat(stats.flights, uint64_t{1});
    for (std::size_t c = 0; c < CLASS_COUNT; ++c) stats.pax[c] = num::add_sat(stats.pax[c], uint64_t{f.carried[c]});
    stats.cargo_kg = num::add_sat(stats.cargo_kg, uint64_t{f.cargo_kg});
    stats.distance_km += f.distance_km;
    stats.revenue = num::add_sat_i64(stats.revenue, revenue);
    uint64_t& stat_count = on_time ? stats.on_time : stats.delayed;
    stat_count = num::add_sat(stat_count, uint64_t{1});

    DayReport& day = today_report_mut();
    day.flights = num::add_sat(day.flights, 1u);
    day.pax = num::add_sat(day.pax, carried64);
    day.cargo_kg = num::add_sat(day.cargo_kg, uint64_t{f.cargo_kg});
    day.seats = num::add_sat(day.seats, uint64_t{seats});
    uint32_t& day_count = on_time ? day.on_time : day.delayed;
    day_count = num::add_sat(day_count, 1u);

    task_event(daily::TaskEvent{daily::TaskEvent::FlightLanded{on_time, carried, seats, f.cargo_kg, f.dest,
                                                                 f.distance_km}});

    // Reputation moves fast while it is low and slowly near the top.
    double delta = on_time ? 0.02 : 0.0;
    if (seats > 0 && static_cast<double>(carried64) / seats > 0.9) delta += 0.01;
    delta += 0.005 * level_of(research, ResearchArea::Comfort);
    if (premium) delta += 0.005;
    const double rep = airline.reputation;
    delta *= rep < 50.0 ? 1.0 + 6.0 * (50.0 - rep) / 50.0 : std::max((100.0 - rep) / 50.0, 0.05);
    if (delay > LONG_DELAY) delta -= 0.05;
    airline.reputation = num::clamp(rep + delta, 0.0, 100.0);

    add_xp(8 + carried64 / 3 + f.cargo_kg / 2000);

    count_traffic(*this, f.origin, today, carried);
    count_traffic(*this, f.dest, today, carried);
    if (settings.flight_movement_notes)
      notify(NoteLevel::Info, NoteCategory::Flight, "Flight landed",
             fmt::format("{} landed with {} passengers.", label, carried));
  }

  check_auto_maintenance(aircraft_id);
  check_achievements();
}

}  // namespace engine::state
