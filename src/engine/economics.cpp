/*
 * Prices a flight from its parameters and the airline's state, and builds the estimate a player
 * sees for a route before flying it. flight_economics turns type, distance, load and airports into
 * separate income and cost figures held as doubles; revenue, costs and profit sum them on demand.
 * to_financials turns the same figures into whole amounts for a flight's record. route_estimate
 * works out demand first, fills in the parameters of a nominal flight and passes them to
 * flight_economics, so estimate and real flight share one set of formulas.
 */
#include "engine/economics.hpp"

#include <algorithm>
#include <cmath>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demand.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "engine/num.hpp"
#include "engine/research.hpp"

namespace engine::economics {

double revenue_potential(const Cabin& cabin, const Prices& prices) {
  return cabin.y * prices.pax[0] + cabin.j * prices.pax[1] + cabin.f * prices.pax[2];
}

}  // namespace engine::economics

namespace engine::state {

namespace {

using data::aircraft::AircraftType;

using research::level_of;

// Size class of a row, 0 for a row outside the table (which pays no fees).
std::size_t size_index(uint64_t row) {
  // Fee tables have entries 0 to 5, so both the row check and the cap at 5 keep the index inside
  // them.
  if (row >= data::airports::AIRPORTS.size()) return 0;
  return std::min<std::size_t>(data::airports::AIRPORTS[row].size, 5);
}

}  // namespace

double GameState::FlightEconomics::revenue() const { return ticket[0] + ticket[1] + ticket[2] + ancillary + cargo; }

double GameState::FlightEconomics::costs() const {
  return fuel + landing + airport + crew + maintenance + operations;
}

double GameState::FlightEconomics::profit() const { return revenue() - costs(); }

FlightFinancials GameState::FlightEconomics::to_financials() const {
  // Each line is rounded first and the profit is summed from the rounded lines, so the record adds
  // up exactly. It can therefore differ by a few units from rounding profit() itself.
  FlightFinancials f;
  for (std::size_t c = 0; c < CLASS_COUNT; ++c) f.ticket[c] = num::round_i64(ticket[c]);
  f.cargo = num::round_i64(cargo);
  f.ancillary = num::round_i64(ancillary);
  f.fuel_kg = fuel_kg;
  f.fuel = num::round_i64(fuel);
  f.landing = num::round_i64(landing);
  f.airport = num::round_i64(airport);
  f.crew = num::round_i64(crew);
  f.maintenance = num::round_i64(maintenance);
  f.operations = num::round_i64(operations);
  int64_t profit = 0;
  for (int64_t income : {f.ticket[0], f.ticket[1], f.ticket[2], f.cargo, f.ancillary})
    profit = num::add_sat_i64(profit, income);
  // INT64_MIN has no positive counterpart and negating it would overflow, so it is replaced by the
  // largest credit.
  for (int64_t cost : {f.fuel, f.landing, f.airport, f.crew, f.maintenance, f.operations})
    profit = num::add_sat_i64(profit, cost == INT64_MIN ? INT64_MAX : -cost);
  f.profit = profit;
  return f;
}

// Reads the research, staff, difficulty and fuel index of the moment and changes nothing, so the
// same flight can cost differently after any of them moves.
GameState::FlightEconomics GameState::flight_economics(const FlightParams& p) const {
  const AircraftType& t = data::aircraft::aircraft_type(p.type_code);
  const double d = p.distance_km;
  // A ferry flies empty whatever the parameters say.
  const double pax = p.ferry ? 0.0 : static_cast<double>(uint64_t{p.pax[0]} + p.pax[1] + p.pax[2]);
  const double cargo_kg = p.ferry ? 0.0 : static_cast<double>(p.cargo_kg);
  const double fee_factor =
      economics::FEE_FACTORS[std::min<std::size_t>(static_cast<std::size_t>(airline.difficulty), 2)];
  const std::size_t so = size_index(p.origin);
  const std::size_t sd = size_index(p.dest);
  const double pilots_xp = staff.groups[0].experience;
  const double engineers_xp = staff.groups[2].experience;

  FlightEconomics e;
  const uint32_t block_min = geo::block_minutes(d, t.cruise_kmh);
  e.block_hours = block_min / 60.0;

  // A heavier aircraft burns more: a passenger counts as 100 kg.
  const double capacity = static_cast<double>(t.cargo_kg) + 100.0 * t.max_seats;
  // The factor runs from 0.9 empty to 1.05 at full capacity. With 100 seats and 10,000 kg of cargo
  // room, capacity is 20,000 kg; 100 passengers and no cargo give 0.9 + 0.15 * 0.5 = 0.975.
  const double load = capacity > 0.0 ? 0.9 + 0.15 * (100.0 * pax + cargo_kg) / capacity : 0.9;
  // The added 40 km weigh most on short flights. The remaining factors multiply: an aircraft aged
  // 10 years at condition 80 burns 1.04 * 1.02 = 1.0608 times as much as a new one.
  e.fuel_kg = (d + 40.0) * t.fuel_burn * load * (1.0 - 0.03 * level_of(research, ResearchArea::Fuel)) *
              (p.winglets ? 0.96 : 1.0) * (1.0 - 0.0004 * pilots_xp) * (1.0 + 0.004 * p.age_years) *
              (1.0 + 0.001 * (100.0 - p.condition));
  e.fuel = 16.0 * e.fuel_kg * fuel_index;

  // Charged at the destination only, by maximum take-off weight, so a ferry pays it in full.
  e.landing = economics::LANDING_FEE_PER_TONNE[sd] * t.mtow_t * fee_factor;
  if (p.ferry) {
    e.airport = fee_factor * economics::AIRPORT_BASE_FEE[so];
  } else {
    const double ops = 1.0 - 0.05 * level_of(research, ResearchArea::Operations);
    // Origin size 3, destination size 2, 100 passengers, no cargo, Normal and no research: 2600 +
    // 100 * 45 + 0.5 * 100 * 32 = 8700.
    e.airport = fee_factor * ops *
                (economics::AIRPORT_BASE_FEE[so] + pax * economics::AIRPORT_FEE_PER_PAX[so] +
                 0.5 * pax * economics::AIRPORT_FEE_PER_PAX[sd] + 0.15 * cargo_kg);
  }

  // One cabin attendant per 50 seats, at least one; freighters carry none.
  const double cabin_crew = t.is_freighter() ? 0.0 : std::max(std::ceil(p.seats / 50.0), 1.0);
  // Attendants follow the seats fitted, not the passengers aboard: 180 seats need four, and with
  // two pilots that makes 900 + 720 = 1620 per block hour.
  e.crew = (450.0 * t.pilots + 180.0 * cabin_crew) * e.block_hours;
  e.maintenance = t.maint_per_hour * e.block_hours * (1.0 - 0.1 * level_of(research, ResearchArea::Maintenance)) *
                  (1.0 - 0.001 * engineers_xp);
  e.operations = t.op_per_hour * e.block_hours;

  if (!p.ferry) {
    for (std::size_t c = 0; c < CLASS_COUNT; ++c) e.ticket[c] = p.pax[c] * p.prices.pax[c];
    e.ancillary = pax * (p.wifi ? 70.0 : 45.0);
    e.cargo = cargo_kg * p.prices.cargo;
  }
  return e;
}

GameState::RouteEstimate GameState::route_estimate(uint64_t origin, uint64_t dest, std::string_view type_code,
                                                   const Cabin& cabin, const Prices& prices) const {
  const AircraftType& t = data::aircraft::aircraft_type(type_code);
  const double d = geo::airport_distance_km(origin, dest);

  // An open route on the pair, either way round, lends its rivals and popularity.
  int32_t delta = 0;
  double popularity = 1.0;
  // The first matching route wins; without one, the neutral values above stand.
  for (const Route& r : routes) {
    if ((r.origin == origin && r.dest == dest) || (r.origin == dest && r.dest == origin)) {
      delta = r.competitor_delta;
      popularity = r.popularity;
      break;
    }
  }

  // Limited before the cast, since a larger day number would wrap round to a small one.
  const uint32_t day = static_cast<uint32_t>(std::min<uint64_t>(minute / time::MINUTES_PER_DAY, UINT32_MAX));
  RouteEstimate est;
  est.distance_km = d;
  est.market = market_demand(origin, dest, day);
  est.captured = captured_demand_between(origin, dest, day, delta, prices, popularity);

  // One flight expects half the day's captured demand, within its cabin.
  const std::array<uint32_t, CLASS_COUNT> seats = {cabin.y, cabin.j, cabin.f};
  // Captured demand of 101 gives 50 passengers, or 40 if the class has only 40 seats.
  if (!t.is_freighter())
    for (std::size_t c = 0; c < CLASS_COUNT; ++c)
      est.pax[c] = std::min(num::saturate<uint32_t>(std::floor(0.5 * est.captured[c])), seats[c]);
  // Cargo only where the flight would book it: the same rule as the booking.
  if (books_cargo(t)) {
    const double cargo = captured_cargo_between(origin, dest, day, delta, prices.cargo);
    est.cargo_kg = std::min(num::saturate<uint32_t>(std::floor(0.5 * cargo)), t.cargo_kg);
  }

  FlightParams p;
  p.type_code = std::string(t.code);
  p.origin = origin;
  p.dest = dest;
  p.distance_km = d;
  p.prices = prices;
  // Full condition and zero age make both wear factors in the fuel formula 1, so the estimate
  // describes a new aircraft.
  p.condition = 100.0;
  p.age_years = 0.0;
  p.pax = est.pax;
  p.cargo_kg = est.cargo_kg;
  p.seats = t.is_freighter() ? 0 : num::add_sat(num::add_sat(cabin.y, cabin.j), cabin.f);
  est.econ = flight_economics(p);

  est.block_min = geo::block_minutes(d, t.cruise_kmh);
  est.competitors = demand::competitors(origin, dest, delta);
  return est;
}

}  // namespace engine::state
