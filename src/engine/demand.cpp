/*
 * Works out how many passengers and how much cargo want to fly between two airports on a day, and
 * how much of that one flight may book. The free functions give the market from airport data,
 * distance and fares; the GameState methods multiply in events, research, reputation and the
 * route's own state. A booking runs from booking_ctx, which finds the flight's share of the day,
 * through pool_contents, which finds what is left, to compute_bookings. estimate_bookings stops
 * there, while take_bookings also writes the remainder back to the route's pool for that
 * direction, where later flights read it.
 */
#include "engine/demand.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/campaigns.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "engine/num.hpp"
#include "engine/research.hpp"

namespace engine::demand {

namespace {

using data::airports::AIRPORTS;
using data::airports::AirportInfo;

// Gives null for a row outside the table. pax_m and size_of turn that into 0, so a pair with an
// unknown airport has no demand.
const AirportInfo* airport(uint64_t row) { return row < AIRPORTS.size() ? &AIRPORTS[row] : nullptr; }

double pax_m(uint64_t row) {
  const AirportInfo* a = airport(row);
  return a ? a->pax_m : 0.0;
}

double size_of(uint64_t row) {
  const AirportInfo* a = airport(row);
  return a ? static_cast<double>(a->size) : 0.0;
}

// Share of a pair's traffic that the distance allows: short hops lose to the
// road, from 500 km on everyone flies.
double distance_factor(double d) { return std::min(1.0, std::max(0.15, (d - 100.0) / 400.0)); }

// Demand multiplier of a fare against its reference for an elasticity e.
double fare_response(double price, double reference, double elasticity, uint8_t revenue_mgmt_level) {
  // Written as a negated test so that a NaN reference is caught along with zero and negative ones.
  if (!(reference > 0.0)) return 1.0;
  const double r = price / reference;
  // Cheap fares raise demand, by at most 60 %.
  if (r <= 1.0) return std::min(1.0 + 0.9 * (1.0 - r), 1.6);
  // Revenue management softens the loss from a high fare. At 20 % above the reference with
  // elasticity 2, level 0 keeps exp(-0.4) = 67 % of demand and level 5 keeps exp(-0.24) = 79 %.
  // Both branches give 1 at the reference itself, so there is no jump.
  return std::exp(-(r - 1.0) * elasticity * (1.0 - 0.08 * revenue_mgmt_level));
}

}  // namespace

double weekday_factor(uint32_t day) { return WEEKDAY_FACTORS[time::weekday_of_day(day)]; }

double season_factor_of_day(uint32_t day) {
  const uint32_t month = time::civil_from_day(day).month;  // 1 to 12
  return SEASON_FACTORS[std::clamp<uint32_t>(month, 1, 12) - 1];
}

// The weights matter relative to each other: booking_ctx divides a day's demand by them, so a
// departure at 03:00 releases 0.45 of what one at 08:00 does.
double time_of_day_weight(uint64_t minute_of_day) {
  const uint64_t hour = (minute_of_day % time::MINUTES_PER_DAY) / 60;
  if (hour < 5) return 0.45;
  if (hour < 6) return 0.70;
  if (hour < 10) return 1.0;
  if (hour < 16) return 0.85;
  if (hour < 21) return 1.0;
  if (hour < 22) return 0.80;
  return 0.60;
}

double base_daily(uint64_t a, uint64_t b) {
  const double d = geo::airport_distance_km(a, b);
  // Demand follows the geometric mean of the two airports' traffic and falls with distance,
  // halving at 3000 km. Two airports with pax_m 36 at that distance give 22 * 36 / 2 = 396, then
  // 495 within one country, 396 within a continent and 297 between continents.
  double base = 22.0 * std::sqrt(pax_m(a) * pax_m(b)) * distance_factor(d) / (1.0 + std::pow(d / 3000.0, 1.3));
  const AirportInfo* pa = airport(a);
  const AirportInfo* pb = airport(b);
  if (pa && pb && pa->country == pb->country)
    base *= 1.25;
  else if (!(pa && pb && pa->continent == pb->continent))
    base *= 0.75;
  return base;
}

// Kilograms per day, as compute_bookings uses it. Distance hurts cargo less than passengers: the
// divisor reaches 2 at 6000 km instead of 3000.
double cargo_base(uint64_t a, uint64_t b, double distance_km) {
  return 900.0 * std::sqrt(pax_m(a) * pax_m(b)) * distance_factor(distance_km) /
         (1.0 + std::pow(distance_km / 6000.0, 1.1));
}

uint32_t competitors(uint64_t a, uint64_t b, int32_t competitor_delta) {
  const uint64_t h = hash_pair(a, b);
  const double big = std::min(std::sqrt(pax_m(a) * pax_m(b)) / 6.0, 5.0);
  // The lowest hash bit adds 0 or 1, the same each time for a pair. Two airports with pax_m 12
  // give 2, or 3 with the bit set; signed arithmetic lets a delta of -5 end at 0 instead of
  // wrapping.
  const int64_t k = num::trunc_to<int64_t>(std::floor(big)) + static_cast<int64_t>(h & 1) + competitor_delta;
  return static_cast<uint32_t>(std::clamp<int64_t>(k, 0, 7));
}

PriceGuide price_guide(uint64_t a, uint64_t b, double distance_km, uint32_t competitors) {
  const double d = distance_km;
  // At 10000 km the power is 1000, so the fare is 250 + 9000 = 9250, and two rivals at 3 % each
  // bring it to 8695.
  const double y = (250.0 + 9.0 * std::pow(d, 0.75)) * (1.0 - 0.03 * competitors);
  const double premium = d < 1500.0 ? 2.4 : 3.2;
  // A fixed per-pair jitter sets the rivals' going fare from 94 % to 105.88 % of ours.
  const uint64_t h = hash_pair(a, b);
  // The shift drops the low bits, so the jitter does not reuse the bit that competitors takes from
  // the same hash.
  const double jitter = static_cast<double>((h >> 8) % 100) * 0.12;
  const double q = 0.94 + jitter / 100.0;

  PriceGuide g;
  g.base = {y, y * premium, y * 5.5};
  // low hangs on the rivals' fare but high on our own base: a base of 100 with q at 0.94 gives
  // market 94, low 77.08 and high 130.
  for (std::size_t c = 0; c < CLASSES; ++c) {
    g.market[c] = g.base[c] * q;
    g.low[c] = g.market[c] * 0.82;
    g.high[c] = g.base[c] * 1.3;
  }
  g.cargo = 6.0 + 0.0055 * d;
  return g;
}

std::array<double, CLASSES> class_shares(uint64_t a, uint64_t b, double distance_km) {
  const double d = distance_km;
  const double s = (size_of(a) + size_of(b)) / 10.0;
  const double x = std::min(1.0, std::max(0.0, (d - 1500.0) / 4500.0));
  const double j = 0.06 + 0.08 * x + 0.04 * s;
  const double f = d < 1500.0 ? 0.004 : (0.5 + s) * (0.008 + 0.022 * x);
  // Economy takes the remainder, so the shares add up to 1. With both sizes 5 at 6000 km, s and x
  // are 1, j is 0.18, f is 1.5 * 0.03 = 0.045 and economy is left with 0.775.
  return {1.0 - j - f, j, f};
}

double price_factor(std::size_t cls, double price, double reference, uint8_t revenue_mgmt_level) {
  return fare_response(price, reference, ELASTICITY[std::min<std::size_t>(cls, 2)], revenue_mgmt_level);
}

double cargo_price_factor(double price, double reference, uint8_t revenue_mgmt_level) {
  return fare_response(price, reference, CARGO_ELASTICITY, revenue_mgmt_level);
}

}  // namespace engine::demand

// ---------------------------------------------------------------------------
// The game's side of the market
// ---------------------------------------------------------------------------

namespace engine::state {

namespace {

using data::airports::AIRPORTS;

using research::level_of;

// The end minute is excluded, so something ending at minute 100 no longer counts at 100.
bool running(uint64_t start, uint64_t end, uint64_t now) { return start <= now && now < end; }

// Reputation 0 gives 55 % of the demand, 100 gives 145 %.
double reputation_factor(const Airline& airline) { return 0.55 + 0.9 * airline.reputation / 100.0; }

std::array<double, CLASS_COUNT> operator*(const std::array<double, CLASS_COUNT>& v, double k) {
  return {v[0] * k, v[1] * k, v[2] * k};
}

// For broken internal promises, such as a route that vanished after booking_ctx found it, where
// going on would mean using a null pointer.
[[noreturn]] void stop(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

std::array<double, CLASS_COUNT> GameState::market_demand(uint64_t a, uint64_t b, uint32_t day) const {
  // Events count while they run now, whatever day is asked about.
  double events_factor = 1.0;
  const auto* pa = a < AIRPORTS.size() ? &AIRPORTS[a] : nullptr;
  const auto* pb = b < AIRPORTS.size() ? &AIRPORTS[b] : nullptr;
  for (const ActiveEvent& e : events) {
    if (!running(e.start, e.end, minute)) continue;
    bool applies = false;
    if (e.kind == EventKind::TourismBoom && e.country)
      applies = (pa && pa->country == *e.country) || (pb && pb->country == *e.country);
    else if (e.kind == EventKind::DemandSurge && e.continent)
      applies = (pa && demand::continent_index(pa->continent) == *e.continent) ||
                (pb && demand::continent_index(pb->continent) == *e.continent);
    // An event that matches both airports still applies once, while separate events multiply: 1.2
    // and 1.5 give 1.8.
    if (applies) events_factor *= e.demand_mult;
  }
  const double difficulty =
      demand::DIFFICULTY_FACTORS[std::min<std::size_t>(static_cast<std::size_t>(airline.difficulty), 2)];
  const double total = demand::base_daily(a, b) * demand::weekday_factor(day) * demand::season_factor_of_day(day) *
                       events_factor * difficulty;
  return demand::class_shares(a, b, geo::airport_distance_km(a, b)) * total;
}

double GameState::campaign_demand_bonus() const {
  double sum = 0.0;
  for (const Campaign& c : campaigns)
    if (running(c.start, c.end, minute))
      sum += campaigns::CAMPAIGNS[std::min<std::size_t>(static_cast<std::size_t>(c.kind), campaigns::CAMPAIGNS.size() - 1)]
                 .demand_bonus;
  // Marketing research strengthens running campaigns and adds nothing without one: bonuses of 0.1
  // and 0.2 at level 2 give 1.5 * 0.3 = 0.45.
  return (1.0 + 0.25 * level_of(research, ResearchArea::Marketing)) * sum;
}

std::array<double, CLASS_COUNT> GameState::captured_demand_between(uint64_t from, uint64_t to, uint32_t day,
                                                                   int32_t competitor_delta, const Prices& prices,
                                                                   double popularity) const {
  const double d = geo::airport_distance_km(from, to);
  const uint32_t k = demand::competitors(from, to, competitor_delta);
  const std::array<double, CLASS_COUNT> m = market_demand(from, to, day);
  const PriceGuide g = demand::price_guide(from, to, d, k);

  const double comfort = 1.0 + 0.04 * level_of(research, ResearchArea::Comfort);
  const AirportHolding* h = holding(from);
  // The lounge at the departure airport raises only the two upper classes, so the two directions
  // of a route can differ.
  const double premium = h ? comfort * (1.0 + 0.06 * h->lounge) : comfort;
  const double marketing = 1.0 + 0.03 * level_of(research, ResearchArea::Marketing) + campaign_demand_bonus();
  // Each rival takes a shrinking share: two leave 1 / 1.6 = 62.5 % of the demand. The rival count
  // also lowers the base fare in the guide, so it acts on the fare response below as well.
  const double appeal = popularity / (1.0 + 0.3 * k) * reputation_factor(airline) * marketing;

  const uint8_t rm = level_of(research, ResearchArea::RevenueMgmt);
  auto pf = [&](std::size_t c) { return demand::price_factor(c, prices.pax[c], g.base[c], rm); };
  return {comfort * m[0] * appeal * pf(0), premium * m[1] * appeal * pf(1), premium * m[2] * appeal * pf(2)};
}

double GameState::captured_cargo_between(uint64_t from, uint64_t to, uint32_t day, int32_t competitor_delta,
                                         double cargo_price) const {
  const double d = geo::airport_distance_km(from, to);
  const uint32_t k = demand::competitors(from, to, competitor_delta);
  const PriceGuide g = demand::price_guide(from, to, d, k);
  const double pf = demand::cargo_price_factor(cargo_price, g.cargo, level_of(research, ResearchArea::RevenueMgmt));
  const AirportHolding* h = holding(from);
  const double terminal = h ? 1.0 + 0.15 * h->cargo_terminal : 1.0;
  const double handling = 1.0 + 0.1 * level_of(research, ResearchArea::Cargo);
  // Unlike passengers, cargo takes no account of the weekday, events, difficulty, marketing or
  // popularity.
  return terminal * handling / (1.0 + 0.3 * k) * demand::cargo_base(from, to, d) *
         demand::season_factor_of_day(day) * reputation_factor(airline) * pf;
}

uint32_t GameState::route_competitors(uint32_t route_id) const {
  const Route* r = route_by_id(route_id);
  return r ? demand::competitors(r->origin, r->dest, r->competitor_delta) : 0;
}

GameState::PriceGuide GameState::route_price_guide(uint32_t route_id) const {
  const Route* r = route_by_id(route_id);
  if (!r) return PriceGuide{};
  return demand::price_guide(r->origin, r->dest, r->distance_km, route_competitors(route_id));
}

std::optional<GameState::BookingCtx> GameState::booking_ctx(const Flight& flight) const {
  if (!flight.route_id || flight.ferry) return std::nullopt;
  // A direction outside 0..1 has no pool to book from.
  if (flight.dir > 1) return std::nullopt;
  const Route* route = route_by_id(*flight.route_id);
  const Aircraft* ac = aircraft_by_id(flight.aircraft_id);
  if (!route || !ac) return std::nullopt;

  const data::aircraft::AircraftType& type = ac_type(*ac);
  BookingCtx ctx;
  ctx.dir = flight.dir;
  ctx.route_id = route->id;
  ctx.freighter = type.is_freighter();
  // A freighter gets zero seats, which makes compute_bookings sell it no passengers.
  ctx.seats = ctx.freighter ? std::array<uint32_t, CLASS_COUNT>{} : std::array{ac->cabin.y, ac->cabin.j, ac->cabin.f};
  ctx.cargo_capacity = type.cargo_kg;
  const double base_appeal = ac->upgrades.wifi ? 1.04 : 1.0;
  const double premium_appeal = ac->upgrades.premium_seats ? base_appeal + 0.08 : base_appeal;
  ctx.appeal = {base_appeal, premium_appeal, premium_appeal};

  // The delay counts, so a flight planned for 23:50 and 30 minutes late books from the next day's
  // demand.
  const uint64_t dep = flight.sched_dep + flight.delay_min;
  const uint64_t day = dep / time::MINUTES_PER_DAY;
  ctx.day = static_cast<uint32_t>(std::min<uint64_t>(day, UINT32_MAX));

  // The day's demand is released over the day's departures of this direction,
  // weighted by how well each departure time sells; this flight's share is
  // everything up to and including its own departure.
  const double own = demand::time_of_day_weight(dep % time::MINUTES_PER_DAY);
  double total = own;
  double before = own;
  auto consider = [&](const Flight& other) {
    if (other.id == flight.id || other.route_id != flight.route_id || other.dir != flight.dir) return;
    if (other.ferry || other.status == FlightStatus::Cancelled) return;
    const uint64_t other_dep = other.sched_dep + other.delay_min;
    if (other_dep / time::MINUTES_PER_DAY != day) return;
    const double w = demand::time_of_day_weight(other_dep % time::MINUTES_PER_DAY);
    total += w;
    // Departures in the same minute are ordered by id, so exactly one of two such flights counts
    // the other as earlier.
    if (other_dep < dep || (other_dep == dep && other.id < flight.id)) before += w;
  };
  for (const Flight& f : flights) consider(f);
  // Both lists are walked, so a flight's weight in the day does not depend on which of them holds
  // it.
  for (const Flight& f : flight_log) consider(f);
  // With departures at 08:00, 12:00 and 22:00 the weights are 1.0, 0.85 and 0.60, so the noon
  // flight may draw on 1.85 / 2.45 = 75.5 % of the day.
  ctx.cum_share = total > 0.0 ? std::min(before / total, 1.0) : 1.0;
  return ctx;
}

GameState::PoolContents GameState::pool_contents(const BookingCtx& ctx) const {
  const Route* route = route_by_id(ctx.route_id);
  if (!route) stop("route checked in booking_ctx");
  const DemandPool& pool = route->pools[ctx.dir & 1];
  // A day held in the pool or in prev gives what earlier bookings left; for another day the full
  // demand is computed and nothing is stored.
  if (pool.day == ctx.day) return PoolContents{pool.remaining, pool.cargo_remaining};
  if (pool.prev && std::get<0>(*pool.prev) == ctx.day)
    return PoolContents{std::get<1>(*pool.prev), std::get<2>(*pool.prev)};
  const uint64_t from = ctx.dir == 0 ? route->origin : route->dest;
  const uint64_t to = ctx.dir == 0 ? route->dest : route->origin;
  return PoolContents{
      captured_demand_between(from, to, ctx.day, route->competitor_delta, route->prices, route->popularity),
      captured_cargo_between(from, to, ctx.day, route->competitor_delta, route->prices.cargo)};
}

GameState::Bookings GameState::compute_bookings(const BookingCtx& ctx, const PoolContents& contents) const {
  const Route* route = route_by_id(ctx.route_id);
  if (!route) stop("route checked in booking_ctx");
  const uint64_t from = ctx.dir == 0 ? route->origin : route->dest;
  const uint64_t to = ctx.dir == 0 ? route->dest : route->origin;
  const std::array<double, CLASS_COUNT> cap =
      captured_demand_between(from, to, ctx.day, route->competitor_delta, route->prices, route->popularity);

  // What the day has released up to this flight, less what earlier flights took.
  auto open_of = [&](double day_total, double remaining) {
    // With a day total of 100, a share of 0.5 and 70 remaining, 30 are taken and 50 - 30 = 20 are
    // open. The total is worked out at today's fares, so it can fall below what remains; the inner
    // max then counts nothing as taken.
    const double open = ctx.cum_share * day_total - std::max(day_total - remaining, 0.0);
    return std::max(std::min(open, remaining), 0.0);
  };

  Bookings b;
  for (std::size_t c = 0; c < CLASS_COUNT; ++c) {
    const double rem = contents.pax[c];
    const double open = open_of(cap[c], rem);
    const uint32_t by_pool = num::saturate<uint32_t>(std::floor(rem));
    const uint32_t by_appeal = num::saturate<uint32_t>(std::floor(ctx.appeal[c] * open));
    // Appeal can push a flight above its open share, 25 open at 1.04 giving 26, but not above what
    // the pool holds or the seats.
    b.pax[c] = std::min({by_pool, by_appeal, ctx.seats[c]});
  }
  if (books_cargo(ctx.freighter)) {
    const double cap_cargo = captured_cargo_between(from, to, ctx.day, route->competitor_delta, route->prices.cargo);
    const double open = open_of(cap_cargo, contents.cargo);
    b.cargo_kg = std::min(num::saturate<uint32_t>(std::floor(open)), ctx.cargo_capacity);
  }
  return b;
}

bool GameState::books_cargo(const data::aircraft::AircraftType& type) const { return books_cargo(type.is_freighter()); }

bool GameState::books_cargo(bool freighter) const { return freighter || is_unlocked(design::Feature::Cargo); }

// Changes the pool, so it is meant to run once per flight: a second call starts from the reduced
// pool and can take more.
GameState::Bookings GameState::take_bookings(uint32_t flight_id) {
  const Flight* flight = flight_by_id(flight_id);
  if (!flight) return Bookings{};
  const std::optional<BookingCtx> ctx = booking_ctx(*flight);
  if (!ctx) return Bookings{};

  const PoolContents contents = pool_contents(*ctx);
  const Bookings b = compute_bookings(*ctx, contents);
  PoolContents left;
  for (std::size_t c = 0; c < CLASS_COUNT; ++c) left.pax[c] = std::max(contents.pax[c] - b.pax[c], 0.0);
  left.cargo = std::max(contents.cargo - b.cargo_kg, 0.0);

  // The pool keeps the newest day it has seen and the day before it; a day
  // that neither holds is recomputed from the market when next asked for.
  DemandPool& pool = route_by_id(ctx->route_id)->pools[ctx->dir & 1];
  if (pool.day == POOL_UNSET_DAY || ctx->day >= pool.day) {
    // Must run before the pool is overwritten. When day 11 arrives over a pool for day 10, day 10
    // moves to prev, so a flight still to book for it finds the right remainder. The sum is
    // widened so that day + 1 cannot wrap.
    if (pool.day != POOL_UNSET_DAY && static_cast<uint64_t>(ctx->day) == static_cast<uint64_t>(pool.day) + 1)
      pool.prev = PoolDay{pool.day, pool.remaining, pool.cargo_remaining};
    pool.day = ctx->day;
    pool.remaining = left.pax;
    pool.cargo_remaining = left.cargo;
  } else if (!pool.prev || std::get<0>(*pool.prev) == ctx->day) {
    // A booking for an older day updates prev and leaves the newer day in the pool untouched.
    pool.prev = PoolDay{ctx->day, left.pax, left.cargo};
  }
  return b;
}

GameState::Bookings GameState::estimate_bookings(uint32_t flight_id) const {
  const Flight* flight = flight_by_id(flight_id);
  if (!flight) return Bookings{};
  const std::optional<BookingCtx> ctx = booking_ctx(*flight);
  if (!ctx) return Bookings{};
  // Uses the same steps as take_bookings, so the estimate equals what that would book at this
  // moment.
  return compute_bookings(*ctx, pool_contents(*ctx));
}

}  // namespace engine::state
