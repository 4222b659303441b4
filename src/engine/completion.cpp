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

// Seats as the statistics count them. A freighter has none, which also keeps it out of the load
// bonus in move_reputation. The sum is made in 64 bits so that three large cabin counts cannot
// wrap before the cap.
uint32_t seat_count(const Aircraft& a) {
  if (GameState::ac_type(a).is_freighter()) return 0;
  const uint64_t seats = uint64_t{a.cabin.y} + a.cabin.j + a.cabin.f;
  return seats > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(seats);
}

// Adds to today's entry of a per-day list, or opens one; keeps the newest 30.
template <typename T>
void add_to_day(std::vector<std::pair<uint32_t, T>>& list, uint32_t today, T amount) {
  // Looks at the last entry alone, so it relies on days being added in rising order.
  if (!list.empty() && list.back().first == today)
    list.back().second = num::add_sat(list.back().second, amount);
  else
    list.emplace_back(today, amount);
  // The oldest days sit at the front, so the surplus is cut from there.
  if (list.size() > ROUTE_HISTORY_DAYS)
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - ROUTE_HISTORY_DAYS));
}

// Keeps a single day's passengers for a base airport; airports without a holding, or held without
// being a base, are not counted.
void count_traffic(GameState& g, uint64_t airport, uint32_t today, uint32_t pax) {
  AirportHolding* h = g.holding(airport);
  if (!h || !h->is_base) return;
  if (h->handled_day == today) {
    h->handled_pax = num::add_sat(h->handled_pax, pax);
  } else {
    // The first landing of another day replaces the old count, so no midnight reset is needed
    // here.
    h->handled_day = today;
    h->handled_pax = pax;
  }
}

// Turns a positive cost into the negative amount the ledger expects, saturating where a plain
// minus would overflow.
int64_t cost(int64_t v) { return num::neg_sat_i64(v); }

// What a landing works from. Copies: the postings and notices of the steps
// below must not be able to pull the records out from under them.
struct Landing {
  // The flight as it was before landing; status and financials written later go to the stored
  // record, not to this copy.
  Flight f;
  uint32_t aircraft_id = 0;
  uint32_t seats = 0;
  double age = 0.0;
  bool on_time = false;
  bool premium = false;
  uint64_t carried64 = 0;
  uint32_t carried = 0;  // carried64, capped
  uint64_t now = 0;
  uint32_t today = 0;
  std::string label;  // "<number> <route>", the head of its ledger lines and notices
};

// Has to run before wear_aircraft and park_aircraft, while the aircraft and flight still stand as
// they flew.
Landing landing_of(const GameState& g, const Flight& f, const Aircraft& a) {
  Landing l;
  l.f = f;
  l.aircraft_id = a.id;
  l.seats = seat_count(a);
  l.age = g.age_years(a.id);
  // A delay of 14 minutes is on time, one of 15 is delayed.
  l.on_time = f.delay_min < ON_TIME_LIMIT;
  l.premium = a.upgrades.premium_seats;
  l.carried64 = uint64_t{f.carried[0]} + f.carried[1] + f.carried[2];
  l.carried = l.carried64 > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(l.carried64);
  l.now = g.minute;
  l.today = static_cast<uint32_t>(std::min<uint64_t>(g.minute / MINUTES_PER_DAY, UINT32_MAX));
  l.label = fmt::format("{} {}", f.number, route_label_tight(f.origin, f.dest));
  return l;
}

// The flight's figures at the prices its passengers paid.
GameState::FlightEconomics landing_economics(const GameState& g, const Landing& l, const Aircraft& a) {
  // Null for a flight without a route and for one whose route no longer exists.
  const Route* route = l.f.route_id ? g.route_by_id(*l.f.route_id) : nullptr;
  GameState::FlightParams params;
  params.type_code = a.type_id;
  params.origin = l.f.origin;
  params.dest = l.f.dest;
  params.distance_km = l.f.distance_km;
  // Prices locked on the flight come first, so a later fare change does not alter its income.
  // Without them the route's current prices apply, and without a route the default ones.
  params.prices = l.f.locked_prices ? *l.f.locked_prices : (route ? route->prices : Prices{});
  // The condition before this flight's own wear, since the economics are worked out first.
  params.condition = a.condition;
  params.age_years = l.age;
  params.pax = l.f.carried;
  params.cargo_kg = l.f.cargo_kg;
  params.seats = l.seats;
  params.winglets = a.upgrades.winglets;
  params.wifi = a.upgrades.wifi;
  params.premium_seats = a.upgrades.premium_seats;
  params.ferry = l.f.ferry;
  return g.flight_economics(params);
}

// One ledger line per money line that is not zero.
void book_landing(GameState& g, const Landing& l, const FlightFinancials& fin) {
  const Flight& f = l.f;
  const std::string& label = l.label;
  // The three classes share one ledger line; the text still lists the passengers of each.
  const int64_t ticket = num::add_sat_i64(num::add_sat_i64(fin.ticket[0], fin.ticket[1]), fin.ticket[2]);
  // A line's text is made only when the line is booked; the plain ones are
  // the label and a fixed word.
  auto book = [&](TxCategory cat, int64_t amount, auto&& text) {
    // A ferry or an empty hold therefore leaves no zero lines, and the text is never formatted for
    // them.
    if (amount != 0) g.post(cat, amount, text(), l.aircraft_id, f.route_id);
  };
  auto plain = [&](std::string_view what) { return [&label, what] { return label + std::string(what); }; };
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
}

// Wear, faster for old aircraft, slower with maintenance research; below the
// grounding line the aircraft stays on the ground.
void wear_aircraft(GameState& g, const Landing& l, double block_hours) {
  // Looked up again by id because the ledger postings came in between; complete_flight has already
  // made sure the aircraft exists.
  Aircraft* ap = g.aircraft_by_id(l.aircraft_id);
  // Five block hours at age 10 with Maintenance level 1 cost (0.5 + 0.3) * 1.2 * 0.9 = 0.864
  // points. The fixed 0.3 makes many short flights wear more than one long flight of the same
  // hours.
  const double wear = (0.1 * block_hours + 0.3) * (1.0 + 0.02 * l.age) *
                      (1.0 - 0.1 * level_of(g.research, ResearchArea::Maintenance));
  ap->condition = std::max(ap->condition - wear, 0.0);
  // The grounded check keeps the log entry and the notice to one per grounding, not one per
  // landing.
  if (ap->condition < maintenance::GROUNDING_CONDITION && !ap->grounded) {
    ap->grounded = true;
    ap->add_log(l.now, "Grounded: condition below 20%");
    const std::string reg = ap->registration;
    const double condition = ap->condition;
    g.notify(NoteLevel::Danger, NoteCategory::Fleet, "Aircraft grounded",
             fmt::format("{} has been grounded: condition fell to {}. It needs maintenance before it can fly again.",
                         reg, fmt_percent(condition)));
  }
}

// The aircraft at its destination (a ferry moves its base there), its
// turnaround, its totals and its log line.
void park_aircraft(GameState& g, const Landing& l, double block_hours, uint32_t turnaround, int64_t revenue,
                   int64_t profit) {
  const Flight& f = l.f;
  Aircraft* ap = g.aircraft_by_id(l.aircraft_id);
  ap->location = f.dest;
  if (f.ferry) ap->base = f.dest;
  ap->flight_hours += block_hours;
  ap->cycles = num::add_sat(ap->cycles, 1u);
  // The aircraft stays busy for the turnaround, counted from the landing minute.
  ap->busy_until = num::add_sat(l.now, uint64_t{turnaround});
  ap->current_flight.reset();
  ap->total_revenue = num::add_sat_i64(ap->total_revenue, revenue);
  ap->total_profit = num::add_sat_i64(ap->total_profit, profit);
  // A ferry adds hours, cycles and money, but its empty seats would spoil the load figures.
  if (!f.ferry) {
    ap->pax_carried = num::add_sat(ap->pax_carried, l.carried64);
    ap->seats_flown = num::add_sat(ap->seats_flown, uint64_t{l.seats});
  }
  if (f.ferry)
    ap->add_log(l.now, fmt::format("Ferried {0} to {1}; now based at {1}", iata_of(f.origin), iata_of(f.dest)));
  else
    ap->add_log(l.now, fmt::format("{}: {} pax, profit {}", l.label, l.carried, fmt_money(profit)));
}

// The route's statistics, popularity and per-day history.
void count_route(Route& r, const Landing& l, int64_t revenue, int64_t profit) {
  const Flight& f = l.f;
  RouteStats& s = r.stats;
  s.flights = num::add_sat(s.flights, 1u);
  for (std::size_t c = 0; c < CLASS_COUNT; ++c) s.pax[c] = num::add_sat(s.pax[c], uint64_t{f.carried[c]});
  s.cargo_kg = num::add_sat(s.cargo_kg, uint64_t{f.cargo_kg});
  s.seats_flown = num::add_sat(s.seats_flown, uint64_t{l.seats});
  s.revenue = num::add_sat_i64(s.revenue, revenue);
  // Costs are derived as revenue minus profit: revenue 50,000 with profit 12,000 adds 38,000, and
  // with a loss of 5,000 it adds 55,000.
  s.costs = num::add_sat_i64(s.costs, num::add_sat_i64(revenue, cost(profit)));
  if (l.on_time) {
    s.on_time = num::add_sat(s.on_time, 1u);
    r.popularity += 0.002;
  } else {
    s.delayed = num::add_sat(s.delayed, 1u);
    // Delays from 15 to 60 minutes count as delayed but leave popularity alone.
    if (f.delay_min > LONG_DELAY) r.popularity -= 0.003;
  }
  // Bounds the drift, so a long run of good or bad landings cannot push popularity outside 0.7 to
  // 1.3.
  r.popularity = num::clamp(r.popularity, 0.7, 1.3);
  add_to_day<int64_t>(r.daily_profit, l.today, profit);
  add_to_day<uint32_t>(r.daily_flights, l.today, 1);
}

// The airline's statistics and today's report.
void count_airline(GameState& g, const Landing& l, int64_t revenue) {
  const Flight& f = l.f;
  Stats& stats = g.stats;
  stats.flights = num::add_sat(stats.flights, uint64_t{1});
  for (std::size_t c = 0; c < CLASS_COUNT; ++c) stats.pax[c] = num::add_sat(stats.pax[c], uint64_t{f.carried[c]});
  stats.cargo_kg = num::add_sat(stats.cargo_kg, uint64_t{f.cargo_kg});
  stats.distance_km += f.distance_km;
  stats.revenue = num::add_sat_i64(stats.revenue, revenue);
  // The reference picks the counter, so each landing raises exactly one of the two.
  uint64_t& stat_count = l.on_time ? stats.on_time : stats.delayed;
  stat_count = num::add_sat(stat_count, uint64_t{1});

  DayReport& day = g.today_report_mut();
  day.flights = num::add_sat(day.flights, 1u);
  day.pax = num::add_sat(day.pax, l.carried64);
  day.cargo_kg = num::add_sat(day.cargo_kg, uint64_t{f.cargo_kg});
  day.seats = num::add_sat(day.seats, uint64_t{l.seats});
  uint32_t& day_count = l.on_time ? day.on_time : day.delayed;
  day_count = num::add_sat(day_count, 1u);
}

// Reputation moves fast while it is low and slowly near the top.
void move_reputation(GameState& g, const Landing& l) {
  double delta = l.on_time ? 0.02 : 0.0;
  // The seat check avoids dividing by zero for freighters; exactly 90% full earns no bonus.
  if (l.seats > 0 && static_cast<double>(l.carried64) / l.seats > 0.9) delta += 0.01;
  delta += 0.005 * level_of(g.research, ResearchArea::Comfort);
  if (l.premium) delta += 0.005;
  const double rep = g.airline.reputation;
  // Scales the gains by standing. A gain of 0.035 becomes 0.14 at reputation 25 (factor 4) and
  // 0.0175 at 75 (factor 0.5). Both branches meet at factor 1 at 50, and the floor of 0.05 keeps
  // gains from vanishing near the top.
  delta *= rep < 50.0 ? 1.0 + 6.0 * (50.0 - rep) / 50.0 : std::max((100.0 - rep) / 50.0, 0.05);
  // Subtracted after the scaling, so a long delay costs the same 0.05 at any reputation.
  if (l.f.delay_min > LONG_DELAY) delta -= 0.05;
  g.airline.reputation = num::clamp(rep + delta, 0.0, 100.0);
}

// A passenger or cargo flight's part in the statistics, the daily tasks,
// reputation, experience and airport traffic.
void count_landing(GameState& g, const Landing& l, int64_t revenue, int64_t profit) {
  const Flight& f = l.f;
  // If the route is gone its own history is skipped, while the airline's totals below still count
  // the flight.
  if (Route* r = f.route_id ? g.route_by_id(*f.route_id) : nullptr) count_route(*r, l, revenue, profit);
  count_airline(g, l, revenue);
  g.task_event(daily::TaskEvent{daily::TaskEvent::FlightLanded{l.on_time, l.carried, l.seats, f.cargo_kg, f.dest,
                                                                 f.distance_km}});
  move_reputation(g, l);
  // Whole-number division drops remainders: 150 passengers and 5,000 kg give 8 + 50 + 2 = 60.
  g.add_xp(8 + l.carried64 / 3 + f.cargo_kg / 2000);
  // Passengers count at both ends, so a flight between two bases adds to each.
  count_traffic(g, f.origin, l.today, l.carried);
  count_traffic(g, f.dest, l.today, l.carried);
  if (g.settings.flight_movement_notes)
    g.notify(NoteLevel::Info, NoteCategory::Flight, "Flight landed",
             fmt::format("{} landed with {} passengers.", l.label, l.carried));
}

}  // namespace

// Closes one flight: copy its facts, work out the money, book it, then update aircraft, flight
// record, crews and statistics. The order matters, because the economics need the condition before
// wear and the later steps need the aircraft parked.
void GameState::complete_flight(uint32_t flight_id) {
  // A search by id that can be repeated, since a pointer into the flight list should not be kept
  // across the steps between.
  auto find = [&]() -> Flight* {
    for (Flight& f : flights)
      if (f.id == flight_id) return &f;
    return nullptr;
  };
  Flight* fp = find();
  // An unknown or already finished flight is ignored, so a second call cannot pay out twice.
  if (!fp || flights::is_finished(fp->status)) return;

  const Aircraft* ap = aircraft_by_id(fp->aircraft_id);
  // With no aircraft there is nothing to price or wear; the flight is closed without money or
  // statistics so that it does not stay open.
  if (!ap) {
    fp->status = FlightStatus::Landed;
    fp->landed_at = minute;
    return;
  }
  const Landing l = landing_of(*this, *fp, *ap);
  const FlightEconomics econ = landing_economics(*this, l, *ap);
  const FlightFinancials fin = econ.to_financials();
  int64_t revenue = 0;
  // Revenue is the income lines alone; profit comes ready from the financials with the costs taken
  // off.
  for (int64_t v : {fin.ticket[0], fin.ticket[1], fin.ticket[2], fin.cargo, fin.ancillary})
    revenue = num::add_sat_i64(revenue, v);

  book_landing(*this, l, fin);
  // Turnaround before a ferry can move the base.
  const uint32_t turnaround = flights::turnaround_for(*this, *aircraft_by_id(l.aircraft_id));
  wear_aircraft(*this, l, econ.block_hours);
  park_aircraft(*this, l, econ.block_hours, turnaround, revenue, fin.profit);

  // Found afresh after the postings and notices above.
  fp = find();
  fp->status = FlightStatus::Landed;
  fp->landed_at = l.now;
  fp->financials = fin;

  // Experience stops at 100; at 0.02 a flight, 50 landings make one point.
  auto gain = [](StaffGroup& g) { g.experience = std::min(g.experience + STAFF_XP_PER_FLIGHT, 100.0); };
  gain(staff.groups[staff::group_index(staff::Group::Pilots)]);
  // Flights without cabin crew, whatever their kind, train the pilots alone.
  if (l.f.cabin_crew > 0) gain(staff.groups[staff::group_index(staff::Group::CabinCrew)]);

  if (l.f.ferry)
    notify(NoteLevel::Success, NoteCategory::Fleet, "Transfer complete",
           fmt::format("The aircraft has arrived at {} and is now based there.", iata_of(l.f.dest)));
  else
    count_landing(*this, l, revenue, fin.profit);

  // Runs once the aircraft is parked and its new condition, hours and cycles are stored, so the
  // check sees this landing included.
  check_auto_maintenance(l.aircraft_id);
  check_achievements();
}

}  // namespace engine::state
