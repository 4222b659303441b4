// Routes: the checks before opening, opening with its fee and slots,
// closing, fares, and the lookups the map and the events use.
#include "engine/network.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demand.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "engine/holdings.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"

namespace engine::network {

// Decides which airport pairs can be flown, and opens, prices and closes the routes between them.
// Opening validates the pair, then the cash for the fee, and only then creates the route with its
// fares and slots. A pair is one route whichever way round it is given, but the two ends are not
// equal: the origin must be a base, while the destination sets the fee and supplies the slots.
// Closing refuses while a flight is under way, and removes schedules before it works out how many
// slots to keep.
int64_t route_fee(uint64_t dest) {
  if (dest >= data::airports::AIRPORT_COUNT) return 0;
  return route_fee_for_size(data::airports::AIRPORTS[static_cast<std::size_t>(dest)].size);
}

}  // namespace engine::network

namespace engine::state {

namespace {

using data::airports::AIRPORT_COUNT;
using data::airports::AIRPORTS;
using data::airports::iata_of;

// Does no range check of its own; test the index with known() first.
const data::airports::AirportInfo& info(uint64_t airport) { return AIRPORTS[static_cast<std::size_t>(airport)]; }

bool known(uint64_t airport) { return airport < AIRPORT_COUNT; }

// Direction does not matter, so a route from A to B also blocks opening one from B to A.
bool joins(const Route& r, uint64_t a, uint64_t b) {
  return (r.origin == a && r.dest == b) || (r.origin == b && r.dest == a);
}

// The starting fares of a new route: whole passenger fares, cargo to the cent.
Prices opening_prices(const demand::PriceGuide& guide) {
  Prices p;
  for (std::size_t c = 0; c < CLASS_COUNT; ++c) p.pax[c] = num::round_half_away(guide.base[c]);
  // Scaled to cents, rounded and scaled back: 1.237 becomes 1.24.
  p.cargo = num::round_half_away(guide.cargo * 100.0) / 100.0;
  return p;
}

// A fare within [0.3, 3] times the guide; a value that is not finite takes the guide.
double clamp_fare(double value, double guide) {
  if (!std::isfinite(value)) return guide;
  // With a guide of 100, an entry of 500 becomes 300 and an entry of 10 becomes 30.
  return num::clamp(value, network::MIN_PRICE_FACTOR * guide, network::MAX_PRICE_FACTOR * guide);
}

}  // namespace

// ---------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------

std::expected<void, std::string> GameState::validate_route(uint64_t origin, uint64_t dest) const {
  // Comes first because the later messages and lookups use these numbers to find airports.
  if (!known(origin) || !known(dest)) return std::unexpected(std::string("Unknown airport."));
  if (origin == dest) return std::unexpected(std::string("Origin and destination must be different airports."));
  const AirportHolding* home = holding(origin);
  if (!home || !home->is_base)
    return std::unexpected(fmt::format("{} is not one of your bases. Routes must start at a base.", iata_of(origin)));
  if (find_route(origin, dest))
    return std::unexpected(fmt::format("You already fly between {} and {}.", iata_of(origin), iata_of(dest)));
  // The airline's home airport is exempt from the opening check.
  if (dest != airline.home_airport)
    if (auto open = airport_open(dest); !open) return open;
  return {};
}

std::expected<void, std::string> GameState::check_type_for_pair(std::string_view type_code, uint64_t origin,
                                                                uint64_t dest) const {
  // No fallback type here: a code the catalogue lacks cannot be judged.
  const data::aircraft::AircraftType* type = data::aircraft::try_aircraft_type(type_code);
  // Tested before the type's range and runway figures are read through the pointer.
  if (!type) return std::unexpected(std::string("Unknown aircraft type."));
  if (!known(origin) || !known(dest)) return std::unexpected(std::string("Unknown airport."));
  const double d = geo::airport_distance_km(origin, dest);
  // The tiny allowance keeps a floating-point rounding error from refusing a distance equal to the
  // range.
  if (d > type->range_km + 1e-9)
    return std::unexpected(fmt::format("{} is out of range for the {}: {:.0f} km against a range of {} km.",
                                       iata_of(dest), type->name, d, type->range_km));
  // The runway must be long enough at both ends, since the aircraft also has to come back.
  for (uint64_t end : {origin, dest}) {
    const auto& a = info(end);
    if (type->runway_m > a.runway_m)
      return std::unexpected(
          fmt::format("The {} needs {} m of runway; {} has {} m.", type->name, type->runway_m, a.iata, a.runway_m));
  }
  // An existing route was allowed when it opened.
  if (find_route(origin, dest)) return {};
  // An existing route skips only this check; range and runway were tested above for it as well,
  // because the type may be new to the route.
  if (dest != airline.home_airport)
    if (auto open = airport_open(dest); !open) return open;
  return {};
}

// Reports the first obstacle it meets, starting with the type's fit to the airport pair and ending
// with the state of this one aircraft.
std::expected<void, std::string> GameState::check_aircraft_for_route(uint32_t aircraft_id, uint32_t route_id) const {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return std::unexpected(std::string("Aircraft not found."));
  const Route* r = route_by_id(route_id);
  if (!r) return std::unexpected(std::string("Route not found."));
  if (auto fits = check_type_for_pair(a->type_id, r->origin, r->dest); !fits) return fits;
  // Only the origin counts, although a route joins its airports in both directions: an aircraft
  // based at the destination is refused.
  if (a->base != r->origin) {
    return std::unexpected(fmt::format("{} is based at {}, but the route starts at {}.", a->registration,
                                       iata_of(a->base), iata_of(r->origin)));
  }
  if (a->grounded) return std::unexpected(fmt::format("{} is grounded.", a->registration));
  // Freighters need no seats. The sum is widened to 64 bits so that large seat counts cannot wrap
  // around to zero.
  if (!ac_type(*a).is_freighter() && uint64_t{a->cabin.y} + a->cabin.j + a->cabin.f == 0)
    return std::unexpected(fmt::format("{} has no seats configured.", a->registration));
  return {};
}

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------

std::expected<uint32_t, std::string> GameState::open_route(uint64_t origin, uint64_t dest) {
  // Both refusals come before create_route, so a failed opening uses up no id, slots or cash.
  if (auto valid = validate_route(origin, dest); !valid) return std::unexpected(std::move(valid.error()));
  const int64_t fee = network::route_fee(dest);
  // Cash equal to the fee is enough. The fee itself is posted by create_route, which works it out
  // from the same destination.
  if (cash < fee)
    return std::unexpected(fmt::format("Not enough cash: opening this route costs {}.", fmt_money_full(fee)));

  const uint32_t id = create_route(origin, dest, true);
  add_xp(network::ROUTE_XP);
  task_event(daily::TaskEvent{daily::TaskEvent::RouteOpened{}});
  notify(NoteLevel::Success, NoteCategory::Route, "Route opened",
         fmt::format("{} ({:.0f} km) is now open. Assign an aircraft and schedule flights to start earning.",
                     route_label_hyphen(origin, dest), geo::airport_distance_km(origin, dest)));
  return id;
}

// Checks neither the pair nor the cash, so the caller must have done so. Without the charge the
// route still gets its slots and only the fee entry is left out.
uint32_t GameState::create_route(uint64_t origin, uint64_t dest, bool charge) {
  const uint32_t id = take_id();

  Route r;
  r.id = id;
  r.origin = origin;
  r.dest = dest;
  r.distance_km = geo::airport_distance_km(origin, dest);
  r.opened_at = minute;
  // The competitor adjustment is 0 for a new route; set_route_prices later uses the one stored in
  // the route.
  r.prices = opening_prices(demand::price_guide(origin, dest, r.distance_km, demand::competitors(origin, dest, 0)));
  routes.push_back(std::move(r));

  // The new route comes with up to two of the destination's free slots.
  const uint32_t free = available_slots(dest);
  // With one slot free the route gets just that one. With none free it still opens, and the player
  // is told to buy slots.
  if (free >= 1) {
    AirportHolding& h = holding_mut_or_insert(dest);
    h.slots = num::add_sat(h.slots, std::min(free, network::ROUTE_SLOTS));
  } else {
    notify(NoteLevel::Warning, NoteCategory::Route, "Airport slot unavailable",
           fmt::format("No free slots at {} for the new route. Buy slots before scheduling flights there.",
                       iata_of(dest)));
  }

  if (charge)
    post(TxCategory::RouteFees, -network::route_fee(dest),
         fmt::format("Route fee {}", route_code(origin, dest)), std::nullopt, id);
  return id;
}

std::expected<void, std::string> GameState::close_route(uint32_t route_id) {
  const Route* found = route_by_id(route_id);
  if (!found) return std::unexpected(std::string("Route not found."));
  // Copied now because the route is erased below, while its airports are still needed for the
  // slots and the message.
  const uint64_t origin = found->origin;
  const uint64_t dest = found->dest;
  // All flights are checked before anything is removed, so a refusal leaves the schedules and the
  // route whole.
  for (const Flight& f : flights) {
    if (f.route_id != route_id) continue;
    if (f.status == FlightStatus::Boarding || f.status == FlightStatus::Departed ||
        f.status == FlightStatus::InFlight)
      return std::unexpected(
          fmt::format("A flight on {} is boarding or in the air. Close the route after it lands.",
                      route_label_hyphen(origin, dest)));
  }

  // Must come before the slot count below, or the closed route's own departures would still hold
  // on to slots.
  std::erase_if(schedules, [&](const ScheduleEntry& e) { return e.route_id == route_id; });
  // Landed and cancelled flights stay until the flight step archives them.
  std::erase_if(flights, [&](const Flight& f) {
    return f.route_id == route_id && (f.status == FlightStatus::Scheduled || f.status == FlightStatus::Delayed);
  });
  // Ids are never reused, but a loaded game might repeat one: remove the
  // route found above, the first match, and no other.
  routes.erase(std::find_if(routes.begin(), routes.end(), [&](const Route& r) { return r.id == route_id; }));

  // Give back the route's slots, but never below what the remaining recurring
  // departures need on their busiest weekday.
  if (holding(dest)) {
    // With 6 slots, 2 to give back and 5 needed on the busiest day, the airport keeps 5 rather
    // than 4.
    const std::array<uint32_t, 7> usage = slot_usage(dest);
    const uint32_t busiest = *std::max_element(usage.begin(), usage.end());
    AirportHolding& h = *holding(dest);
    // The saturating subtraction stops at zero when the holding has fewer slots than a route's
    // share.
    h.slots = std::max(num::sub_sat(h.slots, network::ROUTE_SLOTS), busiest);
  }

  notify(NoteLevel::Info, NoteCategory::Route, "Route closed",
         fmt::format("{} has been closed and its schedules removed.", route_label_hyphen(origin, dest)));
  return {};
}

// ---------------------------------------------------------------------------
// Fares
// ---------------------------------------------------------------------------

std::expected<void, std::string> GameState::set_route_prices(uint32_t route_id, const Prices& prices) {
  Route* r = route_by_id(route_id);
  // A route closed since the editor opened: the caller says so rather than
  // report prices that were never set.
  if (!r) return std::unexpected(std::string("Route not found."));
  // Worked out afresh, so the limits follow the route's present competition and not the guide it
  // opened with.
  const demand::PriceGuide guide = demand::price_guide(
      r->origin, r->dest, r->distance_km, demand::competitors(r->origin, r->dest, r->competitor_delta));
  // Fares out of range are adjusted, not refused, so the stored prices can differ from those
  // passed in even on success.
  for (std::size_t c = 0; c < CLASS_COUNT; ++c) r->prices.pax[c] = clamp_fare(prices.pax[c], guide.base[c]);
  r->prices.cargo = clamp_fare(prices.cargo, guide.cargo);
  return {};
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

std::optional<uint32_t> GameState::find_route(uint64_t a, uint64_t b) const {
  // Returns the first match in list order, whichever end is given first.
  for (const Route& r : routes)
    if (joins(r, a, b)) return r.id;
  return std::nullopt;
}

std::vector<uint64_t> GameState::served_airports() const {
  // Starts from the bases, so a base without any route is still included.
  std::vector<uint64_t> out = bases();
  for (const Route& r : routes) {
    out.push_back(r.origin);
    out.push_back(r.dest);
  }
  // Sorting brings duplicates together, which std::unique needs because it drops only neighbouring
  // ones. The result is in ascending order.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace engine::state
