/*
 * Checks what a flight costs and earns against figures worked by hand, and then the route forecast
 * built on the same model. One standard A320 flight is the base for most pricing tests, which
 * change a single input and look at the lines it should move. Unrounded results go through
 * to_financials, which turns them into whole amounts and a profit. The forecast tests recompute
 * load, market and rivals from the demand functions and require the forecast's money to equal
 * flight_economics at that load. The last test plays a real game up to a landing and compares the
 * booked result with the forecast.
 */
#include "engine/economics.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "data/aircraft.hpp"
#include "engine/demand.hpp"
#include "engine/geo.hpp"
#include "engine/progression.hpp"
#include "engine/rng.hpp"
#include "engine/setup.hpp"
#include "market_fixture.hpp"

using namespace engine::state;
using namespace market_fixture;
namespace economics = engine::economics;
namespace demand = engine::demand;

namespace {

// An A320 from Johannesburg (size 5) to Cape Town (size 4) over 1,000 km:
// 1,000 / 828 x 60 + 30 = 102.5 minutes, so a block time of 105.
economics::FlightParams a320_flight() {
  // The distance is set by hand and not looked up from the two airports, which keeps the expected
  // figures round. Tests that swap the airports or the type therefore still fly 1,000 km unless
  // they change it.
  economics::FlightParams p;
  p.type_code = "A320";
  p.origin = row("JNB");
  p.dest = row("CPT");
  p.distance_km = 1000.0;
  p.prices.pax = {1500.0, 4000.0, 9000.0};
  p.prices.cargo = 8.0;
  // 130 passengers in 162 seats: the two numbers differ on purpose of the checks, since fees and
  // ancillary sales follow the passengers while cabin crew follows the seats. First class is
  // empty, so its ticket line must come out as zero despite having a price.
  p.pax = {120, 10, 0};
  p.cargo_kg = 1000;
  p.seats = 162;
  return p;
}

}  // namespace

TEST(FlightEconomics, WorkedA320Flight) {
  const GameState g = game();
  const economics::FlightEconomics e = g.flight_economics(a320_flight());
  const double bh = 105.0 / 60.0;
  EXPECT_DOUBLE_EQ(e.block_hours, bh);
  // Load weight: 130 passengers of 100 kg and 1,000 kg of freight against
  // 3,400 kg + 180 seats x 100 kg of capacity.
  const double load = 0.9 + 0.15 * (13'000.0 + 1'000.0) / 21'400.0;
  // The load weight is 0.9 + 0.15 x 14,000 / 21,400, about 0.998, so the burn is about 3,322 kg
  // against 3,328 kg at a weight of 1. An empty aircraft stays at 0.9, which the ferry test relies
  // on.
  EXPECT_NEAR(e.fuel_kg, 1040.0 * 3.2 * load, 1e-9);
  EXPECT_NEAR(e.fuel, 16.0 * e.fuel_kg, 1e-9);
  EXPECT_NEAR(e.landing, 115.0 * 78.0, 1e-9);
  // A flat 5,200, two charges that grow with the 130 passengers (9,360 and 3,770) and 150 for the
  // freight: 18,480 in all. The split matters because a ferry flight keeps only the flat part and
  // unknown airports leave only the freight part.
  EXPECT_NEAR(e.airport, 5200.0 + 130 * 72.0 + 0.5 * 130 * 58.0 + 0.15 * 1000.0, 1e-9);
  // Two pilots and four cabin crew cost 1,620 an hour, so 2,835 over 1.75 block hours. Counting
  // the 130 passengers instead of the 162 seats would give three cabin crew and fail here.
  EXPECT_NEAR(e.crew, (450.0 * 2 + 180.0 * 4) * bh, 1e-9);  // 162 seats: 4 cabin crew
  EXPECT_NEAR(e.maintenance, 2500.0 * bh, 1e-9);
  EXPECT_NEAR(e.operations, 1600.0 * bh, 1e-9);
  EXPECT_EQ(e.ticket, (std::array<double, 3>{180'000.0, 40'000.0, 0.0}));
  EXPECT_DOUBLE_EQ(e.ancillary, 130 * 45.0);
  EXPECT_DOUBLE_EQ(e.cargo, 8000.0);
  EXPECT_DOUBLE_EQ(e.revenue(), 180'000.0 + 40'000.0 + 5850.0 + 8000.0);
  EXPECT_DOUBLE_EQ(e.profit(), e.revenue() - (e.fuel + e.landing + e.airport + e.crew + e.maintenance + e.operations));
}

TEST(FlightEconomics, WhatChangesEachLine) {
  // Each case changes the game, the flight parameters or neither, and lists the expected ratio of
  // each line to the unchanged flight. Operations, tickets and cargo revenue have no column
  // because no case may move them; the loop compares them with the base directly. A new case that
  // should move one of them needs a new column.
  struct Case {
    const char* name;
    // Plain function pointers, so the lambdas in the table must not capture anything.
    void (*game)(GameState&);
    void (*params)(economics::FlightParams&);
    double fuel_kg, fuel, landing, airport, crew, maintenance, ancillary;  // ratios to the plain flight
  };
  auto none_g = [](GameState&) {};
  auto none_p = [](economics::FlightParams&) {};
  const Case cases[] = {
      {"fuel efficiency 2", [](GameState& g) { g.research.levels[static_cast<std::size_t>(ResearchArea::Fuel)] = 2; }, none_p, 0.94, 0.94, 1, 1, 1, 1, 1},
      {"winglets", none_g, [](economics::FlightParams& p) { p.winglets = true; }, 0.96, 0.96, 1, 1, 1, 1, 1},
      {"pilots' experience 50", [](GameState& g) { g.staff.groups[0].experience = 50.0; }, none_p, 0.98, 0.98, 1, 1,
       1, 1, 1},
      {"ten years old", none_g, [](economics::FlightParams& p) { p.age_years = 10.0; }, 1.04, 1.04, 1, 1, 1, 1, 1},
      {"condition 80", none_g, [](economics::FlightParams& p) { p.condition = 80.0; }, 1.02, 1.02, 1, 1, 1, 1, 1},
      {"fuel index 1.3", [](GameState& g) { g.fuel_index = 1.3; }, none_p, 1, 1.3, 1, 1, 1, 1, 1},
      {"hard", [](GameState& g) { g.airline.difficulty = Difficulty::Hard; }, none_p, 1, 1, 1.12, 1.12, 1, 1, 1},
      {"easy", [](GameState& g) { g.airline.difficulty = Difficulty::Easy; }, none_p, 1, 1, 0.90, 0.90, 1, 1, 1},
      {"operations 2", [](GameState& g) { g.research.levels[static_cast<std::size_t>(ResearchArea::Operations)] = 2; },
       none_p, 1, 1, 1, 0.90, 1, 1, 1},
      {"maintenance 1, engineers 40",
       [](GameState& g) {
         // Both effects fall on the same line and multiply: 0.9 for the research level and 0.96
         // for the engineers' experience give 0.864. Adding the two discounts would give 0.86 and
         // fail the tolerance.
         g.research.levels[static_cast<std::size_t>(ResearchArea::Maintenance)] = 1;
         g.staff.groups[2].experience = 40.0;
       },
       none_p, 1, 1, 1, 1, 1, 0.9 * 0.96, 1},
      {"wifi", none_g, [](economics::FlightParams& p) { p.wifi = true; }, 1, 1, 1, 1, 1, 1, 70.0 / 45.0},
      {"premium seats change no cost", none_g, [](economics::FlightParams& p) { p.premium_seats = true; }, 1, 1, 1,
       1, 1, 1, 1},
      {"cabin crew and ground staff do not matter",
       [](GameState& g) {
         g.staff.groups[1].experience = 90.0;
         g.staff.groups[3].experience = 90.0;
       },
       none_p, 1, 1, 1, 1, 1, 1, 1},
  };
  const GameState plain = game();
  const economics::FlightEconomics base = plain.flight_economics(a320_flight());
  for (const Case& c : cases) {
    // A fresh game and fresh parameters for every case, so that one case's change can't leak into
    // the next ratio.
    GameState g = game();
    c.game(g);
    economics::FlightParams p = a320_flight();
    c.params(p);
    const economics::FlightEconomics e = g.flight_economics(p);
    // Fuel is checked both by weight and by money, because the fuel index may only move the money:
    // at 1.3 the ratios are 1 and 1.3.
    EXPECT_NEAR(e.fuel_kg / base.fuel_kg, c.fuel_kg, 1e-12) << c.name;
    EXPECT_NEAR(e.fuel / base.fuel, c.fuel, 1e-12) << c.name;
    EXPECT_NEAR(e.landing / base.landing, c.landing, 1e-12) << c.name;
    EXPECT_NEAR(e.airport / base.airport, c.airport, 1e-12) << c.name;
    EXPECT_NEAR(e.crew / base.crew, c.crew, 1e-12) << c.name;
    EXPECT_NEAR(e.maintenance / base.maintenance, c.maintenance, 1e-12) << c.name;
    EXPECT_NEAR(e.ancillary / base.ancillary, c.ancillary, 1e-12) << c.name;
    EXPECT_DOUBLE_EQ(e.operations, base.operations) << c.name;
    EXPECT_EQ(e.ticket, base.ticket) << c.name;
    EXPECT_DOUBLE_EQ(e.cargo, base.cargo) << c.name;
  }
}

TEST(FlightEconomics, BlockTimeRoundsUpToFiveMinutes) {
  // A sector of 37.5 flying minutes: 67.5 with the 30-minute allowance, so 70.
  EXPECT_EQ(engine::geo::block_minutes(500.0, 800), 70u);
  const GameState g = game();
  economics::FlightParams p = a320_flight();
  p.type_code = "B1900D";  // 518 km/h
  // This works out at 323.75 km, which at 518 km/h is again 37.5 flying minutes, so the economics
  // must reach the same 70 minutes as the direct call above.
  p.distance_km = 518.0 * 37.5 / 60.0;
  EXPECT_DOUBLE_EQ(g.flight_economics(p).block_hours, 70.0 / 60.0);
  // Exactly 30 flying minutes lands on 60 and is not bumped to 65.
  p.distance_km = 259.0;
  EXPECT_DOUBLE_EQ(g.flight_economics(p).block_hours, 1.0);
}

TEST(FlightEconomics, CabinCrewBySeats) {
  // One cabin crew member for every 50 seats or part of them, and at least one on a passenger
  // aircraft even with no seats: 50 seats need one, 51 need two, 180 need four. On a freighter the
  // seat count is ignored.
  struct Case { const char* type; uint32_t seats; double cabin_crew; };
  const Case cases[] = {
      {"A320", 120, 3}, {"A320", 30, 1}, {"A320", 0, 1}, {"A320", 50, 1}, {"A320", 51, 2}, {"A320", 180, 4},
      {"B38F", 0, 0},   {"B38F", 120, 0},  // freighters carry no cabin crew
  };
  const GameState g = game();
  for (const Case& c : cases) {
    economics::FlightParams p = a320_flight();
    p.type_code = c.type;
    p.seats = c.seats;
    const auto& t = data::aircraft::aircraft_type(c.type);
    const economics::FlightEconomics e = g.flight_economics(p);
    // The pilots come from the type's own data and the block hours from the result, so this pins
    // down only the crew rule and holds for types of different speed.
    EXPECT_NEAR(e.crew, (450.0 * t.pilots + 180.0 * c.cabin_crew) * e.block_hours, 1e-9) << c.type << " " << c.seats;
  }
}

TEST(FlightEconomics, FerryFlightEarnsNothing) {
  GameState g = game();
  g.research.levels[static_cast<std::size_t>(ResearchArea::Operations)] = 3;  // no discount on a ferry
  g.airline.difficulty = Difficulty::Hard;
  economics::FlightParams p = a320_flight();
  // The parameters still hold 130 passengers and 1,000 kg of freight. The flag alone has to drop
  // them from revenue, fees and load weight.
  p.ferry = true;
  const economics::FlightEconomics e = g.flight_economics(p);
  EXPECT_EQ(e.revenue(), 0.0);
  EXPECT_EQ(e.ticket, (std::array<double, 3>{}));
  EXPECT_EQ(e.ancillary, 0.0);
  EXPECT_EQ(e.cargo, 0.0);
  // Difficulty still applies to a ferry, giving 5,824, but the operations research set above must
  // not lower it. In the table test two levels of that research take the airport line down to
  // 0.90.
  EXPECT_NEAR(e.airport, 1.12 * 5200.0, 1e-9);
  EXPECT_NEAR(e.landing, 1.12 * 115.0 * 78.0, 1e-9);
  EXPECT_NEAR(e.fuel_kg, 1040.0 * 3.2 * 0.9, 1e-9);  // empty: load weight 0.9
  EXPECT_GT(e.crew, 0.0);
  EXPECT_GT(e.maintenance, 0.0);
  EXPECT_GT(e.operations, 0.0);
  EXPECT_LT(e.profit(), 0.0);
}

TEST(FlightEconomics, UnknownTypeIsPricedAsAtr72) {
  const GameState g = game();
  economics::FlightParams p = a320_flight();
  p.type_code = "ZZZZ";
  economics::FlightParams atr = p;
  atr.type_code = "AT76";
  // Compares the whole result, so the fallback has to cover speed, burn, weights and crew together
  // and not just one of them.
  EXPECT_EQ(g.flight_economics(p), g.flight_economics(atr));
}

TEST(FlightEconomics, UnknownAirportsPayNoFees) {
  const GameState g = game();
  economics::FlightParams p = a320_flight();
  // The distance is part of the parameters, so the flight can still be priced without known
  // airports. Landing, the flat airport fee and the passenger charges all fall away.
  p.origin = 9999;
  p.dest = 9999;
  const economics::FlightEconomics e = g.flight_economics(p);
  EXPECT_EQ(e.landing, 0.0);
  EXPECT_NEAR(e.airport, 0.15 * 1000.0, 1e-9);  // only the freight handling
}

TEST(ToFinancials, RoundsEachLineThenAddsUp) {
  economics::FlightEconomics e;
  e.fuel_kg = 123.456;
  e.ticket = {500.4, 299.5, 0.0};  // 500 + 300
  e.cargo = 99.5;                  // 100
  e.ancillary = 99.6;              // 100: revenue 1,000
  // A half rounds away from zero: 600.5 becomes 601, where rounding to the even neighbour would
  // give 600. Profit is then taken from the rounded lines, 1,000 - 1,200, so the lines a player
  // sees add up to it. The fuel weight is no money and keeps its fraction.
  e.fuel = 600.5;                  // 601
  e.landing = 99.4;                // 99
  e.airport = 100.0;
  e.crew = 200.2;                  // 200
  e.maintenance = 99.5;            // 100
  e.operations = 99.6;             // 100: costs 1,200
  const FlightFinancials f = e.to_financials();
  EXPECT_EQ(f.ticket, (std::array<int64_t, 3>{500, 300, 0}));
  EXPECT_EQ(f.cargo, 100);
  EXPECT_EQ(f.ancillary, 100);
  EXPECT_EQ(f.fuel_kg, 123.456);
  EXPECT_EQ(f.fuel, 601);
  EXPECT_EQ(f.landing, 99);
  EXPECT_EQ(f.airport, 100);
  EXPECT_EQ(f.crew, 200);
  EXPECT_EQ(f.maintenance, 100);
  EXPECT_EQ(f.operations, 100);
  EXPECT_EQ(f.profit, -200);
}

TEST(ToFinancials, OutOfRangeAndNotANumber) {
  economics::FlightEconomics e;
  // Converting a double that is not a number or doesn't fit into int64_t is undefined in C++, so
  // these must be caught before the cast: not a number becomes 0, and too large a value stops at
  // the limit.
  e.ticket = {std::numeric_limits<double>::quiet_NaN(), 1e300, 0.0};
  e.cargo = 1e300;
  e.fuel = -1e300;  // a negative cost is income: held at the bottom, not wrapped
  const FlightFinancials f = e.to_financials();
  EXPECT_EQ(f.ticket[0], 0);
  EXPECT_EQ(f.ticket[1], std::numeric_limits<int64_t>::max());
  EXPECT_EQ(f.fuel, std::numeric_limits<int64_t>::min());
  // Two revenue lines at the maximum and a cost at the minimum would overflow in plain int64_t
  // arithmetic, so the sum has to be held at the limit as well as each line.
  EXPECT_EQ(f.profit, std::numeric_limits<int64_t>::max());

  economics::FlightEconomics loss;
  // Two huge costs are needed to reach the bottom. With one, or with the costs first capped at the
  // maximum as a sum, 0 minus the maximum would be one above the minimum.
  loss.fuel = 1e300;
  loss.crew = 1e300;
  EXPECT_EQ(loss.to_financials().profit, std::numeric_limits<int64_t>::min());
}

TEST(RevenuePotential, FullCabin) {
  Prices p;
  p.pax = {100.0, 300.0, 900.0};
  EXPECT_DOUBLE_EQ(economics::revenue_potential({150, 12, 2}, p), 15'000.0 + 3'600.0 + 1'800.0);
  EXPECT_DOUBLE_EQ(economics::revenue_potential({}, p), 0.0);
}

// ---------------------------------------------------------------------------
// Route estimate
// ---------------------------------------------------------------------------

namespace {

// Fares at the guide level for this pair, its distance and its number of competitors. The delta
// shifts that number, so a test with an open route passes the same delta as the route's
// competitor_delta.
Prices guide_prices(uint64_t a, uint64_t b, int32_t delta) {
  const demand::PriceGuide g =
      demand::price_guide(a, b, engine::geo::airport_distance_km(a, b), demand::competitors(a, b, delta));
  Prices p;
  p.pax = g.base;
  p.cargo = g.cargo;
  return p;
}

}  // namespace

TEST(RouteEstimate, PairWithoutRoute) {
  GameState g = game();
  g.minute = 31 * 1440 + 700;  // day 31
  const uint64_t a = row("JNB"), b = row("CPT");
  const Prices prices = guide_prices(a, b, 0);
  const Cabin cabin{150, 12, 0};
  const economics::RouteEstimate est = g.route_estimate(a, b, "A320", cabin, prices);
  const auto& t = data::aircraft::aircraft_type("A320");
  const double d = engine::geo::airport_distance_km(a, b);

  EXPECT_DOUBLE_EQ(est.distance_km, d);
  EXPECT_EQ(est.market, g.market_demand(a, b, 31));
  // With no route between the two airports the forecast uses neutral values: no change in rivals
  // and a popularity of 1.0.
  EXPECT_EQ(est.captured, g.captured_demand_between(a, b, 31, 0, prices, 1.0));
  const std::array<uint32_t, 3> seats = {150, 12, 0};
  // The forecast expects half of the captured demand in each class, rounded down, and never more
  // than the seats. Captured demand of 301 would give 150 in economy, and 400 would still give
  // 150.
  for (std::size_t c = 0; c < 3; ++c)
    EXPECT_EQ(est.pax[c], std::min(static_cast<uint32_t>(std::floor(0.5 * est.captured[c])), seats[c]));
  EXPECT_GT(est.pax[0], 0u);
  EXPECT_EQ(est.pax[2], 0u);
  // A new airline's A320 books no cargo yet, so none is expected.
  EXPECT_EQ(est.cargo_kg, 0u);
  EXPECT_EQ(est.block_min, engine::geo::block_minutes(d, t.cruise_kmh));
  EXPECT_EQ(est.competitors, demand::competitors(a, b, 0));

  economics::FlightParams p;
  p.type_code = "A320";
  p.origin = a;
  p.dest = b;
  p.distance_km = d;
  p.prices = prices;
  p.pax = est.pax;
  p.cargo_kg = est.cargo_kg;
  p.seats = 162;
  // Condition, age, wifi and the other options are left at their defaults here, so equality also
  // shows that the forecast prices a nominal aircraft and not one from the fleet.
  EXPECT_EQ(est.econ, g.flight_economics(p));
}

TEST(RouteEstimate, OpenRouteLendsItsRivalsAndPopularity) {
  GameState g = game();
  add_route(g, "CPT", "JNB");  // the other way round still counts
  // Both values differ from the neutral 0 and 1.5 from 1.0, so a forecast that missed the route
  // because it is stored as Cape Town to Johannesburg would give other figures.
  g.routes[0].competitor_delta = 2;
  g.routes[0].popularity = 1.5;
  const uint64_t a = row("JNB"), b = row("CPT");
  const Prices prices = guide_prices(a, b, 2);
  const economics::RouteEstimate est = g.route_estimate(a, b, "A320", {150, 12, 0}, prices);
  EXPECT_EQ(est.captured, g.captured_demand_between(a, b, 0, 2, prices, 1.5));
  EXPECT_EQ(est.competitors, demand::competitors(a, b, 2));
}

TEST(RouteEstimate, CabinCapsTheLoad) {
  const GameState g = game();
  const uint64_t a = row("JNB"), b = row("CPT");
  // So few seats that half the demand exceeds them in both classes; the tickets must then be
  // priced on the two seats filled, not on the demand.
  const economics::RouteEstimate est = g.route_estimate(a, b, "A320", {2, 1, 0}, guide_prices(a, b, 0));
  EXPECT_EQ(est.pax, (std::array<uint32_t, 3>{2, 1, 0}));
  EXPECT_DOUBLE_EQ(est.econ.ticket[0], 2 * guide_prices(a, b, 0).pax[0]);
}

TEST(RouteEstimate, FreighterExpectsNoPassengers) {
  const GameState g = game();
  const uint64_t a = row("JNB"), b = row("CPT");
  // A passenger cabin is passed in deliberately: the type decides that nobody is carried, whatever
  // cabin the caller gives.
  const economics::RouteEstimate est = g.route_estimate(a, b, "B38F", {150, 12, 0}, guide_prices(a, b, 0));
  EXPECT_EQ(est.pax, (std::array<uint32_t, 3>{}));
  EXPECT_EQ(est.econ.ticket, (std::array<double, 3>{}));
  EXPECT_GT(est.cargo_kg, 0u);
  EXPECT_LE(est.cargo_kg, 23'900u);
  // The market is still there; the freighter just cannot carry it.
  EXPECT_GT(est.market[0], 0.0);
}

TEST(RouteEstimate, UnknownTypeIsTheAtr72) {
  const GameState g = game();
  const uint64_t a = row("JNB"), b = row("DUR");
  const Prices prices = guide_prices(a, b, 0);
  const economics::RouteEstimate unknown = g.route_estimate(a, b, "NOPE", {70, 0, 0}, prices);
  const economics::RouteEstimate atr = g.route_estimate(a, b, "AT76", {70, 0, 0}, prices);
  EXPECT_EQ(unknown.econ, atr.econ);
  EXPECT_EQ(unknown.block_min, atr.block_min);
  EXPECT_EQ(unknown.pax, atr.pax);
}

// ---- forecast and booking: one cargo rule ----

// A passenger aircraft takes cargo once the cargo feature is open; a
// freighter always. The estimate counts exactly the cargo the booking would.
TEST(RouteEstimate, CountsCargoOnlyWhereTheFlightWouldBookIt) {
  struct Case {
    const char* name;
    const char* type;
    bool cargo_open;
    bool carries;
  };
  const Case cases[] = {
      {"passenger aircraft, cargo locked", "A320", false, false},
      {"passenger aircraft, cargo open", "A320", true, true},
      {"freighter, cargo locked", "B38F", false, true},
  };
  const uint64_t a = row("JNB"), b = row("CPT");
  for (const Case& c : cases) {
    GameState g = game();
    if (c.cargo_open) {
      // Opening cargo takes the experience of level 4 and a level of cargo research here. The
      // check below confirms the feature really is open or locked before anything is concluded
      // from the forecast.
      g.airline.xp = engine::progression::level_threshold(4);
      g.research.levels[static_cast<std::size_t>(ResearchArea::Cargo)] = 1;
    }
    ASSERT_EQ(g.is_unlocked(engine::design::Feature::Cargo), c.cargo_open) << c.name;
    const economics::RouteEstimate est = g.route_estimate(a, b, c.type, {150, 12, 0}, guide_prices(a, b, 0));
    EXPECT_EQ(g.books_cargo(data::aircraft::aircraft_type(c.type)), c.carries) << c.name;
    // Where it carries, half the day's captured cargo within the hold.
    const double day_cargo = g.captured_cargo_between(a, b, 0, 0, guide_prices(a, b, 0).cargo);
    const uint32_t hold = data::aircraft::aircraft_type(c.type).cargo_kg;
    // The hold is the upper limit and half of the day's captured cargo the expectation, as with
    // passengers. Since day_cargo is checked to be above zero, a forecast of none comes from the
    // booking rule and not from a lack of demand.
    const uint32_t want = c.carries ? std::min(static_cast<uint32_t>(std::floor(0.5 * day_cargo)), hold) : 0u;
    EXPECT_EQ(est.cargo_kg, want) << c.name;
    EXPECT_GT(day_cargo, 0.0) << c.name;
    EXPECT_EQ(est.econ.cargo > 0.0, c.carries) << c.name;
  }
}

namespace {

// A new airline on Easy at Berlin flying its first one-off to Düsseldorf:
// the estimate taken just before it departs, and the flight as it landed.
struct FirstFlight {
  economics::RouteEstimate estimate;
  engine::state::Flight flown;
  GameState game;
  double condition = 100.0;  // the aircraft's, as it left
  double age_years = 0.0;
};

FirstFlight fly_first_flight(bool cargo_open) {
  engine::setup::NewGameConfig c;
  c.name = "Spree Air";
  c.code = "SPR";
  c.home_airport = row("BER");
  c.difficulty = Difficulty::Easy;
  // The members are filled in order, so the game must stay third in the struct. From here on the
  // game is played in place inside the result, and the caller receives it as it stood at the
  // landing.
  FirstFlight out{{}, {}, GameState::new_game(c)};
  GameState& g = out.game;
  if (cargo_open) {
    g.airline.xp = engine::progression::level_threshold(4);
    g.research.levels[static_cast<std::size_t>(ResearchArea::Cargo)] = 1;
  }
  const uint64_t ber = row("BER"), dus = row("DUS");
  const engine::state::Route* route = nullptr;
  for (const engine::state::Route& r : g.routes)
    if (r.origin == ber && r.dest == dus) route = &r;
  if (route == nullptr) route = g.route_by_id(g.open_route(ber, dus).value());
  // Keeps the id, because the pointer leads into the game's own list of routes and the game is
  // about to change. Later steps look the route up again by id.
  const uint32_t route_id = route->id;
  const engine::state::Aircraft& a = g.aircraft.front();
  const uint64_t at = g.earliest_departure(a.id, route_id).value();
  // The entry takes the minute of the day and, as its last argument, the absolute minute that
  // makes it a one-off. EXPECT is used because ASSERT can't be used in a function that returns a
  // value.
  EXPECT_TRUE(g.add_entry(a.id, route_id, uint32_t(at % 1440), {}, 0, at).has_value());
  engine::rng::Rng rng = engine::rng::Rng::seeded(7);
  // Requires a departure later than the current minute: the subtraction is unsigned and would wrap
  // round otherwise.
  g.advance_with(at - g.minute - 1, rng);  // the minute before it leaves, on its day
  out.estimate = g.route_estimate(ber, dus, a.type_id, a.cabin, g.route_by_id(route_id)->prices);
  // Condition and age are noted before departure because both affect fuel burn, and the game
  // returned has already moved on past the flight.
  out.condition = a.condition;
  out.age_years = g.age_years(a.id);
  // One minute at a time, so the game stops at the landing, with a day as the limit so that a
  // flight that never lands ends in a failure instead of an endless loop.
  for (int guard = 0; guard < 24 * 60; ++guard) {
    g.advance_with(1, rng);
    for (const engine::state::Flight& f : g.flight_log)
      if (f.route_id == route_id && f.dir == 0 && f.financials) {
        out.flown = f;
        return out;
      }
  }
  ADD_FAILURE() << "the first flight never landed";
  return out;
}

}  // namespace

// The figure the player is shown before the first flight is the figure the
// flight books: with cargo locked neither counts cargo, and the forecast at
// the flight's own load is its booked result.
TEST(RouteEstimate, TheFirstFlightBooksWhatWasForecast) {
  const FirstFlight locked = fly_first_flight(false);
  EXPECT_EQ(locked.estimate.cargo_kg, 0u);
  EXPECT_EQ(locked.estimate.econ.cargo, 0.0);
  EXPECT_EQ(locked.flown.cargo_kg, 0u);
  // Stops the test before the financials are read, in case the helper gave up and returned an
  // empty flight.
  ASSERT_TRUE(locked.flown.financials);
  EXPECT_EQ(locked.flown.financials->cargo, 0);

  // The forecast run at the load the flight carried, for the aircraft as it
  // left (the estimate prices a nominal new one): its profit is the booked
  // profit, within a unit of rounding for the hours the aircraft aged in the
  // air.
  economics::FlightParams p;
  p.type_code = locked.game.aircraft.front().type_id;
  p.origin = row("BER");
  p.dest = row("DUS");
  p.distance_km = locked.estimate.distance_km;
  p.prices = locked.game.routes.front().prices;
  // The first route in the list need not be the one flown, so its prices are replaced by those of
  // the route the flight names.
  for (const engine::state::Route& r : locked.game.routes)
    if (r.id == locked.flown.route_id) p.prices = r.prices;
  p.pax = locked.flown.carried;
  p.cargo_kg = locked.estimate.cargo_kg;
  const engine::state::Cabin& cabin = locked.game.aircraft.front().cabin;
  p.seats = cabin.y + cabin.j + cabin.f;
  p.condition = locked.condition;
  p.age_years = locked.age_years;
  // Priced in the landed game itself, because difficulty, research, staff and fuel index all enter
  // the costs; on Easy, for one, landing and airport fees are scaled by 0.90.
  const int64_t forecast = locked.game.flight_economics(p).to_financials().profit;
  EXPECT_NEAR(double(forecast), double(locked.flown.financials->profit), 2.0);

  // Open, both carry cargo.
  const FirstFlight open = fly_first_flight(true);
  // The second game differs only in having cargo opened and uses the same seed, so cargo on both
  // sides here comes from opening the feature.
  EXPECT_GT(open.estimate.cargo_kg, 0u);
  EXPECT_GT(open.flown.cargo_kg, 0u);
  ASSERT_TRUE(open.flown.financials);
  EXPECT_GT(open.flown.financials->cargo, 0);
}
