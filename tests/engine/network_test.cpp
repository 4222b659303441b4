/*
 * Exercises the route operations of GameState: validating a pair, opening, creating, closing and
 * pricing a route, and checking whether an aircraft may fly it. The order in which refusals are
 * reported is tested with tables of cases, each run on a new airline that an optional setup step
 * first changes. Tests of successful operations read the effects straight from the state: cash,
 * ledger, holdings, notifications and the shared id counter. Several refusal tests also copy the
 * state after setup and require it to be equal afterwards. Where a route is only background, the
 * fixture pushes a bare record, so no fee or slot change blurs the figures.
 */
#include "engine/network.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/demand.hpp"
#include "engine/geo.hpp"
#include "engine/state.hpp"
#include "network_fixture.hpp"

using namespace engine::state;
using network_fixture::add_aircraft;
using network_fixture::add_route;
using network_fixture::airline;
using network_fixture::leave_cash;
using network_fixture::row;
using network_fixture::same_state;

namespace {

// Airports are handled by row number, not by code, and these are looked up once, before the tests
// run. Sorted results therefore follow row order rather than the alphabet.
const uint64_t JNB = row("JNB");
const uint64_t CPT = row("CPT");
const uint64_t DUR = row("DUR");
const uint64_t PLZ = row("PLZ");
const uint64_t ELS = row("ELS");
const uint64_t GBE = row("GBE");  // Gaborone, abroad and near
const uint64_t LHR = row("LHR");
const uint64_t UTN = row("UTN");

using Check = std::function<std::expected<void, std::string>(const GameState&)>;
using Prepare = std::function<void(GameState&)>;
using Expect = std::function<std::string(const GameState&)>;

// The text is moved into the closure, so the expectation owns it and can outlive the table that
// built it. The state is ignored.
Expect says(std::string text) {
  return [text = std::move(text)](const GameState&) { return text; };
}

// Takes the wording from airport_open itself, so these cases check which rule refuses and not how
// the sentence is put. The airport must be closed in the state passed in, because the error is
// read without first testing for one.
Expect closed_airport(uint64_t airport) {
  return [airport](const GameState& g) { return g.airport_open(airport).error(); };
}

// One row of a refusal table. An empty setup leaves the airline as airline(1) builds it, and the
// expected text is computed from the state after the setup has run, so it may depend on it.
struct CheckCase {
  std::string name;
  Prepare setup;
  Check check;
  Expect expected;  // empty: the check passes
};

// Each case gets its own airline, so no setup leaks into the next row. A wrong text or an unwanted
// refusal is recorded and the table goes on, but a check that passes when it should refuse ends
// the whole table, since there is no error to compare.
void run(const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) {
    GameState g = airline(1);
    if (c.setup) c.setup(g);
    auto result = c.check(g);
    if (!c.expected) {
      EXPECT_TRUE(result.has_value()) << c.name << ": " << (result ? "" : result.error());
      continue;
    }
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), c.expected(g)) << c.name;
  }
}

// Whole kilometres, the way the messages under test print distances. Deriving the number from the
// same distance function keeps the expected texts right if airport coordinates are adjusted.
std::string km(uint64_t a, uint64_t b) { return fmt::format("{:.0f}", engine::geo::airport_distance_km(a, b)); }

}  // namespace

// ---------------------------------------------------------------------------
// validate_route
// ---------------------------------------------------------------------------

TEST(RoutesValidate, FirstFailureWins) {
  // The inner lambda copies both rows, because it is called long after validate has returned.
  auto validate = [](uint64_t o, uint64_t d) { return [=](const GameState& g) { return g.validate_route(o, d); }; };
  // Several rows break two rules at once to fix the order. With 198 at both ends the pair is also
  // identical, yet the unknown airport is reported; with 198 as origin it is also no base, and
  // again the unknown airport wins. Holding slots at an airport does not make it a base, an
  // existing route blocks the pair in both directions, and flying home from a base abroad needs no
  // unlocking.
  run({
      {"unknown origin", {}, validate(198, CPT), says("Unknown airport.")},
      {"unknown destination", {}, validate(JNB, 198), says("Unknown airport.")},
      {"unknown before same", {}, validate(198, 198), says("Unknown airport.")},
      {"same airport", {}, validate(JNB, JNB), says("Origin and destination must be different airports.")},
      {"origin not a base", {}, validate(CPT, DUR), says("CPT is not one of your bases. Routes must start at a base.")},
      {"holding without base", [](GameState& g) { g.holding_mut_or_insert(CPT).slots = 4; }, validate(CPT, DUR),
       says("CPT is not one of your bases. Routes must start at a base.")},
      {"same pair", [](GameState& g) { add_route(g, "JNB", "CPT"); }, validate(JNB, CPT),
       says("You already fly between JNB and CPT.")},
      {"same pair reversed", [](GameState& g) { add_route(g, "CPT", "JNB"); }, validate(JNB, CPT),
       says("You already fly between JNB and CPT.")},
      {"abroad and locked", {}, validate(JNB, GBE), closed_airport(GBE)},
      {"domestic", {}, validate(JNB, CPT), {}},
      {"to home from a base abroad",
       [](GameState& g) { g.holding_mut_or_insert(LHR).is_base = true; }, validate(LHR, JNB), {}},
  });
}

// ---------------------------------------------------------------------------
// open_route and create_route
// ---------------------------------------------------------------------------

TEST(RoutesOpen, ChargesTheFeeGrantsXpAndAnnounces) {
  GameState g = airline(1);
  const int64_t cash = g.cash;
  const uint64_t xp = g.airline.xp;
  // Read before the call, because the route takes the counter's current value and the success
  // notice is numbered from the same counter.
  const uint32_t expected_id = g.next_id;

  auto id = g.open_route(JNB, DUR);  // Durban is size 3: 525,000
  ASSERT_TRUE(id) << id.error();
  EXPECT_EQ(*id, expected_id);
  EXPECT_EQ(g.cash, cash - 525'000);
  // The fee must be the newest ledger entry, tied to the new route and to no aircraft, so that
  // route accounts can pick it up.
  const Transaction& t = g.ledger.entries.back();
  EXPECT_EQ(t.category, TxCategory::RouteFees);
  EXPECT_EQ(t.amount, -525'000);
  EXPECT_EQ(t.description, "Route fee JNB-DUR");
  EXPECT_EQ(t.route, std::optional<uint32_t>(*id));
  EXPECT_FALSE(t.aircraft.has_value());
  EXPECT_EQ(g.airline.xp, xp + 60);
  // Notifications are kept newest first, so front() is the notice this call has just posted.
  const Notification& n = g.notifications.front();
  EXPECT_EQ(n.level, NoteLevel::Success);
  EXPECT_EQ(n.category, NoteCategory::Route);
  EXPECT_EQ(n.title, "Route opened");
  EXPECT_EQ(n.text, "JNB - DUR (" + km(JNB, DUR) +
                        " km) is now open. Assign an aircraft and schedule flights to start earning.");
  // Opening also claims slots at the destination: there was no holding at Durban before, and now
  // there is one with two slots.
  EXPECT_EQ(g.holding(DUR)->slots, 2u);
}

TEST(RoutesOpen, FeeBySizeAndCashExactlyTheFee) {
  struct Case {
    std::string_view dest;
    int64_t fee;
  };
  // The amounts rise by 150,000 per size step: size 3 costs 525,000 and size 5 costs 825,000, and
  // 225,000 and 675,000 lie on the same line at sizes 1 and 4.
  for (Case c : {Case{"UTN", 225'000}, Case{"DUR", 525'000}, Case{"CPT", 675'000}}) {
    EXPECT_EQ(engine::network::route_fee(row(c.dest)), c.fee) << c.dest;
    GameState g = airline(1);
    // Leaves exactly the fee in the bank. The opening must succeed and end at zero, so the cash
    // test has to accept equality.
    leave_cash(g, c.fee);
    ASSERT_TRUE(g.open_route(JNB, row(c.dest))) << c.dest;
    EXPECT_EQ(g.cash, 0) << c.dest;
  }
  // An airport that does not exist costs nothing instead of failing, so a caller must not read a
  // zero fee as permission to open the route.
  EXPECT_EQ(engine::network::route_fee(198), 0);
  EXPECT_EQ(engine::network::route_fee_for_size(5), 825'000);
}

TEST(RoutesOpen, RefusalsChangeNothing) {
  struct Case {
    std::string name;
    Prepare setup;
    uint64_t origin, dest;
    Expect expected;
  };
  // Durban costs 525,000, so 524,999 is the largest balance that must still be refused. The second
  // row has no cash at all and a bad origin, and the origin is what gets reported.
  std::vector<Case> cases = {
      {"one short of the fee", [](GameState& g) { leave_cash(g, 524'999); }, JNB, DUR,
       says("Not enough cash: opening this route costs R 525,000.")},
      {"validation first", [](GameState& g) { leave_cash(g, 0); }, CPT, DUR,
       says("CPT is not one of your bases. Routes must start at a base.")},
      {"abroad", {}, JNB, GBE, closed_airport(GBE)},
  };
  for (const Case& c : cases) {
    GameState g = airline(1);
    if (c.setup) c.setup(g);
    // Copied after the setup, so the comparison covers only what open_route does. It would show a
    // used-up id, a stray notice or a holding left behind by a refused call.
    const GameState before = g;
    auto id = g.open_route(c.origin, c.dest);
    ASSERT_FALSE(id) << c.name;
    EXPECT_EQ(id.error(), c.expected(g)) << c.name;
    EXPECT_TRUE(same_state(before, g)) << c.name;
  }
}

TEST(RoutesCreate, InitialValues) {
  GameState g = airline(1);
  // A minute other than zero, so that opened_at can only match if it is taken from the clock.
  g.minute = 5'000;
  // With false as the last argument the route is made without charge; the slot test below passes
  // true and sees the fee taken.
  const uint32_t id = g.create_route(JNB, CPT, false);
  EXPECT_EQ(g.next_id, id + 1);
  ASSERT_EQ(g.routes.size(), 1u);
  const Route& r = g.routes[0];
  const double d = engine::geo::airport_distance_km(JNB, CPT);
  // The expected prices are worked out independently from the same guide, with a rival adjustment
  // of 0 to match the competitor_delta of a new route.
  const auto guide = engine::demand::price_guide(JNB, CPT, d, engine::demand::competitors(JNB, CPT, 0));

  EXPECT_EQ(r.id, id);
  EXPECT_EQ(r.origin, JNB);
  EXPECT_EQ(r.dest, CPT);
  EXPECT_DOUBLE_EQ(r.distance_km, d);
  EXPECT_EQ(r.opened_at, 5'000u);
  for (std::size_t c = 0; c < 3; ++c) {
    // Passenger fares start at the guide price rounded to whole units, while the cargo rate below
    // keeps two decimals: multiplied by 100, rounded, and divided again.
    EXPECT_EQ(r.prices.pax[c], std::round(guide.base[c])) << c;
    EXPECT_EQ(r.prices.pax[c], std::trunc(r.prices.pax[c])) << c;  // whole fares
  }
  EXPECT_DOUBLE_EQ(r.prices.cargo, std::round(guide.cargo * 100.0) / 100.0);
  EXPECT_EQ(r.popularity, 1.0);
  EXPECT_EQ(r.competitor_delta, 0);
  for (const DemandPool& p : r.pools) EXPECT_EQ(p, DemandPool{});
  // This is the largest 32-bit value, so a pool that has not been used yet cannot be mistaken for
  // one belonging to day 0.
  EXPECT_EQ(r.pools[0].day, 4'294'967'295u);
  EXPECT_EQ(r.stats, RouteStats{});
  EXPECT_TRUE(r.daily_profit.empty());
  EXPECT_TRUE(r.daily_flights.empty());
  EXPECT_EQ(r.last_loss_warning_day, 0u);
  // No fee, no experience, no success notice.
  EXPECT_EQ(g.ledger.entries.size(), 1u);
  EXPECT_TRUE(g.notifications.empty());
}

// The route gains the smaller of two and the number of free slots. Running out of slots does not
// stop it from being created; it only adds a warning.
TEST(RoutesCreate, TakesUpToTwoFreeSlotsAtTheDestination) {
  struct Case {
    std::string name;
    std::optional<uint32_t> free;  // none: no holding there yet
    uint32_t gained;
  };
  std::vector<Case> cases = {
      {"no holding yet", std::nullopt, 2},
      {"plenty free", 10, 2},
      {"exactly one free", 1, 1},
      {"none free", 0, 0},
  };
  for (const Case& c : cases) {
    GameState g = airline(1);
    uint32_t held = 0;
    if (c.free) {
      // Makes the airline itself hold everything but the wanted number. For one free slot it holds
      // the available count less one, so the new route can gain only that one. The subtraction is
      // unsigned, so the airport must have at least as many slots available as the case asks for.
      held = g.available_slots(CPT) - *c.free;
      g.holding_mut_or_insert(CPT).slots = held;
    }
    const int64_t cash = g.cash;
    const uint32_t id = g.create_route(JNB, CPT, true);
    ASSERT_NE(g.holding(CPT), nullptr) << c.name;
    EXPECT_EQ(g.holding(CPT)->slots, held + c.gained) << c.name;
    EXPECT_EQ(g.cash, cash - 675'000) << c.name;  // charged either way
    EXPECT_EQ(g.ledger.entries.back().route, std::optional<uint32_t>(id)) << c.name;
    if (c.gained == 0) {
      ASSERT_EQ(g.notifications.size(), 1u) << c.name;
      const Notification& n = g.notifications.front();
      EXPECT_EQ(n.level, NoteLevel::Warning);
      EXPECT_EQ(n.category, NoteCategory::Route);
      EXPECT_EQ(n.title, "Airport slot unavailable");
      EXPECT_EQ(n.text, "No free slots at CPT for the new route. Buy slots before scheduling flights there.");
      EXPECT_EQ(id + 1, n.id);  // the warning takes the next id
    } else {
      EXPECT_TRUE(g.notifications.empty()) << c.name;
    }
  }
}

// ---------------------------------------------------------------------------
// close_route
// ---------------------------------------------------------------------------

namespace {

// Pushes a minimal flight and returns a copy of it. The copy lets a test compare the record later,
// even after close_route has rearranged the vector. Airports, times and aircraft keep their
// defaults, so only the route and the status can matter.
Flight flight_on(GameState& g, uint32_t route, FlightStatus status) {
  Flight f;
  f.id = g.next_id++;
  f.route_id = route;
  f.status = status;
  g.flights.push_back(f);
  return f;
}

// Adds a recurring departure at minute 480, which is 08:00, on the marked days; index 0 is Monday.
// Like flight_on, it returns a copy for later comparison.
ScheduleEntry weekly(GameState& g, uint32_t aircraft, uint32_t route, std::array<bool, 7> days) {
  ScheduleEntry e;
  e.id = g.next_id++;
  e.aircraft_id = aircraft;
  e.route_id = route;
  e.dep_minute = 480;
  e.days = days;
  g.schedules.push_back(e);
  return e;
}

}  // namespace

TEST(RoutesClose, RefusedWhileAFlightIsBoardingOrAirborne) {
  for (FlightStatus s : {FlightStatus::Boarding, FlightStatus::Departed, FlightStatus::InFlight}) {
    GameState g = airline(1);
    const uint32_t id = g.create_route(JNB, CPT, false);
    // A waiting flight comes first in the list, so close_route must look at all flights of the
    // route and may not decide on the first one. It must also remove nothing before it has
    // finished looking.
    flight_on(g, id, FlightStatus::Scheduled);
    flight_on(g, id, s);
    const GameState before = g;
    auto result = g.close_route(id);
    ASSERT_FALSE(result) << enum_name(s);
    EXPECT_EQ(result.error(), "A flight on JNB - CPT is boarding or in the air. Close the route after it lands.");
    EXPECT_TRUE(same_state(before, g));
  }
  GameState g = airline(1);
  const GameState before = g;
  auto result = g.close_route(42);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Route not found.");
  EXPECT_TRUE(same_state(before, g));
}

// Closing drops the route, its schedule entries and its Scheduled or Delayed flights. Landed and
// cancelled flights stay as history and still carry the id of the closed route, so code that reads
// them must expect route_by_id to return null.
TEST(RoutesClose, RemovesScheduleAndWaitingFlightsKeepsFinishedOnes) {
  GameState g = airline(1);
  const uint32_t ac = add_aircraft(g, "AT76", "JNB");
  const uint32_t closing = g.create_route(JNB, CPT, false);
  const uint32_t other = g.create_route(JNB, DUR, false);
  const std::array<bool, 7> monday = {true, false, false, false, false, false, false};
  weekly(g, ac, closing, monday);
  const ScheduleEntry kept_entry = weekly(g, ac, other, monday);
  flight_on(g, closing, FlightStatus::Scheduled);
  flight_on(g, closing, FlightStatus::Delayed);
  const Flight landed = flight_on(g, closing, FlightStatus::Landed);
  const Flight cancelled = flight_on(g, closing, FlightStatus::Cancelled);
  const Flight elsewhere = flight_on(g, other, FlightStatus::Scheduled);
  const int64_t cash = g.cash;

  ASSERT_TRUE(g.close_route(closing));

  EXPECT_EQ(g.route_by_id(closing), nullptr);
  ASSERT_EQ(g.routes.size(), 1u);
  EXPECT_EQ(g.routes[0].id, other);
  EXPECT_EQ(g.schedules, std::vector<ScheduleEntry>{kept_entry});
  // The survivors must also keep their relative order, and the waiting flight on the other route
  // must not be swept away with them.
  EXPECT_EQ(g.flights, (std::vector<Flight>{landed, cancelled, elsewhere}));
  EXPECT_EQ(g.cash, cash);  // nothing refunded
  const Notification& n = g.notifications.front();
  EXPECT_EQ(n.level, NoteLevel::Info);
  EXPECT_EQ(n.category, NoteCategory::Route);
  EXPECT_EQ(n.title, "Route closed");
  EXPECT_EQ(n.text, "JNB - CPT has been closed and its schedules removed.");
}

// Closing gives back up to two slots at the destination, but keeps enough for the busiest weekday
// of the remaining schedule. From 5 slots with 2 Monday departures, 3 remain; from 3 slots with 2
// departures, the cut would leave 1, so 2 are kept. A single slot goes down to 0 and must not wrap
// below it.
TEST(RoutesClose, GivesBackSlotsDownToTheBusiestWeekday) {
  struct Case {
    std::string name;
    uint32_t slots;
    int other_monday_departures;  // recurring departures from CPT on another route
    uint32_t left;
  };
  std::vector<Case> cases = {
      {"one slot and nothing else", 1, 0, 0},
      {"two given back", 5, 0, 3},
      {"kept for the remaining departures", 3, 2, 2},
      {"busiest day below the cut", 5, 2, 3},
  };
  for (const Case& c : cases) {
    GameState g = airline(1);
    const uint32_t ac = add_aircraft(g, "AT76", "CPT");
    const uint32_t closing = add_route(g, "JNB", "CPT");
    const uint32_t other = add_route(g, "CPT", "DUR");
    // The fixture's add_route leaves the distance unset, so the route that carries the schedule is
    // given its real one here.
    g.route_by_id(other)->distance_km = engine::geo::airport_distance_km(CPT, DUR);
    AirportHolding& h = g.holding_mut_or_insert(CPT);
    h.is_base = true;
    h.slots = c.slots;
    // All entries fall on Monday, so their number is the busiest day's count; spread over the week
    // they would need fewer slots.
    for (int i = 0; i < c.other_monday_departures; ++i)
      weekly(g, ac, other, {true, false, false, false, false, false, false});
    ASSERT_TRUE(g.close_route(closing)) << c.name;
    EXPECT_EQ(g.holding(CPT)->slots, c.left) << c.name;
  }
}

// The fixture pushes the route without slots, so there is nothing to give back. close_route must
// cope with a missing holding and must not insert an empty one while looking; only the home base
// remains.
TEST(RoutesClose, NoHoldingIsCreatedAtTheDestination) {
  GameState g = airline(1);
  const uint32_t id = add_route(g, "JNB", "CPT");
  ASSERT_TRUE(g.close_route(id));
  EXPECT_EQ(g.holding(CPT), nullptr);
  EXPECT_EQ(g.holdings.size(), 1u);
}

// ---------------------------------------------------------------------------
// set_route_prices
// ---------------------------------------------------------------------------

TEST(RoutesPrices, ClampedToTheGuideOfTheRoute) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  GameState g = airline(1);
  const uint32_t id = g.create_route(JNB, CPT, false);
  // The reference stays valid through the loop because no route is added or removed; each call
  // writes the new prices into this same record.
  Route& r = *g.route_by_id(id);
  // Set before the guide is computed, so the limits expected below include the two extra rivals. A
  // clamp that ignored competitor_delta would work with a different guide.
  r.competitor_delta = 2;  // the guide moves with the rivals
  const auto guide =
      engine::demand::price_guide(JNB, CPT, r.distance_km, engine::demand::competitors(JNB, CPT, 2));
  const auto& b = guide.base;

  struct Case {
    std::string name;
    Prices given;
    Prices stored;
  };
  // Each fare and the cargo rate are limited separately to between 0.3 and 3 times their guide
  // price. Ten times the guide is stored as three times, and zero or a negative price as 0.3
  // times. Infinity is not treated as a very high price: like NaN, it falls back to the guide
  // itself. Values within the band are kept as given, without the rounding that create_route
  // applies.
  std::vector<Case> cases = {
      {"inside the band", {{b[0] * 1.1, b[1], b[2] * 0.5}, guide.cargo * 2}, {{b[0] * 1.1, b[1], b[2] * 0.5}, guide.cargo * 2}},
      {"ten times is three times", {{b[0] * 10, b[1] * 3, b[2] * 0.3}, guide.cargo * 10},
       {{b[0] * 3, b[1] * 3, b[2] * 0.3}, guide.cargo * 3}},
      {"zero and negative", {{0.0, -5.0, 1.0}, -1.0}, {{b[0] * 0.3, b[1] * 0.3, b[2] * 0.3}, guide.cargo * 0.3}},
      {"not finite takes the guide", {{nan, inf, -inf}, nan}, {{b[0], b[1], b[2]}, guide.cargo}},
      {"infinite cargo", {{b[0], b[1], b[2]}, inf}, {{b[0], b[1], b[2]}, guide.cargo}},
  };
  for (const Case& c : cases) {
    // All cases share one route. Every call replaces all four prices, so nothing is left over from
    // the case before, and a clamped price still counts as success.
    EXPECT_TRUE(g.set_route_prices(id, c.given)) << c.name;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(r.prices.pax[k], c.stored.pax[k]) << c.name << " " << k;
    EXPECT_DOUBLE_EQ(r.prices.cargo, c.stored.cargo) << c.name;
  }
}

TEST(RoutesPrices, UnknownRouteIsRefusedAndChangesNothing) {
  GameState g = airline(1);
  g.create_route(JNB, CPT, false);
  const GameState before = g;
  const auto set = g.set_route_prices(999, Prices{{1.0, 1.0, 1.0}, 1.0});
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), "Route not found.");
  EXPECT_TRUE(same_state(before, g));
}

// ---------------------------------------------------------------------------
// check_type_for_pair and check_aircraft_for_route
// ---------------------------------------------------------------------------

TEST(RoutesTypeCheck, FirstFailureWins) {
  // The order is type, airports, range, runway with the origin first, and last the rule on foreign
  // airports.
  auto check = [](std::string code, uint64_t o, uint64_t d) {
    return [=](const GameState& g) { return g.check_type_for_pair(code, o, d); };
  };
  const std::string lhr_range = fmt::format(
      "LHR is out of range for the ATR 72-600: {} km against a range of 1500 km.", km(JNB, LHR));
  // PLZ to LHR breaks both range and runway for the 737-800, and range is reported. A route
  // already held in the opposite direction, GBE to JNB, lifts the foreign rule for JNB to GBE, so
  // an airline can go on using routes it has. Type codes must match exactly, including case.
  run({
      {"unknown code", {}, check("XXXX", JNB, CPT), says("Unknown aircraft type.")},
      {"no fallback for a wrong case", {}, check("at76", JNB, CPT), says("Unknown aircraft type.")},
      {"type before airport", {}, check("XXXX", 198, CPT), says("Unknown aircraft type.")},
      {"unknown airport", {}, check("AT76", JNB, 198), says("Unknown airport.")},
      {"out of range", {}, check("AT76", JNB, LHR), says(lhr_range)},
      {"range before runway", {}, check("B738", PLZ, LHR),
       says(fmt::format("LHR is out of range for the 737-800: {} km against a range of 5400 km.", km(PLZ, LHR)))},
      {"short runway at the origin first", {}, check("B738", PLZ, ELS),
       says("The 737-800 needs 2100 m of runway; PLZ has 1980 m.")},
      {"short runway at the destination", {}, check("B738", JNB, PLZ),
       says("The 737-800 needs 2100 m of runway; PLZ has 1980 m.")},
      {"abroad and locked", {}, check("AT76", JNB, GBE), closed_airport(GBE)},
      {"an existing route skips the foreign rule", [](GameState& g) { add_route(g, "GBE", "JNB"); },
       check("AT76", JNB, GBE), {}},
      {"domestic", {}, check("AT76", JNB, CPT), {}},
      {"to home from abroad", {}, check("AT76", GBE, JNB), {}},
  });
}

TEST(RoutesAircraftCheck, FirstFailureWins) {
  auto check = [](uint32_t ac, uint32_t route) {
    return [=](const GameState& g) { return g.check_aircraft_for_route(ac, route); };
  };
  // Ids: the aircraft 1, the routes 2 and 3.
  auto with = [](std::string type, std::string_view base, bool grounded, Cabin cabin) {
    // The ids 1, 2 and 3 hold only while airline() takes none from the counter and the aircraft is
    // added before the routes. The captured base is a view, which is fine here because the callers
    // pass string literals.
    return [=](GameState& g) {
      add_aircraft(g, type, base, "ZS-ABC");
      g.aircraft.back().grounded = grounded;
      g.aircraft.back().cabin = cabin;
      add_route(g, "JNB", "CPT");
      add_route(g, "JNB", "LHR");
    };
  };
  const Cabin seats{70, 0, 0}, none{0, 0, 0};
  // The aircraft is looked up before the route, then the type and pair rules apply, then base and
  // grounding. The aircraft at CPT is both misplaced and grounded: on the route to LHR its range
  // is reported, on the route to CPT its base. An empty cabin stops a passenger type but not the
  // AT7F.
  run({
      {"no aircraft", with("AT76", "JNB", false, seats), check(99, 2), says("Aircraft not found.")},
      {"no aircraft and no route", with("AT76", "JNB", false, seats), check(99, 99), says("Aircraft not found.")},
      {"no route", with("AT76", "JNB", false, seats), check(1, 99), says("Route not found.")},
      {"range before base", with("AT76", "CPT", true, seats), check(1, 3),
       says(fmt::format("LHR is out of range for the ATR 72-600: {} km against a range of 1500 km.", km(JNB, LHR)))},
      {"unknown type of the aircraft", with("ZZZZ", "JNB", false, seats), check(1, 2), says("Unknown aircraft type.")},
      {"base before grounding", with("AT76", "CPT", true, seats), check(1, 2),
       says("ZS-ABC is based at CPT, but the route starts at JNB.")},
      {"grounded", with("AT76", "JNB", true, seats), check(1, 2), says("ZS-ABC is grounded.")},
      {"no seats", with("AT76", "JNB", false, none), check(1, 2), says("ZS-ABC has no seats configured.")},
      {"a freighter needs no seats", with("AT7F", "JNB", false, none), check(1, 2), {}},
      {"fit to fly", with("AT76", "JNB", false, seats), check(1, 2), {}},
  });
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

TEST(RoutesLookups, FindRouteEitherDirectionFirstMatch) {
  GameState g = airline(1);
  const uint32_t first = add_route(g, "JNB", "CPT");
  add_route(g, "CPT", "JNB");  // a stray duplicate from an old save
  const uint32_t dur = add_route(g, "DUR", "JNB");
  EXPECT_EQ(g.find_route(JNB, CPT), first);
  EXPECT_EQ(g.find_route(CPT, JNB), first);
  EXPECT_EQ(g.find_route(JNB, DUR), dur);
  // Both airports have routes, but none joins them directly, so nothing is found.
  EXPECT_EQ(g.find_route(CPT, DUR), std::nullopt);
}

TEST(RoutesLookups, ServedAirportsSortedWithoutDuplicates) {
  GameState g = airline(1);
  // A base counts as served even before it has a route.
  EXPECT_EQ(g.served_airports(), std::vector<uint64_t>{JNB});
  g.holding_mut_or_insert(UTN).is_base = true;
  g.holding_mut_or_insert(PLZ).slots = 3;  // slots alone do not serve an airport
  add_route(g, "UTN", "CPT");
  add_route(g, "JNB", "DUR");
  add_route(g, "CPT", "DUR");
  // CPT and DUR are on two routes each, and UTN is both a base and an origin, yet each appears
  // once. The order is by row number: by code, CPT would come before JNB.
  EXPECT_EQ(g.served_airports(), (std::vector<uint64_t>{JNB, CPT, DUR, UTN}));
}
